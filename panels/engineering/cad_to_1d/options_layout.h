// Where the controls of the CAD-to-1D options column stand.
#pragma once

#include <map>

#include "platform/winapi/winapi.h"

namespace engineering::cad_to_1d {

/// The column's lengths at one resolution: margin, row, tall row, spin width, label row, image.
struct OptionsMetrics {
  int margin = 6, row = 22, tall = 44, spin = 16, label = 16, image = 20;
  /// Each length passed through the DPI scaling at `logPixels` (aware process).
  static OptionsMetrics At(int logPixels);
  /// The lengths for this screen, through the shared DPI scaling.
  static OptionsMetrics ForScreen();
};

/// The rectangle of each shown control, by id, for the column's client width. Controls the
/// choice hides (the slider row or the tolerance button, the mode-1 check box) have none.
std::map<int, RECT> LayoutOptions(int width, const OptionsMetrics& m, bool oneTolerance, int mode);

/// The OK button of the tolerance and fluid-volume dialogs in their client rectangle: the
/// bottom row inside the margin, its left edge moved from the margin twice halfway (plus half a
/// margin) towards the right edge, which leaves it the right quarter.
RECT DialogOkRect(const RECT& client, int margin, int row);

/// The height the column needs (the export button's bottom plus a margin).
int OptionsHeight(const std::map<int, RECT>& rects, const OptionsMetrics& m);

}  // namespace engineering::cad_to_1d
