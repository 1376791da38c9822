// The comparison the paste targets share: two tables of cells alike in shape and in every cell.
#pragma once

#include <cstddef>

#include "common/services/text_helpers.h"

namespace fuzz_support {

inline bool SameTable(const services::TextTable& a, const services::TextTable& b) {
  if (a.shape()[0] != b.shape()[0] || a.shape()[1] != b.shape()[1]) return false;
  for (std::size_t r = 0; r < a.shape()[0]; ++r)
    for (std::size_t c = 0; c < a.shape()[1]; ++c)
      if (a[r][c].str() != b[r][c].str()) return false;
  return true;
}

}  // namespace fuzz_support
