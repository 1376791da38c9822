// The "check-geometry" scenario: the check-geometry results panel in the stand-in CAD host's task
// pane after a check of a model of swept parts, its report, messages, items and groups laid out
// side by side under the toolbar of OK, stop, check, lids and leak tracking.
#include <algorithm>
#include <string>
#include <vector>

#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/geometry_check/check_geom_frame.h"
#include "panels/results/geometry_check/check_geom_toolbar.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"
#include "platform/runtime/executor.h"
#include "standin/geometry_check.h"
#include "standin/skeleton/sweep_graph.h"

namespace {

present::Scene CheckGeometryScene() {
  present::Scene scene;
  // The core lives with the host window: the scene is shown until the tool ends.
  static std::vector<boost::shared_ptr<standin::StandinGeometryCheck>> checks;
  auto check = standin::MakeGeometryCheck(standin::SampleCheckModel());
  if (!check) {
    scene.notes.push_back("the geometry check was not made");
    return scene;
  }
  checks.push_back(check);
  check_geometry_panel::RegisterCheckGeomTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  scene.windows.push_back(container->HostWindow());
  ITabrixCtrl::InitializeData data;
  data.hostObject = standin::CheckInterface(check);
  boost::shared_ptr<IZNQUnknown> exposed;
  const std::u16string site = u"CheckGeometry";
  Tabrix::CreateTabrix(site.c_str(), u"IDB_RESULTS", container, data, exposed);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(site.c_str(), container).get());
  if (!control || !control->Frame() || control->Frame()->GetPanels().frames.empty()) {
    scene.notes.push_back("the check-geometry panel was not made");
    return scene;
  }
  // The host's window at a size a user works at, its task pane widened to see the grids side by
  // side.
  MoveWindow(container->HostWindow(), 0, 0, 1280, 640, TRUE);
  {
    RECT c{};
    GetClientRect(container->HostWindow(), &c);
    const int width = std::min<int>(1000, c.right * 4 / 5);
    container->SetTaskPaneWidth(width);
    if (HWND view = container->ViewArea()) MoveWindow(view, 0, 0, c.right - width, c.bottom, TRUE);
  }
  // The core offers its tools, and the user runs a check.
  standin::EnableCheckTools(*check);
  tabrix::CurrentTable() = control->Frame();
  control->Frame()->OnCmdMsg(static_cast<UINT>(check_geometry_panel::kCmdCheckGeometry), mfc::CN_COMMAND,
                             nullptr, nullptr);
  platform::runtime::Executor::Main().run_pending();
  return scene;
}

const bool kCheckGeometryScenarioAdded = [] {
  present::AddScenario("check-geometry", CheckGeometryScene);
  return true;
}();

}  // namespace
