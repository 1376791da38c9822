// The study panel's goal plot drawn over a design point: the heatsink example's 3x3 design run
// on the stand-in core, the goal plot's page shown as a column chart over the first parameter,
// with the second parameter fixed at its first value by hiding the other scenarios, so every
// chart is one curve described by the fixed parameter.
#include <algorithm>
#include <filesystem>

#include "panels/compare/compare_frame.h"
#include "panels/compare/compare_host.h"
#include "panels/study/snapshot_study.h"
#include "platform/base/text.h"
#include "study/controller/compare_session.h"
#include "study/controller/study_interfaces.h"
#include "study/run/run_controller.h"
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
  // The stand-in comparer reads a project's results where its field file lies; the study names
  // only the file, so the scene lists the solved experiments again with their whole paths.
  const auto controller = s.study->Controller();
  if (auto* dlg = dynamic_cast<ICalculationControllerEventsHandler*>(controller.get())) {
    std::vector<CompareProject> projects;
    CScenarioTable& table = dlg->GetScenarioTable();
    for (int i = 0; i < table.GetScenarioCount(); ++i) {
      const auto scenario = table.GetScenario(i);
      if (!scenario || !scenario->projectFiles) continue;
      const auto& files = *scenario->projectFiles;
      const std::filesystem::path folder = platform::PathFromWide(files.folder);
      std::wstring fld, cpt;
      for (const std::wstring* name : {&files.file1, &files.file2, &files.file3, &files.file4, &files.file5, &files.file6}) {
        const std::filesystem::path file = platform::PathFromWide(*name);
        if (file.extension() == ".fld") fld = platform::WidePath(folder / file.filename());
        if (file.extension() == ".cpt") cpt = platform::WidePath(folder / file.filename());
      }
      projects.push_back({scenario->GetId().str(), L"Experiment " + std::to_wstring(i + 1), fld, cpt});
    }
    if (const auto session = controller->GetCompareSession()) session->SetProjects(projects);
    // The solved experiments carry the identities of their runs now.
    compare.SetDefinition(compare_panel::BuildCompareDefinition(table));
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
