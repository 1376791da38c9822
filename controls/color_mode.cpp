// The UI colour mode the controls see: asked from the platform while the answer is 8 (none),
// then kept for the module's life.
#include "controls/controls.h"
#include "platform/core/product_functions.h"

namespace widgora {
namespace {
// The product-dependent functions' operation 25; none installed, or no answer: 8.
int PlatformColorMode() {
  platform::core::IZNQProductDependentFunctions* functions = platform::core::GetProductDependentFunctionsInterface();
  int mode = 8;
  if (!functions || !functions->GetProductVariant(mode)) return 8;
  return mode;
}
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
  g_color_mode_source = source ? source : &PlatformColorMode;
  g_color_mode = 8;
}
}  // namespace internal

}  // namespace widgora
