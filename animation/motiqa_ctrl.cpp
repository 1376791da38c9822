/*
 * Opens the animation panel in a site of the host and keeps its window and the frame inside it in
 * step. ShowAnimationDialog asks the container for a site, Create builds the control, and
 * Initialize makes the window, picks the kind of frame from the document and fits the host window
 * to it. A successful control is held by the static set from Live until OnSiteClosed takes it out.
 * The frame is a plain pointer that the control clears but does not delete. The last part serves a
 * small COM property page through a class factory and registers it.
 */
#include "animation/motiqa_ctrl.h"

#include <atomic>

#include <boost/make_shared.hpp>

#include "animation/motiqa_app.h"
#include "platform/com/atl.h"
#include "platform/com/registration.h"
#include "platform/runtime/main_thread.h"

namespace motiqa {
namespace {

// Orders by the shared ownership block, not by the stored address, so pointers that share one
// owner count as the same entry.
struct OwnerLess {
  bool operator()(const boost::shared_ptr<CMotiqaCtrl>& a, const boost::shared_ptr<CMotiqaCtrl>& b) const {
    return a.owner_before(b);
  }
};
std::set<boost::shared_ptr<CMotiqaCtrl>, OwnerLess>& Live() {
  static std::set<boost::shared_ptr<CMotiqaCtrl>, OwnerLess> live;
  return live;
}

}  // namespace

const CLSID kMotiqaPropPageClsid{0xCFCDDDF3, 0x4A3D, 0x42C8, {0xBF, 0x57, 0xBB, 0xBA, 0x1F, 0xD2, 0x60, 0xEE}};

std::size_t CMotiqaCtrl::LiveCount() { return Live().size(); }

namespace {

/// The work area of the monitor nearest the point; with no monitor to ask, the screen less the
/// taskbar along the edge it takes.
RECT GetWorkAreaAt(POINT centre) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is filled in beforehand.
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(::MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const RECT bar = GetTaskbarRect();
  // SubtractRect trims when the bar spans a whole side: a 1920 by 1080 screen with a bar from y
  // 1040 down leaves 0 to 1040. An empty bar leaves the whole screen.
  RECT work{};
  ::SubtractRect(&work, &screen, &bar);
  return work;
}

}  // namespace

// Moves without resizing. With a work area of 1920 by 1040, a rectangle from (1800, 900) to (2200,
// 1100) shifts by -280 and -60 to (1520, 840) and (1920, 1040). The right and bottom edges are
// tested last, so they are the ones that line up when the rectangle is larger than the area.
void FitRectToWorkArea(RECT& r) {
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const RECT work = GetWorkAreaAt(centre);
  auto shift = [&](LONG dx, LONG dy) { ::OffsetRect(&r, dx, dy); };
  if (r.left < work.left) shift(work.left - r.left, 0);
  if (r.top < work.top) shift(0, work.top - r.top);
  if (r.right > work.right) shift(work.right - r.right, 0);
  if (r.bottom > work.bottom) shift(0, work.bottom - r.bottom);
}

CMotiqaCtrl::~CMotiqaCtrl() {
  // Cleared first, so messages that arrive while the window is being destroyed no longer reach the
  // frame. The window has to go here, while this class's WindowProc still exists.
  frame = nullptr;
  for (auto& c : connections) c.disconnect();
  connections.clear();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  site.reset();
}

BOOL CMotiqaCtrl::PreCreateWindow(CREATESTRUCTW& cs) {
  // Keeps the control's painting off its children and siblings, the frame among them.
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return mfc::CWnd::PreCreateWindow(cs);
}

// The control must already be owned by a shared pointer when Initialize runs, since that takes a
// weak pointer to it. On failure the control is not put into the live set, so it dies on return
// and its destructor undoes the subscription and the window. The code is written in both cases.
boost::shared_ptr<CMotiqaCtrl> CMotiqaCtrl::Create(
    const boost::shared_ptr<host::IZNQModelViewControlSite>& site, const boost::shared_ptr<IZNQUnknown>& document,
    bool playOnOpen, bool frameOption, const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container,
    int* code) {
  auto control = boost::make_shared<CMotiqaCtrl>();
  const long result = control->Initialize(site, document, playOnOpen, frameOption, container);
  if (code) *code = static_cast<int>(result);
  if (result != 0) return nullptr;
  Live().insert(control);
  return control;
}

long CMotiqaCtrl::Initialize(const boost::shared_ptr<host::IZNQModelViewControlSite>& site,
                            const boost::shared_ptr<IZNQUnknown>& document, bool playOnOpen, bool frameOption,
                            const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container) {
  if (!site || !document || !container) return 1;
  this->site = site;
  container_ = container;
  boost::weak_ptr<CMotiqaCtrl> weak = weak_from_this();
  // A weak pointer, so the subscription neither keeps the control alive nor calls into one that is
  // gone.
  connections.push_back(site->SubscribeClose([weak] {
    if (auto self = weak.lock()) self->OnSiteClosed();
  }));
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  const wchar_t* cls = mfc::AfxRegisterWndClass(0);
  // Created with no size and then moved over the site's client area. The frame does not exist yet,
  // so that first resize has no layout to do.
  if (!CreateEx(0, cls, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, site->GetSiteWindow(), nullptr)) return 1;
  // Stays open until Initialize returns, so the frame is created with the module's resource
  // library selected.
  ResourceScope scope;
  if (frame) return 1;
  RECT client{};
  ::GetClientRect(site->GetSiteWindow(), &client);
  MoveWindow(client);
  // The plot is asked for first, and a results document is tried when there is none. The second
  // kind gets a frame without a plot, ignores both play and frame options, and fills the client
  // area.
  if (auto plot = QueryZNQInterface<IZNQAnimationPlot>(*document)) {
    auto doc = plot->GetDocument();
    if (!doc) return 3;
    frame = new CAnimationFrame(plot, doc, container, this, playOnOpen, frameOption);
    RECT view{};
    container_->GetViewRect(view);
    GetClientRect(&client);
    client.top = 6;
    // A quarter of the view's height below a 6 pixel top margin: a view 800 high gives a frame
    // from 6 to 206.
    client.bottom = 6 + static_cast<int>(0.25 * (view.bottom - view.top));
  } else if (auto doc = QueryZNQInterface<IZNQPostDoc>(*document)) {
    frame = new CAnimationFrame(nullptr, doc, container, this, false, false);
    GetClientRect(&client);
  } else {
    return 11;
  }
  if (!frame->CreateFrame(WS_CHILD | WS_VISIBLE, client, this)) {
    frame = nullptr;  // a frame window that failed deletes itself
    return 1;
  }
  FitWindowToFrame(true);
  // Has to follow the fit, because it works from the client size that the fit left behind.
  if (frame->HasPlot()) RealignWindow(false);
  frame->ShowCaptureFrameIfEnabled();
  return 0;
}

void CMotiqaCtrl::OnSiteClosed() {
  // The set may hold the last reference, and erasing it would then destroy the control in the
  // middle of this call. The local pointer puts that off until the function returns.
  boost::shared_ptr<CMotiqaCtrl> self = shared_from_this();
  for (auto& c : connections) c.disconnect();
  connections.clear();
  Live().erase(self);
}

void CMotiqaCtrl::CloseView() {
  // Closing the site can lead to OnSiteClosed, which gives up the set's reference, so the control
  // is held until CloseSite is back.
  boost::shared_ptr<CMotiqaCtrl> keep = shared_from_this();
  if (site && container_) container_->CloseSite(site->GetSiteWindow());
}

// Takes the frame's saved size in full mode and its minimum size otherwise, turns it into an outer
// window size, and keeps the host window's position as far as the work area allows.
void CMotiqaCtrl::FitWindowToFrame(bool narrow) {
  if (!frame || !container_) return;
  container_->SetMaximized(frame->IsFullMode());
  const SIZE size = frame->IsFullMode() ? frame->GetSavedSize() : frame->GetMinimumSize();
  int w = 0, h = 0;
  container_->WindowSizeForClient(size.cx, size.cy, w, h);
  int x = 0, y = 0;
  container_->GetHostWindowPosition(x, y);
  RECT r{x, y, x + w, y + h};
  FitRectToWorkArea(r);
  // Taken off after the fit, so the left edge stays and the right one moves in by 4 pixels.
  if (narrow) r.right -= 4;
  container_->PlaceHostWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (!frame->HasPlot())
    if (auto fit = QueryZNQInterface<IZNQHostWindowFit>(container_)) fit->CompleteFit();
}

void CMotiqaCtrl::RealignWindow(bool) {
  if (!frame || !container_) return;
  auto fit = QueryZNQInterface<IZNQHostWindowFit>(container_);
  int l = 0, t = 0, r = 0, b = 0;
  if (!fit || fit->GetHostWindowRect(l, t, r, b) != 0) return;
  RECT client{};
  GetClientRect(&client);
  int w = 0, h = 0;
  container_->WindowSizeForClient(client.right, client.bottom, w, h);
  // Lines up the bottom right corner with the host window's present one: with right 1000, bottom
  // 700 and an outer size of 400 by 300, the new corner is (600, 400).
  container_->PlaceHostWindow(r - w, b - h, 0, 0);
}

LRESULT CMotiqaCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE: {
      const LRESULT res = mfc::CWnd::WindowProc(msg, wp, lp);
      if (frame && frame->m_hWnd) {
        frame->MoveWindow(0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        // A dirty layout is redone 10 ms later instead of inside the resize. The frame may be
        // destroyed by then, so the call carries the window handle and looks the object up again.
        if (frame->IsLayoutDirty()) {
          const HWND window = frame->m_hWnd;
          CDelayedFunctionCall::Request(
              [window] {
                AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
                if (auto* f = dynamic_cast<CAnimationFrame*>(mfc::CWnd::FromHandlePermanent(window)))
                  f->RelayoutChildren(true);
              },
              10);
        } else {
          frame->RelayoutChildren(false);
        }
      }
      return res;
    }
    // Passes help on to the frame as its own help command, and reports it as unhandled while there
    // is no frame window.
    case WM_HELP:
      if (!frame || !frame->m_hWnd) return FALSE;
      frame->SendMessage(WM_COMMAND, ID_HELP_TOPIC, 0);
      return TRUE;
    case WM_SETCURSOR:
      // The control's top edge is the bar the panel is resized by.
      if (LOWORD(lp) == HTTOP)
        if (HCURSOR split = LoadModuleCursor(kCursorSplitBar)) {
          ::SetCursor(split);
          return TRUE;
        }
      break;
    // A parent gets this message before its children are destroyed, so the pointer is dropped
    // while the frame's window is still there.
    case WM_DESTROY: frame = nullptr; break;
    default: break;
  }
  return mfc::CWnd::WindowProc(msg, wp, lp);
}

// ---- The export ----

void ShowAnimationDialog(const wchar_t* name, const boost::shared_ptr<IZNQUnknown>& document, bool animationMode,
                         bool autoPlay, bool openFull,
                         const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container) {
  if (!name || !container) return;
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  container->CreateSite(site, name, animationMode ? L"IDB_DB_ANIMATION" : L"IDB_DB_RECORD");
  if (!site) return;
  auto control = CMotiqaCtrl::Create(site, document, autoPlay, openFull, container);
  // The container hears of the site only when the control came up. The local pointer ends here,
  // and the live set keeps the control.
  if (control) container->SiteCreated(name);
}

// ---- The property page ----

namespace {

std::atomic<long> g_lock{0};

// Answers for IUnknown alone. The count starts at 0, so whoever creates a page must take a
// reference before using it.
class CMotiqaPropPage : public IUnknown {
 public:
  virtual ~CMotiqaPropPage() = default;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG Release() override {
    // The result is kept in a local, because the member is gone after the delete.
    const long n = --refs_;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

 private:
  std::atomic<long> refs_{0};
};

HRESULT CreatePropPage(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* page = new CMotiqaPropPage;
  // Holds the page during the query. On success the count goes 1, 2, 1 and the caller owns the
  // rest. On failure it goes 1, 0 and the page deletes itself.
  page->AddRef();
  const HRESULT hr = page->QueryInterface(riid, ppv);
  page->Release();
  return hr;
}

platform::com::ClassRegistration PropPageRegistration(const std::wstring& modulePath) {
  platform::com::ClassRegistration r;
  r.clsid = kMotiqaPropPageClsid;
  r.type_name = LoadModuleString(2).GetString();
  r.prog_id = L"MOTIQA.MotiqaPropPage.1";
  r.module_path = modulePath;
  return r;
}

}  // namespace

// Both directions build the same record, so unregistering names the same class, ProgID and module
// path that registering used.
bool UpdatePropPageRegistry(bool doRegister, const std::wstring& modulePath) {
  const auto r = PropPageRegistration(modulePath);
  return SUCCEEDED(doRegister ? platform::com::RegisterClassKeys(r) : platform::com::UnregisterClassKeys(r));
}

HRESULT GetPropPageClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != kMotiqaPropPageClsid) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory = nullptr;
  const HRESULT hr = platform::com::CreateClassFactory(CreatePropPage, &g_lock, &factory);
  if (FAILED(hr)) return hr;
  // The query takes the caller's own reference, and the local one is then released whether or not
  // it succeeded.
  const HRESULT q = factory->QueryInterface(riid, ppv);
  factory->Release();
  return q;
}

}  // namespace motiqa
