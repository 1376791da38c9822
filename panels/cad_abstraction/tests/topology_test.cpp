// Lines, joints and the topology container.
#include "panels/cad_abstraction/topology.h"

#include <gtest/gtest.h>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/tests/sample_builders.h"

namespace cad_abstraction::topol {
namespace {

using testing::AlongX;

// The messages are compared as well as the type, because bad_arg is thrown for several different
// reasons and the text after the prefix is what tells them apart.
TEST(TopologyLine, EmptySamplesAndNullJointsAreRefused) {
  try {
    MakeLine({});
    FAIL();
  } catch (const bad_arg& e) {
    EXPECT_STREQ(e.what(), "Bad argument: no samples");
  }
  const auto line = MakeLine(AlongX({0, 1}));
  const auto joint = MakeJoint({line});
  // A null in either position is refused, so both orders are tried; a check of the first pointer
  // alone would pass one of the two.
  EXPECT_THROW(line->SetJoints({joint, nullptr}), bad_arg);
  EXPECT_THROW(line->SetJoints({nullptr, joint}), bad_arg);
}

TEST(TopologyLine, JointQueries) {
  const auto line = MakeLine(AlongX({0, 1, 3}));
  const auto a = MakeJoint({line});
  const auto b = MakeJoint({line});
  // This joint is never handed to the line, so it stands for a valid pointer that matches neither
  // end.
  const auto stranger = MakeJoint({});
  line->SetJoints({a, b});
  EXPECT_EQ(line->GetJoints().first, a);
  EXPECT_TRUE(line->HasJoint(b));
  EXPECT_FALSE(line->HasJoint(stranger));
  EXPECT_TRUE(line->IsStartingJoint(a));
  EXPECT_FALSE(line->IsStartingJoint(b));
  EXPECT_EQ(line->GetOtherJoint(a), b);
  EXPECT_EQ(line->GetOtherJoint(b), a);
  EXPECT_EQ(line->GetEndSample(a).L(), 0);
  EXPECT_EQ(line->GetEndSample(b).L(), 3);
  try {
    line->IsStartingJoint(stranger);
    FAIL();
  } catch (const bad_arg& e) {
    EXPECT_STREQ(e.what(), "Bad argument: starting_joint");
  }
  try {
    line->GetOtherJoint(stranger);
    FAIL();
  } catch (const bad_arg& e) {
    EXPECT_STREQ(e.what(), "Bad argument: given_joint");
  }
  std::vector<double> fromB;
  // Starting from the second joint walks the samples backwards, without changing their stored
  // order or their L values.
  line->ForEachSample(b, [&](const Sample& s) { fromB.push_back(s.L()); });
  EXPECT_EQ(fromB, (std::vector<double>{3, 1, 0}));
}

TEST(TopologyLine, ReverseRebasesTheArcLength) {
  const auto line = MakeLine(AlongX({0, 1, 3}));
  line->Reverse();
  std::vector<double> ls, xs;
  for (const auto& s : line->Samples()) {
    ls.push_back(s.L());
    xs.push_back(s.Coord().Value[0]);
  }
  // The gaps 1 and 2 swap places with the samples, giving L 0, 2, 3 while the x coordinates become
  // 3, 1, 0.
  EXPECT_EQ(ls, (std::vector<double>{0, 2, 3}));
  EXPECT_EQ(xs, (std::vector<double>{3, 1, 0}));
  const auto single = MakeLine(AlongX({5}));
  single->Reverse();
  // With one sample there is nothing to reverse, and its L stays 5 instead of being moved to 0.
  EXPECT_EQ(single->Samples().front().L(), 5);
}

TEST(TopologyContainer, WalksInCreationOrderAndJointsSeeGoneLines) {
  std::vector<std::shared_ptr<Line>> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(MakeLine(AlongX({0, 1 + static_cast<double>(i)})));
  const auto joint = MakeJoint({lines[0], lines[4]});
  const auto topology = MakeTopology({joint}, lines);
  std::vector<std::shared_ptr<Line>> seen;
  topology->ForEachLine([&](const std::shared_ptr<Line>& l) { seen.push_back(l); });
  // Shared pointers compare by address, so this checks identity and order at once.
  EXPECT_EQ(seen, lines);
  int empty = 0;
  auto lonely = MakeLine(AlongX({0, 1}));
  const auto orphanJoint = MakeJoint({lonely});
  // Drops the only owner: the joint's weak reference does not keep the line alive, yet the walk
  // still visits that slot with an empty pointer.
  lonely.reset();
  orphanJoint->ForEachLine([&](const std::shared_ptr<Line>& l) { empty += l ? 0 : 1; });
  EXPECT_EQ(empty, 1);
}

}  // namespace
}  // namespace cad_abstraction::topol
