// Feeds arbitrary bytes to the three 1D results XML readers: they must accept or refuse them
// without crashing, and accepted results must be consistent.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "study/rsm/results_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  znq_shared_array<fmu::proj::Arm> arms;
  rsm_internal::ReadArmsFromText(xml, arms);
  std::map<CZNQString, double> goals;
  rsm_internal::ReadGoalsFromText(xml, goals);
  const auto results = rsm_internal::ReadResultsFromText(xml);
  if (results) {
    for (const auto& [arm, point] : results->arms)
      if (!arm || !point) std::abort();
  }
  return 0;
}
