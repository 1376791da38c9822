// Feeds any bytes to the stand-in document reader. A refused document must say why; an
// accepted one must evaluate its goals to a value or to no value, the same every time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "standin/solver/standin_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto doc = standin::Json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  std::string error;
  const auto model = standin::StandinModel::FromJson(doc, error);
  if (!model) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& goal : model->goals()) {
    const auto a = model->FinalValue(goal);
    const auto b = model->FinalValue(goal);
    if (a.has_value() != b.has_value() || (a && *a == *a && *a != *b)) __builtin_trap();
    (void)model->ValueAt(goal, 1.0);
  }
  for (const auto& f : model->faults()) (void)model->Value(*f.when);
  (void)model->CellCount();
  return 0;
}
