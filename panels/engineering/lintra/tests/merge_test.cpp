// The merge of via groups: into the topmost compatible group above, and never losing a via,
// whatever the radii (compatibility within an epsilon is not transitive).
#include "panels/engineering/lintra/merge.h"

#include <cfloat>
#include <random>

#include <gtest/gtest.h>

namespace engineering::lintra {
namespace {

ViaGroup Group(const wchar_t* name, double radius, int lastLayer, int vias) {
  ViaGroup g{name, radius, 0, lastLayer, {}};
  for (int i = 0; i < vias; ++i) g.positions.push_back({static_cast<double>(i), radius});
  return g;
}

std::size_t Vias(const std::vector<ViaGroup>& groups) {
  std::size_t n = 0;
  for (const auto& g : groups) n += g.positions.size();
  return n;
}

TEST(Merge, IntoTheTopmostOfTheCompatibleRunAbove) {
  const std::vector<ViaGroup> groups{Group(L"A", 1e-4, 2, 1), Group(L"B", 1e-4, 2, 2), Group(L"C", 1e-4, 2, 3),
                                     Group(L"D", 1e-4, 2, 4)};
  const auto out = MergeGroups(groups, 2, 3);  // rows 3 and 4
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, L"A");
  EXPECT_EQ(out[0].positions.size(), 8u);
  EXPECT_EQ(out[1].name, L"B");  // between the target and the selection: unchanged
}

TEST(Merge, NothingWithoutACompatibleGroupAbove) {
  const std::vector<ViaGroup> groups{Group(L"A", 1e-4, 1, 1), Group(L"B", 1e-4, 2, 2)};
  EXPECT_EQ(MergeGroups(groups, 1, 1).size(), 2u);
  EXPECT_EQ(MergeGroups(groups, 0, 1).size(), 2u);  // the first row never merges
  EXPECT_EQ(MergeGroups(groups, 1, 5).size(), 2u);
}

TEST(Merge, AGroupNotCompatibleWithTheMergedOneStays) {
  // B is within epsilon of both A and C, A and C are not within epsilon of each other.
  const double r = 1e-4;
  const std::vector<ViaGroup> groups{Group(L"A", r, 2, 1), Group(L"B", r + 0.75 * DBL_EPSILON, 2, 2),
                                     Group(L"C", r + 1.5 * DBL_EPSILON, 2, 3)};
  const auto out = MergeGroups(groups, 1, 2);
  EXPECT_EQ(Vias(out), 6u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].name, L"C");
}

TEST(Merge, KeepsEveryViaWhateverTheRadii) {
  std::mt19937 random(150);
  std::uniform_int_distribution<int> step(0, 3), layer(0, 1), count(0, 5);
  for (int round = 0; round < 500; ++round) {
    std::vector<ViaGroup> groups;
    const int n = 2 + round % 7;
    for (int i = 0; i < n; ++i)
      groups.push_back(Group(L"G", 1e-4 + step(random) * 0.6 * DBL_EPSILON, layer(random), count(random)));
    const int first = 1 + round % (n - 1);
    const int last = first + round % (n - first);
    const auto out = MergeGroups(groups, first, last);
    EXPECT_EQ(Vias(out), Vias(groups)) << "round " << round;
  }
}

}  // namespace
}  // namespace engineering::lintra
