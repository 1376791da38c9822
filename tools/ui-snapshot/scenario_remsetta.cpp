// The remote solver setup's dialog: the settings grid over OK and Cancel.
#include "platform/present/scenarios.h"
#include "remote/setup/setup_window.h"

namespace present {

Scene RemsettaSetup() {
  remsetta::product_identity identity{1002, L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026",
                                      L"Remote Solver for Tarnwell 2026", L"Tarnwell 2026_0"};
  // Lives as long as the tool: its windows are the scene.
  static auto* window = new remsetta::setup_window(identity);
  if (!window->window() || !window->grid()) return {};
  return Scene{{window->window()}, {}};
}

}  // namespace present
