// Whether a Qt program can start where it was started: the one check every program that makes a
// Qt application runs first, so that none ends on Qt's own abort when no display is set.
#pragma once

#include <string_view>

#include "platform/base/export.h"

namespace platform {

/// What a Qt program needs a display for.
enum class QtDisplayUse {
  kDrawsIntoFiles,  ///< it draws pictures into files: Qt's offscreen platform serves it
  kInteractive,     ///< it shows windows a person works with
};

/// The text an interactive program gives when there is no display (after "PROGRAM: ").
inline constexpr std::string_view kNoDisplayMessage =
    "no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen to draw off screen";

/// Call before making the QApplication. A QT_QPA_PLATFORM the user set is kept whatever `use`
/// says. Otherwise a program that draws into files gets Qt's offscreen platform (it needs no
/// display, and its pictures are the same with or without one); an interactive program needs
/// DISPLAY or WAYLAND_DISPLAY: without either it writes "PROGRAM: no display: ..." on stderr and
/// the result is false, and the program then ends with exit status 1. True: make the application.
PLATFORM_BASE_API bool PrepareQtDisplay(QtDisplayUse use, std::string_view program);

/// Whether an interactive Qt program started from here would find a display: QT_QPA_PLATFORM
/// set, or DISPLAY or WAYLAND_DISPLAY. A starter asks before it reports a window as started.
PLATFORM_BASE_API bool DisplayAvailable();

}  // namespace platform
