/*
 * Builds an ordered list of folders and loads a product library from the first one that passes the
 * folder checks and holds a loadable file. Requests from LoadProductLibrary and from the
 * delay-load hook both end in LoadProductLibraryFrom, which also reports failures. The list comes
 * from the path helpers, fed with the module's folder, the identity library's folder and
 * OXU_LIBRARY_PATH. Order is priority, since the search stops at the first success. Only the
 * module folder is cached; the rest is worked out again for each request.
 */
#include "common/services/module_loader.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <mutex>

#include "platform/base/message_box.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/system/system.h"

namespace services {
namespace {

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Position of a folder marker such as "/bin/" where each separator may be '\' or '/'; npos when
// absent. last: the last occurrence, else the first.
std::size_t FindFolderMarker(const std::wstring& s, const std::wstring& name, bool last) {
  // The two extra characters are the separators on each side, so a path that merely ends in "/bin"
  // does not match. In "/opt/bin/x" the marker "bin" is found at 4.
  const std::size_t n = name.size() + 2;
  if (s.size() < n) return std::wstring::npos;
  std::size_t found = std::wstring::npos;
  for (std::size_t i = 0; i + n <= s.size(); ++i) {
    if (!IsPathSeparator(s[i]) || !IsPathSeparator(s[i + n - 1])) continue;
    if (s.compare(i + 1, name.size(), name) != 0) continue;
    found = i;
    if (!last) break;
  }
  return found;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  // The size test must come first: std::equal with three iterators would read past the end of a
  // shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

}  // namespace

std::wstring JoinPath(const std::wstring& a, const std::wstring& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool a_ends = IsPathSeparator(a.back());
  const bool b_starts = IsPathSeparator(b.front());
  if (a_ends && b_starts) return a + b.substr(1);
  if (a_ends || b_starts) return a + b;
  return a + L'/' + b;
}

std::wstring StripPathComponents(const std::wstring& path, int n) {
  if (path.size() < 3 || n <= 0) return path;
  int count = 0;
  // Starting at size - 2 skips a trailing separator, and the three-character minimum keeps that
  // index at 1 or more. With n = 1, "/a/b/" becomes "/a".
  for (std::size_t i = path.size() - 2; i >= 1; --i) {
    if (IsPathSeparator(path[i]) && ++count == n) return path.substr(0, i);
  }
  return path;
}

std::pair<std::wstring, std::wstring> GetSiblingBuildFolders(const std::wstring& f, bool installedTree) {
  std::wstring primary, secondary;
  const std::size_t w = f.find(L"win_b64");
  if (installedTree) {
    if (w == std::wstring::npos) return {};
    if (f.find(L"win_b64_common") != std::wstring::npos) {
      primary = f;
      // The replaced lengths are those of the folder names: 14 for "win_b64_common" here, 12 for
      // "win_b64/code" below. So "/a/win_b64/code/bin" pairs with "/a/win_b64_common/bin".
      primary.replace(w, 14, L"win_b64/code");
      secondary = f;
    } else {
      primary = f;
      secondary = f;
      secondary.replace(w, 12, L"win_b64_common");
    }
  } else if (w != std::wstring::npos) {
    primary = f;
    // Four components up from "/w/x/win_b64/a/b/c" is "/w/x", which gives "/w/x/bin/".
    secondary = JoinPath(StripPathComponents(f, 4), L"/bin/");
  } else {
    secondary = f;
  }
  return {primary, secondary};
}

std::wstring GetEnvironmentString(const char* variable) {
  const char* v = variable ? std::getenv(variable) : nullptr;
  return v ? platform::FromUtf8(v) : std::wstring();
}

void AppendEnvironmentPathList(const char* variable, std::vector<std::wstring>& list) {
  const std::wstring value = GetEnvironmentString(variable);
  std::size_t start = 0;
  // An empty value or a trailing ';' adds nothing, because start = end + 1 then moves past the
  // size and ends the loop. "a;;b" yields a and b.
  while (start <= value.size()) {
    std::size_t end = value.find(L';', start);
    if (end == std::wstring::npos) end = value.size();
    if (end > start) list.push_back(value.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::wstring> BuildLibrarySearchPath(const LibrarySearchInputs& in) {
  // The leading empty entry is refused by IsTrustedLibraryFolder, but it also makes later empty
  // entries, such as a missing anchor folder, drop out as duplicates.
  std::vector<std::wstring> list{std::wstring()};
  const std::wstring& folder = in.moduleFolder;
  list.push_back(folder);
  const std::size_t bin = FindFolderMarker(folder, L"bin", true);
  // A folder nested below bin also gets the bin folder itself: "/p/bin/sub" adds "/p/bin/". The +
  // 5 test skips a folder that already ends at the marker.
  if (bin != std::wstring::npos && bin + 5 != folder.size())
    list.push_back(JoinPath(folder.substr(0, bin), L"/bin/"));
  list.push_back(in.anchorFolder);
  {
    // The variable's pieces, split the same way as the live environment's.
    std::size_t start = 0;
    const std::wstring& value = in.libraryPath;
    while (start <= value.size()) {
      std::size_t end = value.find(L';', start);
      if (end == std::wstring::npos) end = value.size();
      if (end > start) list.push_back(value.substr(start, end - start));
      start = end + 1;
    }
  }
  const std::size_t install = FindFolderMarker(folder, L"halvex", false);
  if (install != std::wstring::npos) list.push_back(JoinPath(folder.substr(0, install), L"/HALVEX/64/bin/"));
  // A result equal to the module folder is already in the list and is dropped by the duplicate
  // check below.
  const auto [primary, secondary] = GetSiblingBuildFolders(folder, install != std::wstring::npos);
  if (!primary.empty()) list.push_back(primary);
  if (!secondary.empty()) list.push_back(secondary);
  // The first occurrence of an entry wins, whatever its letter case.
  std::vector<std::wstring> out;
  for (auto& entry : list)
    if (std::none_of(out.begin(), out.end(),
                     [&](const std::wstring& kept) { return EqualNoCase(kept, entry); }))
      out.push_back(std::move(entry));
  return out;
}

std::wstring GetModuleFolder() {
  static const std::wstring folder = [] {
    // The function's own address identifies the module this code is linked into.
    std::wstring file = platform::ModulePathOfAddress(reinterpret_cast<const void*>(&GetModuleFolder));
    if (file.size() > 1024) file.resize(1024);
    return file.empty() ? file : StripPathComponents(file, 1);
  }();
  return folder;
}

std::wstring GetProductAnchorModulePath() {
  for (const wchar_t* anchor : {L"Pathora.dll", L"QJ03.dll"}) {
    // GetModuleHandleW finds only modules already in the process and adds no reference, so there
    // is nothing to free here.
    HMODULE m = GetModuleHandleW(anchor);
    if (!m) continue;
    wchar_t file[520] = {};
    const DWORD n = GetModuleFileNameW(m, file, 520);
    if (n > 0) return StripPathComponents(std::wstring(file, n), 1);
  }
  return {};
}

std::vector<std::wstring> BuildLibrarySearchPath() {
  return BuildLibrarySearchPath(
      {GetModuleFolder(), GetProductAnchorModulePath(), GetEnvironmentString("OXU_LIBRARY_PATH")});
}

bool IsTrustedLibraryFolder(const std::wstring& folder) {
  if (folder.empty() || folder.front() != L'/') return false;
  struct stat st {};
  // stat follows symbolic links, so the owner and mode tested are those of the target folder.
  if (::stat(platform::ToUtf8(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return false;
  // A folder other users may write can receive a planted library.
  return (st.st_mode & S_IWOTH) == 0;
}

HMODULE LoadLibraryFromPath(const std::wstring& path) {
  return LoadLibraryExW(path.c_str(), nullptr, 0x1700);
}

HMODULE LoadProductLibraryFrom(const char* name, const std::vector<std::wstring>& searchList) {
  if (!name) return nullptr;
  std::wstring wide;
  // Going through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes U+00E9 instead of a
  // sign-extended value.
  for (const char* p = name; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  // A name that carries a folder would step outside the search list.
  const bool plain = wide.find_first_of(L"/\\") == std::wstring::npos && wide != L"." && wide != L"..";
  int error = 126;  // the module-not-found code, kept when no folder could be tried
  if (plain) {
    for (const auto& folder : searchList) {
      if (!IsTrustedLibraryFolder(folder)) continue;
      // Clearing errno keeps a code left by an earlier call out of the report. The code reported
      // is that of the last folder tried.
      errno = 0;
      if (HMODULE m = LoadLibraryFromPath(JoinPath(folder, wide))) return m;
      error = errno ? errno : 126;
    }
  }
  const std::wstring text = L"Failed to load " + wide + L". Error " + std::to_wstring(error);
  platform::WriteProductLog(platform::kLogFailure, text);
  // A worker thread never gets a box: it could wait behind the UI thread's modal loop.
  if (::getpid() == static_cast<pid_t>(::syscall(SYS_gettid)))
    platform::ShowMessageBox({nullptr, text, L"VELTRA", 0x30});
  return nullptr;
}

// The list is rebuilt for each call, so an identity library loaded in the meantime contributes its
// folder.
HMODULE LoadProductLibrary(const char* name) {
  return LoadProductLibraryFrom(name, BuildLibrarySearchPath());
}

HMODULE DelayLoadProductHook(unsigned notification, const DelayLoadInfo* info) {
  if (notification != 1 || !info) return nullptr;
  return LoadProductLibrary(info->szDll);
}

}  // namespace services
