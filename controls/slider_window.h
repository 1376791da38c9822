// The slider track the module's sliders share: a child window with an integer range, a
// position, a thumb the user drags and two callbacks (moved while dragging, released after a
// drag that moved). Programmatic changes call nothing.
#pragma once

#include <functional>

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
  int line_size = 1, page_size = 10;
  void SetCallbacks(std::function<void()> moved, std::function<void()> released) {
    moved_ = std::move(moved);
    released_ = std::move(released);
  }
  /// The thumb's x in pixels (0 .. client width) for the position.
  int ThumbX() const;
  /// The position a thumb x maps to.
  int PositionAt(int x) const;
  bool pressed() const { return pressed_; }

 protected:
  virtual void Draw(HDC dc, const RECT& client);
  virtual LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  int min_ = 0, max_ = 100, pos_ = 0;
  bool pressed_ = false, moved_during_drag_ = false;
  std::function<void()> moved_, released_;
};

}  // namespace widgora
