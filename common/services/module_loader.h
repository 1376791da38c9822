// The product module loader: finds the product's shared libraries for a module that the CAD
// host or the product core loaded, by an ordered list of product folders derived from the
// module's own place, the loaded identity library and OXU_LIBRARY_PATH. Only folders that exist
// and that no other user may write are tried, so a planted library is never picked up.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi/module.h"

namespace services {

/// What one search list is built from (the live loader fills it from the running process).
struct LibrarySearchInputs {
  std::wstring moduleFolder;  ///< folder of the module holding the loader, no trailing separator
  std::wstring anchorFolder;  ///< folder of the loaded identity library, empty when none is loaded
  std::wstring libraryPath;   ///< value of OXU_LIBRARY_PATH, empty when unset
};

/// Joins a folder and a name with one separator ('/' when neither side brings one).
std::wstring JoinPath(const std::wstring& a, const std::wstring& b);
/// Cuts the path at its n-th separator from the end (first and last characters never count);
/// unchanged when there are fewer separators or fewer than three characters.
std::wstring StripPathComponents(const std::wstring& path, int n);
/// The installed-tree twins and the build-tree bin folder of a module folder (either may be empty).
std::pair<std::wstring, std::wstring> GetSiblingBuildFolders(const std::wstring& folder, bool installedTree);
/// Appends the non-empty ';'-separated pieces of the variable's value, unaltered.
void AppendEnvironmentPathList(const char* variable, std::vector<std::wstring>& list);
/// The variable's value; empty when unset.
std::wstring GetEnvironmentString(const char* variable);
/// The search list for these inputs: the bare-name entry first, then the product folders, with
/// later duplicates (ignoring case) removed.
std::vector<std::wstring> BuildLibrarySearchPath(const LibrarySearchInputs& inputs);
/// The search list of this process.
std::vector<std::wstring> BuildLibrarySearchPath();
/// Folder of the module that holds the loader (cached for the process).
std::wstring GetModuleFolder();
/// Folder of the loaded identity library, empty when it is not loaded.
std::wstring GetProductAnchorModulePath();
/// Whether a folder may serve libraries: absolute, an existing directory, owned by the user or
/// by root, and not writable by other users. The bare name and relative entries never may.
bool IsTrustedLibraryFolder(const std::wstring& folder);
/// Loads one path with the extended loader; null when it does not load.
HMODULE LoadLibraryFromPath(const std::wstring& path);
/// Loads a product library (its narrow name, "Pathora.dll") from the first trusted folder of
/// the search list. When none works: one product-log line and, on the main thread only, a
/// message box through the platform's sink ("Failed to load NAME. Error CODE", caption "VELTRA").
HMODULE LoadProductLibrary(const char* name);
/// As LoadProductLibrary, over a given search list (tests and the live loader share it).
HMODULE LoadProductLibraryFrom(const char* name, const std::vector<std::wstring>& searchList);

/// The delay-load record the hook receives.
struct DelayLoadInfo {
  const char* szDll = nullptr;
};
/// The delay-load notification hook: notification 1 (before a library loads) answers
/// LoadProductLibrary of the record's name; every other notification answers null.
HMODULE DelayLoadProductHook(unsigned notification, const DelayLoadInfo* info);

}  // namespace services
