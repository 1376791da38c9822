// The chart data of the product's chart control: a chart holds series (points over axes, one
// axis per quantity), curves (one polyline over named axes) and point sets. The control draws
// them; the study only fills them, so these records keep what they were given for it to read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/znq/znq_shared_array.h"

namespace znq_controls {

/// One value on an axis with its label; the two flags are the control's own.
struct AXIS_VALUE {
  double value = 0;
  bool flag0 = false;
  bool flag1 = false;
  std::shared_ptr<const std::wstring> label;
};

/// A quantity of a series or point set: its caption, unit kind and values.
class IZNQChartAxis {
 public:
  IZNQChartAxis(std::wstring caption, int unitKind) : m_caption(std::move(caption)), m_unitKind(unitKind) {}
  const std::wstring& Caption() const { return m_caption; }
  int UnitKind() const { return m_unitKind; }
  void SetValues(znq_shared_array<AXIS_VALUE> values) { m_values = std::move(values); }
  const znq_shared_array<AXIS_VALUE>& Values() const { return m_values; }
  /// Whether the axis is drawn on a logarithmic scale (its values are then all positive).
  void SetLogarithmic(bool on) { m_logarithmic = on; }
  bool IsLogarithmic() const { return m_logarithmic; }

 private:
  std::wstring m_caption;
  int m_unitKind = 0;
  znq_shared_array<AXIS_VALUE> m_values;
  bool m_logarithmic = false;
};
using ChartAxisPtr = std::shared_ptr<IZNQChartAxis>;

/// Points over a set of axes (a series of a dependency chart, or a chart's point set).
class IZNQChartSeries {
 public:
  IZNQChartSeries(std::wstring name, std::uint32_t colour) : m_name(std::move(name)), m_colour(colour) {}
  const std::wstring& Name() const { return m_name; }
  std::uint32_t Colour() const { return m_colour; }
  ChartAxisPtr CreateAxis(const std::wstring& caption, int unitKind) {
    return std::make_shared<IZNQChartAxis>(caption, unitKind);
  }
  /// Registers an axis whose values were handed over; the series shows registered axes only.
  void AddAxis(const ChartAxisPtr& axis) { m_axes.push_back(axis); }
  const std::vector<ChartAxisPtr>& Axes() const { return m_axes; }
  /// The point set's two display settings.
  void SetSettings(int first, int second) { m_settings = {first, second}; }
  std::pair<int, int> Settings() const { return m_settings; }

 private:
  std::wstring m_name;
  std::uint32_t m_colour = 0;
  std::vector<ChartAxisPtr> m_axes;
  std::pair<int, int> m_settings{0, 0};
};
using ChartSeriesPtr = std::shared_ptr<IZNQChartSeries>;

/// One polyline over the chart's named axes, or over two axes of its own (an x and a y axis
/// holding the same number of values).
class IZNQChartCurve {
 public:
  explicit IZNQChartCurve(std::wstring name) : m_name(std::move(name)) {}
  const std::wstring& Name() const { return m_name; }
  void SetName(std::wstring name) { m_name = std::move(name); }
  /// Makes the curve's axis 0 or 1 (any other index makes none) with its label and unit kind;
  /// the curve draws over it once it is made the curve's x or y axis.
  ChartAxisPtr CreateAxis(int index, const std::wstring& label, int unitKind) {
    if (index != 0 && index != 1) return nullptr;
    return m_axes[index] = std::make_shared<IZNQChartAxis>(label, unitKind);
  }
  /// Axis 0 or 1 as made; null before, or for another index.
  ChartAxisPtr Axis(int index) const { return index == 0 || index == 1 ? m_axes[index] : nullptr; }
  void SetXAxis(const ChartAxisPtr& axis) { m_x = axis; }
  void SetYAxis(const ChartAxisPtr& axis) { m_y = axis; }
  const ChartAxisPtr& XAxis() const { return m_x; }
  const ChartAxisPtr& YAxis() const { return m_y; }
  void AddPoint(const std::wstring& axis, double value) { m_points.emplace_back(axis, value); }
  const std::vector<std::pair<std::wstring, double>>& Points() const { return m_points; }
  void SetColour(std::uint32_t colour) { m_colour = colour; }
  std::uint32_t Colour() const { return m_colour; }

 private:
  std::wstring m_name;
  std::vector<std::pair<std::wstring, double>> m_points;
  std::uint32_t m_colour = 0;
  ChartAxisPtr m_axes[2];
  ChartAxisPtr m_x, m_y;
};
using ChartCurvePtr = std::shared_ptr<IZNQChartCurve>;

/// A chart: its title, axes (captions and unit kinds, for curves), series, curves and point set.
class IZNQChartData {
 public:
  explicit IZNQChartData(std::wstring title) : m_title(std::move(title)) {}
  const std::wstring& Title() const { return m_title; }
  void AddAxis(const std::wstring& caption, int unitKind) { m_axes.emplace_back(caption, unitKind); }
  const std::vector<std::pair<std::wstring, int>>& Axes() const { return m_axes; }
  ChartSeriesPtr CreateSeries(const std::wstring& name, std::uint32_t colour) {
    return std::make_shared<IZNQChartSeries>(name, colour);
  }
  void AddSeries(const ChartSeriesPtr& series) { m_series.push_back(series); }
  const std::vector<ChartSeriesPtr>& Series() const { return m_series; }
  ChartCurvePtr CreateCurve(const std::wstring& name) { return std::make_shared<IZNQChartCurve>(name); }
  void AddCurve(const ChartCurvePtr& curve) { m_curves.push_back(curve); }
  const std::vector<ChartCurvePtr>& Curves() const { return m_curves; }
  /// An upper limit of the chart's curves (its value and flags, no label); none until set.
  void SetLimit(const AXIS_VALUE& limit) {
    m_limit = limit;
    m_hasLimit = true;
  }
  bool HasLimit() const { return m_hasLimit; }
  const AXIS_VALUE& Limit() const { return m_limit; }
  /// The chart's one point set, made on first use.
  ChartSeriesPtr PointSet(const std::wstring& name) {
    if (!m_pointSet) m_pointSet = std::make_shared<IZNQChartSeries>(name, 0);
    return m_pointSet;
  }
  const ChartSeriesPtr& GetPointSet() const { return m_pointSet; }

 private:
  std::wstring m_title;
  std::vector<std::pair<std::wstring, int>> m_axes;
  std::vector<ChartSeriesPtr> m_series;
  std::vector<ChartCurvePtr> m_curves;
  ChartSeriesPtr m_pointSet;
  bool m_hasLimit = false;
  AXIS_VALUE m_limit;
};
using ChartDataPtr = std::shared_ptr<IZNQChartData>;

/// A new, empty chart titled title; empty without a title.
inline ChartDataPtr CreateChartData(const wchar_t* title) {
  return title ? std::make_shared<IZNQChartData>(title) : nullptr;
}

}  // namespace znq_controls
