// Feeds arbitrary bytes to the viewer's model file reader as a model file: it must refuse or
// accept them without crashing, and an accepted model must evaluate: each response has one
// value at a design point, whatever point was evaluated before.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "viewer/core/compact_model.h"

namespace {

// Equal as stored: NaN equals NaN, and only a value of the same bits equals another.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<double> Responses(plenaro::CompactModel& model) {
  std::vector<double> out;
  for (plenaro::ResponseParameter* r : model.responseParameters()) out.push_back(r->value());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchInput input("viewer_model_fuzz", data, size);
  if (!input.ok()) return 0;
  plenaro::CompactModel model;
  if (model.load(input.wide_name())) {
    for (plenaro::DesignParameter* d : model.designParameters()) d->setValue(d->optimumValue());
    const std::vector<double> first = Responses(model);
    for (plenaro::DesignParameter* d : model.designParameters()) d->setValue(d->lowerBound());
    (void)Responses(model);
    for (plenaro::DesignParameter* d : model.designParameters()) d->setValue(d->optimumValue());
    const std::vector<double> again = Responses(model);
    for (std::size_t i = 0; i < first.size(); ++i) fuzz_support::Check(SameBits(first[i], again[i]));
  }
  return 0;
}
