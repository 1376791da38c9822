/*
 * Implements a small horizontal slider as a window of its own, painted entirely by Draw. ThumbX
 * turns the position into a pixel place and PositionAt does the reverse for the mouse. A drag
 * starts with the button press, runs under mouse capture through TrackTo, and ends when the
 * capture is lost, however that happens. The moved callback reports each change during a drag and
 * the released callback its end; setting the position or range from code calls neither.
 */
#include "controls/slider_window.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/mfc/module_state.h"
#include "platform/winapi/winapi.h"

namespace widgora {
namespace {
constexpr const wchar_t* kSliderClass = L"WidgoraSlider";
constexpr int kThumbWidth = 6;
// The flag is set only on success, so a failed registration is tried again by the next Create. The
// class starts with the default procedure; Create puts the real one in place for each window.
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

HINSTANCE FindBitmapModule(UINT id) {
  // A current resource module without this bitmap is passed over, and the search goes on in the
  // library that holds this function.
  if (HINSTANCE current = mfc::AfxGetResourceHandle())
    if (FindResourceW(current, MAKEINTRESOURCEW(id), RT_BITMAP)) return current;
  HMODULE own = platform::winapi::ModuleOf(reinterpret_cast<const void*>(&FindBitmapModule));
  if (own && FindResourceW(own, MAKEINTRESOURCEW(id), RT_BITMAP)) return own;
  return nullptr;
}

SliderWindow::SliderWindow() : background_(CreateSolidBrush(RGB(232, 232, 240))) {}
SliderWindow::~SliderWindow() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // Cleared first, so that messages sent during DestroyWindow go to the default procedure and
    // not to an object being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (background_) DeleteObject(background_);
}

bool SliderWindow::Create(DWORD style, const RECT& r, HWND parent, int id) {
  EnsureSliderClass();
  hwnd_ = CreateWindowExW(0, kSliderClass, L"SLIDER", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (!hwnd_) return false;
  // The object is stored before the procedure that reads it is installed. Messages sent while the
  // window is being created therefore get default handling.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SliderWindow::Proc));
  return true;
}

int SliderWindow::Width() const {
  RECT r{};
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r.right - r.left;
}

// A maximum below the minimum is raised to it: SetRange(10, 5) gives the range 10 to 10. The old
// thumb place must be read before the fields change, as UpdateThumb compares against it.
void SliderWindow::SetRange(int min, int max) {
  const int old_x = ThumbX();
  min_ = min;
  max_ = std::max(min, max);
  pos_ = std::clamp(pos_, min_, max_);
  UpdateThumb(old_x);
}
void SliderWindow::SetPosition(int pos) {
  const int old_x = ThumbX();
  pos_ = std::clamp(pos, min_, max_);
  UpdateThumb(old_x);
}

// The brush fills only the strip below the track. It may be changed before the window exists.
void SliderWindow::SetBackgroundColor(COLORREF c) {
  if (background_) DeleteObject(background_);
  background_ = CreateSolidBrush(c);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

int SliderWindow::ThumbX() const {
  const int w = Width();
  // An empty range, or no room beside the thumb, keeps it at the left end.
  if (max_ == min_ || w <= kThumbWidth) return 0;
  // The left edge runs from 0 to the width less the thumb. With range 0 to 100, width 106 and
  // position 50 it is 50 * 100 / 100 = 50. The product is taken in 64 bits so that it does not
  // overflow int.
  return static_cast<int>(static_cast<long long>(pos_ - min_) * (w - kThumbWidth) / (max_ - min_));
}

// Treats x as the thumb's centre and rounds to the nearest position: range 0 to 100, width 106 and
// x = 53 give 50.5, cut to 50. Under capture x can lie outside the window, so the result is
// clamped, and this is done before the conversion to int.
int SliderWindow::PositionAt(int x) const {
  const int w = Width();
  if (w <= kThumbWidth) return min_;
  const double v = static_cast<double>(max_ - min_) * (x - kThumbWidth / 2) / (w - kThumbWidth) + 0.5;
  const double p = static_cast<double>(min_) + std::trunc(v);
  return static_cast<int>(std::clamp(p, static_cast<double>(min_), static_cast<double>(max_)));
}

HBITMAP SliderWindow::DrawnThumb() const { return drawn_thumb_; }

// Repaints only the band that covers the old and the new thumb: a move from 20 to 35 invalidates
// 20 up to 41.
void SliderWindow::UpdateThumb(int old_x) {
  const int x = ThumbX();
  if (!hwnd_) return;
  if (RepaintsWhole()) {
    InvalidateRect(hwnd_, nullptr, TRUE);
    return;
  }
  if (x == old_x) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT band{std::min(x, old_x), 0, std::max(x, old_x) + kThumbWidth, client.bottom};
  InvalidateRect(hwnd_, &band, TRUE);
}

// Does nothing when the position stays the same, so the callback is not repeated for moves within
// one step. The position is already updated when the callback runs.
void SliderWindow::TrackTo(int x) {
  const int old_x = ThumbX();
  const int p = PositionAt(x);
  if (p == pos_) return;
  pos_ = p;
  UpdateThumb(old_x);
  moved_during_drag_ = true;
  if (moved_) moved_();
}

void SliderWindow::Draw(HDC dc, const RECT& client) {
  // The lowest two rows are not track. In a client 14 high, h is 12: the track takes rows 0 to 11,
  // the strip rows 12 and 13, and the frame's bottom line lies in row 12.
  const int w = client.right - client.left, h = client.bottom - client.top - 2;  // track height
  const int x = ThumbX();
  // Left of the thumb's centre grey, the rest white.
  HBRUSH filled = CreateSolidBrush(RGB(232, 232, 232)), track = CreateSolidBrush(RGB(255, 255, 255));
  RECT left{0, 0, x + kThumbWidth / 2, h}, right{x + kThumbWidth / 2, 0, w, h};
  FillRect(dc, &left, filled);
  FillRect(dc, &right, track);
  DeleteObject(filled);
  DeleteObject(track);
  RECT strip{0, h, w, client.bottom};
  FillRect(dc, &strip, background_);
  // Left, bottom and right edges; no top edge.
  HPEN frame = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, frame);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, h);
  LineTo(dc, w - 1, h);
  LineTo(dc, w - 1, 0);
  // A pen must be out of the DC before it is deleted.
  SelectObject(dc, old_pen);
  DeleteObject(frame);
  HBITMAP thumb = nullptr;
  if (pressed_) {
    // Loaded at the first paint that needs it, then held by this window so that later paints do
    // not load it again.
    if (!thumb_pressed_) thumb_pressed_ = CSharedBitmap<234>::Get();
    thumb = thumb_pressed_->handle();
  } else {
    if (!thumb_) thumb_ = CSharedBitmap<235>::Get();
    thumb = thumb_->handle();
  }
  drawn_thumb_ = thumb;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old_bitmap = thumb ? SelectObject(mem, thumb) : nullptr;
  BitBlt(dc, x, 0, kThumbWidth, 12, mem, 0, 0, SRCCOPY);
  if (old_bitmap) SelectObject(mem, old_bitmap);
  DeleteDC(mem);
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
      // Capture keeps the moves and the button release coming when the mouse leaves the window.
      SetCapture(hwnd_);
      pressed_ = true;
      moved_during_drag_ = false;
      InvalidateRect(hwnd_, nullptr, TRUE);  // the pressed thumb
      TrackTo(GET_X_LPARAM(lp));
      return 0;
    case WM_MOUSEMOVE:
      if (pressed_) TrackTo(GET_X_LPARAM(lp));
      return 0;
    case WM_LBUTTONUP:
      // Releasing the capture sends WM_CAPTURECHANGED, and that case ends the drag; pressed_ is
      // still set here.
      if (GetCapture() == hwnd_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      // Also when another window takes the capture: the tracking ends either way.
      if (pressed_) {
        pressed_ = false;
        RECT client{};
        GetClientRect(hwnd_, &client);
        const int x = ThumbX();
        RECT band{x, 0, x + kThumbWidth, client.bottom};
        InvalidateRect(hwnd_, RepaintsWhole() ? nullptr : &band, TRUE);
        // Copied and cleared before the callback. A press and release that never changed the
        // position does not call it.
        const bool moved = moved_during_drag_;
        moved_during_drag_ = false;
        if (moved && released_) released_();
      }
      return 0;
    case WM_WINDOWPOSCHANGED:
      InvalidateRect(hwnd_, nullptr, TRUE);  // the thumb's place follows the width
      return DefWindowProcW(hwnd_, msg, wp, lp);
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

LRESULT CALLBACK SliderWindow::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<SliderWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  // The window can go before the object, for instance with its parent. Clearing hwnd_ keeps the
  // destructor and the other methods from using a dead handle.
  if (msg == WM_NCDESTROY) {
    s->hwnd_ = nullptr;
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    return DefWindowProcW(h, msg, wp, lp);
  }
  return s->Handle(msg, wp, lp);
}

}  // namespace widgora
