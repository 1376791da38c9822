#include "panels/network1d/removal.h"

#include <gtest/gtest.h>

#include "panels/network1d/measures.h"
#include "panels/network1d/tests/sample_factory.h"

namespace yk = cad_abstraction::yk;
using namespace network1d_test;

namespace removal_test {

struct Net {
  std::vector<std::shared_ptr<yk::Node>> n;
  std::vector<std::shared_ptr<yk::Pipe>> c;
  yk::EntityLine line;
};

// N1 C1 N2 C2 N3 C3 N4 with node ids 1..4 and component ids 1..3.
Net Chain() {
  Net net;
  for (int i = 0; i < 4; ++i) {
    net.n.push_back(std::make_shared<yk::Node>(i, 0, 0));
    net.n.back()->SetId(i + 1);
  }
  for (int i = 0; i < 3; ++i) {
    net.c.push_back(std::make_shared<yk::Pipe>(1, 0.2, StraightRun(i, 1, 2, {double(i), 0, 0}, {1, 0, 0}, 0.1)));
    net.c.back()->SetId(i + 1);
  }
  net.line = {net.n[0], net.c[0], net.n[1], net.c[1], net.n[2], net.c[2], net.n[3]};
  return net;
}

TEST(Removal, PiecesOfNodesOnlyAreDropped) {
  auto net = Chain();
  struct Case {
    std::vector<int> ids;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {{1}, {5}},         // N2 C2 N3 C3 N4
      {{2}, {3, 3}},      // N1 C1 N2 | N3 C3 N4
      {{1, 2}, {3}},      // N3 C3 N4
      {{1, 2, 3}, {}},    // nothing left
      {{}, {7}},          // copy
      {{99}, {7}},        // no such id
      {{2, 2}, {3, 3}},   // duplicates do no harm
  };
  for (const auto& c : cases) {
    auto out = yk::RemoveComponentsFromLines({net.line}, c.ids);
    ASSERT_EQ(out.size(), c.sizes.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].size(), c.sizes[i]);
  }
  auto left = yk::RemoveComponentsFromLines({net.line}, {1});
  EXPECT_EQ(left[0].front(), net.n[1]);
}

TEST(Removal, JunctionLinksToRemovedNodesArePruned) {
  auto net = Chain();
  auto t = std::make_shared<yk::T_Junction>(Straight(0, {0, 0, 0}, {1, 0, 0}, 0.1), 0, 0.2, 0.2);
  t->SetId(10);
  yk::JunctionMap junctions;
  junctions[t] = {{1, 10, 1}, {4, 10, 2}};
  yk::Entities entities({net.line}, std::move(junctions));
  // Removing C1 takes N1 out of the network: the link to node 1 must go.
  auto edited = yk::RemoveSelectedComponents(entities, {1});
  ASSERT_EQ(edited->junctions().size(), 1u);
  const auto& links = edited->junctions().begin()->second;
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].node_id, 4);
  // Removing everything leaves no junction with no links.
  EXPECT_TRUE(yk::RemoveSelectedComponents(entities, {1, 2, 3})->junctions().empty());
  // A selected junction goes itself.
  EXPECT_TRUE(yk::RemoveSelectedComponents(entities, {10})->junctions().empty());
  EXPECT_EQ(yk::RemoveSelectedComponents(entities, {10})->lines()[0].size(), 7u);
}

TEST(Removal, MergeSpansTheSelection) {
  auto net = Chain();
  auto merged = yk::MergeComponentsInLines({net.line}, {1, 3});
  ASSERT_EQ(merged[0].size(), 3u);
  EXPECT_EQ(merged[0][0], net.n[0]);
  EXPECT_EQ(merged[0][2], net.n[3]);
  EXPECT_EQ(merged[0][1]->GetId(), 3);
  EXPECT_NEAR(yk::CalculateLength(*merged[0][1]), 3, 1e-12);
  // The old line is untouched.
  EXPECT_EQ(net.line[1], net.c[0]);
  EXPECT_EQ(yk::MergeComponentsInLines({net.line}, {2})[0], net.line);
  // One selected component in each of two lines changes nothing.
  auto other = Chain();
  other.c[0]->SetId(7);
  auto two = yk::MergeComponentsInLines({net.line, other.line}, {1, 7});
  EXPECT_EQ(two[0], net.line);
  EXPECT_EQ(two[1], other.line);
}

}  // namespace removal_test
