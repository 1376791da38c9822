// The study panel's calibration page: a calibration study with its measurement and three solved
// experiments, the measurement and two experiments ticked in the box and drawn, the calibration
// pane beside the chart. Filled through the operations the controller uses.
#include <cmath>
#include <memory>

#include "panels/study/snapshot_study.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

// One transient of a two-stage heating whose thermal resistances are scaled by r: the
// cumulative structure function and the S curve over the cumulative resistance, and the
// thermal impedance over time.
VaristadCalibrationCurve CalibrationSnapshotCurve(const wchar_t* name, double r, bool measured, int row) {
  VaristadCalibrationCurve c;
  c.name = CZNQString(name);
  c.measured = measured;
  c.row = row;
  const double r1 = 0.35 * r, r2 = 0.9 * r, c1 = 0.004, c2 = 0.6;
  for (int k = 0; k <= 60; ++k) {
    const double rth = (r1 + r2) * k / 60.0;
    c.times.push_back(rth);
    // The capacitance grows slowly through the first stage and steeply through the second.
    const double cth = rth <= r1 ? c1 * rth / r1 : c1 + c2 * std::expm1(3.0 * (rth - r1) / r2) / std::expm1(3.0);
    c.values.push_back(cth);
    c.sValues.push_back(std::log10(1.0 + cth * 100.0) / 2.0);
  }
  for (int k = 0; k <= 60; ++k) {
    const double t = 1e-3 * std::pow(10.0, k / 20.0);  // 1 ms to 1 s
    c.zthTimes.push_back(t);
    c.zthValues.push_back(r1 * -std::expm1(-t / (r1 * c1)) + r2 * -std::expm1(-t / (r2 * c2)));
  }
  return c;
}

present::Scene CalibrationStudyScene() {
  HWND top = ParametricStudy::snapshot::SceneWindow(1000, 560);
  static std::unique_ptr<ParametricStudy::Frame> frame;
  if (!ParametricStudy::snapshot::ShowPanelWithoutStudy(top, frame, modeCalibration, tabCalibration)) return {};
  IZNQParametricStudyFlyoutCalibration* pane = frame->GetCalibrationFlyout();
  pane->SetValues(CZNQString(L"2.5 W"), CZNQString(L"20 \u00b0C"), CZNQString(L"60 s"));
  pane->SetMeasurement({}, CZNQString(L"2.5 W"), CZNQString(L"20.3 \u00b0C"), CZNQString(L"60 s"),
                       CZNQString(L"10 \u03bcs"), CZNQString(L"150 \u03bcs"));
  pane->AddExperiments(znq_shared_array<int>{0, 1, 2},
                       znq_shared_array<CZNQString>{CZNQString(L"Experiment 1"), CZNQString(L"Experiment 2"),
                                                    CZNQString(L"Experiment 3")},
                       {});
  // The measurement is ticked from the start; experiments 1 and 3 are ticked as a user would.
  ParametricStudy::CalibrationTab& tab = frame->Calibration();
  tab.ClickEntry(2);
  tab.ClickEntry(4);
  // The curves the study answers with for the ticked sets.
  frame->SetCalibrationCurves(znq_shared_array<VaristadCalibrationCurve>{
      CalibrationSnapshotCurve(L"measured.veycalibration", 1.0, true, -1),
      CalibrationSnapshotCurve(L"Experiment 1", 0.8, false, 0), CalibrationSnapshotCurve(L"Experiment 3", 1.15, false, 2)});
  return {{top}, {}};
}

const bool kCalibrationStudyScenarioRegistered = [] {
  present::AddScenario("study-calibration", CalibrationStudyScene);
  return true;
}();

}  // namespace
