// The calibration tab: the chart of measured and simulated curves, the box whose ticks choose
// the curve sets drawn (the measurement first when there is one, then the experiments), and
// the calibration pane with the measurement's values and the extent the fit is judged over.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "panels/host/check_combo.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

class CalibrationTab : public IZNQParametricStudyFlyoutCalibration {
 public:
  /// Asks the controller for the curves of the chosen experiment positions (and the
  /// measurement's when the flag is set); the controller answers with the chart's curves.
  using CurveRequest = std::function<void(const znq_shared_array<int>& experiments, bool measurement)>;
  explicit CalibrationTab(CurveRequest request);

  // IZNQParametricStudyFlyoutCalibration
  /// The measurement's three values: the measurement takes the box's first entry, ticked.
  void SetParameterValues(const CZNQString& a, const CZNQString& b, const CZNQString& c) override;
  void SetResultTexts(const CZNQString (&texts)[6]) override;
  void SetExperiments(const znq_shared_array<int>& positions, const znq_shared_array<CZNQString>& names,
                      const znq_shared_array<znq_shared_array<double>>& values) override;
  void RemoveExperiment(int position) override;
  void SetExperimentTexts(int position, const znq_shared_array<CZNQString>& texts) override;
  /// The number in the extent cell; the stored extent when the cell holds none.
  double GetValue(const CZNQString& name) override;
  /// Writes the extent cell; the stored extent stays.
  void SetValue(double value) override;

  /// The controller's curves for the chart; the extent follows their largest end.
  void SetCurves(const znq_shared_array<VaristadCalibrationCurve>& curves);
  /// Rebuilds the chart from the ticked entries.
  void RefreshChart();
  /// A click on box entry e (0 the summary, item i is entry i + 1); the chart follows.
  void ClickEntry(int entry);
  /// The user types into the extent cell; false (message shown, edit open) for a non-number.
  bool TypeExtent(const std::wstring& text);

  const std::wstring& ExtentText() const { return m_extentText; }
  const std::vector<VaristadCalibrationCurve>& Curves() const { return m_curves; }
  int ChartUpdates() const { return m_chartUpdates; }
  bool HasMeasurement() const { return m_hasMeasurement; }
  CCheckComboBox& Box() { return m_box; }
  const std::vector<CZNQString>& Values() const { return m_values; }
  /// The measurement's texts: power, initial temperature, time, correction start and end, file.
  const std::vector<CZNQString>& Results() const { return m_results; }
  /// Called after the values, the measurement's texts or the extent text changed.
  void SetChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

 private:
  void RaiseExtent(double x);
  CurveRequest m_request;
  CCheckComboBox m_box;
  bool m_hasMeasurement = false;
  std::vector<CZNQString> m_values;
  std::vector<CZNQString> m_results;
  std::vector<VaristadCalibrationCurve> m_curves;
  double m_storedExtent = std::numeric_limits<double>::max();
  std::wstring m_extentText;
  int m_chartUpdates = 0;
  std::function<void()> m_changed;
  void Changed() {
    if (m_changed) m_changed();
  }
};

}  // namespace ParametricStudy
