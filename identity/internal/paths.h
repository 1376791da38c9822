// Path rules of the identity library: joining and shortening paths with either separator,
// telling a developer build tree from an installed product, and the installation layout
// derived from the library's own folder.
#pragma once

#include <string>

namespace pathora::internal {

/// True for "/" and "\", the separators every path rule accepts.
bool IsSeparator(wchar_t c);

/// The path without its last n components. A path shorter than 3 characters, or with fewer than
/// n separators between its first and its last character, is returned unchanged.
std::wstring ParentPath(const std::wstring& path, int n);

/// a and b joined with exactly one separator ("/" when neither brings one).
std::wstring JoinPath(const std::wstring& a, const std::wstring& b);

/// Appends "/" to a non-empty path that does not end with a separator.
std::wstring AppendBackslash(const std::wstring& path);

/// Whether the folder lies in a developer build tree (\HALVEX\<4 digits>\bin,
/// \HALVEX\win_b64\code\bin or \HALVEX\win_b64_common\bin, any case, either separator).
bool IsBuildTree(const std::wstring& folder);

/// Where the product's parts are, derived from the library's folder.
struct InstallLayout {
  std::wstring root;             // with trailing separator
  std::wstring bin;              // with trailing separator
  std::wstring common_bin;       // with trailing separator
  std::wstring language_folder;  // with trailing separator
  std::wstring manuals_base;     // without trailing separator
  std::wstring manuals_suffix;
  bool build_tree = false;
};

/// The layout for a module folder (no trailing separator).
InstallLayout LayoutFor(const std::wstring& module_folder, bool alternate_documentation);

/// Folder of the file that holds this library's code; empty when it cannot be identified.
/// Computed once per loaded copy.
const std::wstring& ModuleFolder();

/// The layout of this loaded copy, computed once.
const InstallLayout& DetectInstallLayout();

}  // namespace pathora::internal
