// Row icons and menu pictures of the explorer: PNG resources of the product's bitmap library,
// else of the explorer's own picture library, as a coloured and a grey bitmap.
#pragma once

#include <string>

#include "panels/explorer/component_tree.h"

/// The named picture and its grey twin; false when neither library has it.
bool LoadExplorerIcon(const std::wstring& picture, IconBitmap& colour, IconBitmap& grey);
/// The explorer's own picture library (loaded on first use; null when it is missing).
HMODULE ExplorerBitmapsModule();
/// A new bitmap of the named picture on white (the caller or the grid owns it); null when none.
HBITMAP LoadExplorerBitmap(const std::wstring& picture);
