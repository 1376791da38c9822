// What a chart shows once it is given chart data (series): the four axis choices above, the
// two dependency plots, the designs chart and the all-points chart below, each pane a plain
// chart of its own. The chart stand-in keeps one while it is a chart of series.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/host/product_views.h"

namespace host::internal {

class ChartSeriesPlot;

class ChartSeriesView {
 public:
  /// The control identifiers of the four axis choices, axis 0 first.
  static constexpr int kFirstAxisId = 5810;
  /// The height of the row of axis choices above the panes.
  static constexpr int kAxisRowHeight = 26;

  /// Makes the choices and the panes as children of the chart's window.
  explicit ChartSeriesView(HWND chart);
  ~ChartSeriesView();
  ChartSeriesView(const ChartSeriesView&) = delete;
  ChartSeriesView& operator=(const ChartSeriesView&) = delete;

  void SetUnits(const boost::any& units);
  void SetData(const znq_shared_array<znq_controls::ChartDataPtr>& charts);
  void SetAxis(int axis, int value);
  int Axis(int axis) const { return axis >= 0 && axis < 4 ? axes_[static_cast<std::size_t>(axis)] : -1; }
  /// The chart's flags, for the plots of points: legend, joined points, lines.
  void SetFlags(bool legend, bool joined, bool lines);
  void SetColours(int first, int second);
  void SetTextColour(int colour);
  void BeginUpdate();
  void EndUpdate();
  /// Places the choices and the panes in the chart's client area.
  void Layout();
  /// A command from a child of the chart; true when it was an axis choice.
  bool Command(WPARAM wp, LPARAM lp);
  /// The plots of the panes that hold a point, in pane order.
  std::vector<boost::shared_ptr<znq_controls::IZNQChartPlot>> Plots();
  const std::array<boost::shared_ptr<znq_controls::IZNQChartCtrl>, 4>& Panes() const { return panes_; }
  HWND Choice(int axis) const { return axis >= 0 && axis < 4 ? choices_[static_cast<std::size_t>(axis)] : nullptr; }

 private:
  void FillChoices();
  void DrawDependency(int which);
  void DrawDesigns();
  void DrawPoints();
  double ToDisplay(int unitKind, double value) const;
  std::wstring AxisTitle(int choice) const;

  HWND chart_ = nullptr;
  std::array<HWND, 4> labels_{};
  std::array<HWND, 4> choices_{};
  std::array<boost::shared_ptr<znq_controls::IZNQChartCtrl>, 4> panes_;
  std::array<boost::shared_ptr<ChartSeriesPlot>, 4> plots_;
  boost::any units_;
  znq_shared_array<znq_controls::ChartDataPtr> charts_;
  std::vector<std::wstring> captions_;
  std::array<int, 4> axes_{-1, -1, -1, -1};
};

}  // namespace host::internal
