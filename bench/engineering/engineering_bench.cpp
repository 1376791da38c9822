// The split of a group of 10^5 vias by a rectangle on the board: the panel's split (classified
// on the task pool, gathered in index order) beside a plain sequential partition of the same
// positions. Both must give the same two lists, point for point.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "bench/common/bench_support.h"
#include "panels/engineering/lintra/split.h"

namespace {

using engineering::lintra::Bounds;
using engineering::lintra::LayoutFrame;
using engineering::lintra::Partition;
using engineering::lintra::Point2;

const std::vector<Point2>& Vias() {
  static const std::vector<Point2> vias = [] {
    std::mt19937 random(54);
    std::uniform_real_distribution<double> coordinate(0, 0.2);
    std::vector<Point2> v(100000);
    for (auto& p : v) p = {0.05 + coordinate(random), 0.03 + coordinate(random)};
    return v;
  }();
  return vias;
}

// A translated board, the rectangle over about a third of it.
const LayoutFrame kFrame{0.05, 0.03, 0.2};
const Bounds kBounds{0.02, 0.05, 0.14, 0.15};

// A checksum of both lists in their order: equal only for the same points in the same order.
double Checksum(const Partition& p) {
  double sum = 0, k = 1;
  for (const auto& q : p.inside) sum += (k += 1) * (q.x + 3 * q.y);
  for (const auto& q : p.outside) sum -= (k += 1) * (q.x + 5 * q.y);
  return sum + static_cast<double>(p.inside.size()) * 1e6;
}

void BM_PanelSplit(benchmark::State& state) {
  Partition p;
  for (auto _ : state) {
    p = engineering::lintra::SplitPositions(Vias(), kFrame, kBounds);
    benchmark::DoNotOptimize(p.inside.data());
  }
  state.counters["check"] = Checksum(p);
}
BENCHMARK(BM_PanelSplit)->Unit(benchmark::kMicrosecond);

void BM_SequentialPartition(benchmark::State& state) {
  Partition p;
  for (auto _ : state) {
    p = engineering::lintra::SplitPositionsSequential(Vias(), kFrame, kBounds);
    benchmark::DoNotOptimize(p.inside.data());
  }
  state.counters["check"] = Checksum(p);
}
BENCHMARK(BM_SequentialPartition)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_PanelSplit", "BM_SequentialPartition"}, bench::kMinRounds))
    return 1;
  bench::PrintLoad();
  std::printf("\ntime ratio:\n");
  bench::PrintTimeRatio(reporter, "  split of 10^5 vias, panel / sequential partition", "BM_PanelSplit",
                        "BM_SequentialPartition", "<= 0.5 on 8 cores");
  const bool same = bench::SameWork(reporter, "BM_PanelSplit", "BM_SequentialPartition", "check");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
