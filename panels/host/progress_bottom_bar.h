// A panel's progress strip as the outer frame's bottom bar: the panel owns the strip, the bar only
// shows and places it while it lives.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "panels/host/tabrix_frame.h"
#include "platform/host/progress_strip.h"

class ProgressBottomBar : public IBottomBar {
 public:
  explicit ProgressBottomBar(const boost::shared_ptr<znq_controls::IZNQProgressCtrl>& strip) : strip_(strip) {}
  void Show(bool show) override {
    if (HWND window = Window()) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  }
  void Place(const RECT& r) override {
    if (HWND window = Window()) ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }

 private:
  HWND Window() const {
    const auto strip = strip_.lock();
    return strip ? host::ProgressWindow(*strip) : nullptr;
  }
  boost::weak_ptr<znq_controls::IZNQProgressCtrl> strip_;
};
