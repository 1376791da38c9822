// The split of a group of vias or pins by a rectangle on the board.
#include "panels/engineering/lintra/split.h"

#include <algorithm>
#include <cwctype>
#include <set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace engineering::lintra {
namespace {

// Positions per block: a few dozen blocks for 10^5 positions, so that the automatic partitioner
// can even out busy workers, with enough work per block to pay for the task.
constexpr std::size_t kBlock = 4096;

// The classification with everything in registers: the frame and bounds copied, no branches. It
// computes exactly what IsInside does.
struct Classifier {
  double x0, y0, h, xmin, ymin, xmax, ymax;
  Classifier(const LayoutFrame& f, const Bounds& b)
      : x0(f.x0), y0(f.y0), h(f.h), xmin(b.xmin), ymin(b.ymin), xmax(b.xmax), ymax(b.ymax) {}
  bool operator()(const Point2& p) const {
    const double x = p.x - x0;
    const double y = h - (p.y - y0);
    return (x >= xmin) & (x <= xmax) & (y >= ymin) & (y <= ymax);
  }
};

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
  const Classifier inside(frame, bounds);
  const Point2* const points = positions.data();
  // Count each block's inside points; nothing is stored per point (a flag array costs a store
  // and a load per point, and its char stores make the compiler reload every operand).
  std::vector<std::size_t> counts(blocks + 1, 0);
  std::size_t* const blockCounts = counts.data();
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, blocks), [=](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t b = r.begin(); b != r.end(); ++b) {
      std::size_t count = 0;
      for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) count += inside(points[i]);
      blockCounts[b + 1] = count;
    }
  });
  // Where each block's points start in the two lists.
  for (std::size_t b = 1; b <= blocks; ++b) counts[b] += counts[b - 1];
  Partition out;
  out.inside.resize(counts[blocks]);
  out.outside.resize(n - counts[blocks]);
  Point2* const inList = out.inside.data();
  Point2* const outList = out.outside.data();
  // Classify again and put each point in its place: the lists come out in index order.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, blocks), [=](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t b = r.begin(); b != r.end(); ++b) {
      Point2* in = inList + blockCounts[b];
      Point2* away = outList + (b * kBlock - blockCounts[b]);
      for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
        const Point2 p = points[i];
        const bool c = inside(p);
        *(c ? in : away) = p;
        in += c;
        away += !c;
      }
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
