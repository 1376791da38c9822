// The B-spline readers over the host's packed arrays (little-endian 8-byte words). Every count
// is checked against what the stream still holds before anything is sized, so a damaged array
// can neither make a huge allocation nor be read past its end.
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "topology/internal.h"

namespace brepsa {

// Parses curves, surfaces and trimmed faces from a stream in which header words carry two 32-bit
// integers and the arrays are doubles. Remaining measures what is left by seeking, so the readers
// need a seekable stream such as MemoryStream. The public readers take their headers with
// ReadWord, check them with SaneCounts or SurfaceHeader::Sane and fetch arrays with ReadDoubles,
// in stream order. The stream's base is built before buffer_, so the buffer is attached in the
// constructor body, which also clears the error state left by the null buffer.
MemoryStream::MemoryStream(const char* data, std::size_t size) : std::istream(nullptr), buffer_(data, size) {
  rdbuf(&buffer_);
}

// Works out the target from the start, the current position or the end. A target outside the data
// gives -1 and leaves the read position alone; the end itself is allowed. In 24 bytes at position
// 8, moving 8 from the current position gives 16.
std::streambuf::pos_type MemoryStream::Buffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode) {
  char* target = dir == std::ios_base::beg ? eback() + off : dir == std::ios_base::cur ? gptr() + off : egptr() + off;
  if (target < eback() || target > egptr()) return pos_type(off_type(-1));
  setg(eback(), target, egptr());
  return pos_type(target - eback());
}

namespace {

// Limits of one array: far above any real part, far below what would exhaust memory.
constexpr std::int64_t kMaxOrder = 64;
// Also the divisor in the count checks, so that count times dimension still fits a 32-bit integer.
constexpr std::int64_t kMaxDimension = 4;

// Builds the integers from single bytes, so the machine's byte order does not matter: 02 00 00 00
// 03 00 00 00 gives a = 2 and b = 3. On a short read a and b keep their values.
bool ReadWord(std::istream& in, std::int32_t& a, std::int32_t& b) {
  unsigned char bytes[8];
  if (!in.read(reinterpret_cast<char*>(bytes), 8)) return false;
  auto get = [&](int o) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[o + i];
    return static_cast<std::int32_t>(v);
  };
  a = get(0);
  b = get(4);
  return true;
}

/// Doubles the stream still holds.
std::int64_t Remaining(std::istream& in) {
  // A stream that has already failed reports -1 and counts as empty. The position is restored
  // after the look at the end, and a partial word is not counted: 20 bytes hold 2 doubles.
  const auto here = in.tellg();
  if (here < 0) return 0;
  in.seekg(0, std::ios_base::end);
  const auto end = in.tellg();
  in.seekg(here);
  return end < here ? 0 : static_cast<std::int64_t>(end - here) / 8;
}

/// Reads n doubles into a fresh array after checking that the stream holds them.
bool ReadDoubles(std::istream& in, std::int64_t n, znq_shared_array<double>& out) {
  if (n < 0 || n > Remaining(in)) return false;
  std::vector<double> values(static_cast<std::size_t>(n));
  // The bytes are taken over as they stand, so the machine's doubles must have the layout of the
  // stream. n = 0 succeeds with an empty array.
  if (n > 0 && !in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(n * 8))) return false;
  out = znq_shared_array<double>(std::move(values));
  return true;
}

bool Skip(std::istream& in, std::int64_t n) {
  if (n < 0 || n > Remaining(in)) return false;
  in.seekg(static_cast<std::streamoff>(n * 8), std::ios_base::cur);
  return static_cast<bool>(in);
}

// The upper limit for count is 2147483647 / 4 = 536870911.
bool SaneCounts(std::int64_t order, std::int64_t count, std::int64_t dimension) {
  return order >= 1 && order <= kMaxOrder && count >= 1 && dimension >= 1 && dimension <= kMaxDimension &&
         count <= std::numeric_limits<std::int32_t>::max() / kMaxDimension;
}

struct SurfaceHeader {
  std::int32_t dim = 0, orderU = 0, orderV = 0, countU = 0, countV = 0, periodicU = 0, periodicV = 0;
  bool Sane() const {
    // Each count may pass alone while the grid is too large: 30000 by 20000 is 600000000 points
    // and is refused.
    return SaneCounts(orderU, countU, dim) && SaneCounts(orderV, countV, dim) &&
           static_cast<std::int64_t>(countU) * countV <= std::numeric_limits<std::int32_t>::max() / kMaxDimension;
  }
  // Knots of both directions plus the coordinates: orders 4 and 4, counts 5 and 6 and dimension 3
  // give 9 + 10 + 90 = 109. Call it only after Sane, since unchecked counts could overflow even 64
  // bits.
  std::int64_t Doubles() const {
    return std::int64_t(orderU) + countU + orderV + countV + std::int64_t(dim) * countU * countV;
  }
};

bool ReadSurfaceArrays(std::istream& in, const SurfaceHeader& h, ZNQSurfaceBSplineData& out) {
  if (!h.Sane() || h.Doubles() > Remaining(in)) return false;
  // Filled aside and assigned at the end, so a failure leaves out unchanged. The periodic flags
  // are only copied; nothing is unrolled as it is for periodic curves.
  ZNQSurfaceBSplineData d;
  if (!ReadDoubles(in, std::int64_t(h.orderU) + h.countU, d.knotsU) ||
      !ReadDoubles(in, std::int64_t(h.orderV) + h.countV, d.knotsV) ||
      !ReadDoubles(in, std::int64_t(h.dim) * h.countU * h.countV, d.points))
    return false;
  d.dimension = h.dim;
  d.orderU = h.orderU;
  d.orderV = h.orderV;
  d.countU = h.countU;
  d.countV = h.countV;
  d.periodicU = h.periodicU != 0;
  d.periodicV = h.periodicV != 0;
  out = d;
  return true;
}

}  // namespace

bool ReadCurveBSplineData(std::istream& in, ZNQCurveBSplineData& data) {
  std::int32_t dim = 0, order = 0, n = 0, periodic = 0;
  if (!ReadWord(in, dim, order) || !ReadWord(in, n, periodic)) return false;
  if (!SaneCounts(order, n, dim)) return false;
  ZNQCurveBSplineData d;
  d.rational = dim == 4;
  d.dimension = dim;
  d.order = order;
  if (!periodic) {
    if (!ReadDoubles(in, std::int64_t(n) + order, d.knots) || !ReadDoubles(in, std::int64_t(n) * dim, d.points))
      return false;
    d.periodic = false;
    d.count = n;
    data = d;
    return true;
  }
  znq_shared_array<double> k, p;
  if (!ReadDoubles(in, std::int64_t(n) + 1, k) || !ReadDoubles(in, std::int64_t(n) * dim, p)) return false;
  // Number of knots added at each end and of points repeated. It must not exceed n, or the loops
  // below would index outside k and p.
  const int e = order - 1;
  if (e > n) return false;  // a period shorter than the order cannot be unrolled
  const double period = k[n] - k[0];
  std::vector<double> knots, points(p.begin(), p.end());
  // Unrolls one period into an ordinary knot vector. With n = 4, order 3 and knots 0..4 the period
  // is 4: -2, -1, then 0..4, then 5, 6. That is 9 knots, matching 6 points plus order 3.
  for (int i = n - e; i < n; ++i) knots.push_back(k[i] - period);
  for (int i = 0; i <= n; ++i) knots.push_back(k[i]);
  for (int i = 1; i <= e; ++i) knots.push_back(k[i] + period);
  // The first e points follow again at the end, so the curve runs on across its seam.
  for (int i = 0; i < e * dim; ++i) points.push_back(p[i]);
  d.periodic = true;
  d.count = n + e;
  d.knots = znq_shared_array<double>(std::move(knots));
  d.points = znq_shared_array<double>(std::move(points));
  data = d;
  return true;
}

bool ReadSurfaceBSplineData(std::istream& in, ZNQSurfaceBSplineData& data) {
  SurfaceHeader h;
  std::int32_t unused = 0;
  if (!ReadWord(in, h.orderU, h.orderV) || !ReadWord(in, h.countU, h.countV) ||
      !ReadWord(in, h.periodicU, h.periodicV) || !ReadWord(in, h.dim, unused))
    return false;
  return ReadSurfaceArrays(in, h, data);
}

// Reads one chunk and appends it to data[0], so repeated calls gather the chunks of a face in one
// record. After false, data may already hold this chunk's loops without their curves.
bool ReadFaceTrimData(std::istream& in, bool readSurface, znq_shared_array<ZNQFaceBSplineData>& data, bool& more) {
  std::int32_t loops = 0, curves = 0;
  if (!ReadWord(in, loops, curves)) return false;
  data.resize(1);
  data.detach();
  ZNQFaceBSplineData& record = data[0];
  // Two loop sizes share a word, so 3 loops take 2 words. Computed in 64 bits, as loops + 1 could
  // overflow.
  const std::int64_t words = (std::int64_t(loops) + 1) / 2;
  // Every trim curve takes at least its two header words: a count the array cannot hold is
  // refused before the loops' curve list is sized from it.
  if (loops < 0 || curves < 0 || words > Remaining(in) || std::int64_t(curves) * 2 > Remaining(in)) return false;
  // Loop numbers continue after the last one from earlier chunks.
  const std::int32_t base = record.loops.empty() ? 0 : record.loops[record.loops.size() - 1] + 1;
  std::vector<std::int32_t> local;
  std::int64_t total = 0;
  for (std::int64_t j = 0; j < words; ++j) {
    std::int32_t a = 0, b = 0;
    if (!ReadWord(in, a, b)) return false;
    // With an odd number of loops the second half of the last word is padding.
    const bool second = !(j == words - 1 && loops % 2 == 1);
    for (int half = 0; half < (second ? 2 : 1); ++half) {
      const std::int32_t count = half == 0 ? a : b;
      if (count < 1 || count > curves) return false;
      total += count;
      if (total > curves) return false;  // the loops share the chunk's curves, no more
      // One entry per trim curve, naming its loop: sizes 2, 1, 3 from base 0 give 0, 0, 1, 2, 2,
      // 2.
      local.insert(local.end(), static_cast<std::size_t>(count), static_cast<std::int32_t>(base + 2 * j + half));
    }
  }
  if (total != curves) return false;
  for (std::int32_t l : local) record.loops.push_back(l);
  std::vector<ZNQCurveBSplineData> trims(static_cast<std::size_t>(curves));
  for (auto& c : trims) {
    std::int32_t order = 0, periodic = 0, dim = 0, count = 0;
    if (!ReadWord(in, order, periodic) || !ReadWord(in, dim, count)) return false;
    if (!SaneCounts(order, count, dim)) return false;
    c.order = order;
    c.periodic = periodic != 0;
    c.dimension = dim;
    // Trim curves have two coordinates, so the weight makes three; in ReadCurveBSplineData it
    // makes four.
    c.rational = dim == 3;
    c.count = count;
  }
  // The stream holds the knots of all curves before the points of the first, so the two loops
  // cannot be joined.
  for (auto& c : trims)
    if (!ReadDoubles(in, std::int64_t(c.count) + c.order, c.knots)) return false;
  for (auto& c : trims)
    if (!ReadDoubles(in, std::int64_t(c.count) * c.dimension, c.points)) return false;
  SurfaceHeader h;
  std::int32_t unused = 0;
  // Here the dimension comes first, whereas ReadSurfaceBSplineData finds it last.
  if (!ReadWord(in, h.dim, unused) || !ReadWord(in, h.orderU, h.orderV) || !ReadWord(in, h.countU, h.countV) ||
      !ReadWord(in, h.periodicU, h.periodicV))
    return false;
  ZNQSurfaceBSplineData surface;
  if (readSurface) {
    if (!ReadSurfaceArrays(in, h, surface)) return false;
  } else if (!h.Sane() || !Skip(in, h.Doubles())) {
    return false;
  }
  std::int32_t a = 0, b = 0;
  if (!ReadWord(in, a, b)) return false;
  more = b < a;
  for (auto& c : trims) record.trimCurves.push_back(c);
  // Assigns only the surface part of the record; its loops and trim curves stay.
  if (readSurface) static_cast<ZNQSurfaceBSplineData&>(record) = surface;
  return true;
}

}  // namespace brepsa
