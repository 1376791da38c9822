/*
 * Judges from environment variables alone whether a Qt program can start; no display is contacted.
 */
#include "platform/base/qt_display.h"

#include <cstdlib>
#include <iostream>

namespace platform {

namespace {
bool Set(const char* name) {
  // A variable set to an empty value counts as unset.
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

bool DisplayAvailable() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

bool PrepareQtDisplay(QtDisplayUse use, std::string_view program) {
  // Checked first, so the offscreen choice below cannot overwrite the user's platform.
  if (Set("QT_QPA_PLATFORM")) return true;
  if (use == QtDisplayUse::kDrawsIntoFiles) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
  }
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
  std::cerr << program << ": " << kNoDisplayMessage << '\n';
  return false;
}

}  // namespace platform
