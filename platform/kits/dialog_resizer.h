// ui::DialogResizer: keeps a dialog's controls at anchored distances while the dialog is
// resized, and gives it a size grip in the bottom-right corner that resizes it by dragging.
#pragma once

#include <vector>

#include "platform/winapi/winapi.h"

namespace ui {

/// A point of the dialog's client area that a control corner follows, in percent of the
/// growth: {0, 0} the top-left corner, {100, 100} the bottom-right one.
struct Anchor {
  int x_percent;
  int y_percent;
};
inline constexpr Anchor kTopLeft{0, 0}, kTopRight{100, 0}, kBottomLeft{0, 100}, kBottomRight{100, 100},
    kTopCenter{50, 0}, kMiddleLeft{0, 50};

class DialogResizer {
 public:
  DialogResizer() = default;
  ~DialogResizer();
  DialogResizer(const DialogResizer&) = delete;
  DialogResizer& operator=(const DialogResizer&) = delete;
  /// Starts following the dialog's size; its size now is the smallest it may get. The grip is
  /// kGripSize square unless a size is given.
  bool Attach(HWND dialog, bool size_grip = true, SIZE grip_size = {kGripSize, kGripSize});
  void Detach();
  /// The control's top-left corner follows tl, its bottom-right corner br.
  bool AddAnchor(int id, Anchor tl, Anchor br);
  bool AddAnchor(HWND control, Anchor tl, Anchor br);
  HWND Grip() const { return grip_; }
  /// Places every anchored control for the dialog's current size.
  void Layout();
  static constexpr int kGripSize = 16;

 private:
  static LRESULT CALLBACK DialogSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  struct Entry {
    HWND control;
    RECT start;  // in the dialog's client coordinates at Attach time
    Anchor tl, br;
  };
  HWND dialog_ = nullptr;
  HWND grip_ = nullptr;
  SIZE start_client_{0, 0};
  SIZE min_window_{0, 0};
  std::vector<Entry> entries_;
};

}  // namespace ui
