// Rows of the block configuration reader: one per object fed from the block form of the
// test configuration file.
#pragma once

#include <cstdint>
#include <functional>

#include "plottest/export.h"

namespace regression_tests {

struct ConfigBlockRow {
  const char* name = nullptr;
  std::int32_t* ints = nullptr;
  std::int32_t int_count = 0;
  double* doubles = nullptr;
  std::int32_t double_count = 0;
  char** strings = nullptr;  // an entry is null until read
  std::int32_t string_count = 0;
  std::function<void(const ConfigBlockRow&)> handler;
};

}  // namespace regression_tests

#include <string>
#include <vector>

namespace regression_tests {

class IRTBase;

/// Reads the block form of the test configuration file into the rows, calling each row's
/// handler at the end of its block. True when the file was read to its end; false when it
/// cannot be opened or on a format error, which is also written to the product log.
/// `note_unknown` words an unknown block as a note rather than an error (it is skipped either way).
IMGAUGE_API bool ReadConfigBlocks(ConfigBlockRow* rows, int row_count, const std::wstring& path, bool note_unknown);
/// The same over text already in memory; `path` names it in the log.
IMGAUGE_API bool ReadConfigBlockText(ConfigBlockRow* rows, int row_count, const std::string& text, const std::wstring& path,
                         bool note_unknown);

/// One row per object (1 integer, 1024 texts), handled by the object's ReadBlock.
IMGAUGE_API void ReadManagerConfigBlocks(const std::wstring& path, const std::vector<IRTBase*>& objects);
/// One row per test (1024 integers, no double, 2 texts), handled by the test's ReadBlock.
IMGAUGE_API void ReadTestConfigBlocks(const std::wstring& path, const std::vector<IRTBase*>& objects);

}  // namespace regression_tests
