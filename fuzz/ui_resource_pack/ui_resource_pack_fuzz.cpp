// Opens any bytes as a resource pack and reads every entry it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/resources/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto pack = platform::resources::Pack::Open({data, size}, &error);
  if (!pack) return 0;
  std::size_t sum = 0;
  for (const auto& e : pack->entries()) {
    for (auto b : e.data) sum += b;
    pack->Find(e.type, e.name);
  }
  return sum == 0xFFFFFFFF ? 1 : 0;
}
