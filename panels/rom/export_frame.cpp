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
  ShowSettings();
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

void CExportROMFrame::OnLayout(bool) {
  if (!m_hWnd || !m_splitter.m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  m_splitter.MoveWindow(0, 0, r.right, r.bottom, TRUE);
  // The panes keep their shares of the width: settings 0.2, status 0.55, log 0.25. In a pane
  // too narrow for the settings' lines (a task pane of about 320 pixels) the settings give
  // their room to the grids: the toolbar and the status grid show the kind, the mode and the
  // model's name too.
  const bool narrow = r.right * 0.2 < services::ScaleForDpi(kSettingsMinWidth);
  const double wide[] = {0.2, 0.55, 0.25}, slim[] = {0.0, 0.58, 0.42};
  const double* fractions = narrow ? slim : wide;
  for (int i = 0; i < 3; ++i)
    m_splitter.SetColumnInfo(i, static_cast<int>(r.right * fractions[i]), narrow && i == 0 ? 0 : 10);
  m_splitter.RecalcLayout();
  ShowSettings();
}

void CExportROMFrame::ShowSettings() {
  if (!m_manager || !m_settings.m_hWnd) return;
  int kind = 0, mode = 0;
  m_manager->GetKind(kind);
  m_manager->GetMode(mode);
  CZNQString name;
  m_manager->GetName(name);
  const std::wstring text = RomText(45147) + L": " + RomKindName(kind) + L"\n" + RomText(61361) + L": " +
                            RomModeName(mode) + L"\n" + RomText(5097) + L": " + name.str();
  RECT r{};
  if (CWnd* pane = m_splitter.GetPane(0, 0)) ::GetClientRect(pane->m_hWnd, &r);
  // A pane without room (see OnLayout) shows no settings: the label is hidden and empty.
  const bool room = r.right > 12 && r.bottom > 12;
  ::SetWindowTextW(m_settings.m_hWnd, room ? text.c_str() : L"");
  if (room) m_settings.MoveWindow(6, 6, r.right - 12, r.bottom - 12, TRUE);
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
  ShowSettings();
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
