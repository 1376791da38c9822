// The engineering results panels' scenarios ("flux-balance", ...): the heatsink example solved by
// the stand-in solver, one panel alone in the stand-in CAD host's task pane over its results.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "panels/engineering/results_sample/engineering_session.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/results/heatsink_results.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"
#include "platform/runtime/executor.h"

namespace {

namespace fs = std::filesystem;

// Each step that fails leaves a note in the scene and returns it without a window; only the full
// path adds the container's host window.
present::Scene OpenScene(const std::string& kind) {
  present::Scene scene;
  auto& solved = results_panel::SolvedHeatsinkOnce(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink");
  if (!solved.heatsink) {
    scene.notes.push_back("the heatsink was not solved: " + solved.error);
    return scene;
  }
  std::string error;
  // Static, because the local pointer ends when this function returns while the panel's window
  // stays open.
  static std::vector<std::shared_ptr<engineering_sample::EngineeringSession>> sessions;  // live with the host window
  auto session = engineering_sample::MakeEngineeringSession(kind, solved.heatsink->results, solved.heatsink->folder, error);
  if (!session) {
    scene.notes.push_back(error);
    return scene;
  }
  sessions.push_back(session);
  engineering_sample::RegisterEngineeringTabrixEntries();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  RECT hostRect{};
  // Measured before the panel is created and applied again afterwards, so the window ends with its
  // starting position and size.
  GetWindowRect(container->HostWindow(), &hostRect);
  const std::u16string site = u"Engineering";
  Tabrix::CreateTabrix(site.c_str(), u"IDB_RESULTS", container, session->Record(), session->exposed);
  MoveWindow(container->HostWindow(), hostRect.left, hostRect.top, hostRect.right - hostRect.left,
             hostRect.bottom - hostRect.top, TRUE);
  // Creation is judged by looking the panel up under the same site and container.
  if (!Tabrix::FindTabrix(site.c_str(), container)) {
    scene.notes.push_back("the " + kind + " panel was not made");
    return scene;
  }
  // The user widened the task pane to see the whole toolbar.
  {
    RECT c{};
    GetClientRect(container->HostWindow(), &c);
    // Leaves 24 pixels of the client width outside the pane and never goes below zero: 824 gives
    // 800, 20 gives 0.
    container->SetTaskPaneWidth(std::max<int>(0, c.right - 24));
  }
  // Runs the work already queued on the main executor before the window is handed over.
  platform::runtime::Executor::Main().run_pending();
  scene.windows.push_back(container->HostWindow());
  return scene;
}

// The initializer runs for its side effect, registering one scenario per kind; each lambda copies
// its kind because the loop's reference does not outlive the loop.
const bool kEngineeringScenariosAdded = [] {
  for (const auto& kind : engineering_sample::EngineeringSessionKinds())
    present::AddScenario(kind, [kind] { return OpenScene(kind); });
  return true;
}();

}  // namespace
