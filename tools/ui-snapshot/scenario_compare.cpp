// The "compare-panel" scenario: the compare panel standing alone over the stand-in comparer,
// comparing two configurations of the heatsink example ("Default" and "Tall fins"), each
// calculated by the stand-in's model into a folder of its own; the goals tab is current.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "panels/compare/compare_frame.h"
#include "panels/compare/compare_window.h"
#include "panels/compare/heatsink_sample.h"
#include "platform/present/scenarios.h"
#include "standin/comparer.h"

namespace {

present::Scene ComparePanelScene() {
  present::Scene scene;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/compare-panel-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    scene.notes.push_back("no folder for the configurations' results");
    return scene;
  }
  const std::filesystem::path folder(pattern);
  std::string error;
  const auto projects = compare_panel::WriteHeatsinkConfigurations(
      std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json", folder, error);
  if (projects.empty()) {
    scene.notes.push_back("the heatsink configurations were not calculated: " + error);
    return scene;
  }
  // The comparer, its session and the frame live as long as the window.
  static auto comparer = std::make_shared<standin::StandinComparer>(
      [root = folder.string()](const std::filesystem::path& p) { return p.string().rfind(root, 0) == 0; });
  static boost::shared_ptr<IZNQCompareSession> session = MakeHostCompareSession(comparer);
  static compare_panel::CCompareConfigurationsFrame frame(0);
  session->SetProjects(projects);
  frame.SetCompareSession(session);
  frame.InitialUpdate();
  HWND window = compare_panel::CreateCompareWindow(frame, L"Compare configurations - Heatsink");
  // The results were read into the table: the folder is not needed any more.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (!window) {
    scene.notes.push_back("the compare window was not made");
    return scene;
  }
  scene.windows.push_back(window);
  return scene;
}

const bool kCompareScenarioAdded = [] {
  present::AddScenario("compare-panel", ComparePanelScene);
  return true;
}();

}  // namespace
