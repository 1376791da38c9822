// The study module's start-up: what it asks of the product before its first panel opens.
#pragma once

/// The file name of the module's user-interface text library among the product's modules.
inline constexpr const wchar_t* kResourceLibraryName = L"libZNQ_UI_res.so";

/// Asks the product's module lookup for the full path of the text library and sets it; false
/// (nothing set) when the product's functions are missing or cannot give the path. The library
/// itself is loaded on the first text asked for.
bool SetUpResourceLibrary();
