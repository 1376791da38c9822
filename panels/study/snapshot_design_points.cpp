// The study panel's goal plot drawn over a design point: the heatsink example's 3x3 design run
// on the stand-in core, the goal plot's page shown as a column chart over the first parameter,
// with the second parameter fixed at its first value by hiding the other scenarios, so every
// chart is one curve described by the fixed parameter.
#include <algorithm>

#include "panels/compare/compare_frame.h"
#include "panels/compare/compare_host.h"
#include "panels/study/snapshot_study.h"
#include "study/controller/compare_session.h"
#include "platform/core/comparer.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

present::Scene DesignPointsScene() {
  ParametricStudy::snapshot::HeldStudy& s = ParametricStudy::snapshot::Held("study-design-points");
  present::Scene scene = ParametricStudy::snapshot::OpenHeatsinkDesign(s, 1000, 640);
  if (!s.frame) return scene;
  ParametricStudy::snapshot::RunDesign(s, scene);
  compare_panel::CCompareConfigurationsFrame& compare = s.frame->Compare().Frame();
  compare_panel::CCompareTabItem* page = s.frame->Compare().Pages().Find(L"Goal Plot 1");
  const auto tab = compare.FindTab(L"Goal Plot 1");
  const auto feature = tab && tab->GetFeature() ? tab->GetFeature()->GetComparerFeature() : nullptr;
  const auto grids = std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(feature);
  const auto view = std::dynamic_pointer_cast<znq_compare::IZNQCompareGoalPlotView>(feature);
  const auto scenarios = std::dynamic_pointer_cast<znq_compare::IZNQCompareScenarios>(feature);
  if (!page || !grids || !view || !scenarios) {
    scene.notes.push_back("the goal plot's page is missing");
    return scene;
  }
  if (auto* strip = s.frame->Compare().Strip()) strip->ActivateTab(page);
  platform::winapi::Pump();
  const auto definition = compare.GetDefinition();
  if (definition.size() < 2 || definition[1].values.empty()) {
    scene.notes.push_back("the study's two parameters are missing");
    return scene;
  }
  const auto& kept = definition[1].values.front().scenarios;
  for (const auto& entry : scenarios->GetScenarioEntries())
    if (entry.visibility) entry.visibility->SetVisible(std::find(kept.begin(), kept.end(), entry.name) != kept.end());
  grids->SetViewMode(1);
  view->SetDesignPointParameter(definition[0].displayName);
  tab->Invalidate();
  page->Fill();
  platform::winapi::Pump();
  return scene;
}

const bool kDesignPointsScenarioRegistered = [] {
  present::AddScenario("study-design-points", DesignPointsScene);
  return true;
}();

}  // namespace
