// Any bytes as a goal history and as a measurement file: the readers and the library must not
// crash or hang, and curves they report must have the sizes they promise. The library must be
// there (it is built beside the program): without it only its absence would be tested.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_input.h"
#include "study/controller/calibration_criteria.h"
#include "study/controller/calibration_transient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* const library = dlopen("libqlarlib.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) __builtin_trap();
  ScratchInput input("calibration_fuzz", data, size);
  if (!input.ok()) return 0;
  TransientCurves simulated, measured;
  double power = 0, initial = 0, time = 0;
  InitialCorrection correction;
  const bool m = LoadMeasuredTransient(input.wide_name(), measured, power, initial, time, correction);
  const bool s =
      LoadSimulatedTransient(1.5, 300, correction, input.wide_name(), simulated, power, initial, time);
  for (const auto* curves : {m ? &measured : nullptr, s ? &simulated : nullptr}) {
    if (!curves) continue;
    if (curves->size() != 5 || (*curves)[0].size() != (*curves)[1].size() ||
        (*curves)[2].size() != (*curves)[3].size() || (*curves)[2].size() != (*curves)[4].size())
      __builtin_trap();
  }
  if (m && s) ComputeFitErrors(measured, simulated, 1e9);
  return 0;
}
