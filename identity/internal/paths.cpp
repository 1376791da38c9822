#include "identity/internal/paths.h"

#include <algorithm>
#include <string_view>

#include "identity/constants.h"
#include "platform/base/text.h"
#include "platform/system/system.h"

namespace pathora::internal {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::wstring ParentPath(const std::wstring& path, int n) {
  if (path.size() < 3 || n <= 0) return path;
  int found = 0;
  // The last character (a trailing separator) and the first are never counted.
  for (std::size_t i = path.size() - 2; i >= 1; --i) {
    if (IsSeparator(path[i]) && ++found == n) return path.substr(0, i);
  }
  return path;
}

std::wstring JoinPath(const std::wstring& a, const std::wstring& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool a_ends = IsSeparator(a.back());
  const bool b_starts = IsSeparator(b.front());
  if (a_ends && b_starts) return a + b.substr(1);
  if (a_ends || b_starts) return a + b;
  return a + L"/" + b;
}

std::wstring AppendBackslash(const std::wstring& path) {
  if (path.empty() || IsSeparator(path.back())) return path;
  return path + L"/";
}

bool IsBuildTree(const std::wstring& folder) {
  // Either separator, any case: "/halvex/NNNN/bin",
  // "/halvex/win_b64/code/bin" or "/halvex/win_b64_common/bin", anywhere in the folder.
  std::wstring f = folder;
  for (wchar_t& c : f) c = c == L'\\' ? L'/' : platform::ToLowerChar(c);
  const std::wstring_view v = f;
  constexpr std::wstring_view kRoot = L"/halvex/";
  for (auto at = v.find(kRoot); at != std::wstring_view::npos; at = v.find(kRoot, at + 1)) {
    const std::wstring_view rest = v.substr(at + kRoot.size());
    const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    const bool numbered = rest.size() >= 8 && std::all_of(rest.begin(), rest.begin() + 4, digit) &&
                          rest.substr(4, 4) == L"/bin";
    if (numbered || rest.starts_with(L"win_b64/code/bin") || rest.starts_with(L"win_b64_common/bin"))
      return true;
  }
  return false;
}

InstallLayout LayoutFor(const std::wstring& module_folder, bool alternate_documentation) {
  InstallLayout layout;
  layout.build_tree = IsBuildTree(module_folder);
  if (layout.build_tree) {
    layout.root = ParentPath(module_folder, 2);
    layout.bin = module_folder;
    layout.common_bin = JoinPath(layout.root, L"/64/bin");
    layout.language_folder = JoinPath(layout.root, L"/64/lang");
    layout.manuals_base = JoinPath(JoinPath(ParentPath(layout.root, 1), L"R.PELT"), L"/Manuals");
  } else {
    layout.root = ParentPath(module_folder, 1);
    layout.bin = module_folder;
    layout.common_bin = module_folder;
    layout.language_folder = JoinPath(layout.root, L"/lang");
    layout.manuals_base = layout.language_folder;
    layout.manuals_suffix = alternate_documentation ? L"" : L"/Doc";
  }
  layout.root = AppendBackslash(layout.root);
  layout.bin = AppendBackslash(layout.bin);
  layout.common_bin = AppendBackslash(layout.common_bin);
  layout.language_folder = AppendBackslash(layout.language_folder);
  return layout;
}

const std::wstring& ModuleFolder() {
  static const std::wstring folder = [] {
    const std::wstring file = platform::ModulePathOfAddress(reinterpret_cast<const void*>(&ModuleFolder));
    return file.empty() ? std::wstring() : ParentPath(file, 1);
  }();
  return folder;
}

const InstallLayout& DetectInstallLayout() {
  static const InstallLayout layout = LayoutFor(ModuleFolder(), build::AlternateDocumentation);
  return layout;
}

}  // namespace pathora::internal
