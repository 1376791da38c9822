// The board placement both ways, the layer span with untrusted indexes, and the cylinder key.
#include "panels/engineering/lintra/board_geometry.h"

#include <gtest/gtest.h>

namespace engineering::lintra {
namespace {

TEST(BoardPlacement, WorldAndBackOnATranslatedTurnedBoard) {
  XForm e = IdentityXForm();
  // Board x along world y, board y along world -x, moved to (5, 7, 1).
  e[0] = 0, e[1] = 1, e[2] = 0;
  e[3] = -1, e[4] = 0, e[5] = 0;
  e[9] = 5, e[10] = 7, e[11] = 1;
  const auto w = ToWorld(e, {2, 3, 0});
  EXPECT_DOUBLE_EQ(w[0], 2);
  EXPECT_DOUBLE_EQ(w[1], 9);
  EXPECT_DOUBLE_EQ(w[2], 1);
  const auto b = ToBoard(e, w);
  ASSERT_TRUE(b);
  EXPECT_NEAR((*b)[0], 2, 1e-12);
  EXPECT_NEAR((*b)[1], 3, 1e-12);
  // A rectangle centred on the translated board's middle is at board, not world, coordinates.
  const auto centre = ToBoard(e, ToWorld(e, {0.1, 0.05, 0}));
  EXPECT_NEAR((*centre)[0], 0.1, 1e-12);
  XForm flat{};
  EXPECT_FALSE(ToBoard(flat, {1, 2, 3}));
}

TEST(LayerSpan, SumsTheStackAndRefusesIndexesOutsideIt) {
  const std::vector<double> stack{0.035e-3, 1.5e-3, 0.035e-3};
  const auto span = LayerSpan(stack, 1, 2);
  ASSERT_TRUE(span);
  EXPECT_NEAR(span->first, 0.035e-3, 1e-15);
  EXPECT_NEAR(span->second, 1.535e-3, 1e-15);
  const struct {
    int first, last;
  } bad[] = {{-1, 1}, {0, 3}, {2, 1}, {3, 3}, {0, 1000000}};
  for (const auto& c : bad) EXPECT_FALSE(LayerSpan(stack, c.first, c.last)) << c.first << ".." << c.last;
  EXPECT_FALSE(LayerSpan({1e-3, -1}, 0, 1));
}

TEST(CylinderKey, FollowsTheContentNotTheCount) {
  ViaGroup a{L"A", 1e-4, 0, 2, {{0, 0}, {1, 1}}};
  ViaGroup moved = a;
  moved.positions[1] = {1, 2};
  ViaGroup wider = a;
  wider.radius = 2e-4;
  EXPECT_EQ(KeyOf(a), KeyOf(ViaGroup(a)));
  EXPECT_FALSE(KeyOf(a) == KeyOf(moved));
  EXPECT_FALSE(KeyOf(a) == KeyOf(wider));
  ViaGroup reordered = a;
  std::swap(reordered.positions[0], reordered.positions[1]);
  EXPECT_FALSE(KeyOf(a) == KeyOf(reordered));
}

}  // namespace
}  // namespace engineering::lintra
