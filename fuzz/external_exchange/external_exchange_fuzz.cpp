// Feeds any bytes to both exchange-file readers and to the number rules. A refused "in.xml"
// must leave no point and give a reason; an accepted one stays within the limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "study/run/external_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<exchange::InputPoint> points;
  std::string why;
  if (!exchange::ParseInputData(bytes, points, why)) {
    if (!points.empty() || why.empty()) __builtin_trap();
  } else {
    if (points.size() > exchange::kMaxPoints) __builtin_trap();
    for (const auto& point : points) {
      if (point.values.size() > exchange::kMaxValuesPerPoint) __builtin_trap();
      for (const auto& value : point.values) {
        double number = 0;
        int whole = 0;
        if (exchange::ParseNumber(value.text, number) && !(number - number == 0)) __builtin_trap();
        (void)exchange::ParseInt(value.text, whole);
      }
    }
  }
  exchange::ResultData result;
  const exchange::ResultParse parsed = exchange::ParseResultData(bytes, result);
  if (parsed != exchange::ResultParse::kVerdict && (result.stop || !result.pareto.empty())) __builtin_trap();
  if (result.pareto.size() > exchange::kMaxPoints) __builtin_trap();
  return 0;
}
