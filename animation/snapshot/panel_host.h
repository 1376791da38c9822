// A stand-in of the host's floating panel for the animation view: the container's host window
// is a captioned top-level window whose client area is the panel's site, so that fitting the
// host window to the animation frame really sizes the panel (the scenarios and the tests use
// it). Every container operation is counted by name.
#pragma once

#include <map>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "animation/motiqa_ctrl.h"
#include "platform/host/host_interfaces.h"

namespace motiqa::testing {

// Must be owned by a shared_ptr, as CreateSite arranges, because QueryInterface hands out
// shared_from_this.
class PanelSite : public host::IZNQModelViewControlSite, public boost::enable_shared_from_this<PanelSite> {
 public:
  explicit PanelSite(HWND w) : window(w) {}
  long QueryInterface(boost::any& request) override {
    // The request carries a pointer to the caller's shared_ptr, and the answer is written through
    // it. Another type inside the any makes the cast null, which is answered as not supported.
    auto** slot = boost::any_cast<boost::shared_ptr<host::IZNQModelViewControlSite>*>(&request);
    if (!slot || !*slot) return znq_result::not_supported;
    **slot = shared_from_this();
    return znq_result::ok;
  }
  HWND GetSiteWindow() override { return window; }
  host::Subscription SubscribeClose(std::function<void()> callback) override { return closed.connect(callback); }
  void Close() {
    // Subscribers run first, while the site window still exists. The check that follows covers a
    // window already gone, so a second Close raises the signal again but destroys nothing.
    closed();
    if (::IsWindow(window)) ::DestroyWindow(window);
  }
  HWND window;
  boost::signals2::signal<void()> closed;
};

// Serves both the host window and the site window, which share one class. Sizing the host
// therefore sizes the site, and sizing the site in turn stretches its own first child.
inline LRESULT CALLBACK PanelHostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    // The site fills the panel's client area.
    if (HWND site = ::GetWindow(h, GW_CHILD)) ::MoveWindow(site, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
  }
  return ::DefWindowProcW(h, msg, wp, lp);
}

class PanelContainer : public host::IZNQModelViewControlContainerForActiveX,
                       public IZNQHostWindowFit,
                       public boost::enable_shared_from_this<PanelContainer> {
 public:
  PanelContainer() {
    // The static makes the first container register the window class for the whole process; later
    // containers reuse it.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = PanelHostProc;
      wc.lpszClassName = L"TarnwellAnimationPanel";
      wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
      return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
  }
  ~PanelContainer() override {
    // Destroying the host takes its child site window with it, without raising the site's closed
    // signal.
    if (::IsWindow(host)) ::DestroyWindow(host);
  }
  long QueryInterface(boost::any& request) override {
    if (auto** s = boost::any_cast<boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQHostWindowFit>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    return znq_result::not_supported;
  }
  long CreateSite(boost::shared_ptr<host::IZNQModelViewControlSite>& site, const CZNQString& name,
                  const CZNQString& bitmap) override {
    ++calls["CreateSite"];
    tabBitmap = bitmap.str();
    host = ::CreateWindowExW(0, L"TarnwellAnimationPanel", name.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                             60, 40, 900, 560, nullptr, nullptr, nullptr, nullptr);
    // The host had no child when it was created, so the site's first size is measured here. A
    // client area starts at 0, 0, so right and bottom are its width and height.
    RECT c{};
    ::GetClientRect(host, &c);
    HWND w = ::CreateWindowExW(0, L"TarnwellAnimationPanel", L"site", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                               c.right, c.bottom, host, nullptr, nullptr, nullptr);
    lastSite = boost::make_shared<PanelSite>(w);
    site = lastSite;
    ::ShowWindow(host, SW_SHOW);
    return 0;
  }
  // The name is ignored: the latest site is the answer, even once closed. Before CreateSite the
  // result is 1 and an empty pointer.
  long FindSite(boost::shared_ptr<host::IZNQModelViewControlSite>& site, const CZNQString&) override {
    site = lastSite;
    return lastSite ? 0 : 1;
  }
  void SiteCreated(const CZNQString&) override { ++calls["SiteCreated"]; }
  host::Subscription SubscribeActivation(const CZNQString&, HWND, std::function<void(const CZNQString&, HWND)> cb) override {
    // Runs before the connection is made, so an activation raised inside the hook does not reach
    // this callback.
    if (onSubscribe) onSubscribe();
    return activation.connect(cb);
  }
  void CloseSite(HWND) override {
    ++calls["CloseSite"];
    if (lastSite) lastSite->Close();
  }
  void ControlComplete(HWND) override {}
  void SetMaximized(bool m) override {
    // Counted under a key that differs from the method's name, as in PlaceHostWindow; look-ups in
    // calls must use the key.
    ++calls["SetHostExpanded"];
    expanded = m;
  }
  void GetHostWindowPosition(int& x, int& y) override {
    RECT r{};
    ::GetWindowRect(host, &r);
    x = r.left, y = r.top;
  }
  void GetViewRect(RECT& r) override { r = RECT{0, 0, 1200, 1100}; }
  // The styles must match those CreateSite gives the host. The rectangle grows outward from 0, 0,
  // hence the differences: with 8-pixel borders and a 31-pixel top, a 400 by 300 client becomes
  // -8, -31, 408, 308, so 416 by 339.
  void WindowSizeForClient(int w, int h, int& ww, int& wh) override {
    RECT r{0, 0, w, h};
    ::AdjustWindowRectEx(&r, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, 0);
    ww = r.right - r.left, wh = r.bottom - r.top;
  }
  void PlaceHostWindow(int x, int y, int w, int h) override {
    ++calls["SetHostWindowRect"];
    // A width or height of zero or less means move only. Otherwise the minimums apply: with
    // minWidth 500, a request for 300 gives 500. The resize reaches the site through
    // PanelHostProc.
    if (w <= 0 || h <= 0)
      ::SetWindowPos(host, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
      ::MoveWindow(host, x, y, std::max(w, minWidth), std::max(h, minHeight), TRUE);
  }
  void CompleteFit() override { ++calls["CompleteFit"]; }
  long GetHostWindowRect(int& l, int& t, int& r, int& b) override {
    RECT w{};
    ::GetWindowRect(host, &w);
    l = w.left, t = w.top, r = w.right, b = w.bottom;
    return 0;
  }
  bool IsPanelDocked() override {
    ++calls["IsPanelDocked"];
    return docked;
  }
  HWND host = nullptr;
  // Kept after CreateSite so that CloseSite, FindSite and the tests can still reach the site.
  boost::shared_ptr<PanelSite> lastSite;
  std::wstring tabBitmap;
  bool expanded = false;
  bool docked = false;  ///< what op 14 answers
  int minWidth = 0, minHeight = 0;
  // Looking up a key that was never counted yields 0.
  std::map<std::string, int> calls;
  boost::signals2::signal<void(const CZNQString&, HWND)> activation;
  /// Runs as a panel subscribes to the activations (tests look at what was done by then).
  std::function<void()> onSubscribe;
};

}  // namespace motiqa::testing
