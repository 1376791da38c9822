// The "cad1d-panel" scenario: the CAD-to-1D panel after the T example's conversion: the fluid
// bodies found, the inlet face picked, the network built into the two grids, the options column
// beside them.
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/logic.h"
#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"
#include "panels/engineering/cad_to_1d/options_values.h"
#include "platform/base/text.h"
#include "platform/cadhost/cadhost.h"
#include "platform/present/scenarios.h"
#include "tools/cad1d-convert/conversion.h"
#include "topology/brepsa.h"

namespace {

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

// A click on a button of the panel, as its column receives it.
void Press(engineering::cad_to_1d::CadTo1DPanel& panel, int id) {
  HWND button = panel.Control(id);
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

present::Scene Cad1dPanelScene() {
  present::Scene scene;
  static std::filesystem::path folder;
  std::string pattern = (std::filesystem::temp_directory_path() / "cad1d-panel-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    scene.notes.push_back("no folder for the model");
    return scene;
  }
  folder = pattern;
  const auto model = std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/cad1d/t_junction.json";
  std::vector<sweep::Graph> parts;
  try {
    parts = sweep::LoadModel(model.string());
  } catch (const std::exception& e) {
    scene.notes.push_back(std::string("the T was not loaded: ") + e.what());
    return scene;
  }
  // The host, its bodies and the panel live as long as the window.
  static cadhost::IKdMill* app = cadhost::CreateApplication();
  static boost::shared_ptr<IZNQTopolModeler> modeler;
  if (!app || (!modeler && Brepsa::CreateModeler(boost::any(app), modeler) != 0)) {
    scene.notes.push_back("the CAD host was not made");
    return scene;
  }
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> walls;
  for (cadhost::IBody2* host : sweep::AddModelToHost(parts, L"t_junction")) {
    boost::shared_ptr<IZNQTopolBody> body;
    if (host && modeler->WrapBody(boost::any(host), body) == 0) walls.push_back(body);
    if (host) host->Release();
  }
  HWND frame = CreateWindowExW(0, L"Static", L"CAD to 1D", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40,
                               40, 980, 470, nullptr, nullptr, nullptr, nullptr);
  if (!frame) {
    scene.notes.push_back("the frame was not made");
    return scene;
  }
  engineering::cad_to_1d::PanelHost host;
  host.host = boost::make_shared<cad1d_convert::Host>(boost::make_shared<cad1d_convert::Model>(
      walls, platform::WidePath(folder / "t_junction.asm"), L"t_junction"));
  host.resourceFolder = platform::WidePath(ProgramFolder());
  host.productInstalled = [] { return false; };
  static std::unique_ptr<engineering::cad_to_1d::CadTo1DPanel> panel;
  std::string error;
  panel = engineering::cad_to_1d::CadTo1DPanel::Create(frame, host, error);
  if (!panel) {
    scene.notes.push_back("the panel was not made: " + error);
    return scene;
  }
  Press(*panel, engineering::cad_to_1d::kFindBodies);
  sweep::Point inlet{0, 0, 0};
  cad_abstraction::FluidBodyArray bodies;
  for (const auto& b : panel->ShownFluidBodies()) bodies.push_back(b);
  const auto face = cad1d_convert::FirstFreeEnd(parts, inlet) ? cad1d_convert::NearestPlanarFace(bodies, inlet)
                                                               : nullptr;
  if (!face || panel->OnHostSelection(2, boost::make_shared<cad1d_convert::Entity>(face)) != 0) {
    scene.notes.push_back("the inlet face was not picked");
    return scene;
  }
  Press(*panel, engineering::cad_to_1d::kBuildNetwork);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  scene.windows.push_back(frame);
  return scene;
}

const bool kCad1dPanelScenarioAdded = [] {
  present::AddScenario("cad1d-panel", [] { return Cad1dPanelScene(); });
  return true;
}();

}  // namespace
