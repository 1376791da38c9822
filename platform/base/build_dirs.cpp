/*
 * Locates the build and source trees and hands out C strings that callers never free. An
 * environment variable wins over searching; without one, the build tree is found from the running
 * program, and the source tree is read from the build tree's cache file. Each tree is looked up
 * once, and a failed lookup aborts, so callers never receive null.
 */
#include "platform/base/build_dirs.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace tarnwell_build {
namespace {

namespace fs = std::filesystem;

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

std::string FindBinaryDir() {
  std::string dir = FromEnvironment("TARNWELL_BINARY_DIR");
  if (!dir.empty()) return dir;
  std::error_code ec;
  fs::path here = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (; !ec && !here.empty(); here = here.parent_path()) {
    if (fs::exists(here / "CMakeCache.txt", ec)) return here.string();
    // The root's parent is the root itself, so without this break the walk would never end.
    if (here == here.root_path()) break;
  }
  std::fprintf(stderr, "no build tree above this program; set TARNWELL_BINARY_DIR\n");
  std::abort();
}

std::string FindSourceDir() {
  std::string dir = FromEnvironment("TARNWELL_SOURCE_DIR");
  if (!dir.empty()) return dir;
  // Calls BinaryDir(), so it may search or abort there first; an unreadable cache yields no lines
  // and reaches the abort below.
  std::ifstream cache(fs::path(BinaryDir()) / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);) {
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  }
  std::fprintf(stderr, "the build tree names no source tree; set TARNWELL_SOURCE_DIR\n");
  std::abort();
}

}  // namespace

const char* SourceDir() {
  static const std::string dir = FindSourceDir();
  return dir.c_str();
}

const char* BinaryDir() {
  static const std::string dir = FindBinaryDir();
  return dir.c_str();
}

namespace {
// Equal paths share one stored string, so repeated calls do not grow the deque.
const char* Kept(std::string path) {
  // A deque keeps every string where it is, so the pointers handed out stay valid.
  static std::mutex lock;
  static std::deque<std::string> paths;
  std::lock_guard<std::mutex> hold(lock);
  for (const std::string& known : paths) {
    if (known == path) return known.c_str();
  }
  return paths.emplace_back(std::move(path)).c_str();
}
}  // namespace

const char* SourcePath(const char* relative) { return Kept(std::string(SourceDir()) + "/" + relative); }

const char* BinaryPath(const char* relative) { return Kept(std::string(BinaryDir()) + "/" + relative); }

}  // namespace tarnwell_build
