// The "fmu-panel" scenario: the FMU panel in the stand-in CAD host's task pane on a co-simulation
// feature that imports the heatsink project's own FMU (exported by the system; or the FMU file
// TARNWELL_FMU_FILE names), with a goal, a constant and a parameter linked; "fmu-panel-export"
// is the panel on the project's FMU export feature with its export parameters flyout open.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "panels/fmu/fmu_demo.h"
#include "panels/fmu/fmu_frame.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"

namespace {

std::wstring ProgramFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return platform::WidePath(std::filesystem::path(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0)).parent_path());
}

present::Scene OpenFmuPanelScene(bool exportFeature) {
  present::Scene scene;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/fmu-panel-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    scene.notes.push_back("no folder for the FMU");
    return scene;
  }
  const std::filesystem::path folder(pattern);
  const char* given = std::getenv("TARNWELL_FMU_FILE");
  // The demonstration lives as long as the host window.
  static fmu_panel::FmuDemo demo;
  demo = fmu_panel::MakeFmuDemo(std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json",
                                folder, ProgramFolder(), given && *given ? std::filesystem::path(given) : std::filesystem::path(),
                                exportFeature);
  if (!demo.error.empty()) scene.notes.push_back(demo.error);
  if (!demo.feature) return scene;
  static host::ScriptedServices services = host::MakeScriptedServices();
  fmu_panel::AnswerFmuDemo(services, demo);
  fmu_panel::RegisterFmuTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  ITabrixCtrl::InitializeData data;
  data.hostObject = services.host_object;
  data.viewService = services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  RECT hostRect{};
  GetWindowRect(container->HostWindow(), &hostRect);
  Tabrix::CreateTabrix(u"FMU", u"IDB_FMU", container, data, exposed);
  MoveWindow(container->HostWindow(), hostRect.left, hostRect.top, hostRect.right - hostRect.left,
             hostRect.bottom - hostRect.top, TRUE);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"FMU", container).get());
  auto* panel = control && control->Frame()
                    ? dynamic_cast<fmu_panel::FMUImportFrame*>(control->Frame()->Stack()->GetPanel(0))
                    : nullptr;
  if (!panel) {
    scene.notes.push_back("the FMU panel was not made");
  } else if (exportFeature) {
    panel->OnCommand(fmu_panel::kCmdImport);
  } else {
    // The first link row selected.
    if (panel->Grid()) panel->Grid()->SelectRow(1);
  }
  std::error_code ec;
  if (!given || !*given) std::filesystem::remove_all(folder, ec);
  scene.windows.push_back(container->HostWindow());
  return scene;
}

const bool kFmuScenarioAdded = [] {
  present::AddScenario("fmu-panel", [] { return OpenFmuPanelScene(false); });
  present::AddScenario("fmu-panel-export", [] { return OpenFmuPanelScene(true); });
  return true;
}();

}  // namespace
