// Helpers inside the adapter library: the log writer, the kernel library choice, the B-spline
// readers' stream, the weld, the progress throttle and the test hooks.
#pragma once

#include <cstddef>

#include <chrono>
#include <functional>
#include <istream>
#include <string>

#include "platform/cadhost/znq_topology.h"

namespace brepsa {

/// The platform's log writer (level 0 progress, 1 recoverable problem, 2 failure).
void LogWrite(int level, const wchar_t* text, const void* address);
/// The kernel library to load: the one the setting names, else the one in the installation
/// folder; never one found elsewhere.
std::string ChooseKernelLibrary(const std::string& installFolder, const char* setting);

/// A read-only byte stream over memory.
class MemoryStream : public std::istream {
 public:
  MemoryStream(const char* data, std::size_t size);

 private:
  struct Buffer : std::streambuf {
    Buffer(const char* data, std::size_t size) {
      char* p = const_cast<char*>(data);
      setg(p, p, p + size);
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override {
      return seekoff(off_type(pos), std::ios_base::beg, mode);
    }
  } buffer_;
};

/// The B-spline readers over the host's packed arrays.
bool ReadCurveBSplineData(std::istream& in, ZNQCurveBSplineData& data);
bool ReadSurfaceBSplineData(std::istream& in, ZNQSurfaceBSplineData& data);
bool ReadFaceTrimData(std::istream& in, bool readSurface, znq_shared_array<ZNQFaceBSplineData>& data, bool& more);

/// Whether a host body blob's shape data (the bytes after the blob's header) can be given to the
/// host's reader: walked as the reader takes it to its end, every count the reader sizes an
/// array by (poles, knots, polygon and triangulation nodes, triangles) fits the bytes that
/// follow, geometry nests at most 32 deep, locations are products of transformations as the host
/// writes them, and every place the shape table names (of a geometry, a location, a shape read
/// before) is an entry of its table, with one of the four orientations. False for anything else,
/// so that the host never sizes its arrays from a count the data cannot hold nor looks up an
/// entry that is not there.
bool ShapeDataCountsFit(const char* data, std::size_t size);

/// The product's curve type code of a host curve type code: 3001 to 3006 unchanged, 3008 as
/// 3007, 3009 as 3008, every other code (3007 among them) as 3010.
int MapCurveType(long host);

/// The order of a boolean's tools: by complexity ascending, then by the box's minimum corner
/// (x, then y, then z, a coordinate larger only beyond 2^-23); equal in all, neither goes first.
bool ToolGoesBefore(long long complexityA, const double boxA[3], long long complexityB, const double boxB[3]);

/// Welds vertices that coincide within tolerance (relative to the box's size) into points:
/// `points` receives the distinct points in order of first appearance, `index` one position per
/// vertex. Both outputs are cleared first.
void WeldVerticesToPoints(const znq_shared_array<CVector3>& vertices, const double box[6], double tolerance,
                          znq_shared_array<CVector3>& points, znq_shared_array<std::uint64_t>& index);

/// The progress clock (steady time); tests may replace it.
using ProgressClock = std::function<std::chrono::steady_clock::time_point()>;
ProgressClock& ProgressClockSource();

}  // namespace brepsa
