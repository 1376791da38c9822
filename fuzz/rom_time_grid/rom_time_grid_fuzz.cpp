// Arbitrary bytes as the "time" object of a solver input: a grid is built or refused; a built
// grid starts at 0, ascends, stays under the cap and has its window inside it.
#include <cstdlib>

#include "platform/base/json_text.h"
#include "rom/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvane::time_settings settings;
  try {
    settings =
        platform::ParseJson<nlohmann::json>(std::string_view(reinterpret_cast<const char*>(data), size))
            .get<kelvane::time_settings>();
  } catch (const std::exception&) {
    return 0;
  }
  if (settings.type == kelvane::csv_file) return 0;  // no files from here
  kelvane::WrapperDiscrete w;
  if (!kelvane::buildTimeGrid(w, L"", settings)) return 0;
  const auto& g = w.solveTimeGrid;
  if (g.empty() || g.size() > kelvane::kMaxTimePoints || g.front() != 0.0) std::abort();
  for (size_t i = 1; i < g.size(); ++i)
    if (!(g[i] > g[i - 1])) std::abort();
  if (w.outputBegin < 1 || w.outputBegin > w.outputEnd || static_cast<size_t>(w.outputEnd) > g.size()) std::abort();
  return 0;
}
