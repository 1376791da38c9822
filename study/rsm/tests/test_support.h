// Helpers of the response-surface tests: a scratch folder under the system's temporary folder,
// file reading and the path of the module's test data.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace rsm_test {

struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::random_device rd;
    path =
        std::filesystem::temp_directory_path() / ("rsm-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::filesystem::path DataPath(const std::string& name) {
  return std::filesystem::path(TARNWELL_TEST_DATA_DIR) / name;
}

}  // namespace rsm_test
