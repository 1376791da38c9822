// The thumb wheel: an endless wheel turned by dragging sideways, drawn from a strip of six
// frames so that its ribs move under the mouse. One step of position is 3 pixels of drag; the
// wheel keeps its phase between drags. The thumb-wheel control and the edit-spin embed it.
#pragma once

#include <memory>

#include "controls/shared_bitmap.h"
#include "controls/slider_window.h"

namespace widgora {

class ThumbWheelWindow final : public SliderWindow {
 public:
  /// The strip follows the UI colour mode at construction.
  ThumbWheelWindow();
  static constexpr int kFrames = 6, kPixelsPerStep = 3;
  int frame_height() const { return frame_height_; }
  int strip_width() const { return strip_width_; }
  bool stretch() const { return stretch_; }
  /// The frame the last paint showed.
  int drawn_frame() const { return drawn_frame_; }

 protected:
  void Draw(HDC dc, const RECT& client) override;
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;
  bool RepaintsWhole() const override { return true; }

 private:
  HBITMAP Strip();
  int mode_strip_ = 236, strip_width_ = 834, frame_height_ = 22;
  bool stretch_ = false;
  std::shared_ptr<CSharedBitmap<236>::SmartBitmap> grey_;
  std::shared_ptr<CSharedBitmap<237>::SmartBitmap> blue_small_;
  std::shared_ptr<CSharedBitmap<238>::SmartBitmap> blue_;
  bool tracking_ = false, moved_ = false;
  POINT down_{};
  int accumulated_ = 0, drag_ = 0;
  int drawn_frame_ = -1;
};

}  // namespace widgora
