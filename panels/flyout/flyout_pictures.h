// The pictures of flyouts and their controls. They come from the product's bitmap library:
// through the loader a deliverable installs, else from the library module itself; a name the
// library lacks loads nothing and its button shows its whole caption instead.
#pragma once

#include <functional>

#include "platform/winapi/winapi.h"

namespace ParametricStudy::Flyout {

/// Gives the picture of a bitmap name on a white background (owned by the caller), or null.
using PictureLoader = std::function<HBITMAP(const wchar_t* name)>;
/// Installs the module's loader (empty: none); the previous one is returned.
PictureLoader SetFlyoutPictureLoader(PictureLoader loader);
/// The picture of a name through the installed loader (else the bitmap library); null when none.
HBITMAP LoadFlyoutPicture(const wchar_t* name);
/// The size of button pictures: 20 x 20 scaled for the screen.
SIZE FlyoutImageSize();
/// The width of a one-line text in the system message font of window's screen.
int MeasureFlyoutText(HWND window, const wchar_t* text);

}  // namespace ParametricStudy::Flyout
