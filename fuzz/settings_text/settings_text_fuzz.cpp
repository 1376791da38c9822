// Feeds any bytes to the settings text reader. Whatever it reads must write
// back as a text that reads to the very same tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/text.h"
#include "fileio/project_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  CZNQProjectSettings tree;
  tree.LoadFromText(text);

  const std::wstring written = tree.ToText();
  if (written.empty()) return 0;  // a key that is no element name: the writer refuses it
  CZNQProjectSettings again;
  if (!again.LoadFromText(written) || !(again == tree)) __builtin_trap();
  return 0;
}
