// Arbitrary bytes as a csv curve file: read or refused, never a crash; read columns are equal
// in length and hold finite numbers.
#include <cmath>
#include <cstdlib>

#include "fuzz/scratch_input.h"
#include "rom/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchInput file("rom_csv", data, size);
  if (!file.ok()) return 0;
  std::vector<std::vector<double>> columns;
  if (!kelvane::readCsvColumns(platform::PathFromWide(file.wide_name()), columns)) return 0;
  for (const auto& c : columns) {
    if (c.size() != columns.front().size()) std::abort();
    for (double v : c)
      if (!std::isfinite(v)) std::abort();
  }
  return 0;
}
