// The snapshot scenarios of the study flyouts: the controller's own commands opening the
// add-parameter, add-goal and study-options flyouts of the heatsink example.
#include <cstdlib>

#include "panels/flyout/snapshot/heatsink_scene.h"
#include "platform/present/scenarios.h"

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
  return true;
}();

}  // namespace
