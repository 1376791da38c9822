// Feeds arbitrary bytes to the viewer's model file reader as a model file: it must
// refuse or accept them without crashing, and an accepted model must evaluate.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/scratch_input.h"
#include "viewer/core/compact_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchInput input("viewer_model_fuzz", data, size);
  if (!input.ok()) return 0;
  plenaro::CompactModel model;
  if (model.load(input.wide_name())) {
    for (plenaro::DesignParameter* d : model.designParameters()) d->setValue(d->optimumValue());
    for (plenaro::ResponseParameter* r : model.responseParameters()) (void)r->value();
  }
  return 0;
}
