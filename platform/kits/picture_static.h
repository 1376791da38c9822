// ui::PictureStatic: a static control showing a picture, or the frames of an animated GIF
// advanced on the process clock by each frame's own delay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/ctrls.h"

namespace ui {

class PictureStatic : public mfc::CStatic {
 public:
  ~PictureStatic() override;
  /// Reads a picture (GIF, PNG, JPEG, BMP) from memory; FALSE (and nothing shown) when it
  /// cannot be read. Frames are composed onto the background colour.
  bool Load(const std::uint8_t* data, std::size_t size, COLORREF background = 0xFFFFFFFF);
  bool LoadFile(const std::wstring& path, COLORREF background = 0xFFFFFFFF);
  void UnLoad();
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int CurrentFrame() const { return current_; }
  /// Shows the current frame and, for an animation, starts advancing it.
  bool Draw();
  void Stop();
  bool IsPlaying() const { return playing_; }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  struct Frame {
    HBITMAP bitmap;
    int delay_ms;
  };
  std::vector<Frame> frames_;
  int width_ = 0, height_ = 0;
  int current_ = 0;
  bool playing_ = false;
  static constexpr UINT_PTR kTimer = 0x7A11;
  DECLARE_MESSAGE_MAP()
};

}  // namespace ui
