// Feeds any bytes to the adapter's B-spline readers as the host's packed arrays. The first byte
// picks the reader (curve, surface, one trim chunk, trim chunks until the last). A read that
// succeeds must give arrays as long as its counts say; a failed one must leave the record alone.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "topology/internal.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  brepsa::MemoryStream in(bytes, size - 1);
  switch (data[0] % 4) {
    case 0: {
      ZNQCurveBSplineData d;
      d.order = -9;
      if (brepsa::ReadCurveBSplineData(in, d)) {
        Check(d.knots.size() == static_cast<std::size_t>(d.count + d.order));
        Check(d.points.size() == static_cast<std::size_t>(d.count) * static_cast<std::size_t>(d.dimension));
      } else {
        Check(d.order == -9);
      }
      break;
    }
    case 1: {
      ZNQSurfaceBSplineData d;
      if (brepsa::ReadSurfaceBSplineData(in, d)) {
        Check(d.knotsU.size() == static_cast<std::size_t>(d.countU + d.orderU));
        Check(d.knotsV.size() == static_cast<std::size_t>(d.countV + d.orderV));
        Check(d.points.size() ==
              static_cast<std::size_t>(d.countU) * static_cast<std::size_t>(d.countV) * static_cast<std::size_t>(d.dimension));
      } else {
        Check(d.countU == 0 && d.points.empty());
      }
      break;
    }
    default: {
      znq_shared_array<ZNQFaceBSplineData> faces;
      bool more = true;
      bool first = true;
      for (int pass = 0; pass < 64 && more; ++pass, first = false) {
        more = false;
        if (!brepsa::ReadFaceTrimData(in, first, faces, more)) break;
        Check(faces.size() == 1);
        Check(faces[0].loops.size() == faces[0].trimCurves.size());
        if (data[0] % 4 == 2) break;
      }
      break;
    }
  }
  return 0;
}
