// Parses any bytes as a dialog template and as a menu template.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/resources/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto d = platform::resources::ParseDialog({data, size}, &error);
  auto m = platform::resources::ParseMenu({data, size}, &error);
  return (d && d->controls.size() > 100000) || (m && m->items.size() > 100000) ? 1 : 0;
}
