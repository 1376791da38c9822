#include "controls/slider_window.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace widgora {
namespace {
constexpr const wchar_t* kSliderClass = L"WidgoraSlider";
void EnsureSliderClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcW(h, m, w, l); };
  wc.lpszClassName = kSliderClass;
  done = RegisterClassExW(&wc) != 0;
}
}  // namespace

SliderWindow::SliderWindow() = default;
SliderWindow::~SliderWindow() {
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool SliderWindow::Create(DWORD style, const RECT& r, HWND parent, int id) {
  EnsureSliderClass();
  hwnd_ = CreateWindowExW(0, kSliderClass, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (!hwnd_) return false;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SliderWindow::Proc));
  return true;
}

void SliderWindow::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  pos_ = std::clamp(pos_, min_, max_);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}
void SliderWindow::SetPosition(int pos) {
  pos_ = std::clamp(pos, min_, max_);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

int SliderWindow::ThumbX() const {
  RECT r{};
  if (hwnd_) GetClientRect(hwnd_, &r);
  const int w = r.right - r.left;
  // An empty range sits at the left end.
  if (max_ == min_ || w <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pos_ - min_) * w / (max_ - min_));
}

int SliderWindow::PositionAt(int x) const {
  RECT r{};
  if (hwnd_) GetClientRect(hwnd_, &r);
  const int w = r.right - r.left;
  if (w <= 0 || max_ == min_) return min_;
  const int xc = std::clamp(x, 0, w);
  return min_ + static_cast<int>((static_cast<long long>(xc) * (max_ - min_) + w / 2) / w);
}

void SliderWindow::Draw(HDC dc, const RECT& client) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  RECT track{client.left, client.bottom / 2 - 1, client.right, client.bottom / 2 + 2};
  DrawEdge(dc, &track, EDGE_SUNKEN, BF_RECT);
  const int x = ThumbX();
  RECT thumb{x - 4, client.top + 2, x + 4, client.bottom - 2};
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

LRESULT SliderWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      Draw(dc, client);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      pressed_ = true;
      moved_during_drag_ = false;
      SetCapture(hwnd_);
      [[fallthrough]];
    case WM_MOUSEMOVE:
      if (pressed_) {
        const int p = PositionAt(GET_X_LPARAM(lp));
        if (p != pos_) {
          pos_ = p;
          moved_during_drag_ = true;
          InvalidateRect(hwnd_, nullptr, TRUE);
          if (moved_) moved_();
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        ReleaseCapture();
        InvalidateRect(hwnd_, nullptr, TRUE);
        if (moved_during_drag_ && released_) released_();
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

LRESULT CALLBACK SliderWindow::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<SliderWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    s->hwnd_ = nullptr;
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    return DefWindowProcW(h, msg, wp, lp);
  }
  return s->Handle(msg, wp, lp);
}

}  // namespace widgora
