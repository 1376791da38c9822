// Feeds any bytes to the stand-in document reader. A refused document must say why; an
// accepted one must evaluate its goals to a value or to no value, the same every time, and
// written out as the core stores it, read again to a document whose goals give the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/json_text.h"
#include "standin/solver/standin_model.h"

namespace {

using fuzz_support::Check;

bool Same(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto doc =
      platform::ParseJson<standin::Json>(std::string_view(reinterpret_cast<const char*>(data), size), false);
  if (doc.is_discarded()) return 0;
  std::string error;
  const auto model = standin::StandinModel::FromJson(doc, error);
  if (!model) {
    Check(!error.empty());
    return 0;
  }
  for (const auto& goal : model->goals()) {
    Check(Same(model->FinalValue(goal), model->FinalValue(goal)));
    (void)model->ValueAt(goal, 1.0);
  }
  for (const auto& f : model->faults()) (void)model->Value(*f.when);
  (void)model->CellCount();

  const auto stored =
      standin::StandinModel::FromJson(platform::ParseJson<standin::Json>(platform::DumpJson(doc)), error);
  Check(stored.has_value() && stored->goals().size() == model->goals().size());
  for (std::size_t i = 0; i < model->goals().size(); ++i)
    Check(Same(stored->FinalValue(stored->goals()[i]), model->FinalValue(model->goals()[i])));
  Check(stored->CellCount() == model->CellCount());
  return 0;
}
