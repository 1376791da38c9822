// The "cad1d-panel" scenario: the CAD-to-1D panel after the T example's conversion: the fluid
// bodies found, the inlet face picked, the network built into the two grids, the options column
// beside them. "cad1d-panel-tolerances": the same with the seven tolerances' dialog open.
// "cad1d-panel-pane": the same panel in the stand-in CAD host's task pane (320 pixels wide
// unless the snapshot asks for another width); "cad1d-panel-pane-tolerances" with the seven
// tolerances' dialog open there.
#include <stdlib.h>

#include <filesystem>

#include "panels/engineering/cad_to_1d/options_values.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"
#include "tools/cad1d-convert/panel_session.h"

namespace {

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

// A click on a button of the options column, as the column receives it.
void Press(engineering::cad_to_1d::CadTo1DPanel& panel, int id) {
  HWND button = panel.Control(id);
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

enum class Place { kWindow, kWindowWithTolerances, kTaskPane, kTaskPaneWithTolerances };

present::Scene Cad1dPanelScene(Place place) {
  const bool tolerances = place == Place::kWindowWithTolerances || place == Place::kTaskPaneWithTolerances;
  const bool pane = place == Place::kTaskPane || place == Place::kTaskPaneWithTolerances;
  present::Scene scene;
  std::string pattern = (std::filesystem::temp_directory_path() / "cad1d-panel-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    scene.notes.push_back("no folder for the model");
    return scene;
  }
  HWND frame = nullptr, parent = nullptr;
  if (pane) {
    // The host window lives as long as the scene's window; the panel fills a site of the task
    // pane, as the panel host puts it there, so that the pane's width reaches the panel.
    auto container = host::MakeRecordingContainer();
    container->LiveWithHostWindow();
    frame = container->HostWindow();
    boost::shared_ptr<host::IZNQModelViewControlSite> site;
    if (container->CreateSite(site, CZNQString(L"CAD to 1D"), CZNQString(L"")) == 0 && site)
      parent = site->GetSiteWindow();
    if (!parent) frame = nullptr;
  } else {
    frame = CreateWindowExW(0, L"Static", L"CAD to 1D", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
                            980, 470, nullptr, nullptr, nullptr, nullptr);
    parent = frame;
  }
  // The session lives as long as the window.
  static cad1d_convert::PanelSessionPtr session;
  std::string error;
  if (frame)
    session = cad1d_convert::OpenPanelOnModel(std::filesystem::path(TARNWELL_SOURCE_DIR) /
                                                  "examples/cad1d/t_junction.json",
                                              parent, pattern, ProgramFolder(), error);
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  if (!session) {
    scene.notes.push_back("the panel was not made: " + (frame ? error : std::string("no frame")));
    return scene;
  }
  if (tolerances) {
    // Seven tolerances, their dialog open in the column's place.
    auto& panel = cad1d_convert::PanelOf(*session);
    Press(panel, engineering::cad_to_1d::kSevenTolerances);
    Press(panel, engineering::cad_to_1d::kEditTolerances);
  }
  if (pane)
    if (auto* container = host::RecordingContainer::OfHostWindow(frame))
      container->SetTaskPaneWidth(host::RecordingContainer::kTaskPaneWidth);
  scene.windows.push_back(frame);
  return scene;
}

const bool kCad1dPanelScenarioAdded = [] {
  present::AddScenario("cad1d-panel", [] { return Cad1dPanelScene(Place::kWindow); });
  present::AddScenario("cad1d-panel-tolerances", [] { return Cad1dPanelScene(Place::kWindowWithTolerances); });
  present::AddScenario("cad1d-panel-pane", [] { return Cad1dPanelScene(Place::kTaskPane); });
  present::AddScenario("cad1d-panel-pane-tolerances", [] { return Cad1dPanelScene(Place::kTaskPaneWithTolerances); });
  return true;
}();

}  // namespace
