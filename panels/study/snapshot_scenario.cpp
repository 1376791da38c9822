// The study panel over the real study controller and the stand-in core, on the heatsink
// example's 3x3 design of experiments:
//   "study"        the study as it opens: a person adds parameters, presses run and watches
//                  the rows turn solved as the solvers end (the presenter's loop runs them);
//   "study-panel"  the picture of the same study solved: the panel's run button pressed and
//                  the loop run until the study stopped, on the scenarios page;
//   "study-goals"  the same study as an optimisation, its goal list on the output page.
#include <cstdlib>
#include <string>
#include <utility>

#include "panels/study/panel_strings.h"
#include "panels/study/snapshot_study.h"
#include "platform/base/text.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

// The presenter's "tab TITLE" (or "tab NUMBER"): the page selected as a click on its tab does,
// through the frame's own selection, wherever the strip draws it.
bool StudySceneSelectTab(const std::string& which) {
  ParametricStudy::snapshot::HeldStudy& s = ParametricStudy::snapshot::Held("study");
  if (!s.frame) return false;
  static const std::pair<int, int> kTitles[] = {{tabInput, 6292},       {tabOutput, 6407},
                                                {tabScenarios, 6293},   {tabCriteria, 6456},
                                                {tabCalibration, 6496}, {tabPlots, 5807}};
  int tab = -1;
  for (const auto& [kind, title] : kTitles)
    if (platform::ToUtf8(ParametricStudy::PanelText(title)) == which) tab = kind;
  if (tab < 0 && !which.empty() && which.find_first_not_of("0123456789") == std::string::npos)
    tab = std::atoi(which.c_str());
  if (tab < 0) return false;
  s.frame->ClickTab(tab);
  platform::winapi::Pump();
  return s.frame->SelectedTab() == tab;
}

present::Scene OpenHeatsinkStudyScene() {
  ParametricStudy::snapshot::HeldStudy& s = ParametricStudy::snapshot::Held("study");
  present::Scene scene = ParametricStudy::snapshot::OpenHeatsinkDesign(s, 900, 520);
  if (s.frame) s.frame->ClickTab(tabScenarios);
  present::AddScriptCommand("tab", StudySceneSelectTab);
  return scene;
}

present::Scene SolvedStudyPanelScene() {
  ParametricStudy::snapshot::HeldStudy& s = ParametricStudy::snapshot::Held("study");
  present::Scene scene = ParametricStudy::snapshot::OpenHeatsinkDesign(s, 900, 520);
  ParametricStudy::snapshot::RunDesign(s, scene);
  return scene;
}

// "study-lists": the same study on its input page as it opens, the parameter list showing each
// parameter's value, variation kind with its picture, value count and range.
present::Scene StudyListsScene() {
  ParametricStudy::snapshot::HeldStudy& s = ParametricStudy::snapshot::Held("study-lists");
  present::Scene scene = ParametricStudy::snapshot::OpenHeatsinkDesign(s, 900, 520);
  if (s.frame) {
    s.frame->ClickTab(tabInput);
    platform::winapi::Pump();
  }
  return scene;
}

// "study-goals": the same study handed to an external optimiser, on its output page: the goal
// list shows each goal with its units, objective, weight and bounds.
present::Scene StudyGoalsScene() {
  ParametricStudy::snapshot::HeldStudy& s = ParametricStudy::snapshot::Held("study-goals");
  present::Scene scene = ParametricStudy::snapshot::OpenHeatsinkDesign(s, 900, 520);
  if (s.frame) {
    if (IZNQParametricStudyEventsHandler* h = s.frame->Handler()) h->SetStudyMode(modeExternalOptimizer);
    s.frame->ClickTab(tabOutput);
    platform::winapi::Pump();
  }
  return scene;
}

const bool kStudyPanelScenarioRegistered = [] {
  present::AddScenario("study-lists", StudyListsScene);
  present::AddScenario("study-goals", StudyGoalsScene);
  present::AddScenario("study", OpenHeatsinkStudyScene);
  present::AddScenario("study-panel", SolvedStudyPanelScene);
  return true;
}();

}  // namespace
