// The split of a group of vias or pins by a rectangle on the board.
#include "panels/engineering/lintra/split.h"

#include <algorithm>
#include <cwctype>
#include <set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace engineering::lintra {
namespace {

// Positions per block: enough work per task, and few blocks to add up.
constexpr std::size_t kBlock = 8192;

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

}  // namespace

bool IsInside(const Point2& p, const LayoutFrame& frame, const Bounds& bounds) {
  const double x = p.x - frame.x0;
  const double y = frame.h - (p.y - frame.y0);
  return x >= bounds.xmin && x <= bounds.xmax && y >= bounds.ymin && y <= bounds.ymax;
}

Partition SplitPositionsSequential(const std::vector<Point2>& positions, const LayoutFrame& frame,
                                   const Bounds& bounds) {
  Partition out;
  for (const auto& p : positions) (IsInside(p, frame, bounds) ? out.inside : out.outside).push_back(p);
  return out;
}

Partition SplitPositions(const std::vector<Point2>& positions, const LayoutFrame& frame, const Bounds& bounds) {
  const std::size_t n = positions.size();
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  std::vector<unsigned char> inside(n);
  std::vector<std::size_t> counts(blocks + 1, 0);
  // Classify and count per block.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, blocks), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t b = r.begin(); b != r.end(); ++b) {
      std::size_t count = 0;
      for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
        inside[i] = IsInside(positions[i], frame, bounds) ? 1 : 0;
        count += inside[i];
      }
      counts[b + 1] = count;
    }
  });
  // Where each block's points start in the two lists.
  for (std::size_t b = 1; b <= blocks; ++b) counts[b] += counts[b - 1];
  Partition out;
  out.inside.resize(counts[blocks]);
  out.outside.resize(n - counts[blocks]);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, blocks), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t b = r.begin(); b != r.end(); ++b) {
      std::size_t in = counts[b], out_at = b * kBlock - counts[b];
      for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i)
        (inside[i] ? out.inside[in++] : out.outside[out_at++]) = positions[i];
    }
  });
  return out;
}

std::wstring MakeUniqueGroupName(const std::wstring& name, const std::vector<std::wstring>& existing) {
  std::set<std::wstring> taken;
  for (const auto& e : existing) taken.insert(Lower(e));
  for (unsigned long n = 1;; ++n) {
    std::wstring candidate = name + L"." + std::to_wstring(n);
    if (!taken.count(Lower(candidate))) return candidate;
  }
}

}  // namespace engineering::lintra
