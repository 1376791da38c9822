// Feeds arbitrary bytes to the viewer's parameter-value file reader, the file named after the
// model on the command line: axes lines first, then "name value" lines. Read errors are expected;
// crashes, hangs and reads past a line are the faults looked for.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/scratch_input.h"
#include "viewer/core/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchInput input("parameter_values_fuzz", data, size);
  if (!input.ok()) return 0;
  plenaro::plotAxesByResponse().clear();
  plenaro::initialDesignValues().clear();
  (void)plenaro::readParameterValues(input.wide_name());
  // Every entry read must be whole: names and values that can be used as they are.
  for (const plenaro::PlotAxes& axes : plenaro::plotAxesByResponse())
    if (axes.responseName.isEmpty() || axes.xName.isEmpty() || axes.yName.isEmpty()) __builtin_trap();
  plenaro::plotAxesByResponse().clear();
  plenaro::initialDesignValues().clear();
  return 0;
}
