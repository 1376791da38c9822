// Rows of the block configuration reader: one per object fed from the block form of the
// test configuration file.
#pragma once

#include <cstdint>
#include <functional>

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
