// DPI scaling and twips. A non-positive or unreadable QVD_SCREEN_LOG_PIXELS is ignored: every
// function here divides by or scales with the value.
#include "controls/internal/dpi.h"

#include <cstdlib>

#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace widgora {
namespace {

int EnvLogPixels() {
  const char* v = std::getenv("QVD_SCREEN_LOG_PIXELS");
  if (!v || !*v) return 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (end == v || n <= 0 || n > 10000) return 0;
  return static_cast<int>(n);
}

int ScreenCaps(int index) {
  HDC dc = GetDC(nullptr);
  const int v = dc ? GetDeviceCaps(dc, index) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return v;
}

int g_twips_x = -1;
int g_twips_y = -1;

int Twips(int* cache, int index) {
  if (*cache < 0) {
    *cache = 15;
    const int lp = ScreenCaps(index);
    if (lp > 0) *cache = 1440 / lp;
    if (*cache <= 0) *cache = 1;
  }
  return *cache;
}

}  // namespace

bool IsDpiAware() {
  static const bool aware = std::getenv("QVD_SCREEN_LOG_PIXELS") != nullptr;
  return aware;
}

int GetScreenLogPixels() {
  if (const int env = EnvLogPixels()) return env;
  const int screen = ScreenCaps(LOGPIXELSX);
  return screen > 0 ? screen : 96;
}

float GetDpiScaleFactor() { return static_cast<float>(GetScreenLogPixels()) / 96.0f; }

int ScaleForDpi(int n) {
  return IsDpiAware() ? static_cast<int>(static_cast<float>(n) * GetDpiScaleFactor()) : n;
}

int TwipsPerPixelX() { return Twips(&g_twips_x, LOGPIXELSX); }
int TwipsPerPixelY() { return Twips(&g_twips_y, LOGPIXELSY); }

int TwipsToPixels(double twips) { return MulDiv(GetScreenLogPixels(), static_cast<int>(twips), 1440); }

namespace internal {
void ResetTwipsCache() { g_twips_x = g_twips_y = -1; }
}  // namespace internal

}  // namespace widgora
