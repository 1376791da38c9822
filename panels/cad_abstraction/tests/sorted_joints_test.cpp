// Joints ranked from the inlet faces.
#include "panels/cad_abstraction/sorted_joints.h"

#include <gtest/gtest.h>

#include "panels/cad_abstraction/tests/log_capture.h"
#include "panels/cad_abstraction/tests/sample_builders.h"

namespace cad_abstraction::topol {
namespace {

using testing::Straight;

struct Built {
  std::shared_ptr<Topology> topology;
  std::vector<std::shared_ptr<Line>> lines;
  std::vector<std::shared_ptr<Joint>> joints;
};

// Lines given as (from joint, to joint, from point, to point); joints get their lines in order.
Built Build(int jointCount, const std::vector<std::tuple<int, int, Point3, Point3>>& layout) {
  Built b;
  std::vector<std::vector<std::weak_ptr<Line>>> refs(jointCount);
  for (const auto& [from, to, p, q] : layout) {
    b.lines.push_back(MakeLine(Straight(p, q, 3)));
    refs[from].push_back(b.lines.back());
    refs[to].push_back(b.lines.back());
  }
  for (int j = 0; j < jointCount; ++j) b.joints.push_back(MakeJoint(refs[j]));
  for (std::size_t i = 0; i < layout.size(); ++i)
    b.lines[i]->SetJoints({b.joints[std::get<0>(layout[i])], b.joints[std::get<1>(layout[i])]});
  b.topology = MakeTopology(b.joints, b.lines);
  return b;
}

TEST(SortedJoints, StraightDuctFromEitherEnd) {
  const auto b = Build(2, {{0, 1, {0, 0, 0}, {10, 0, 0}}});
  testing::LogCapture log;
  const auto fromStart = CreateTopolSortedJoints(b.topology, {{0.1, 0, 0}});
  EXPECT_TRUE(log.Contains(0, L"Centre of inlet face=0.1,0,0"));
  EXPECT_EQ(fromStart->Rank(b.joints[0]), 0);
  EXPECT_EQ(fromStart->Rank(b.joints[1]), 1);
  EXPECT_FALSE(fromStart->IsReversed(b.lines[0]));
  const auto fromEnd = CreateTopolSortedJoints(b.topology, {{10, 0, 0}});
  EXPECT_TRUE(fromEnd->IsReversed(b.lines[0]));
  const auto both = CreateTopolSortedJoints(b.topology, {{0, 0, 0}, {10, 0, 0}});
  EXPECT_EQ(both->Rank(b.joints[1]), 0);
  EXPECT_FALSE(both->IsReversed(b.lines[0]));
}

TEST(SortedJoints, TeeRankedFromOneArm) {
  // Joint 1 is the branch; the inlet is the free end of joint 0.
  const auto b = Build(
      4, {{0, 1, {-10, 0, 0}, {0, 0, 0}}, {1, 2, {0, 0, 0}, {10, 0, 0}}, {1, 3, {0, 0, 0}, {0, 10, 0}}});
  const auto sorted = CreateTopolSortedJoints(b.topology, {{-10, 0.2, 0}});
  EXPECT_EQ(sorted->Rank(b.joints[0]), 0);
  EXPECT_EQ(sorted->Rank(b.joints[1]), 1);
  EXPECT_EQ(sorted->Rank(b.joints[2]), 2);
  EXPECT_EQ(sorted->Rank(b.joints[3]), 2);
  EXPECT_TRUE(sorted->Less(b.lines[0], b.lines[1]));
  EXPECT_FALSE(sorted->Less(b.lines[1], b.lines[2]));
  EXPECT_FALSE(sorted->Less(b.lines[2], b.lines[1]));
  // A stable sort by Less keeps the two outlet arms in creation order.
  auto order = std::vector<std::shared_ptr<Line>>{b.lines[2], b.lines[1], b.lines[0]};
  std::stable_sort(order.begin(), order.end(),
                   [&](const auto& x, const auto& y) { return sorted->Less(x, y); });
  EXPECT_EQ(order, (std::vector<std::shared_ptr<Line>>{b.lines[0], b.lines[2], b.lines[1]}));
}

TEST(SortedJoints, NoFreeEndsMeansNoRanks) {
  // A ring of two lines between two joints: no joint has a single line.
  const auto b = Build(2, {{0, 1, {0, 0, 0}, {1, 0, 0}}, {1, 0, {1, 0, 0}, {0, 0, 0}}});
  const auto sorted = CreateTopolSortedJoints(b.topology, {{0, 0, 0}});
  EXPECT_EQ(sorted->Rank(b.joints[0]), -1);
  EXPECT_FALSE(sorted->Less(b.lines[0], b.lines[1]));
  EXPECT_FALSE(sorted->IsReversed(b.lines[0]));
}

TEST(SortedJoints, TiesGoToTheFirstJointWalked) {
  const auto b = Build(2, {{0, 1, {-1, 0, 0}, {1, 0, 0}}});
  const auto sorted = CreateTopolSortedJoints(b.topology, {{0, 0, 0}});
  EXPECT_EQ(sorted->Rank(b.joints[0]), 0);
  EXPECT_EQ(sorted->Rank(b.joints[1]), 1);
}

}  // namespace
}  // namespace cad_abstraction::topol
