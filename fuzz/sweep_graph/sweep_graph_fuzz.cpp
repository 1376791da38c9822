// Feeds any bytes to the sweep-graph reader: it gives parts whose edges join known, different
// vertices with finite positive lengths and sizes, or refuses the text with format_error; nothing
// else escapes it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "standin/skeleton/sweep_graph.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<sweep::Graph> parts;
  try {
    parts = sweep::ParseModel(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const sweep::format_error&) {
    return 0;
  }
  Check(!parts.empty());
  for (const sweep::Graph& g : parts) {
    Check(!g.vertices.empty() && !g.edges.empty() && g.wall > 0);
    for (const sweep::Edge& e : g.edges) {
      Check(e.from >= 0 && e.to >= 0 && e.from != e.to);
      Check(e.from < static_cast<int>(g.vertices.size()) && e.to < static_cast<int>(g.vertices.size()));
      Check(e.split >= 1 && e.split <= 1000);
      const double length = sweep::EdgeLength(g, e);
      Check(std::isfinite(length) && length > 0);
      double r, dr, area;
      sweep::EdgeSection(g, e, 0.5 * length, r, dr, area);
      Check(std::isfinite(r) && r > 0 && std::isfinite(area) && area > 0);
    }
    for (const sweep::OpenEnd& end : sweep::OpenEnds(g)) Check(end.radius > 0);
  }
  return 0;
}
