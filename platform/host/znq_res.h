// The bitmap-name lookup of the product's resource library: which resource of the bitmap
// library stands for a bitmap name in a CAD look and an icon size. The library holds PNG
// resources named NAME, NAME_<size> (the sized variants respack makes) and NAME_<look>_<size>
// (a look of its own); the lookup answers the most particular one the library has.
#pragma once

#include <string>
#include <utility>

#include "platform/winapi/winapi.h"

namespace znq_res {

/// The icon sizes the library keeps, smallest first.
inline constexpr int kBitmapSizes[] = {16, 20, 24, 32, 48};

/// The resource name for a bitmap name alone: the name itself.
std::wstring FindBitmapNameRC(const std::wstring& name);
/// The resource name for the name in that look and size: NAME_<look>_<size>, else NAME_<size>,
/// else NAME, the first the bitmap library has (NAME when there is no library or none is there).
/// A look below 0 means by name alone.
std::wstring FindBitmapNameRC(const std::wstring& name, int look, int size);
/// The resource name of a picture (not sized: textures, previews) in that look: NAME_<look>
/// when the bitmap library has it, else NAME. A look below 0 means by name alone.
std::wstring FindPictureNameRC(const std::wstring& name, int look);
/// The next larger size the library keeps (the largest stays); a size between two steps goes up
/// to the next one.
int GetNextBitmapsSize(int size);
/// The bitmap size (width, height) that pictures are best shown at now: the icon size of the
/// product's UI style, 16 x 16 without one.
std::pair<int, int> GetBestBitmapsSize();
/// The bitmap library ("ZNQ_Bitmaps_res.dll" beside the modules), loaded on first use; null
/// when it cannot be loaded.
HMODULE GetBitmapsResDLL();
/// Uses this module as the bitmap library from now on (null: load it again on next use).
void SetBitmapsResDLL(HMODULE module);

}  // namespace znq_res
