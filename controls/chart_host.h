// The chart that the display chart and parameter chart controls host: a child window drawing
// polylines of y over x with axis names, and the handle through which a container reaches the
// display chart's chart object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/types.h"
#include "platform/winapi/types.h"

namespace widgora {

class ChartWindow {
 public:
  explicit ChartWindow(HWND parent);
  ~ChartWindow();
  ChartWindow(const ChartWindow&) = delete;
  ChartWindow& operator=(const ChartWindow&) = delete;
  HWND hwnd() const { return hwnd_; }
  void Show(bool on);
  /// Fills the parent's client area.
  void Resize();
  void SetColors(COLORREF top, COLORREF bottom);
  void SetData(std::vector<double> x, std::vector<double> y);
  void SetAxisNames(std::wstring x, std::wstring y);
  const std::vector<double>& x() const { return x_; }
  const std::vector<double>& y() const { return y_; }
  const std::wstring& x_name() const { return x_name_; }
  /// Charts alive now.
  static int LiveCount();

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;
  COLORREF top_ = 0xFFFFFF, bottom_ = 0xFFFFFF;
  std::vector<double> x_, y_;
  std::wstring x_name_, y_name_;
};

/// What GetChart hands out: a counted reference that keeps the chart alive while the container
/// holds it, even after the control is gone.
struct IWidgoraChartHandle : IUnknown {
  static constexpr IID kIid{0x5A0C7D31, 0x8E2B, 0x4F6A, {0x9C, 0x11, 0x3D, 0x52, 0x7E, 0x60, 0x1B, 0x94}};
  /// The chart's window (null once its control's window is gone), its axis names, and the
  /// number of charts alive in the module.
  virtual HWND ChartWindowHandle() = 0;
  virtual void SetAxisNames(const wchar_t* x, const wchar_t* y) = 0;
  virtual int LiveCharts() = 0;
  /// The curve the chart draws: count points of y over x (the container fills the chart).
  virtual void SetData(const double* x, const double* y, int count) = 0;

 protected:
  ~IWidgoraChartHandle() = default;
};

}  // namespace widgora
