// The UI colour mode the controls see: asked from the platform while the answer is 8 (none),
// then kept for the module's life.
#include "controls/controls.h"

namespace widgora {
namespace {
// This build's platform offers no product-dependent functions: the answer is "none".
int PlatformColorMode() { return 8; }
int (*g_color_mode_source)() = &PlatformColorMode;
int g_color_mode = 8;
}  // namespace

int GetUIColorMode() {
  if (g_color_mode != 8) return g_color_mode;
  g_color_mode = g_color_mode_source ? g_color_mode_source() : 8;
  return g_color_mode;
}

namespace internal {
void SetUIColorModeSource(int (*source)()) {
  g_color_mode_source = source;
  g_color_mode = 8;
}
}  // namespace internal

}  // namespace widgora
