// Any bytes as the model text that the FMU export reads its fitted models from (the text comes
// from the study file). Reading must accept or refuse without crashing; every model it accepts
// holds finite numbers in the shapes the C sources are written from, and is written as them
// (or refused by the writers with an exception, which the export reports as its failure).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "study/rsm/fmu_c_sources.h"
#include "study/rsm/fmu_model_reader.h"

namespace {

using fuzz_support::Check;

void CheckFinite(const std::vector<double>& values) {
  for (double v : values) Check(std::isfinite(v));
}

template <class Writer>
void Write(const Writer& writer) {
  std::ostringstream out;
  try {
    writer(out);
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchInput input("fmu_model_reader_fuzz", data, size);
  if (!input.ok()) return 0;
  fmu::PolynomialMap polynomials;
  fmu::KrigingMap krigings;
  try {
    fmu::ReadResponseModelText(input.wide_name(), polynomials, krigings);
  } catch (...) {
    // The field reader's own errors are no standard exceptions; the export catches them too.
  }
  for (const auto& entry : polynomials) {
    const fmu::PolynomialModel& m = entry.second;
    Check(std::isfinite(m.constant));
    CheckFinite(m.linear);
    for (const auto& row : m.quadratic) {
      Check(row.size() == m.quadratic.size());
      CheckFinite(row);
    }
    if (m.linear.size() == m.quadratic.size()) Write([&m](std::ostream& out) {
      fmu::c_src::WritePolynomialResponse(out, "output_0", m);
    });
  }
  for (const auto& entry : krigings) {
    const fmu::KrigingModel& m = entry.second;
    Check(std::isfinite(m.c0));
    CheckFinite(m.c);
    CheckFinite(m.theta);
    CheckFinite(m.p);
    if (m.theta.size() == m.p.size()) Write([&m](std::ostream& out) {
      fmu::c_src::WriteKrigingResponse(out, "output_0", m);
    });
  }
  return 0;
}
