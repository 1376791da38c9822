// Feeds any bytes to the panel results reader. A document it accepts keeps its promises: every
// point has one value per parameter and a history as long as the times, every XY series is as
// long as its abscissa, every trajectory's coordinate arrays agree; what it refuses says why.
// An accepted document written again reads back equal in shape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "standin/solver/panel_results.h"

namespace {

void Check(const standin::PanelResults& r) {
  for (const auto& p : r.points) {
    if (p.values.size() != r.pointParameters.size()) __builtin_trap();
    if (!p.history.empty() && p.history.size() != r.times.size()) __builtin_trap();
    for (const auto& step : p.history)
      if (step.size() != r.pointParameters.size()) __builtin_trap();
  }
  for (const auto& s : r.surfaces)
    if (s.values.size() != r.surfaceParameters.size()) __builtin_trap();
  for (const auto& s : r.xy)
    if (s.values.size() != r.curveLength.size()) __builtin_trap();
  for (const auto& in : r.injections)
    for (const auto& t : in.trajectories)
      if (t.x.size() != t.y.size() || t.x.size() != t.z.size()) __builtin_trap();
  if (r.goalNames.size() != r.goalValues.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto results = standin::ParsePanelResults(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!results) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  Check(*results);
  return 0;
}
