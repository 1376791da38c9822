#include "panels/rom/export_frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <utility>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "common/services/product_settings.h"
#include "panels/host/monitor_sink.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/rom_strings.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/core/product_functions.h"
#include "platform/host/product_controls.h"
#include "platform/runtime/main_thread.h"
#include "platform/winapi/modal.h"

namespace rom_panels {

namespace {

// The monitor the export reports to: the export runs on its own thread, and every event is
// posted to the UI thread before it reaches the frame (the grids and the toolbar are the UI
// thread's). Events that arrive after the frame has gone are dropped.
class FrameMonitor : public IZNQMonitor, public boost::enable_shared_from_this<FrameMonitor> {
 public:
  FrameMonitor(CExportROMFrame* frame, std::weak_ptr<bool> alive) : frame_(frame), alive_(std::move(alive)) {}
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<IZNQMonitor>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  void OnInfo(int info, int value) override {
    Post([info, value](CExportROMFrame& f) { f.OnMonitorEvent(info, value); });
  }
  void OnText(int info, const CZNQString& text) override {
    Post([info, text](CExportROMFrame& f) { f.OnMonitorText(info, text); });
  }
  // A log line adds a grid row: it too waits for the UI thread.
  void OnLog(int code, bool withTime) override {
    Post([code, withTime](CExportROMFrame& f) { f.OnLogMessage(code, withTime); });
  }
  void OnSolverProcess(unsigned pid, unsigned long long startTime) override {
    Post([pid, startTime](CExportROMFrame& f) { f.OnSolverProcess(pid, startTime); });
  }

 private:
  template <class F>
  void Post(F fn) {
    CZNQ_Utils::ExecuteMethodInMainThreadNoWait([frame = frame_, alive = alive_, fn] {
      if (alive.lock()) fn(*frame);
    });
  }
  CExportROMFrame* frame_;
  std::weak_ptr<bool> alive_;
};

}  // namespace

// The running export as the monitor client sees a calculation: its solver's id and start time,
// a stop (command 0) that the manager carries out, and its going when the run ends.
class RunMonitor : public IZNQCalculationMonitor {
 public:
  RunMonitor(boost::weak_ptr<IZNQExportROMManager> manager, unsigned pid, unsigned long long start)
      : manager_(std::move(manager)), pid_(pid), start_(start) {}
  void command(const int& code) override {
    if (code != 0) return;  // pause and resume: the export's solver does not pause
    if (auto manager = manager_.lock()) manager->StopRun();
  }
  boost::signals2::connection SubscribeGone(std::function<void(bool)> handler) override {
    return gone_.connect(handler);
  }
  long GetSolverProcessId(unsigned& pid) override {
    pid = pid_;
    return 0;
  }
  unsigned long long GetSolverStartTime() override { return start_; }
  void Gone() { gone_(false); }

 private:
  boost::weak_ptr<IZNQExportROMManager> manager_;
  unsigned pid_;
  unsigned long long start_;
  boost::signals2::signal<void(bool)> gone_;
};

CExportROMFrame::CExportROMFrame() = default;

CExportROMFrame::~CExportROMFrame() {
  m_connections.clear();
  if (auto monitor = std::exchange(m_runMonitor, {})) monitor->Gone();
}

boost::shared_ptr<IZNQMonitor> CExportROMFrame::CreateMonitorSink() {
  return boost::make_shared<FrameMonitor>(this, m_alive);
}

void CExportROMFrame::GetMonitorProxy(boost::shared_ptr<IZNQUnknown>& proxy) { proxy = CreateMonitorProxy(this); }

void CExportROMFrame::OnSolverProcess(unsigned pid, unsigned long long startTime) {
  if (!m_running || pid == 0) return;  // the run has ended already
  if (auto old = std::exchange(m_runMonitor, {})) old->Gone();
  m_runMonitor = boost::make_shared<RunMonitor>(m_manager, pid, startTime);
  AttachMonitor(m_runMonitor);
}

void CExportROMFrame::OnCloseConfirmed() { CMVFrame::OnCommand(5091); }

void CExportROMFrame::OnManagerChanged() {
  if (m_toolbar) m_toolbar->Refresh();
  OnLayout(false);
}

bool CExportROMFrame::OnNameCheck() { return m_toolbar && m_toolbar->ValidateName(); }

BOOL CExportROMFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CMVFrame::OnCreateClient(cs, context);
  CTabrixFrame* owner = Owner();
  if (!owner) return result;
  m_manager = QueryZNQInterface<IZNQExportROMManager>(owner->GetInitializeData().hostObject);
  if (!m_manager) return result;
  m_toolbar = dynamic_cast<CExportROMToolBar*>(owner->GetPanels().toolbar.get());
  if (!m_splitter.CreateStatic(this, 1, 3, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               mfc::AFX_IDW_PANE_FIRST))
    return FALSE;
  RECT r{};
  owner->GetClientRect(&r);
  const double fractions[] = {0.2, 0.55, 0.25};
  for (int i = 0; i < 3; ++i)
    if (!m_splitter.CreateView(0, i, RUNTIME_CLASS(CMVFrameEx),
                               SIZE{static_cast<int>(r.right * fractions[i]), r.bottom}, nullptr))
      return FALSE;
  // The settings' own page belongs to the product core: the pane shows what it holds.
  m_settings.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, m_splitter.GetPane(0, 0), 0xFFFF);
  for (auto [grid, col] : {std::pair{&m_statusGrid, 1}, std::pair{&m_logGrid, 2}}) {
    auto* pane = dynamic_cast<CMVFrameEx*>(m_splitter.GetPane(0, col));
    if (!pane || !grid->Create(pane)) return FALSE;
    grid->grid->Show(SW_SHOW);
    pane->SetResizeCallback([g = grid->grid](bool) { g->UpdateWallPaper(); });
  }
  // The project's document notification; a project without a document or notifier gives none.
  if (auto services = QueryZNQInterface<IZNQRomProjectServices>(owner->GetGUIProject())) {
    boost::signals2::connection c = services->ConnectProjectNotification(
        [this](const CZNQString& a, const CZNQString& b) { OnProjectNotification(a, b); });
    if (c.connected()) m_connections.emplace_back(c);
  }
  m_connections.emplace_back(m_manager->ConnectNameCheck([this] { return OnNameCheck(); }));
  m_connections.emplace_back(m_manager->ConnectChanged([this] { OnManagerChanged(); }));
  OnLayout(false);
  return result;
}

namespace {

int TextWidthIn(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font ? reinterpret_cast<HGDIOBJ>(font)
                                        : reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return extent.cx;
}

// The widest line of a text of lines.
int WidestLine(HWND window, const std::wstring& text) {
  int widest = 0;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find(L'\n', from), text.size());
    widest = std::max(widest, TextWidthIn(window, nullptr, text.substr(from, end - from)));
    from = end + 1;
  }
  return widest;
}

// The width a grid needs for its headers to be read: every column but the last takes an equal
// share of the width and the last the rest (the column fit these grids keep), each to be as wide
// as the longest word of its header with the cell's margins; and the grid's edges.
int HeaderNeed(HWND grid) {
  gridkit::GridColumnsView view;
  if (!grid || !gridkit::ViewGridColumns(grid, view)) return 0;
  std::vector<int> words;
  for (const auto& header : view.headers) {
    int longest = 0;
    std::wstring word;
    for (std::size_t i = 0; i <= header.size(); ++i) {
      if (i == header.size() || header[i] == L' ') {
        if (!word.empty()) longest = std::max(longest, TextWidthIn(grid, view.font, word));
        word.clear();
      } else {
        word += header[i];
      }
    }
    words.push_back(longest > 0 ? longest + 5 : 0);
  }
  if (view.font) ::DeleteObject(view.font);
  const int n = static_cast<int>(words.size());
  if (n == 0) return 0;
  RECT outer{}, inner{};
  ::GetWindowRect(grid, &outer);
  ::GetClientRect(grid, &inner);
  const int edges = std::max(0, static_cast<int>((outer.right - outer.left) - inner.right));
  for (int w = 0; w < 4000; ++w) {
    bool fits = w - (n - 1) * (w / n) >= words.back();
    for (int c = 0; c + 1 < n && fits; ++c) fits = w / n >= words[static_cast<std::size_t>(c)];
    if (fits) return w + edges;
  }
  return 4000;
}

// The widest word of a text.
int WidestWord(HWND window, const std::wstring& text) {
  int widest = 0;
  std::wstring word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == L' ' || text[i] == L'\n') {
      if (!word.empty()) widest = std::max(widest, TextWidthIn(window, nullptr, word));
      word.clear();
    } else {
      word += text[i];
    }
  }
  return widest;
}

// The settings' margin in their pane: a few pixels, down to none where the pane is narrow.
constexpr int kSettingsMargin = 6, kSettingsLeastMargin = 0;

}  // namespace

void CExportROMFrame::OnLayout(bool) {
  if (!m_hWnd || !m_splitter.m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  m_splitter.MoveWindow(0, 0, r.right, r.bottom, TRUE);
  // The panes keep their shares of the width: settings 0.2, status 0.55, log 0.25. A share
  // narrower than its pane needs (a task pane of 260 or 320 pixels) takes what is missing from
  // the others' room to spare: the settings their lines in the short form (a caption line and
  // a value line each), the grids their headers' longest words. Where even that is too much,
  // the settings' values may break between their words (their captions stay whole).
  const std::vector<double> shares{0.2, 0.55, 0.25};
  std::vector<int> widths;
  for (double share : shares) widths.push_back(static_cast<int>(r.right * share));
  std::vector<int> needs{0, m_statusGrid.grid ? HeaderNeed(m_statusGrid.grid->GetHwnd()) : 0,
                         m_logGrid.grid ? HeaderNeed(m_logGrid.grid->GetHwnd()) : 0};
  const int room = std::max(0, static_cast<int>(r.right) - 2 * mfc::CSplitterWnd::kBarSize);
  if (m_settings.m_hWnd) {
    const std::wstring text = SettingsText(true);
    needs[0] = WidestLine(m_settings.m_hWnd, text) + 2 * kSettingsMargin;
    if (needs[0] + needs[1] + needs[2] > room) needs[0] -= 2 * (kSettingsMargin - kSettingsLeastMargin);
    if (needs[0] + needs[1] + needs[2] > room)
      needs[0] = std::max(WidestLine(m_settings.m_hWnd, SettingsCaptions()), WidestWord(m_settings.m_hWnd, text)) +
                 2 * kSettingsLeastMargin;
  }
  bool short_of_need = false;
  for (std::size_t i = 0; i < widths.size(); ++i) short_of_need = short_of_need || widths[i] < needs[i];
  if (short_of_need) widths = ShareWidths(room, shares, needs);
  for (int i = 0; i < 3; ++i) m_splitter.SetColumnInfo(i, widths[static_cast<std::size_t>(i)], 10);
  m_splitter.RecalcLayout();
  ShowSettings();
}

std::wstring CExportROMFrame::SettingsText(bool short_form) const {
  if (!m_manager) return {};
  int kind = 0, mode = 0;
  m_manager->GetKind(kind);
  m_manager->GetMode(mode);
  CZNQString name;
  m_manager->GetName(name);
  const wchar_t* between = short_form ? L":\n" : L": ";
  return RomText(45147) + between + RomKindName(kind) + L"\n" + RomText(61361) + between + RomModeName(mode) + L"\n" +
         RomText(5097) + between + name.str();
}

std::wstring CExportROMFrame::SettingsCaptions() const {
  return RomText(45147) + L":\n" + RomText(61361) + L":\n" + RomText(5097) + L":";
}

void CExportROMFrame::ShowSettings() {
  if (!m_manager || !m_settings.m_hWnd) return;
  RECT r{};
  if (CWnd* pane = m_splitter.GetPane(0, 0)) ::GetClientRect(pane->m_hWnd, &r);
  // Each setting on a line where the pane holds it, else its caption above its value; the
  // margin narrows before the text breaks.
  std::wstring text = SettingsText(false);
  int widest = WidestLine(m_settings.m_hWnd, text);
  if (widest + 2 * kSettingsMargin > r.right) {
    text = SettingsText(true);
    widest = WidestLine(m_settings.m_hWnd, text);
  }
  const int margin = std::clamp((static_cast<int>(r.right) - widest) / 2, kSettingsLeastMargin, kSettingsMargin);
  const bool room = r.right > 2 * margin + 4 && r.bottom > 2 * margin + 4;
  ::SetWindowTextW(m_settings.m_hWnd, room ? text.c_str() : L"");
  if (room) m_settings.MoveWindow(margin, margin, r.right - 2 * margin, r.bottom - 2 * margin, TRUE);
  m_settings.ShowWindow(room ? SW_SHOWNA : SW_HIDE);
}

void CExportROMFrame::UpdateContent() {
  if (!m_manager || !m_statusGrid.grid || !m_logGrid.grid) return;
  auto* status = m_statusGrid.grid.get();
  {
    CGridRedrawLock lock(status->GetGrid());
    status->Setup(1, 2, 1, 1, true, false);
    status->SetTextMatrix(0, 0, RomText(5069).c_str());
    status->SetTextMatrix(0, 1, RomText(5095).c_str());
    status->SetColumnsLayout(1);
    int* rows[] = {&m_rowStatus, &m_rowInfo34, &m_rowFolder, &m_rowValue60, &m_rowValue61};
    const int captions[] = {5096, 5097, 18139, 18324, 18325};
    for (int i = 0; i < 5; ++i) {
      status->AddItem(RomText(captions[i]).c_str());
      *rows[i] = status->GetRows() - 1;
    }
  }
  auto* log = m_logGrid.grid.get();
  {
    CGridRedrawLock lock(log->GetGrid());
    log->Setup(1, 2, 1, 1, true, false);
    log->SetTextMatrix(0, 0, RomText(5104).c_str());
    log->SetTextMatrix(0, 1, RomText(5056).c_str());
    log->SetColumnsLayout(1);
  }
  ShowOutputFolder();
  UpdateKindRows();
  // The grids' headers are there now: the panes take the widths they need.
  OnLayout(false);
}

bool CExportROMFrame::ShowHelp() {
  services::HelpTopic{20000, "hlp_rom_export"}.Show();
  return true;
}

void CExportROMFrame::SetStatusValue(int row, const std::wstring& text) {
  if (row != 0 && m_statusGrid.grid) m_statusGrid.grid->SetTextMatrix(row, 1, text.c_str());
}

void CExportROMFrame::ShowOutputFolder() {
  if (!m_manager) return;
  CZNQString folder;
  m_manager->GetFolder(folder);
  OnMonitorText(39, folder);
}

void CExportROMFrame::UpdateKindRows() {
  if (!m_manager || !m_statusGrid.grid) return;
  int kind = 0;
  m_manager->GetKind(kind);
  for (int row : {m_rowValue60, m_rowValue61})
    if (row != 0) m_statusGrid.grid->SetRowHidden(row, kind != 3);
}

void CExportROMFrame::OnMonitorEvent(InfoIDs info, int value) {
  CMonitorClient::OnMonitorEvent(info, value);
  if (info == 44 || info == 45) m_running = info == 44;
  // The run's end: the solver's monitor goes with it.
  if (info == 45)
    if (auto monitor = std::exchange(m_runMonitor, {})) monitor->Gone();
  switch (info) {
    case 11: {
      if (m_lastStatus == 78) return;  // final until a reset or a new run
      const std::wstring text = GetExportROMStatusText(value).str();
      if (value == 78) {
        OnMonitorEvent(11, 77);
        OnMonitorText(56, CZNQString(text));
      } else {
        progressText = text;
        if (m_toolbar && m_toolbar->GetProgressCtrl()) m_toolbar->GetProgressCtrl()->SetText(text.c_str());
        SetStatusValue(m_rowStatus, text);
      }
      m_lastStatus = value;
      return;
    }
    case 13:
      // The value is the position in hundredths of a percent: value / 100 is the percent the
      // control shows, handed to it as a fraction.
      progress = value / 100.0 / 100.0;
      if (m_toolbar && m_toolbar->GetProgressCtrl()) m_toolbar->GetProgressCtrl()->SetPosition(progress);
      return;
    case 14:
      secondaryProgress = value / 100.0 / 100.0;
      if (m_toolbar && m_toolbar->GetProgressCtrl()) m_toolbar->GetProgressCtrl()->SetSecondaryPosition(secondaryProgress);
      return;
    case 21:
      m_lastStatus = -1;
      OnMonitorEvent(11, 37);
      OnMonitorEvent(13, 0);
      OnMonitorEvent(14, 0);
      return;
    case 46:
      progressText = RomText(18241);
      SetStatusValue(m_rowStatus, progressText);
      return;
    case 60: SetStatusValue(m_rowValue60, std::to_wstring(value)); return;
    case 61: SetStatusValue(m_rowValue61, std::to_wstring(value)); return;
    default: return;
  }
}

void CExportROMFrame::OnMonitorText(int info, const CZNQString& text) {
  if (info == 34) SetStatusValue(m_rowInfo34, text.str());
  else if (info == 39) SetStatusValue(m_rowFolder, text.str());
  else if (info == 56) SetStatusValue(m_rowStatus, text.str());
}

void CExportROMFrame::OnProjectNotification(const CZNQString&, const CZNQString&) {
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (!functions) return;
  const std::wstring caption = functions->ProductName();
  if (::MessageBoxW(m_hWnd, RomText(18231).c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
    OnCommand(5502);
  else
    CMVFrame::OnCommand(5091);
}

void CExportROMFrame::OnLogMessage(int code, bool withTime) { OnLogMessageAt(code, withTime, 0); }

void CExportROMFrame::OnLogMessageAt(int code, bool withTime, long long time) {
  std::wstring text = GetExportROMLogText(code).str();
  if (text.empty() || !m_logGrid.grid) return;
  if (withTime) {
    const std::time_t now = time != 0 ? static_cast<std::time_t>(time) : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t stamp[128] = {};
    if (std::wcsftime(stamp, 128, L"%H:%M:%S , %b %d", &local) == 0) stamp[0] = 0;
    text += L"\t";
    text += stamp;
  }
  m_logGrid.grid->AddItem(text.c_str());
}

void CExportROMFrame::OnCommand(int id) {
  if (!m_manager) {
    CMVFrame::OnCommand(id);
    return;
  }
  switch (id) {
    case 5093:
      // Once the solver process runs, the monitor client ends it (after the user confirms);
      // before, while the model is being written, the manager stops the run itself.
      if (HasMonitor()) {
        StopCalculation(true);
      } else if (m_running && ShowProductMessage(RomText(5128), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_manager->StopRun();
        OnLogMessage(24, true);
      }
      return;
    case 5143: {
      CZNQString result, folder;
      m_manager->GetResultPath(result);
      m_manager->GetFolder(folder);
      std::error_code ec;
      const auto path = platform::PathFromWide(result.str());
      // A missing result shows the output folder; a file shows the folder that holds it (the
      // file managers that the setting may name do not agree on selecting one); a result
      // folder is shown itself.
      std::filesystem::path target;
      if (result.empty() || !std::filesystem::exists(path, ec))
        target = platform::PathFromWide(folder.str());
      else if (path.has_extension())
        target = path.parent_path();
      else
        target = path;
      if (!OpenInFileManager(target)) ShowProductMessage(RomText(18232) + L"\n" + platform::WidePath(target), kBoxExclamation);
      m_redrawCall.request(
          [this] {
            if (CWnd* owner = Owner())
              ::RedrawWindow(owner->m_hWnd, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
          },
          std::chrono::milliseconds(100));
      return;
    }
    case 5150: {
      CZNQString folder;
      m_manager->GetFolder(folder);
      const std::wstring chosen = znq_controls::ChooseFolder(m_hWnd, RomText(18228), folder.str());
      if (!chosen.empty()) {
        m_manager->SetFolder(chosen.c_str());
        ShowOutputFolder();
      }
      return;
    }
    case 5501: {
      m_lastStatus = -1;
      bool ok = false;
      m_manager->CheckSettings(ok);
      if (ok) m_manager->Run(CreateMonitorSink());
      return;
    }
    case 5502: {
      bool ok = false;
      m_manager->CheckSettings(ok);
      if (ok) CMVFrame::OnCommand(5091);
      return;
    }
    default:
      CMVFrame::OnCommand(id);
  }
}

void CExportROMFrame::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui || !m_manager) return;
  const int id = static_cast<int>(ui->m_nID);
  switch (id) {
    case 5091: case 5144: case 5150: case 5502: case 18321: case 18322: case 45147:
      ui->Enable(!m_running);
      return;
    case 5093: ui->Enable(m_running); return;
    case 5501: {
      int kind = 0;
      m_manager->GetKind(kind);
      bool any = true;
      if (kind == 0) any = m_manager->IsNetlistFormatSelected(0) || m_manager->IsNetlistFormatSelected(1);
      if (kind == 1)
        any = m_manager->IsOutputSelected(0) || m_manager->IsOutputSelected(1) || m_manager->IsOutputSelected(2);
      ui->Enable(any && !m_running);
      return;
    }
    default: return;
  }
}

void RegisterExportTabrixEntry() {
  tabrix::RegisterPanelEntry(kExportTabrixEntry, [](tabrix::PanelBuild& b) {
    if (!QueryZNQInterface<IZNQExportROMManager>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CExportROMToolBar>();
    auto* frame = new CExportROMFrame;
    b.record.frames.push_back(frame);
    // The creator gets the proxy of the frame's monitor sink.
    frame->GetMonitorProxy(b.exposedObject);
    b.fraction = 0.35;
  });
}

void UnregisterExportTabrixEntry() { tabrix::RegisterPanelEntry(kExportTabrixEntry, {}); }

}  // namespace rom_panels
