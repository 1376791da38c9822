// Feeds any bytes to the study text reader. A text it accepts must write back to bytes
// that read to the very same tree; a text it refuses must leave an empty tree and a reason.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "study/controller/study_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const znq_shared_array<char> bytes(std::vector<char>(data, data + size));
  CZNQProjectSettings tree;
  std::wstring why;
  if (!ReadSettingsBytes(bytes, tree, why)) {
    if (why.empty() || !tree.m_values.empty() || !tree.m_arrays.empty() || !tree.m_children.empty())
      __builtin_trap();
    return 0;
  }
  znq_shared_array<char> written;
  if (!WriteSettingsBytes(tree, written)) return 0;  // a key that is no element name
  CZNQProjectSettings again;
  if (!ReadSettingsBytes(written, again, why) || !(again == tree)) __builtin_trap();
  return 0;
}
