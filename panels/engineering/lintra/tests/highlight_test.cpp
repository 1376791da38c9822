// The selected groups as cylinders: placed on their layers and through the layout's mirror and
// the board's placement, built once per group content and reused, nothing for layers outside
// the stack; and the board views with their fitted box.
#include "panels/engineering/lintra/highlight.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engineering::lintra {
namespace {

struct Viewer : IBoardViewer {
  struct Object : IBoardObject {
    Cylinder c;
    bool shown = false;
    void Show(bool s) override { shown = s; }
  };
  std::vector<std::shared_ptr<Object>> made;
  int open = 0, updates = 0;
  std::array<double, 9> orientation{};
  std::optional<std::array<double, 6>> fit;
  void BeginUpdate() override { ++open; }
  void EndUpdate() override {
    --open;
    ++updates;
  }
  bool failCylinders = false;  // the view cannot make cylinders
  std::shared_ptr<IBoardObject> CreateCylinder(const Cylinder& c, int) override {
    if (failCylinders) throw std::runtime_error("no cylinder");
    auto o = std::make_shared<Object>();
    o->c = c;
    made.push_back(o);
    return o;
  }
  void OrientViews(const std::array<double, 9>& o, const std::optional<std::array<double, 6>>& f) override {
    orientation = o;
    fit = f;
  }
  int Shown() const {
    int n = 0;
    for (const auto& o : made) n += o->shown;
    return n;
  }
};

GroupRecord Group(double radius, int first, int last, std::vector<Point2> positions) {
  GroupRecord r;
  r.group = ViaGroup{L"G", radius, first, last, std::move(positions)};
  return r;
}

TEST(Highlight, CylindersStandOnTheirLayersThroughTheMirror) {
  BoardPlacement board{{35e-6, 1.5e-3, 35e-6}, LayoutFrame{0, 0, 0.1}, IdentityXForm()};
  const auto cylinders = PlaceCylinders(Group(1e-4, 1, 2, {{0.02, 0.03}}).group, board);
  ASSERT_TRUE(cylinders);
  ASSERT_EQ(cylinders->size(), 1u);
  const Cylinder& c = cylinders->front();
  EXPECT_DOUBLE_EQ(c.base[0], 0.02);
  EXPECT_DOUBLE_EQ(c.base[1], 0.07);  // mirrored in the layout
  EXPECT_DOUBLE_EQ(c.base[2], 35e-6);
  EXPECT_NEAR(c.height, 1.535e-3, 1e-15);
  EXPECT_DOUBLE_EQ(c.axis[2], 1.0);
  // A board moved by (1, 2, 3) moves the cylinders with it.
  board.transform[9] = 1;
  board.transform[10] = 2;
  board.transform[11] = 3;
  const auto moved = PlaceCylinders(Group(1e-4, 1, 2, {{0.02, 0.03}}).group, board);
  ASSERT_TRUE(moved);
  EXPECT_DOUBLE_EQ(moved->front().base[0], 1.02);
  EXPECT_DOUBLE_EQ(moved->front().base[2], 3 + 35e-6);
  // Layers the stack does not have: nothing, whatever the model said.
  EXPECT_FALSE(PlaceCylinders(Group(1e-4, 1, 7, {{0, 0}}).group, board));
  EXPECT_FALSE(PlaceCylinders(Group(1e-4, -1, 1, {{0, 0}}).group, board));
}

TEST(Highlight, EachGroupIsBuiltOnceAndFollowsItsContent) {
  auto viewer = std::make_shared<Viewer>();
  ViaPinHighlight highlight(viewer, 0);
  highlight.SetBoard({{35e-6, 1.5e-3, 35e-6}, std::nullopt, IdentityXForm()});
  std::vector<GroupRecord> groups{Group(1e-4, 0, 2, {{0, 0}, {1, 1}}), Group(2e-4, 0, 2, {{2, 2}})};
  highlight.Select(groups, {0});
  highlight.Select(groups, {1});
  highlight.Select(groups, {0});
  EXPECT_EQ(highlight.Builds(), 2);
  EXPECT_EQ(viewer->made.size(), 3u);
  EXPECT_EQ(viewer->Shown(), 2);  // group 0's two cylinders
  // Reloaded with the same count but another content: built anew, not the stale cylinders.
  groups[0].group.positions = {{5, 5}, {6, 6}};
  highlight.Select(groups, {0});
  EXPECT_EQ(highlight.Builds(), 3);
  EXPECT_EQ(viewer->Shown(), 2);
  EXPECT_DOUBLE_EQ(viewer->made.back()->c.base[0], 6);
  // Layers outside the stack show nothing and build nothing.
  groups[1].group.lastLayer = 9;
  highlight.Select(groups, {1});
  EXPECT_EQ(highlight.Builds(), 3);
  EXPECT_EQ(viewer->Shown(), 0);
  highlight.Clear();
  EXPECT_EQ(viewer->open, 0);
}

TEST(Highlight, AViewThatFailsToMakeACylinderStillEndsItsUpdate) {
  auto viewer = std::make_shared<Viewer>();
  ViaPinHighlight highlight(viewer, 0);
  highlight.SetBoard({{35e-6, 1.5e-3, 35e-6}, std::nullopt, IdentityXForm()});
  std::vector<GroupRecord> groups{Group(1e-4, 0, 2, {{0, 0}})};
  viewer->failCylinders = true;
  EXPECT_THROW(highlight.Select(groups, {0}), std::runtime_error);
  EXPECT_EQ(viewer->open, 0);
  EXPECT_EQ(viewer->updates, 1);
}

TEST(Highlight, BoardViewsFitTheBoard) {
  Viewer viewer;
  const std::array<double, 6> box{0, 0, 0, 3, 4, 0};
  ShowBoardView(viewer, IdentityXForm(), box, false);
  EXPECT_EQ(viewer.orientation, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  ASSERT_TRUE(viewer.fit);
  EXPECT_DOUBLE_EQ((*viewer.fit)[0], -0.5);  // a tenth of the diagonal 5 on every side
  EXPECT_DOUBLE_EQ((*viewer.fit)[4], 4.5);
  ShowBoardView(viewer, IdentityXForm(), box, true);
  EXPECT_EQ(viewer.orientation, (std::array<double, 9>{1, 0, 0, -0, -1, -0, -0, -0, -1}));
  // A tilted board is fitted without the margin; no box: turned, not fitted.
  XForm tilted = IdentityXForm();
  tilted[4] = 0, tilted[5] = 1, tilted[7] = -1, tilted[8] = 0;
  ShowBoardView(viewer, tilted, box, false);
  ASSERT_TRUE(viewer.fit);
  EXPECT_DOUBLE_EQ((*viewer.fit)[0], 0);
  ShowBoardView(viewer, IdentityXForm(), std::nullopt, false);
  EXPECT_FALSE(viewer.fit);
  EXPECT_EQ(viewer.open, 0);
}

}  // namespace
}  // namespace engineering::lintra
