// The "results-<kind>" scenarios: one results panel of the heatsink example, solved by the
// stand-in solver, alone in the stand-in CAD host's task pane, as the user sees it after a first
// step (points 4 and 8 chosen in the 3D view, the calculation's feed heard, a picture saved).
// Kinds: points, surfaces, goals, xy, particles, tracer, save-image, save-plot, equation-goal, check-geometry,
// user-params.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "panels/host/tabrix_ctrl.h"
#include "panels/results/equation_goals/equation_goal_frame.h"
#include "panels/results/geometry_check/check_geom_frame.h"
#include "panels/results/results_entries.h"
#include "panels/results/results_session.h"
#include "panels/results/user_params_panel/user_params_frame.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"
#include "platform/runtime/executor.h"

namespace {

namespace fs = std::filesystem;

present::Scene OpenResultsScene(const std::string& kind) {
  present::Scene scene;
  auto& solved = results_panel::SolvedHeatsinkOnce(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink");
  if (!solved.heatsink) {
    scene.notes.push_back("the heatsink was not solved: " + solved.error);
    return scene;
  }
  std::string error;
  static std::vector<std::shared_ptr<results_panel::ResultsSession>> sessions;  // live with the host window
  fs::create_directories(solved.work / "pictures");
  auto session = results_panel::MakeResultsSession(kind, *solved.heatsink, solved.work / "pictures", error);
  if (!session) {
    scene.notes.push_back(error);
    return scene;
  }
  sessions.push_back(session);
  results_panel::RegisterResultsTabrixEntries();
  equation_goal_panel::RegisterEquationGoalTabrixEntry();
  check_geometry_panel::RegisterCheckGeomTabrixEntry();
  user_params_panel::RegisterUserParamsTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  RECT hostRect{};
  GetWindowRect(container->HostWindow(), &hostRect);
  const std::u16string site = u"Results";
  Tabrix::CreateTabrix(site.c_str(), u"IDB_RESULTS", container, session->Record(), session->exposed);
  MoveWindow(container->HostWindow(), hostRect.left, hostRect.top, hostRect.right - hostRect.left,
             hostRect.bottom - hostRect.top, TRUE);
  if (!Tabrix::FindTabrix(site.c_str(), container)) {
    scene.notes.push_back("the results panel was not made");
    return scene;
  }
  // The user widened the task pane to see the whole toolbar.
  {
    RECT c{};
    GetClientRect(container->HostWindow(), &c);
    container->SetTaskPaneWidth(std::min<int>(640, c.right / 2 + 128));
  }
  session->AfterOpen();
  platform::runtime::Executor::Main().run_pending();
  scene.windows.push_back(container->HostWindow());
  return scene;
}

const bool kResultsScenariosAdded = [] {
  for (const auto& kind : results_panel::ResultsSessionKinds())
    present::AddScenario("results-" + kind, [kind] { return OpenResultsScene(kind); });
  return true;
}();

}  // namespace
