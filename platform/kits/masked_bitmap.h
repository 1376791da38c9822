// A picture with transparency made opaque against a background for controls that cannot
// blend (toolbar image lists, static pictures): the panels and the animation view share it.
#pragma once

#include "platform/gdi/gdi.h"

namespace Gdiplus {
class Bitmap;
}

namespace ui {

/// A 24-bit bottom-up DIB section of the picture: a pixel whose alpha is above `threshold`
/// keeps its colour, every other pixel takes `background`. Null when the picture has no pixels
/// or the section cannot be made.
HBITMAP MakeMaskedBitmap(Gdiplus::Bitmap& picture, COLORREF background, BYTE threshold);

}  // namespace ui
