// Arbitrary bytes as a solver input file for a model of two average probes, one maximum probe,
// two sources and one surface, loaded stationary and transient: accepted or refused, never a
// crash; an accepted load has one value or checked function per source and surface and
// finite sampled powers.
#include <cmath>
#include <cstdlib>

#include "fuzz/scratch_input.h"
#include "rom/internal.h"

namespace {

void Load(const ScratchInput& file, bool transient) {
  kelvane::WrapperDiscrete w;
  w.probeNames = {L"p1", L"p2"};
  w.maxTempProbeNames = {L"m1"};
  w.sourceNames = {L"s1", L"s2"};
  w.htcNames = {L"h1"};
  if (!kelvane::loadSolverInput(w, file.wide_name(), L"/nonexistent-model-folder", transient)) return;
  if (transient) {
    if (w.sourceFunctions.size() != 2 || w.htcValueCurves.size() != 1) std::abort();
    for (const auto& f : w.sourceFunctions) {
      if (f.functions.size() != 1) std::abort();
      for (double v : f.functions[0]->values)
        if (!std::isfinite(v)) std::abort();
    }
  } else if (w.sourceValues.size() != 2 || w.htcValues.size() != 1) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchInput file("rom_input", data, size);
  if (!file.ok()) return 0;
  Load(file, false);
  Load(file, true);
  return 0;
}
