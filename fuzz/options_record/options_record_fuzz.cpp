// Feeds arbitrary bytes to the calculation-control options reader: it must refuse or accept,
// never crash nor allocate beyond what the bytes can describe, and whatever it accepts must
// write back to bytes that read back to the same bytes (a 64-bit enumeration keeps only its low
// half, so the first write may differ from the input there).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "options/record/convergence_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  stabivo::SConvergenceOptions record;
  if (stabivo::LoadConvergenceOptions(bytes, size, record)) {
    const std::vector<char> again = stabivo::OptionsToBytes(record);
    if (again.size() != size) std::abort();
    stabivo::SConvergenceOptions back;
    if (!stabivo::LoadConvergenceOptions(again.data(), again.size(), back)) std::abort();
    if (stabivo::OptionsToBytes(back) != again) std::abort();
  }
  // The partial reader keeps whatever it read; it must stay sound too.
  stabivo::SConvergenceOptions partial;
  CZNQIArchive ar(bytes, size);
  partial.serialize(ar);
  (void)stabivo::OptionsToBytes(partial);
  return 0;
}
