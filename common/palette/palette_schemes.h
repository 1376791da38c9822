// The colour scales of result plots: for a scheme number, a position t on the scale (0 low end,
// 1 high end) and the number of bands drawn, the colour of that position. No windows: the
// palette combo box draws with it and the panel host's services link it.
#pragma once

#include "platform/znq/znq_shared_array.h"

/// Scheme numbers 0..36; they cross the palette control's COM interface and never change.
enum TEQPaletteColoringScheme : int {
  kPaletteFirstScheme = 0,
  kPaletteLastScheme = 36,
};

namespace palette {

/// The schemes offered to the user, in the combo box's item order (one shared, never changed
/// list; made on first use, safe for concurrent first calls).
const znq_shared_array<TEQPaletteColoringScheme>& GetOfferedPaletteSchemes();

/// The colour (red, green, blue, nominally 0..1) of scheme at t, drawn as bandCount bands (only
/// the stripe and wave schemes use the count). A scheme outside 0..36 leaves rgb untouched.
/// Allocates nothing.
void GetPaletteColor(float t, float rgb[3], int bandCount, TEQPaletteColoringScheme scheme);

/// The stop interval of t by bisection: positions[lo] <= t < positions[lo + 1], for 0 < t < 1
/// and n strictly increasing positions from 0 to 1.
int FindStopInterval(float t, const float* positions, int n);

}  // namespace palette
