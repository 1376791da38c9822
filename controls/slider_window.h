// The slider track the module's sliders share: a child window with an integer range, a
// position, a 6-pixel bitmap thumb the user drags and two callbacks (moved while dragging,
// released when the capture ends after a drag that moved). Programmatic changes call nothing.
#pragma once

#include <functional>
#include <memory>

#include "controls/control_base.h"
#include "controls/shared_bitmap.h"

#include "platform/winapi/types.h"

namespace widgora {

class SliderWindow {
 public:
  SliderWindow();
  virtual ~SliderWindow();
  SliderWindow(const SliderWindow&) = delete;
  SliderWindow& operator=(const SliderWindow&) = delete;

  bool Create(DWORD style, const RECT& r, HWND parent, int id = 0);
  HWND hwnd() const { return hwnd_; }
  /// Minimum and maximum (raised to the minimum when below it); the position is clamped.
  void SetRange(int min, int max);
  void SetPosition(int pos);
  int Position() const { return pos_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int line_size = 1, page_size = 1;  // stored and returned only
  /// The strip under the track (RGB(232, 232, 240) until set).
  void SetBackgroundColor(COLORREF c);
  void SetCallbacks(std::function<void()> moved, std::function<void()> released) {
    moved_ = std::move(moved);
    released_ = std::move(released);
  }
  /// The thumb's left edge in pixels (0 .. width - 6) for the position.
  int ThumbX() const;
  /// The position a click at x maps to (the thumb's centre lands there).
  int PositionAt(int x) const;
  /// The thumb bitmap the last paint used (null before the first paint).
  HBITMAP DrawnThumb() const;
  bool pressed() const { return pressed_; }

 protected:
  virtual void Draw(HDC dc, const RECT& client);
  /// Owners that draw more than the track and thumb (labels, ticks, wheel ridges) repaint all of
  /// the window on a thumb move; the plain track only the band the thumb crossed.
  virtual bool RepaintsWhole() const { return false; }
  virtual LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
  /// For windows with their own tracking: the owners' callbacks.
  void NotifyMoved() {
    if (moved_) moved_();
  }
  void NotifyReleased() {
    if (released_) released_();
  }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  int Width() const;
  /// Invalidates the band between the old and the new thumb position.
  void UpdateThumb(int old_x);
  void TrackTo(int x);
  int min_ = 0, max_ = 1, pos_ = 0;
  bool pressed_ = false, moved_during_drag_ = false;
  HBRUSH background_ = nullptr;
  std::shared_ptr<CSharedBitmap<234>::SmartBitmap> thumb_pressed_;
  std::shared_ptr<CSharedBitmap<235>::SmartBitmap> thumb_;
  HBITMAP drawn_thumb_ = nullptr;
  std::function<void()> moved_, released_;
};

/// A slider's stored step (line or page size) as a long property of the control class C, whose
/// member `slider` is the slider: one handler for every control that carries a slider.
template <class C, int SliderWindow::*Step>
HRESULT SliderStepProperty(void* self, WORD flags, DISPPARAMS* p, VARIANT* r) {
  SliderWindow& slider = C::template ControlOf<C>(self)->slider;
  if (flags & DISPATCH_PROPERTYGET) return RetLong(r, slider.*Step), S_OK;
  long v = 0;
  if (!PutLong(p, &v)) return DISP_E_TYPEMISMATCH;
  slider.*Step = static_cast<int>(v);
  return S_OK;
}

}  // namespace widgora
