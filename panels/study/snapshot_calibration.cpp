// The study panel's calibration page: a calibration study with its measurement and three solved
// experiments, the measurement and two experiments ticked in the box and drawn in their palette
// colours, the calibration pane beside the chart. Filled through the operations the controller
// uses; the page makes the curves itself.
#include <cmath>
#include <memory>

#include "panels/study/snapshot_study.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

// One transient of a two-stage heating whose thermal resistances are scaled by r: time, the
// thermal impedance, the cumulative resistance, the S curve and the cumulative capacitance.
// The impedance starts at t = 0, which its logarithmic time axis leaves out.
CalibrationMeasurement CalibrationSnapshotTransient(double r) {
  CalibrationMeasurement m;
  const double r1 = 0.35 * r, r2 = 0.9 * r, c1 = 0.004, c2 = 0.6;
  for (int k = 0; k <= 60; ++k) {
    const double t = k == 0 ? 0.0 : 1e-3 * std::pow(10.0, (k - 1) / 20.0);  // 0, then 1 ms to 1 s
    m.t.push_back(t);
    m.Zth.push_back(r1 * -std::expm1(-t / (r1 * c1)) + r2 * -std::expm1(-t / (r2 * c2)));
    const double rth = (r1 + r2) * k / 60.0;
    m.Rth.push_back(rth);
    // The capacitance grows slowly through the first stage and steeply through the second.
    const double cth = rth <= r1 ? c1 * rth / r1 : c1 + c2 * std::expm1(3.0 * (rth - r1) / r2) / std::expm1(3.0);
    m.Cth.push_back(cth);
    m.S.push_back(std::log10(1.0 + cth * 100.0) / 2.0);
  }
  return m;
}

present::Scene CalibrationStudyScene() {
  HWND top = ParametricStudy::snapshot::SceneWindow(1000, 560);
  static std::unique_ptr<ParametricStudy::Frame> frame;
  if (!ParametricStudy::snapshot::ShowPanelWithoutStudy(top, frame, modeCalibration, tabCalibration)) return {};
  IZNQParametricStudyFlyoutCalibration* pane = frame->GetCalibrationFlyout();
  pane->SetValues(CZNQString(L"2.5 W"), CZNQString(L"20 \u00b0C"), CZNQString(L"60 s"));
  pane->SetMeasurement(CalibrationSnapshotTransient(1.0), CZNQString(L"2.5 W"), CZNQString(L"20.3 \u00b0C"),
                       CZNQString(L"60 s"), CZNQString(L"10 \u03bcs"), CZNQString(L"150 \u03bcs"));
  pane->AddExperiments(znq_shared_array<int>{0, 1, 2},
                       znq_shared_array<CZNQString>{CZNQString(L"Experiment 1"), CZNQString(L"Experiment 2"),
                                                    CZNQString(L"Experiment 3")},
                       znq_shared_array<CalibrationMeasurement>{CalibrationSnapshotTransient(0.8),
                                                                CalibrationSnapshotTransient(0.95),
                                                                CalibrationSnapshotTransient(1.15)});
  // The measurement is ticked from the start; experiments 1 and 3 are ticked as a user would.
  ParametricStudy::CalibrationTab& tab = frame->Calibration();
  tab.ClickEntry(2);
  tab.ClickEntry(4);
  return {{top}, {}};
}

const bool kCalibrationStudyScenarioRegistered = [] {
  present::AddScenario("study-calibration", CalibrationStudyScene);
  return true;
}();

}  // namespace
