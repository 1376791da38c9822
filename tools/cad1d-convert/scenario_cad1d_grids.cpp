// The "cad1d-grids" scenario: the CAD-to-1D panel's two grids after the T example was converted
// at level 10: the components of the network lines above, the T junction below.
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "controls/flex_grid.h"
#include "platform/present/scenarios.h"
#include "tools/cad1d-convert/conversion.h"

namespace {

present::Scene Cad1dGridsScene() {
  present::Scene scene;
  std::string pattern = (std::filesystem::temp_directory_path() / "cad1d-grids-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    scene.notes.push_back("no folder for the model");
    return scene;
  }
  HWND frame = CreateWindowExW(0, L"Static", L"CAD-to-1D network", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               640, 230, nullptr, nullptr, nullptr, nullptr);
  // The grids and the conversion live as long as the window.
  static boost::shared_ptr<FlexGrid::IFlexGrid> components, junctions;
  static cad1d_convert::ConversionPtr conversion;
  static std::ostringstream console;
  components = FlexGrid::CreateNew();
  junctions = FlexGrid::CreateNew();
  if (!frame || !components->Create(frame, nullptr) || !junctions->Create(frame, nullptr)) {
    scene.notes.push_back("the grids were not made");
    return scene;
  }
  RECT client{};
  GetClientRect(frame, &client);
  components->Move(0, 0, client.right, client.bottom / 2);
  junctions->Move(0, client.bottom / 2, client.right, client.bottom - client.bottom / 2);
  cad1d_convert::Options options;
  options.modelFolder = pattern;
  options.componentGrid = components.get();
  options.junctionGrid = junctions.get();
  std::string error;
  conversion = cad1d_convert::Convert(
      std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/cad1d/t_junction.json", options, console, error);
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  if (!conversion) {
    scene.notes.push_back("the T was not converted: " + error);
    return scene;
  }
  scene.windows.push_back(frame);
  return scene;
}

const bool kCad1dGridsScenarioAdded = [] {
  present::AddScenario("cad1d-grids", [] { return Cad1dGridsScene(); });
  return true;
}();

}  // namespace
