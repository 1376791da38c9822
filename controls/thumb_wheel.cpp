#include "controls/thumb_wheel.h"

#include "controls/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace widgora {

ThumbWheelWindow::ThumbWheelWindow() {
  SetRange(-0x3FFFFFFF, 0x3FFFFFFF);
  SetPosition(0);
  const int mode = GetUIColorMode();
  if (mode == 2) {
    mode_strip_ = 237;
    strip_width_ = 814;
    frame_height_ = 15;
    stretch_ = true;
  } else if (mode == 3 || mode == 7) {
    mode_strip_ = 238;
    strip_width_ = 814;
    frame_height_ = 23;
    stretch_ = true;
  }
}

HBITMAP ThumbWheelWindow::Strip() {
  switch (mode_strip_) {
    case 237:
      if (!blue_small_) blue_small_ = CSharedBitmap<237>::Get();
      return blue_small_->handle();
    case 238:
      if (!blue_) blue_ = CSharedBitmap<238>::Get();
      return blue_->handle();
    default:
      if (!grey_) grey_ = CSharedBitmap<236>::Get();
      return grey_->handle();
  }
}

void ThumbWheelWindow::Draw(HDC dc, const RECT& client) {
  const int W = client.right - client.left, H = client.bottom - client.top;
  const int fh = frame_height_, S = strip_width_;
  int k = (accumulated_ + drag_) % kFrames;
  if (k < 0) k += kFrames;
  drawn_frame_ = k;
  int y = k * fh;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP strip = Strip();
  HGDIOBJ old = strip ? SelectObject(mem, strip) : nullptr;
  const int L = W / 2, R = W - L;
  if (stretch_ && fh < H) {
    const int a = fh / 2, b = fh - a;
    BitBlt(dc, 0, 0, L, a, mem, 0, y, SRCCOPY);
    BitBlt(dc, L, 0, R, a, mem, S - R, y, SRCCOPY);
    BitBlt(dc, 0, H - b, L, b, mem, 0, y + a, SRCCOPY);
    BitBlt(dc, L, H - b, R, b, mem, S - R, y + a, SRCCOPY);
    StretchBlt(dc, 0, a, L, H - fh, mem, 0, y + a, L, 1, SRCCOPY);
    StretchBlt(dc, L, a, R, H - fh, mem, S - R, y + a, R, 1, SRCCOPY);
  } else {
    y += (fh - H) / 2;
    BitBlt(dc, 0, 0, L, H, mem, 0, y, SRCCOPY);
    BitBlt(dc, L, 0, R, H, mem, S - R, y, SRCCOPY);
  }
  if (old) SelectObject(mem, old);
  DeleteDC(mem);
}

LRESULT ThumbWheelWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetCapture(hwnd_);
      down_ = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      tracking_ = true;
      return 0;
    case WM_MOUSEMOVE: {
      if (!tracking_) return 0;
      const int drag = GET_X_LPARAM(lp) - down_.x;  // only sideways travel turns the wheel
      if (drag != drag_) {
        drag_ = drag;
        InvalidateRect(hwnd_, nullptr, TRUE);
      }
      const int pos = (accumulated_ + drag_) / kPixelsPerStep;
      if (pos != Position()) {
        SetPosition(pos);
        NotifyMoved();
        moved_ = true;
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED: {
      if (!tracking_) return 0;
      accumulated_ += drag_;
      tracking_ = false;
      drag_ = 0;
      const bool moved = moved_;
      moved_ = false;
      if (moved) NotifyReleased();
      return 0;
    }
    default:
      return SliderWindow::Handle(msg, wp, lp);
  }
}

}  // namespace widgora
