// Fixtures of the block file tests: the independent generator script (tests/data/blockfiles.py)
// writes them once per test process into a temporary folder, and decodes files on request.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fileio/c_file_io.h"

namespace fileio_test {

/// Folder holding the generated fixtures (created on first use).
const std::filesystem::path& FixtureDir();
/// expected.json written by the generator beside the fixtures.
const nlohmann::json& Expected();
/// A new empty folder of the test's own, removed when the process ends.
std::filesystem::path NewTempDir(const std::string& tag);
/// The generator's decoding of a block file, as JSON.
nlohmann::json DecodeWithScript(const std::filesystem::path& file, bool wide = true);
/// Whole content of a file.
std::string ReadAll(const std::filesystem::path& file);
/// Makes "de_DE.UTF-8" loadable (built with localedef into a private LOCPATH when the
/// system has none); false when that is impossible. Call UnsetPrivateLocales afterwards.
bool PrepareGermanLocale();
void UnsetPrivateLocales();
/// Runs fn and expects it to throw E carrying exactly this text.
template <class E, class F>
void ExpectThrowText(F&& fn, const char* text) {
  try {
    fn();
    ADD_FAILURE() << "no error; expected: " << text;
  } catch (const E& e) {
    EXPECT_STREQ(e.what(), text);
  }
}
/// Reads the payload of block id (n bytes) from an open reader.
std::vector<std::uint8_t> ReadBlock(C_file_io& file, std::int32_t id, std::size_t n);

}  // namespace fileio_test
