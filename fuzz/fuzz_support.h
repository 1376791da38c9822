// Small helpers the fuzz targets share: an invariant check that stops the fuzzer (libFuzzer
// ignores return values), and whole-file writes and reads of the targets' scratch files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz_support {

/// Stops the run where a broken invariant shows, so that the fuzzer keeps the input.
inline void Check(bool holds) {
  if (!holds) __builtin_trap();
}

inline void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

inline std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support
