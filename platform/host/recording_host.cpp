// The stand-in CAD host's container and sites, recording every operation.
#include "platform/host/recording_host.h"

#include <algorithm>
#include <cstdio>

#include <boost/signals2/signal.hpp>

#include "platform/base/text.h"
#include "platform/gdi/gdi.h"

namespace host {

namespace {
const wchar_t kHostClass[] = L"TarnwellFakeCadHost";

const wchar_t kContainerProp[] = L"TarnwellHostContainer";
}  // namespace

// The view area is the model's dark canvas; the host frame, the task pane and its sites are
// face-coloured until a panel covers them. A container that lives with its host window goes
// with it.
LRESULT CALLBACK HostWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    if (auto* owner = static_cast<RecordingContainer*>(GetPropW(h, kContainerProp)); owner && owner->host_ == h) {
      RemovePropW(h, kContainerProp);
      owner->host_ = nullptr;
      auto last = std::move(owner->self_);
    }
    return DefWindowProcW(h, msg, wp, lp);
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    wchar_t text[16] = {};
    GetWindowTextW(h, text, 16);
    if (std::wstring(text) == L"view") {
      HBRUSH canvas = CreateSolidBrush(RGB(62, 70, 84));
      FillRect(dc, &r, canvas);
      DeleteObject(canvas);
    } else {
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(h, &ps);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  // The splitter: the host window's band between the view and the pane. The mouse over it shows
  // the sizing cursor; held, it moves the pane's edge with it.
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_CAPTURECHANGED) {
    auto* owner = static_cast<RecordingContainer*>(GetPropW(h, kContainerProp));
    if (owner && owner->host_ == h && owner->pane_) {
      RECT pane{}, client{};
      GetWindowRect(owner->pane_, &pane);
      MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&pane), 2);
      GetClientRect(h, &client);
      const int x = static_cast<short>(LOWORD(lp));
      const int band = pane.left - RecordingContainer::kSplitterWidth;
      const bool over = x >= band && x < pane.left;
      if (msg == WM_CAPTURECHANGED) {
        owner->dragging_ = false;
        return 0;
      }
      if (msg == WM_LBUTTONDOWN && over) {
        owner->dragging_ = true;
        owner->grab_ = x - band;
        SetCapture(h);
      } else if (msg == WM_LBUTTONUP && owner->dragging_) {
        owner->dragging_ = false;
        ReleaseCapture();
      } else if (msg == WM_MOUSEMOVE && owner->dragging_) {
        const int left = x - owner->grab_ + RecordingContainer::kSplitterWidth;
        const int most = std::max<int>(RecordingContainer::kLeastPaneWidth, client.right - RecordingContainer::kSplitterWidth);
        owner->SetTaskPaneWidth(std::clamp<int>(client.right - left, RecordingContainer::kLeastPaneWidth, most));
      }
      if (over || owner->dragging_) SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
      return 0;
    }
  }
  if (msg == WM_SIZE) {
    // The task pane stays at the right edge of the host's client area, whatever size a panel
    // asks the host window for: a pane left outside its window could be neither seen nor
    // clicked. The view gives up the width; heights are left as they are.
    auto* owner = static_cast<RecordingContainer*>(GetPropW(h, kContainerProp));
    if (owner && owner->host_ == h && owner->pane_ && owner->view_) {
      const int width = LOWORD(lp);
      RECT pane, view;
      GetWindowRect(owner->pane_, &pane);
      GetWindowRect(owner->view_, &view);
      MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&pane), 2);
      const int pane_width = pane.right - pane.left;
      const int x = std::max(0, width - pane_width);
      if (x != pane.left) {
        SetWindowPos(owner->pane_, nullptr, x, pane.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(owner->view_, nullptr, 0, 0, std::max(0, x - RecordingContainer::kSplitterWidth),
                     view.bottom - view.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    return DefWindowProcW(h, msg, wp, lp);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

namespace {

void EnsureClass() {
  static const bool ok = [] {
    WNDCLASSEXW existing;
    if (GetClassInfoExW(nullptr, kHostClass, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostWindowProc;
    wc.lpszClassName = kHostClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)ok;
}

std::string Utf8(const std::wstring& s) { return platform::ToUtf8(s); }
std::string Hwnd(HWND h) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(h));
  return buf;
}
}  // namespace

// ---- Site ----
struct RecordingSite::CloseSignal : boost::signals2::signal<void()> {};
struct RecordingContainer::ActivationSignal : boost::signals2::signal<void(const CZNQString&, HWND)> {};

RecordingSite::RecordingSite(RecordingContainer& owner, std::wstring name, HWND window)
    : owner_(owner), name_(std::move(name)), window_(window), on_close_(std::make_unique<CloseSignal>()) {}

RecordingSite::~RecordingSite() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

HWND RecordingSite::GetSiteWindow() {
  owner_.Record("site " + Utf8(name_) + " op 3 GetSiteWindow");
  return window_;
}

Subscription RecordingSite::SubscribeClose(std::function<void()> callback) {
  owner_.Record("site " + Utf8(name_) + " op 5 SubscribeClose");
  return on_close_->connect(std::move(callback));
}

void RecordingSite::Close() {
  if (closed_) return;
  closed_ = true;
  (*on_close_)();
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

// ---- Container ----
RecordingContainer::RecordingContainer() : on_activation_(std::make_unique<ActivationSignal>()) {
  EnsureClass();
  host_ = CreateWindowExW(0, kHostClass, L"CAD host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kHostWidth, kHostHeight, nullptr,
                          nullptr, nullptr, nullptr);
  SetPropW(host_, kContainerProp, this);
  RECT c;
  GetClientRect(host_, &c);
  const int pane_width = std::min<int>(kTaskPaneWidth, c.right / 2);
  view_ = CreateWindowExW(0, kHostClass, L"view", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                          std::max(0, c.right - pane_width - kSplitterWidth), c.bottom, host_, nullptr, nullptr, nullptr);
  pane_ = CreateWindowExW(0, kHostClass, L"task pane", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, c.right - pane_width,
                          0, pane_width, c.bottom, host_, nullptr, nullptr, nullptr);
}

RecordingContainer* RecordingContainer::OfHostWindow(HWND host) {
  auto* owner = host && IsWindow(host) ? static_cast<RecordingContainer*>(GetPropW(host, kContainerProp)) : nullptr;
  return owner && owner->host_ == host ? owner : nullptr;
}

RecordingContainer::~RecordingContainer() {
  for (auto& s : kept_) s->Close();
  kept_.clear();
  if (host_ && IsWindow(host_)) DestroyWindow(host_);
}

boost::shared_ptr<RecordingContainer> MakeRecordingContainer() { return boost::shared_ptr<RecordingContainer>(new RecordingContainer); }

long RecordingContainer::CreateSite(boost::shared_ptr<IZNQModelViewControlSite>& site, const CZNQString& name,
                                    const CZNQString& bitmapName) {
  Record("op 0 CreateSite name=" + Utf8(name.str()) + " bitmap=" + Utf8(bitmapName.str()));
  site.reset();
  if (refuse_) return znq_result::failed;
  RECT c;
  GetClientRect(pane_, &c);
  // A site is one tab order, whatever windows the panel in it is made of.
  HWND w = CreateWindowExW(WS_EX_CONTROLPARENT, kHostClass, name.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, c.right,
                           c.bottom, pane_, nullptr, nullptr, nullptr);
  auto made = boost::shared_ptr<RecordingSite>(new RecordingSite(*this, name.str(), w));
  kept_.push_back(made);
  sites_[name.str()] = made;
  site = made;
  return znq_result::ok;
}

long RecordingContainer::FindSite(boost::shared_ptr<IZNQModelViewControlSite>& site, const CZNQString& name) {
  Record("op 1 FindSite name=" + Utf8(name.str()));
  site.reset();
  auto it = sites_.find(name.str());
  if (it == sites_.end()) return znq_result::failed;
  auto s = it->second.lock();
  if (!s || s->Closed()) return znq_result::failed;
  site = s;
  return znq_result::ok;
}

void RecordingContainer::SiteCreated(const CZNQString& name) { Record("op 2 SiteCreated name=" + Utf8(name.str())); }

Subscription RecordingContainer::SubscribeActivation(const CZNQString& name, HWND window,
                                                     std::function<void(const CZNQString&, HWND)> callback) {
  Record("op 14 SubscribeActivation name=" + Utf8(name.str()) + " window=" + Hwnd(window));
  return on_activation_->connect(std::move(callback));
}

void RecordingContainer::Activate(const std::wstring& name) {
  auto it = sites_.find(name);
  auto s = it == sites_.end() ? nullptr : it->second.lock();
  HWND w = s && !s->Closed() ? s->window_ : nullptr;
  (*on_activation_)(CZNQString(name), w);
}

void RecordingContainer::CloseSite(HWND siteWindow) {
  Record("op 3 CloseSite window=" + Hwnd(siteWindow));
  for (auto& s : kept_)
    if (s->window_ == siteWindow) s->Close();
}

void RecordingContainer::ControlComplete(HWND siteWindow) { Record("op 4 ControlComplete window=" + Hwnd(siteWindow)); }

void RecordingContainer::SetMaximized(bool maximized) {
  Record(std::string("op 6 SetMaximized ") + (maximized ? "true" : "false"));
}

void RecordingContainer::GetHostWindowPosition(int& x, int& y) {
  RECT r;
  GetWindowRect(host_, &r);
  x = r.left;
  y = r.top;
  Record("op 7 GetHostWindowPosition");
}

void RecordingContainer::GetViewRect(RECT& rect) {
  GetWindowRect(view_, &rect);
  Record("op 9 GetViewRect");
}

void RecordingContainer::WindowSizeForClient(int width, int height, int& windowWidth, int& windowHeight) {
  windowWidth = width + frame_extra.cx;
  windowHeight = height + frame_extra.cy;
  Record("op 10 WindowSizeForClient " + std::to_string(width) + "x" + std::to_string(height));
}

void RecordingContainer::PlaceHostWindow(int x, int y, int width, int height) {
  Record("op 11 PlaceHostWindow " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
         std::to_string(height));
  // The host's main window holds the view beside the task pane: a panel sizing the host for its
  // own client does not shrink it below the size the host opened with (within the work area).
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int least_w = std::min<int>(kHostWidth, work.right - work.left);
  const int least_h = std::min<int>(kHostHeight, work.bottom - work.top);
  MoveWindow(host_, x, y, std::max(width, least_w), std::max(height, least_h), TRUE);
}

void RecordingContainer::SetTaskPaneWidth(int width) {
  RECT c{};
  GetClientRect(host_, &c);
  width = std::max(0, std::min<int>(width, c.right));
  // The view takes the rest of the window but the splitter.
  MoveWindow(view_, 0, 0, std::max(0, c.right - width - kSplitterWidth), c.bottom, TRUE);
  MoveWindow(pane_, c.right - width, 0, width, c.bottom, TRUE);
  // A site's control fills it; a site holding several windows lays them out itself (on its
  // WM_SIZE), and the host moving one of them over the others would cover them.
  for (HWND site = GetWindow(pane_, GW_CHILD); site; site = GetWindow(site, GW_HWNDNEXT)) {
    MoveWindow(site, 0, 0, width, c.bottom, TRUE);
    HWND control = GetWindow(site, GW_CHILD);
    if (control && !GetWindow(control, GW_HWNDNEXT)) MoveWindow(control, 0, 0, width, c.bottom, TRUE);
  }
}

}  // namespace host
