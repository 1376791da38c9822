// Feeds arbitrary bytes to the registry store's reader: it must refuse or accept, never crash,
// and whatever it accepts must write back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/internal/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::registry_internal;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto tree = Parse(text);
  if (tree) {
    const std::string again = Serialize(*tree);
    const auto back = Parse(again);
    if (!back || Serialize(*back) != again) std::abort();
  }
  return 0;
}
