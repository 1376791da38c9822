#include "panels/host/tabrix_ctrl.h"

#include "panels/host/help_viewer.h"

#include <type_traits>

#include <array>
#include <boost/any.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>
#include <cmath>
#include <map>
#include <set>

#include "panels/host/monitor_sink.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

// ---- Work area ----

RECT GetTaskbarRect() {
  RECT r{0, 0, 0, 0};
  if (HWND tray = FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr)) GetWindowRect(tray, &r);
  return r;
}

RECT GetWorkAreaAtPoint(POINT point) {
  MONITORINFO info;
  info.cbSize = 40;
  if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT taskbar = GetTaskbarRect();
  RECT out = screen;
  SubtractRect(&out, &screen, &taskbar);
  return out;
}

void FitRectIntoWorkArea(RECT& r) {
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const RECT work = GetWorkAreaAtPoint(centre);
  auto shift = [&](int dx, int dy) { r.left += dx, r.right += dx, r.top += dy, r.bottom += dy; };
  if (work.left > r.left) shift(work.left - r.left, 0);
  if (work.top > r.top) shift(0, work.top - r.top);
  if (r.right > work.right) shift(work.right - r.right, 0);
  if (r.bottom > work.bottom) shift(0, work.bottom - r.bottom);
}

// ---- Live controls ----

namespace tabrix {
namespace {

struct OwnerLess {
  bool operator()(const boost::shared_ptr<ITabrixCtrl>& a, const boost::shared_ptr<ITabrixCtrl>& b) const {
    return a.owner_before(b);
  }
};
std::set<boost::shared_ptr<ITabrixCtrl>, OwnerLess>& Registry() {
  static std::set<boost::shared_ptr<ITabrixCtrl>, OwnerLess> live;
  return live;
}

}  // namespace

std::vector<boost::shared_ptr<ITabrixCtrl>> LiveControls() { return {Registry().begin(), Registry().end()}; }

}  // namespace tabrix

// ---- The control window ----

CTabrixCtrl::CTabrixCtrl() { tabrix::AddGdiplusUse(); }

CTabrixCtrl::~CTabrixCtrl() {
  tabrix::ReleaseGdiplusUse();
  if (frame_) frame_->ForgetControl();
  frame_ = nullptr;
  subscriptions_.clear();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  site_.reset();
}

BOOL CTabrixCtrl::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  cs.dwExStyle |= WS_EX_CONTROLPARENT;
  return mfc::CWnd::PreCreateWindow(cs);
}

LRESULT CTabrixCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == tabrix::ManualOnSizeMessage()) {
    layoutPosted_ = false;
    LayoutFrame();
    return 0;
  }
  if (msg == WM_SIZE) {
    const LRESULT r = mfc::CWnd::WindowProc(msg, wp, lp);
    if (inCreate_) {
      LayoutFrame();
    } else if (!layoutPosted_) {
      ::PostMessageW(m_hWnd, tabrix::ManualOnSizeMessage(), 0, 0);
      layoutPosted_ = true;
    }
    return r;
  }
  if (msg == WM_HELP) {
    if (frame_) frame_->ShowHelp();
    return TRUE;
  }
  return mfc::CWnd::WindowProc(msg, wp, lp);
}

void CTabrixCtrl::LayoutFrame() {
  if (layoutSuppressed_) return;
  if (!frame_ || !frame_->m_hWnd) return;
  ++layouts;
  RECT r;
  GetClientRect(&r);
  frame_->MoveWindow(0, 0, r.right - r.left, r.bottom - r.top, TRUE);
  frame_->LayoutChildren(false);
}

void CTabrixCtrl::UpdateHostWindowSize(bool initial) {
  if (!frame_ || !container_) return;
  container_->SetMaximized(frame_->PanelsShown());
  const SIZE size = frame_->PanelsShown() ? frame_->SavedSize() : frame_->GetCollapsedSize();
  int w = 0, h = 0;
  container_->WindowSizeForClient(size.cx, size.cy, w, h);
  int x = 0, y = 0;
  container_->GetHostWindowPosition(x, y);
  RECT r{x, y, x + w, y + h};
  FitRectIntoWorkArea(r);
  if (initial) r.right -= 4;
  container_->PlaceHostWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CTabrixCtrl::SetObject(const boost::shared_ptr<IZNQUnknown>& object) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (!frame_) return;
  frame_->MutableInitializeData().contextObject = object;
  frame_->OnContextObjectChanged();
}

void CTabrixCtrl::GetObject(boost::shared_ptr<IZNQUnknown>& out) {
  out.reset();
  if (frame_) out = frame_->GetInitializeData().hostObject;
}

void CTabrixCtrl::OnSiteClosed() {
  boost::shared_ptr<CTabrixCtrl> self = shared_from_this();  // throws boost::bad_weak_ptr when expired
  subscriptions_.clear();
  auto& live = tabrix::Registry();
  for (auto it = live.begin(); it != live.end();) {
    if (!it->owner_before(self) && !self.owner_before(*it))
      it = live.erase(it);
    else
      ++it;
  }
}

// ---- The panel factory ----

namespace tabrix {
namespace {

template <class I>
boost::shared_ptr<IZNQUnknown> Ask(const boost::shared_ptr<IZNQUnknown>& object) {
  auto answer = QueryZNQInterface<I>(object);
  if (!answer) return nullptr;
  if constexpr (std::is_base_of_v<IZNQUnknown, I>)
    return boost::shared_ptr<IZNQUnknown>(answer, static_cast<IZNQUnknown*>(answer.get()));
  else
    return object;  // an interface of the core's own kind is reached again through the host object
}

// An interface that another module declares (the study controller's): the host object answers
// it, and the panel reaches it again through the host object.
template <class I>
boost::shared_ptr<IZNQUnknown> AskForeign(const boost::shared_ptr<IZNQUnknown>& object) {
  return QueryZNQInterface<I>(object) ? object : nullptr;
}

using Probe = boost::shared_ptr<IZNQUnknown> (*)(const boost::shared_ptr<IZNQUnknown>&);

struct Entry {
  Probe probe;
  const wchar_t* name;
  double fraction;
  int frames;  // stand-in frames; 0 for the entries set up specially
};

// The factory's probe order: the first interface the host object answers decides the panel.
const std::array<Entry, kPanelEntries>& Entries() {
  static const std::array<Entry, kPanelEntries> entries{{
      {Ask<IZNQSurfVolParametersPlot>, L"Surface and volume parameters", 0.25, 1},
      {Ask<IZNQPointParametersPlot>, L"Point parameters", 0.25, 1},
      {Ask<IZNQParticleStudy>, L"Particle study", 0.25, 1},
      {Ask<IZNQUITracerStudy>, L"Tracer monitor", 0.25, 1},
      {Ask<IZNQSceneExporter>, L"Thumbnails", 0.25, 1},
      {Ask<IZNQUICheckGeomResults>, L"Geometry check results", 0.25, 1},
      {Ask<IZNQImageExport>, L"Thumbnails", 0.25, 1},
      {Ask<znq_compare::IZNQCompareSession>, L"Compare configurations", 0.33, 1},
      {AskForeign<IZNQParametricStudyDlg>, L"Parametric study", 0.33, 1},
      {Ask<IZNQGoalsPlot>, L"Goals", 0.25, 2},
      {Ask<IZNQXYPlot>, L"XY plot", 0.25, 1},
      {Ask<IZNQUIImportDataFromModel>, L"Import data from model", 0.25, 1},
      {Ask<IZNQUIImportProjectFromComponent>, L"Import project from component", 0.25, 1},
      {Ask<IZNQUIAdvancedPCBLayersTab>, L"Board layers", 0.25, 1},
      {Ask<IZNQUIComponentsExplorer>, L"Components explorer", 0.25, 1},
      {Ask<IZNQUIUserParamsMgr>, L"User parameters", 0.25, 1},
      {Ask<IZNQUICadTo1D>, L"CAD to 1D", 0.4, 0},
      {Ask<IZNQUIMaterialsPriorities>, L"Materials priorities", 0.25, 1},
      {Ask<IZNQUIControlPlanes>, L"Control planes", 0.25, 1},
      {Ask<IZNQUILeakTracking>, L"Leak tracking", 0.25, 1},
      {Ask<IZNQUIEquationGoalUserInterface>, L"Equation goal", 0.27, 1},
      {Ask<IZNQMeshPlot>, L"Mesh plot", 0.25, 1},
      {Ask<IZNQNetworkAssembly>, L"Network assembly", 0.25, 1},
      {Ask<IZNQFFTPlot>, L"Noise prediction", 0.25, 1},
      {Ask<IZNQFluxBalance>, L"Flux balance", 0.33, 1},
      {Ask<IZNQUIFMU>, L"FMU import", 0.25, 1},
      {Ask<IZNQExportROMManager>, L"Export reduced-order model", 0.25, 1},
      {Ask<IZNQFEMTable>, L"FEM table", 0.25, 1},
      {Ask<IZNQPDoFROM>, L"Reduced-order model", 0.25, 1},
  }};
  return entries;
}

std::map<int, PanelEntryBuilder>& Builders() {
  static std::map<int, PanelEntryBuilder> builders;
  return builders;
}

// The stand-in frame of a monitor panel: empty, but a monitor client, so that its monitor proxy
// carries a calculation's calls to it and a close request closes it.
class CEmptyMonitorFrame final : public CEmptyPanelFrame, public CMonitorClient {
 public:
  using CEmptyPanelFrame::CEmptyPanelFrame;
  void OnCloseConfirmed() override { ClosePanel(); }
  void OnInfoText(InfoIDs, const CZNQString&) override {}
  void OnInfoFlag(InfoIDs, bool) override {}
  void OnSolverLogMessage(ZNQSlvLogMsgs, bool, unsigned long long, int) override {}
  void OnInfoValue(InfoIDs, double) override {}
};

// The entries whose panel exposes a monitor proxy: the tracer monitor and the ROM export.
constexpr bool IsMonitorEntry(int number) { return number == 4 || number == 27; }

// The stand-in set-up of an entry whose panel deliverable registered nothing: empty frames
// under a toolbar with the close, collapse and help buttons.
void BuildStandIn(int number, PanelBuild& b) {
  const Entry& e = Entries()[static_cast<std::size_t>(number - 1)];
  if (IsMonitorEntry(number)) {
    auto* frame = new CEmptyMonitorFrame(e.name);
    b.record.frames.push_back(frame);
    b.record.toolbar.reset(new CMVToolBarEx(0x7));
    b.fraction = e.fraction;
    b.exposedObject = CreateMonitorProxy(frame);
    return;
  }
  if (number == 17) {
    // The CAD-to-1D panel needs the host application's two objects; without them the walk goes on.
    if (!b.data.hostApplication) return;
    boost::shared_ptr<IZNQUnknown> first, second;
    b.data.hostApplication->GetFirstObject(first);
    if (first) b.data.hostApplication->GetSecondObject(second);
    if (!first || !second) return;
    b.record.frames.push_back(new CEmptyPanelFrame(e.name));
    b.record.toolbar.reset(new CMVToolBarEx(0x7));
    b.fraction = e.fraction;
    return;
  }
  if (number == 2)
    b.record.toolbar.reset(new CMVParamsToolBar);
  else
    b.record.toolbar.reset(new CMVToolBarEx(0x7));
  if (number == 9 && b.data.hostApplication) {
    std::array<std::uint8_t, 32> state{};
    b.data.hostApplication->GetStudyState(state);
  }
  for (int i = 0; i < e.frames; ++i) b.record.frames.push_back(new CEmptyPanelFrame(e.name));
  if ((number == 1 || number == 2) && b.extraFrames) b.record.frames.push_back(new CEmptyPanelFrame(e.name));
  b.fraction = e.fraction;
}

}  // namespace

void RegisterPanelEntry(int entry, PanelEntryBuilder builder) {
  if (entry < 1 || entry > kPanelEntries) return;
  if (builder)
    Builders()[entry] = std::move(builder);
  else
    Builders().erase(entry);
}

}  // namespace tabrix

bool CTabrixCtrl::Initialize(
    const boost::shared_ptr<host::IZNQModelViewControlSite>& site,
    const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container,
    const InitializeData& data, boost::shared_ptr<IZNQUnknown>& exposedObject) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  exposedObject.reset();
  if (!data.hostObject || !container || !site) return false;
  site_ = site;
  container_ = container;
  siteWindow_ = site->GetSiteWindow();
  // The control fills its site from the start, as a site sizes the control it holds.
  RECT siteRect{0, 0, 0, 0};
  if (siteWindow_) ::GetClientRect(siteWindow_, &siteRect);
  Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, siteRect, mfc::CWnd::FromHandle(siteWindow_), 0, nullptr);
  boost::weak_ptr<CTabrixCtrl> weak = shared_from_this();
  subscriptions_.emplace_back(site->SubscribeClose([weak] {
    if (auto self = weak.lock()) self->OnSiteClosed();
  }));
  bool extra = false;
  if (data.viewService) data.viewService->GetExtraTimeFrames(extra);
  double fraction = 0.25;
  PanelRecord record;
  for (int number = 1; number <= tabrix::kPanelEntries; ++number) {
    auto iface = tabrix::Entries()[static_cast<std::size_t>(number - 1)].probe(data.hostObject);
    if (!iface) continue;
    tabrix::PanelBuild build{data, iface, extra, record, fraction, exposedObject};
    try {
      if (auto it = tabrix::Builders().find(number); it != tabrix::Builders().end())
        it->second(build);
      else
        tabrix::BuildStandIn(number, build);
    } catch (const boost::bad_any_cast&) {
      // A monitor proxy of a type the host cannot expose: the panel opens without it.
      platform::WriteProductLog(platform::kLogProblem,
                                std::wstring(L"The panel's monitor proxy is not an object the host can use; the "
                                             L"panel exposes nothing: ") +
                                    tabrix::Entries()[static_cast<std::size_t>(number - 1)].name);
      exposedObject.reset();
    }
    if (!record.frames.empty()) break;
  }
  if (record.frames.empty() || !record.toolbar) {
    for (CMVFrame* f : record.frames) delete f;
    return false;
  }
  const bool was_in_create = inCreate_, was_suppressed = layoutSuppressed_;
  inCreate_ = layoutSuppressed_ = true;
  frame_ = new CTabrixFrame(this, record, container, data);
  RECT view{0, 0, 0, 0};
  container->GetViewRect(view);
  RECT rect;
  GetClientRect(&rect);
  rect.bottom = static_cast<int>(std::trunc((view.bottom - view.top) * fraction));
  frame_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, this,
                 nullptr, 0, nullptr);
  frame_->ModifyStyleEx(WS_EX_CLIENTEDGE, WS_EX_CONTROLPARENT);
  // The frame's own list: a panel frame that could not be made is gone from it (and deleted).
  if (const auto& made = frame_->GetPanels().frames; !exposedObject && !made.empty())
    exposedObject = made[0]->GetPanelObject();
  container->ControlComplete(site->GetSiteWindow());
  inCreate_ = was_in_create;
  layoutSuppressed_ = was_suppressed;
  UpdateHostWindowSize(true);
  return true;
}

// ---- Exports ----

namespace {

boost::shared_ptr<ITabrixCtrl> CreateTabrixCtrl(const boost::shared_ptr<host::IZNQModelViewControlSite>& site,
                                                const boost::shared_ptr<Tabrix::Container>& container,
                                                const ITabrixCtrl::InitializeData& data,
                                                boost::shared_ptr<IZNQUnknown>& exposedObject) {
  auto control = boost::make_shared<CTabrixCtrl>();
  if (!control->Initialize(site, container, data, exposedObject)) return {};
  boost::shared_ptr<ITabrixCtrl> handle(control, static_cast<ITabrixCtrl*>(control.get()));
  tabrix::Registry().insert(handle);
  return handle;
}

std::wstring Wide(const char16_t* s) { return platform::FromUtf16(std::u16string_view(s)); }

}  // namespace

namespace Tabrix {

void CreateTabrix(const char16_t* name, const char16_t* bitmapName,
                  const boost::shared_ptr<Container>& container, const ITabrixCtrl::InitializeData& data,
                  boost::shared_ptr<IZNQUnknown>& exposedObject) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (!name || !container || !bitmapName) return;
  // On a desktop, the panels' help opens in its browser.
  tabrix::UseDesktopBrowserForHelp();
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  container->CreateSite(site, CZNQString(Wide(name)), CZNQString(Wide(bitmapName)));
  if (!site) return;
  if (CreateTabrixCtrl(site, container, data, exposedObject)) container->SiteCreated(CZNQString(Wide(name)));
}

boost::shared_ptr<ITabrixCtrl> FindTabrix(const char16_t* name,
                                          const boost::shared_ptr<Container>& container) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (!name || !container) return {};
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  container->FindSite(site, CZNQString(Wide(name)));
  if (!site) return {};
  for (const auto& handle : tabrix::Registry()) {
    auto* control = dynamic_cast<CTabrixCtrl*>(handle.get());
    if (control && control->Site() == site) return handle;
  }
  return {};
}

}  // namespace Tabrix
