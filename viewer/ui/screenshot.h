// Writes the main window to a PNG once it has been laid out and painted, prints what a
// person would read on it (window title, each shown plot's title and place) and ends the
// event loop; run.sh and the windowed test use it through --screenshot.
#pragma once

#include <QString>

namespace plenaro {

class MainWindow;

/// After delayMs: grab window to path, print "window: <title>" and one line
/// "plot: <x> <y> <w> <h> <title>" per shown plot (plot widget in window coordinates),
/// then exit the event loop with 0 (1 when the PNG could not be written).
void scheduleScreenshot(MainWindow* window, const QString& path, int delayMs);

}  // namespace plenaro
