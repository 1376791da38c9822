// The snapshot scenarios of the study flyouts: the controller's own commands opening the
// add-parameter, add-goal, study-options, objective-function, computers, experiments-options and
// characterization-options flyouts of the heatsink example.
#include <cstdlib>

#include "panels/flyout/snapshot/heatsink_scene.h"
#include "platform/present/scenarios.h"
#include "platform/units/units_converter.h"
#include "study/model/feature.h"
#include "study/model/group.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"

namespace {

using flyout_scene::HeatsinkScene;
namespace fs = std::filesystem;

HeatsinkScene& Scene() {
  static HeatsinkScene* scene = new HeatsinkScene;  // drawn after the scenario returns; never freed
  return *scene;
}

present::Scene Run(const std::function<void(CParametricStudyDlg&)>& open) {
  ::InitCommonControls();
  present::Scene out;
  HeatsinkScene& scene = Scene();
  if (!scene.study) {
    std::string made = (fs::temp_directory_path() / "flyout-scene-XXXXXX").string();
    if (!::mkdtemp(made.data())) {
      out.notes.push_back("no scratch folder");
      return out;
    }
    // The scratch folder goes with the process.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Scene().folder, ignored);
    });
    if (!scene.Open(made, TARNWELL_SOURCE_DIR, out.notes)) return out;
  }
  scene.panel->boxes = true;
  open(*scene.study);
  out.windows.push_back(scene.panel->Window());
  return out;
}

[[maybe_unused]] const bool registered = [] {
  present::AddScenario("flyout-add-parameter", [] {
    return Run([](CParametricStudyDlg& study) { study.OnButton(btnImportHostParameters); });
  });
  present::AddScenario("flyout-add-goal", [] {
    return Run([](CParametricStudyDlg& study) { study.OnButton(btnAddGoals); });
  });
  present::AddScenario("flyout-study-options", [] {
    return Run([](CParametricStudyDlg& study) {
      study.SetStudyMode(modeGoalOptimization);
      study.ShowStudyOptions();
    });
  });
  present::AddScenario("flyout-objective-function", [] {
    return Run([](CParametricStudyDlg& study) {
      study.SetStudyMode(modeGoalOptimization);
      study.ShowObjectiveFunctionFromOptions();
    });
  });
  // The computer list with its computer pictures and the two picture buttons.
  present::AddScenario("flyout-computers", [] {
    return Run([](CParametricStudyDlg& study) { study.OnButton(btnComputers); });
  });
  // The count fields with their picture-and-text buttons.
  present::AddScenario("flyout-experiments-options", [] {
    return Run([](CParametricStudyDlg& study) {
      study.SetStudyMode(modeDesignOfExperiments);
      study.ShowExperimentsOptions();
    });
  });
  present::AddScenario("flyout-characterization-options", [] {
    return Run([](CParametricStudyDlg& study) {
      study.SetStudyMode(modeCharacterization);
      study.ShowCharacterizationOptions();
    });
  });
  present::AddScenario("flyout-edit-parameter", [] {
    return Run([](CParametricStudyDlg& study) {
      // A length parameter of at most 2 m varied from 0 to 1 by 0.25, edited from the parameter
      // list.
      CParameterDefinition def;
      def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-W}", L"Body");
      def.Name = L"Width";
      def.Type = 7;
      auto p = CNumericParameter::Create(
          def, CNumber(znq_units::kind_length, znq_units::MakeUnitsConverter()),
          {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::INCLUSIVE, 2}, 0.5,
          vtMinMaxStep);
      p->SetVariation(boost::make_shared<CVariationMinMaxStep>(0, 1, 0.25));
      study.GetStudyDefinition().AddParameter(p);
      Scene().panel->selectedParameters = {study.GetStudyDefinition().GetParameterCount() - 1};
      study.OnButton(btnEditParameter);
    });
  });
  return true;
}();

}  // namespace
