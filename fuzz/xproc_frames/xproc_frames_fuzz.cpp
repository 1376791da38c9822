// Any bytes as the values of a call from another process (the argument and result part of a
// frame). The reader takes well-formed values or refuses, never reads past the frame; what it
// takes writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/xproc/wire.h"

using fuzz_support::Check;
namespace wire = platform::xproc::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wire::Reader in(bytes);
  wire::Writer again;
  // Values follow each other until the bytes end or one is refused.
  for (int n = 0; n < 64 && !in.AtEnd(); ++n) {
    VARIANT v;
    VariantInit(&v);
    if (!in.Variant(&v, [](std::uint64_t) -> IUnknown* { return nullptr; })) break;
    // No object crosses here (the import gives none), so what was read writes back.
    Check(again.Variant(v, [](IUnknown*) { return std::uint64_t{0}; }));
    VariantClear(&v);
  }
  wire::Reader back(again.bytes());
  while (!back.AtEnd()) {
    VARIANT v;
    VariantInit(&v);
    Check(back.Variant(&v, [](std::uint64_t) -> IUnknown* { return nullptr; }));
    VariantClear(&v);
  }
  return 0;
}
