// The stand-in host's view as the PCB panel's viewer: the preview's outline and the via axes
// appear among the view's drawings while shown and leave when hidden; the outline's corners
// follow the rectangle's axes.
#include "panels/engineering/lintra/host_board_viewer.h"

#include <gtest/gtest.h>

#include "platform/cadhost/cadhost.h"

namespace engineering::lintra {
namespace {

class HostBoardViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cadhost::testing::ResetView();
    app = cadhost::CreateApplication();
    ASSERT_TRUE(app);
    ASSERT_EQ(app->GetActiveView(&view), S_OK);
  }
  void TearDown() override {
    if (view) view->Release();
    if (app) app->Release();
    cadhost::testing::ResetView();
  }
  static std::vector<cadhost::Drawing> Polylines() {
    std::vector<cadhost::Drawing> out;
    for (const auto& d : cadhost::ViewDrawings())
      if (d.kind == cadhost::Drawing::Polyline) out.push_back(d);
    return out;
  }
  cadhost::IKdMill* app = nullptr;
  cadhost::IModelViewQOV* view = nullptr;
};

TEST_F(HostBoardViewerTest, ThePreviewIsDrawnWhileShown) {
  auto viewer = MakeHostBoardViewer(view);
  ASSERT_TRUE(viewer);
  auto preview = viewer->CreateRectanglePreview(L"p");
  ASSERT_TRUE(preview);
  RectangleRecord r{0.5, 0.25, 1, 0, 0, 1, 1, 0, 0, 0.2, 0.4};
  preview->SetRectangle(r);
  EXPECT_TRUE(Polylines().empty());  // placed, not yet shown
  preview->Show(true);
  auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  const auto outline = RectangleOutline(r);
  EXPECT_EQ(lines[0].coordinates, std::vector<double>(outline.begin(), outline.end()));
  // Placed again while shown: one outline, at the new place.
  r[0] = 2;
  preview->SetRectangle(r);
  lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].coordinates[0], 1.8);
  RectangleRecord back{};
  ASSERT_TRUE(preview->GetRectangle(back));
  EXPECT_EQ(back, r);
  preview->Show(false);
  EXPECT_TRUE(Polylines().empty());
  // A cylinder's axis, shown and hidden.
  auto cylinder = viewer->CreateCylinder(Cylinder{{1, 2, 0}, {0, 0, 1}, 0.1, 0.5}, 0xFF00FF);
  ASSERT_TRUE(cylinder);
  cylinder->Show(true);
  lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].coordinates, (std::vector<double>{1, 2, 0, 1, 2, 0.5}));
  cylinder.reset();  // a dropped object leaves the view
  EXPECT_TRUE(Polylines().empty());
}

TEST(RectangleOutline, CornersFollowTheAxes) {
  // Flat in the world: x along x, y along y.
  const auto flat = RectangleOutline({0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 4});
  EXPECT_EQ(flat, (std::array<double, 15>{-2, -1, 0, 2, -1, 0, 2, 1, 0, -2, 1, 0, -2, -1, 0}));
  // Standing up: normal along -y, x axis along x: the rectangle's y axis is the world's z.
  const auto standing = RectangleOutline({0, 0, 0, 0, -1, 0, 1, 0, 0, 2, 4});
  EXPECT_DOUBLE_EQ(standing[2], -1);
  EXPECT_DOUBLE_EQ(standing[8], 1);
  EXPECT_DOUBLE_EQ(standing[1], 0);
}

TEST(HostBoardViewer, NeedsAView) { EXPECT_FALSE(MakeHostBoardViewer(nullptr)); }

}  // namespace
}  // namespace engineering::lintra
