// The calibration tab: the chart of measured and simulated curves, the box whose ticks choose
// the curve sets drawn (the measurement first when there is one, then the experiments), and
// the calibration pane with the measurement's values and the extent the fit is judged over.
// Each measurement or experiment handed over becomes a set of three curves in one colour: the
// thermal impedance over time, the cumulative structure function and the S curve over the
// cumulative thermal resistance. The chart shows three series, each holding one curve of every
// ticked set; the first two end at the extent.
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "panels/host/check_combo.h"
#include "platform/host/chart_data.h"
#include "platform/host/product_views.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

/// The colours successive calibration curve sets take in turn, the thirteenth the first again:
/// one counter for the whole module, advanced once per set made.
inline constexpr COLORREF kCurvePalette[12] = {0x4043A8, 0xA87144, 0x50D092, 0x308FEA, 0xAD953D, 0x51AF90,
                                               0x696969, 0x0000CD, 0x800000, 0x9400D3, 0xFFD700, 0x8F5871};

/// The experiment box: the panel host's check combo whose list entries flip their tick when
/// picked; the owner hears of it when the list closes.
class ExperimentBox : public CCheckComboBox {
 public:
  /// A notification code of the box, from its parent (reflected or forwarded): a pick flips
  /// the picked entry, the list closing runs the check-changed handler. True when taken.
  bool Notify(UINT code);

 protected:
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

class CalibrationTab : public IZNQParametricStudyFlyoutCalibration {
 public:
  /// Asks the study to write the models of the given experiments (positions in the order of the
  /// experiment list) and, with the flag, the measurement's.
  using ExportRequest = std::function<void(const znq_shared_array<int>& experiments, bool measurement)>;
  /// The three curves of a set, in the order of the curve lists: the thermal impedance over
  /// time, the cumulative structure function and the S curve over the cumulative resistance.
  using CurveTriple = std::array<znq_controls::ChartCurvePtr, 3>;
  explicit CalibrationTab(ExportRequest exportModels = {});
  void SetExportRequest(ExportRequest exportModels) { m_export = std::move(exportModels); }
  ~CalibrationTab() override;
  CalibrationTab(const CalibrationTab&) = delete;
  CalibrationTab& operator=(const CalibrationTab&) = delete;

  /// The box's control identifier: the place it takes on the page's toolbar.
  static constexpr UINT kBoxId = 6504;
  /// Makes the page's windows: the experiment box at its toolbar place on the page (see
  /// MoveBoxTo) and the chart filling chartPane, with its menu item. False when the box or the
  /// chart cannot be made.
  bool CreateContent(HWND page, HWND chartPane, const boost::any& units = {});
  /// The box's rectangle on the page's toolbar row, in page coordinates: after the row's one
  /// button, as wide as a button's height plus a scroll bar.
  static RECT ToolbarPlace();
  /// Hands the box to the page's toolbar: it becomes the toolbar's child over place (the
  /// rectangle of the toolbar's box command, in the toolbar's coordinates). False without box
  /// or toolbar window.
  bool MoveBoxTo(HWND toolbar, const RECT& place);
  HWND BoxWindow() const { return m_box.m_hWnd; }
  znq_controls::IZNQChartCtrl* Chart() const { return m_chart.get(); }
  /// The chart's curves as last drawn: series 0, 1 and 2, each in the order of the ticked sets.
  const std::vector<znq_controls::ChartSeries>& ChartCurves() const { return m_chartCurves; }
  /// The chart menu's item: the models of the drawn experiments, and the measurement's when it
  /// is drawn, are exported. Nothing happens when nothing is drawn.
  void ExportDrawn();

  // IZNQParametricStudyFlyoutCalibration
  /// The calibrated project's three values, beside the measured ones.
  void SetValues(const CZNQString& first, const CZNQString& second, const CZNQString& third) override;
  /// The measurement's texts and its curve set, first in the box, ticked; the extent follows its
  /// final resistance.
  void SetMeasurement(const CalibrationMeasurement& measurement, const CZNQString& first, const CZNQString& second,
                      const CZNQString& third, const CZNQString& text4, const CZNQString& text5) override;
  /// The experiments' curve sets at their positions; the extent follows their final resistances.
  void AddExperiments(const znq_shared_array<int>& indices, const znq_shared_array<CZNQString>& names,
                      const znq_shared_array<CalibrationMeasurement>& records) override;
  void RemoveExperiment(int index) override;
  void SetExperimentNames(int firstIndex, const znq_shared_array<CZNQString>& names) override;
  /// The number in the extent cell; the stored extent when the cell holds none.
  double GetExtent() override;
  /// Writes the extent cell; the stored extent stays.
  void SetExtent(double value) override;

  // The chart's curve sets: the measurement's at 0 when there is one, then the experiments'.
  /// Puts a set's curves at position (an experiment's; -1 appends) or, for the measurement, in
  /// front. True when the chart must be redrawn: the measurement, or an experiment replaced at a
  /// ticked place.
  bool AddCurveSet(int position, const CurveTriple& curves, const wchar_t* name, bool measurement);
  /// Removes the experiment's set at position; the chart is redrawn when it was ticked.
  void RemoveCurveSet(int position);
  /// Names k = 0.. go to the experiments' sets at position + k, curves and box entries alike.
  void RenameCurveSets(int position, const znq_shared_array<CZNQString>& names);
  /// Rebuilds the chart's three series from the ticked sets, the first two limited at extent.
  void UpdateChart(double extent);
  /// Curve list j (0, 1, 2): the j-th curve of every set, in the box's order.
  const std::vector<znq_controls::ChartCurvePtr>& CurveList(int j) const { return m_curveLists[j]; }
  /// The series of the last chart update: captions 6502, 6503 and 6501.
  const znq_shared_array<znq_controls::ChartDataPtr>& Series() const { return m_series; }

  /// A click on box entry e (0 the summary, item i is entry i + 1); the chart follows.
  void ClickEntry(int entry);
  /// The user types into the extent cell; false (message shown, edit open) for a non-number.
  bool TypeExtent(const std::wstring& text);

  const std::wstring& ExtentText() const { return m_extentText; }
  int ChartUpdates() const { return m_chartUpdates; }
  bool HasMeasurement() const { return m_hasMeasurement; }
  CCheckComboBox& Box() { return m_box; }
  const std::vector<CZNQString>& Values() const { return m_values; }
  /// The measurement's texts: power, initial temperature, time, correction start and end.
  const std::vector<CZNQString>& Results() const { return m_results; }
  /// Called after the values, the measurement's texts or the extent text changed.
  void SetChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

 private:
  void RaiseExtent(double x);
  /// Makes a set's three curves from a transient, in the palette's next colour, and puts them
  /// into the chart's lists.
  bool AddCurves(int index, const CalibrationMeasurement& measurement, const CZNQString& name, bool measured);
  /// Draws the series as they are (their curves keep their names and colours).
  void DrawSeries();
  ExportRequest m_export;
  ExperimentBox m_box;
  HWND m_boxPage = nullptr;  ///< the page whose notifications of the box are forwarded
  HICON m_boxIcon = nullptr;  ///< the box's picture, made from the chart bitmap
  boost::shared_ptr<znq_controls::IZNQChartCtrl> m_chart;
  boost::any m_units;
  boost::shared_ptr<void> m_menuToken;
  std::vector<znq_controls::ChartCurvePtr> m_curveLists[3];
  znq_shared_array<znq_controls::ChartDataPtr> m_series;
  std::vector<znq_controls::ChartSeries> m_chartCurves;
  bool m_hasMeasurement = false;
  std::vector<CZNQString> m_values;
  std::vector<CZNQString> m_results;
  double m_storedExtent = std::numeric_limits<double>::max();
  std::wstring m_extentText;
  int m_chartUpdates = 0;
  std::function<void()> m_changed;
  void Changed() {
    if (m_changed) m_changed();
  }
};

}  // namespace ParametricStudy
