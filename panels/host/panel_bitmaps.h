// Pictures the panels hand to static controls and toolbars: a bitmap with transparency made
// opaque against a background (those controls cannot blend), optionally scaled first, a named
// product picture drawn into a static control, and the background colour of a window's device
// context.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/gdi/gdi.h"

namespace Gdiplus {
class Bitmap;
}
namespace mfc {
class CBitmap;
}

/// A 24-bit bottom-up DIB section of the bitmap: a pixel whose alpha is above `threshold` keeps
/// its colour, every other pixel takes `background`. Null when the bitmap has no pixels or the
/// section cannot be made.
HBITMAP CreateOpaqueHBitmap(Gdiplus::Bitmap& bitmap, COLORREF background, BYTE threshold);

/// The bitmap scaled to width x height (high-quality bicubic) and made opaque against the
/// button-face colour with threshold 150, attached to `out`. False without a source bitmap, for
/// a size that is not positive, or when no picture could be made.
bool CreateScaledOpaqueBitmap(const boost::shared_ptr<Gdiplus::Bitmap>& source, int width, int height,
                              mfc::CBitmap& out);

/// Shows the named product picture (the bitmap library's PNG in the UI style's look and image
/// size) in a static control, scaled to the control's window and opaque on the button face. The
/// control keeps the new bitmap; the one it showed before is deleted. Nothing happens without a
/// window, a UI style or the picture.
void LoadStaticPicture(HWND control, const wchar_t* baseName);

/// Sets the background colour of the window's device context; nothing without a window.
void SetWindowBkColor(HWND window, COLORREF colour);
