// The study module's start-up: what it asks of the product before its first panel opens.
#pragma once

/// The module file of the user-interface text library, as the product's module lookup knows it.
inline constexpr const wchar_t* kResourceLibraryName = L"ZNQ_UI_res.dll";

/// Asks the product's module lookup for the full path of the text library and sets it; false
/// (nothing set) when the product's functions are missing or the lookup does not answer 0. On
/// this platform a module "X.dll" is the file "libX.so" of the same folder, so the path set
/// names that file. The library itself is loaded on the first text asked for.
bool SetUpResourceLibrary();
