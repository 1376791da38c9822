// The study panel in a narrow task pane: more tabs than the strip's width holds, the strip's
// arrows at its right end and the calibration page chosen, its tab scrolled into view.
#include <memory>

#include "panels/study/snapshot_study.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

present::Scene NarrowStudyPanelScene() {
  HWND top = ParametricStudy::snapshot::SceneWindow(320, 480);
  static std::unique_ptr<ParametricStudy::Frame> frame;
  if (!ParametricStudy::snapshot::ShowPanelWithoutStudy(top, frame, modeCalibration, tabCalibration)) return {};
  return {{top}, {}};
}

const bool kNarrowStudyPanelScenarioRegistered = [] {
  present::AddScenario("study-panel-narrow", NarrowStudyPanelScene);
  return true;
}();

}  // namespace
