// The study panel's plots page: the heatsink example's 3x3 design of experiments run through the
// panel's run button on the stand-in core, then the plots page selected, with every solved
// design in the dependency plots and the designs chart.
#include "panels/study/snapshot_study.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

present::Scene SolvedStudyPlotsScene() {
  ParametricStudy::snapshot::HeldStudy& s = ParametricStudy::snapshot::Held("study-plots");
  present::Scene scene = ParametricStudy::snapshot::OpenHeatsinkDesign(s, 1000, 640);
  if (!s.frame) return scene;
  ParametricStudy::snapshot::RunDesign(s, scene);
  s.frame->ClickTab(tabPlots);
  platform::winapi::Pump();
  return scene;
}

const bool kStudyPlotsScenarioRegistered = [] {
  present::AddScenario("study-plots", SolvedStudyPlotsScene);
  return true;
}();

}  // namespace
