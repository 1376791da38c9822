/*
 * Gives the block file tests one scratch folder per process and runs a Python script to write
 * fixtures into it and to decode files independently of the C++ reader. Root() creates the folder
 * on first use; the fixtures, the tests' own folders and a privately built locale all sit below
 * it, and a static object deletes the tree at exit. A script that exits with an error is reported
 * as a test failure, not thrown.
 */
#include "fileio/tests/fixture_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <locale.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include "platform/base/json_text.h"

namespace fileio_test {

namespace {

std::filesystem::path g_root;

// Defined after g_root, so it is destroyed first and still finds a valid path. The error_code
// overload keeps a failed deletion from throwing out of the destructor.
struct RootCleaner {
  ~RootCleaner() {
    std::error_code ec;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
  }
} g_cleaner;

const std::filesystem::path& Root() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto base = std::filesystem::temp_directory_path();
    for (int i = 0;; ++i) {
      auto p = base / ("fileio_tests_" + std::to_string(getpid()) + "_" + std::to_string(i));
      // Returns false when the folder already exists, for example as a leftover of an earlier
      // process with the same pid, so the loop goes on to the next number.
      if (std::filesystem::create_directory(p)) {
        g_root = p;
        break;
      }
    }
  });
  return g_root;
}

std::string Script() { return std::string(TARNWELL_SOURCE_DIR) + "/fileio/tests/data/blockfiles.py"; }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

const std::filesystem::path& FixtureDir() {
  static std::once_flag once;
  static std::filesystem::path dir;
  std::call_once(once, [] {
    dir = Root() / "fixtures";
    const std::string cmd = "python3 " + Quote(Script()) + " generate " + Quote(dir.string());
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "fixture generator failed: " << cmd;
  });
  return dir;
}

const nlohmann::json& Expected() {
  static const nlohmann::json j =
      platform::ParseJson<nlohmann::json>(ReadAll(FixtureDir() / "expected.json"));
  return j;
}

std::filesystem::path NewTempDir(const std::string& tag) {
  static int counter = 0;
  auto p = Root() / (tag + "_" + std::to_string(++counter));
  std::filesystem::create_directories(p);
  return p;
}

nlohmann::json DecodeWithScript(const std::filesystem::path& file, bool wide) {
  const std::string cmd =
      "python3 " + Quote(Script()) + " decode " + Quote(file.string()) + (wide ? "" : " --narrow");
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // The pipe has been read to its end by now, so the script cannot block on a full pipe while
  // pclose waits for it.
  if (pclose(pipe) != 0) {
    ADD_FAILURE() << "decoder failed on " << file;
    return {};
  }
  return platform::ParseJson<nlohmann::json>(out);
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PrepareGermanLocale() {
  // Probe only: if the locale loads, nothing is built and LOCPATH stays as it is.
  if (locale_t l = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr)) {
    freelocale(l);
    return true;
  }
  static const std::filesystem::path dir = Root() / "locales";
  // Built at most once; a later call after UnsetPrivateLocales reuses the result and only sets
  // LOCPATH again.
  static const bool built = [] {
    std::filesystem::create_directories(dir);
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 " + Quote((dir / "de_DE.UTF-8").string()) + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }();
  if (!built) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return true;
}

void UnsetPrivateLocales() { unsetenv("LOCPATH"); }

std::vector<std::uint8_t> ReadBlock(C_file_io& file, std::int32_t id, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  if (!file.dft_begin_r(id)) return {};
  file.read(bytes.data(), n);
  return bytes;
}

}  // namespace fileio_test
