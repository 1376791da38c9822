// What the display chart control hands its container: the chart it hosts, which the container
// fills itself. The chart is the product's chart control, made on the control's window.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/com/types.h"
#include "platform/host/product_views.h"

namespace widgora {

/// What GetChart hands out: a counted reference that keeps the hosted chart alive while the
/// container holds it, even after the control is gone (the chart's window goes with the
/// control's).
struct IWidgoraChartHandle : IUnknown {
  static constexpr IID kIid{0x5A0C7D31, 0x8E2B, 0x4F6A, {0x9C, 0x11, 0x3D, 0x52, 0x7E, 0x60, 0x1B, 0x94}};
  /// The chart the container uses; empty when the control had none when the handle was made.
  virtual boost::shared_ptr<znq_controls::IZNQChartCtrl> Chart() = 0;

 protected:
  ~IWidgoraChartHandle() = default;
};

}  // namespace widgora
