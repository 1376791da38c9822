// Feeds arbitrary bytes, as a calculation-control options record, to the stand-in solver's
// finishing conditions; the first 16 bytes are the run's scale (time step, iterations per
// travel) as two doubles. Crashes and undefined behaviour (a number too large to count converted
// to int) are the faults looked for. The analysis interval is always from 2 to 1,000,000.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "options/record/convergence_options.h"
#include "standin/solver/finishing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  standin::RunScale scale;
  std::memcpy(&scale.dt, data, 8);
  std::memcpy(&scale.iterations_per_travel, data + 8, 8);
  stabivo::SConvergenceOptions record;
  if (!stabivo::LoadConvergenceOptions(reinterpret_cast<const char*>(data + 16), size - 16, record)) return 0;
  const std::vector<std::string> goals = {"{00000000-0000-0000-0000-000000000001}", "x"};
  const auto c = standin::FinishingConditions::FromRecord(record, goals, scale);
  fuzz_support::Check(c.interval() >= 2 && c.interval() <= 1000000);
  return 0;
}
