/*
 * Shows progress as a filled bar with a text over it, in a child window along the bottom of its
 * parent. The setters store new values under a mutex and post a refresh message; the window
 * procedure then takes a copy of the values and paints from that. The window reaches its object
 * through its user data, which is cleared when either of the two goes. The stop flag is an atomic
 * apart from this path, and changing it repaints nothing.
 */
#include "platform/host/progress_strip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/gdi/gdi.h"

namespace {

const wchar_t kStripClass[] = L"TarnwellProgressStrip";
constexpr UINT kRefresh = WM_APP + 0x51;
constexpr int kStripHeight = 20;

class ProgressStrip final : public znq_controls::IZNQProgressCtrl {
 public:
  explicit ProgressStrip(HWND parent);
  ~ProgressStrip() override {
    if (!window_) return;
    // The strip can go while its parent's tree is being torn down, before the window hears its
    // last message: the window must not reach back into it.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  void SetPos(double fraction) override {
    {
      std::lock_guard lock(mutex_);
      // NaN is tested first because clamp would let it through, and the painting could not round
      // it to a pixel. Out-of-range values are cut: 1.7 becomes 1.0.
      fraction_ = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    }
    // Posted after the lock is released, so the caller does not wait for the window to repaint.
    PostMessageW(window_, kRefresh, 0, 0);
  }
  void SetSecondaryPosition(double fraction) override {
    {
      std::lock_guard lock(mutex_);
      secondary_ = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    }
    PostMessageW(window_, kRefresh, 0, 0);
  }
  bool IsStopRequested() override { return stop_.load(); }
  void SetStopRequested(bool stop) override { stop_.store(stop); }
  void SetText(const wchar_t* text) override {
    {
      std::lock_guard lock(mutex_);
      text_ = text ? text : L"";
    }
    PostMessageW(window_, kRefresh, 0, 0);
  }
  // Copies the values under one lock, so fraction and text belong together and painting runs
  // without holding it.
  host::ProgressState State() {
    std::lock_guard lock(mutex_);
    return {fraction_, secondary_, text_, stop_.load()};
  }
  HWND Window() const { return window_; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  HWND window_ = nullptr;
  std::mutex mutex_;
  double fraction_ = 0, secondary_ = 0;
  std::wstring text_;
  std::atomic<bool> stop_{false};
};

LRESULT CALLBACK ProgressStrip::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Null during creation, before the constructor stores the pointer, and again after teardown.
  auto* self = reinterpret_cast<ProgressStrip*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case kRefresh:
      if (self) {
        SetWindowTextW(h, self->State().text.c_str());
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since painting fills the whole client area; this avoids
      // flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      if (self) {
        const auto state = self->State();
        RECT bar = r;
        // With a width of 200 and a fraction of 0.25, the bar is 50 pixels wide.
        bar.right = r.left + static_cast<LONG>(std::lround((r.right - r.left) * state.fraction));
        FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
        // The current step's share: a thin band along the bottom.
        if (state.secondary > 0) {
          RECT band = r;
          band.top = std::max(r.top, r.bottom - 3);
          band.right = r.left + static_cast<LONG>(std::lround((r.right - r.left) * state.secondary));
          FillRect(dc, &band, GetSysColorBrush(COLOR_3DDKSHADOW));
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, state.text.c_str(), static_cast<int>(state.text.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // When the parent destroys the window first, this makes the destructor return early.
      if (self) self->window_ = nullptr;
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

ProgressStrip::ProgressStrip(HWND parent) {
  // The static makes registration run once, with the first strip.
  static const bool registered = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = kStripClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  RECT c;
  GetClientRect(parent, &c);
  // A parent 300 high puts the top at 280; one lower than the strip puts it at 0.
  window_ = CreateWindowExW(0, kStripClass, L"", WS_CHILD | WS_VISIBLE, 0, std::max<LONG>(0, c.bottom - kStripHeight),
                            c.right, kStripHeight, parent, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

}  // namespace

namespace znq_controls {

boost::shared_ptr<IZNQProgressCtrl> CreateProgressCtrl(const boost::any& parent) {
  // The pointer form of any_cast gives null for another type instead of throwing.
  const HWND* window = boost::any_cast<HWND>(&parent);
  if (!window || !IsWindow(*window)) return {};
  auto strip = boost::shared_ptr<ProgressStrip>(new ProgressStrip(*window));
  if (!strip->Window()) return {};
  return strip;
}

}  // namespace znq_controls

namespace host {

ProgressState ReadProgress(znq_controls::IZNQProgressCtrl& strip) {
  auto* ours = dynamic_cast<ProgressStrip*>(&strip);
  return ours ? ours->State() : ProgressState{};
}
HWND ProgressWindow(znq_controls::IZNQProgressCtrl& strip) {
  auto* ours = dynamic_cast<ProgressStrip*>(&strip);
  return ours ? ours->Window() : nullptr;
}

}  // namespace host
