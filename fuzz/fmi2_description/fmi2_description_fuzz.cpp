// Any bytes as an FMU's model description: the reader builds a tree without crashing whatever
// the bytes, and what it built, written again, reads back to the same text.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "panels/fmu/fmi_xml/fmi_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fmi_xml::LoadResult r = fmi_xml::parse_model_description(data, size);
  fuzz_support::Check(r.model != nullptr);
  const std::string once = fmi_xml::model_description_text(r.model);
  const fmi_xml::LoadResult again = fmi_xml::parse_model_description(once.data(), once.size());
  fuzz_support::Check(again.complete);
  fuzz_support::Check(fmi_xml::model_description_text(again.model) == once);
  return 0;
}
