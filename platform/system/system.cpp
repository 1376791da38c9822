#include "platform/system/system.h"

#include <dlfcn.h>
#include <glob.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/base/text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() {
  if (std::string home = Env("HOME"); !home.empty()) return home;
  return fs::temp_directory_path().string();
}

std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// A NUL inside a path ends it early for the system calls, which would then act on a shorter,
// different path; such a path names nothing.
bool HoldsNul(const std::wstring& path) { return path.find(L'\0') != std::wstring::npos; }

// The absolute path of the file mapped at address, as the kernel lists it; empty when unknown.
std::string MappedFileOf(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto target = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx", &start, &end) != 2 || target < start || target >= end)
      continue;
    // The fields before the path hold no "/"; a file removed since it was mapped names nothing.
    const std::size_t slash = line.find('/');
    constexpr std::string_view kDeleted = " (deleted)";
    if (slash == std::string::npos || line.ends_with(kDeleted)) return {};
    return line.substr(slash);
  }
  return {};
}

}  // namespace

std::wstring ModulePathOfAddress(const void* address) {
  Dl_info info{};
  if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  // A module loaded by a relative path keeps that path, which the current folder no longer
  // anchors once it changes; the kernel's map of the process names the file absolutely.
  if (!fs::path(info.dli_fname).is_absolute()) {
    if (const std::string mapped = MappedFileOf(address); !mapped.empty()) return FromUtf8(mapped);
  }
  std::error_code ec;
  fs::path path = fs::absolute(info.dli_fname, ec);
  if (ec) return {};
  return FromUtf8(path.lexically_normal().string());
}

std::wstring GetSpecialFolder(SpecialFolder kind, bool create) {
  std::string folder;
  if (kind == SpecialFolder::kUserAppData) {
    folder = Env("TARNWELL_APPDATA_DIR");
    if (folder.empty()) folder = Env("XDG_DATA_HOME");
    if (folder.empty()) folder = Home() + "/.local/share";
  } else {
    folder = Env("TARNWELL_COMMON_APPDATA_DIR");
    if (folder.empty()) {
      const std::string dirs = Env("XDG_DATA_DIRS");
      folder = dirs.substr(0, dirs.find(':'));
    }
    if (folder.empty()) folder = "/usr/local/share";
  }
  folder = StripTrailingSeparators(folder);
  const std::wstring wide = FromUtf8(folder);
  if (create) CreateFolderWithParents(wide);
  return wide;
}

bool CreateFolderWithParents(const std::wstring& path) {
  if (path.empty() || HoldsNul(path)) return false;
  const fs::path p(ToUtf8(path));
  std::error_code ec;
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec);
}

bool AnyFileMatches(const std::wstring& pattern) {
  if (pattern.empty() || HoldsNul(pattern)) return false;
  // Only "*" and "?" are wildcards: every other character glob would interpret is escaped.
  std::string escaped;
  for (char c : ToUtf8(pattern)) {
    if (c == '\\') {
      escaped.push_back('/');
      continue;
    }
    if (c == '[' || c == ']') escaped.push_back('\\');
    escaped.push_back(c);
  }
  glob_t found{};
  const int rc = ::glob(escaped.c_str(), GLOB_NOSORT | GLOB_PERIOD, nullptr, &found);
  const bool any = rc == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

int WAccess(const std::wstring& path, int mode) {
  if (path.empty() || HoldsNul(path)) return -1;
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return ::access(ToUtf8(path).c_str(), how) == 0 ? 0 : -1;
}

}  // namespace platform

namespace platform {

void KeepLoadedLibrariesResident() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& name : names) {
    // RTLD_NOLOAD only finds what is loaded; the extra reference is dropped at once, the
    // no-delete mark stays.
    if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  }
}

unsigned long long ProcessStartTime(int pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!in || !std::getline(in, line)) return 0;
  // The command name may hold blanks and parentheses: fields start after the last ')'.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 > line.size()) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  // Field 3 (state) is the first after the name; the start time is field 22.
  for (int i = 3; i < 22; ++i)
    if (!(fields >> field)) return 0;
  unsigned long long start = 0;
  fields >> start;
  return start;
}

}  // namespace platform
