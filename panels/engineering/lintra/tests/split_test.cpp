// The split of a group by a rectangle: inclusive bounds in board layout coordinates, the same
// order as the positions whatever the scheduling, and the new group's name.
#include "panels/engineering/lintra/split.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace engineering::lintra {
namespace {

TEST(Split, BoundsAreInclusiveInLayoutCoordinates) {
  const LayoutFrame frame{10, 20, 5};  // a board moved to (10, 20), 5 high
  const Bounds b{0, 0, 1, 1};
  // Layout y is measured down from the top: y = h - (p.y - y0).
  EXPECT_TRUE(IsInside({10, 25}, frame, b));   // layout (0, 0)
  EXPECT_TRUE(IsInside({11, 24}, frame, b));   // layout (1, 1), on both maxima
  EXPECT_FALSE(IsInside({11.001, 24}, frame, b));
  EXPECT_FALSE(IsInside({10, 23.999}, frame, b));
  // World coordinates would put the translated board's corner outside.
  EXPECT_FALSE(IsInside({0.5, 0.5}, frame, b));
}

TEST(Split, KeepsThePositionsOrderAndMatchesOnePositionAtATime) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(0, 100);
  std::vector<Point2> positions(100000);
  for (auto& p : positions) p = {coordinate(random), coordinate(random)};
  const LayoutFrame frame{0, 0, 100};
  const Bounds b{20, 30, 60, 70};
  const Partition expected = SplitPositionsSequential(positions, frame, b);
  ASSERT_FALSE(expected.inside.empty());
  ASSERT_FALSE(expected.outside.empty());
  for (int run = 0; run < 5; ++run) EXPECT_EQ(SplitPositions(positions, frame, b), expected) << run;
  EXPECT_EQ(expected.inside.size() + expected.outside.size(), positions.size());
}

TEST(Split, EdgeCasesOfSize) {
  const LayoutFrame frame{0, 0, 10};
  const Bounds all{0, 0, 10, 10};
  EXPECT_EQ(SplitPositions({}, frame, all), Partition{});
  const std::vector<Point2> one{{1, 1}};
  EXPECT_EQ(SplitPositions(one, frame, all).inside, one);  // the whole board: nothing to split off
  std::vector<Point2> block(8192 + 1, Point2{1, 1});
  block.back() = {20, 20};
  const auto p = SplitPositions(block, frame, all);
  EXPECT_EQ(p.inside.size(), 8192u);
  EXPECT_EQ(p.outside, (std::vector<Point2>{Point2{20, 20}}));
}

TEST(Split, MatchesOnePositionAtATimeAcrossBlockEdges) {
  // Sizes around the parallel split's blocks, with points on every bound, outside by the
  // smallest step, and not a number: each lands where the plain partition puts it.
  const LayoutFrame frame{1, 2, 10};
  const Bounds b{2, 3, 6, 7};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Point2 specials[] = {{3, 9},  {7, 5},   {3, 5},   {4, 9}, {std::nextafter(7.0, 8.0), 7}, {nan, 5},
                             {4, nan}, {-1, -1}, {5, 7.5}, {4, 4}};
  for (std::size_t n : {std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{3 * 4096 + 5}}) {
    std::vector<Point2> positions(n);
    for (std::size_t i = 0; i < n; ++i) positions[i] = specials[(i * 7) % std::size(specials)];
    const Partition expected = SplitPositionsSequential(positions, frame, b);
    const Partition got = SplitPositions(positions, frame, b);
    // Bit for bit: a point that is not a number never equals itself.
    ASSERT_EQ(got.inside.size(), expected.inside.size()) << n;
    ASSERT_EQ(got.outside.size(), expected.outside.size()) << n;
    const auto same = [](const std::vector<Point2>& a, const std::vector<Point2>& e) {
      return a.empty() || std::memcmp(a.data(), e.data(), a.size() * sizeof(Point2)) == 0;
    };
    EXPECT_TRUE(same(got.inside, expected.inside)) << n;
    EXPECT_TRUE(same(got.outside, expected.outside)) << n;
  }
}

TEST(GroupName, TakesTheSmallestFreeNumberWithoutRegardToCase) {
  EXPECT_EQ(MakeUniqueGroupName(L"V", {L"V", L"V.1", L"v.2"}), L"V.3");
  EXPECT_EQ(MakeUniqueGroupName(L"A.1", {L"A", L"A.1"}), L"A.1.1");
  EXPECT_EQ(MakeUniqueGroupName(L"B", {L"B", L"b.2"}), L"B.1");
}

}  // namespace
}  // namespace engineering::lintra
