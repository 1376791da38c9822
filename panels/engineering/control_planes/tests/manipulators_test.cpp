// The draggable planes of one axis over a recording host view: the axis manipulator dropped
// before or inside the domain, Ctrl copying a dragged plane, the snap step, bounds never
// draggable, and handlers that neither pile up nor reach an axis that is gone.
#include "panels/engineering/control_planes/manipulators.h"

#include <gtest/gtest.h>

namespace engineering::control_planes {
namespace {

struct FakeManipulator : IPlaneManipulator {
  std::array<double, 3> origin{};
  std::pair<double, double> travel{};
  std::shared_ptr<IPlaneManipulatorEvents> handler;
  bool draggable = false, highlighted = false, planeShown = true, shown = false;
  double snap = 0;
  void SetOrigin(double x, double y, double z) override { origin = {x, y, z}; }
  void SetNormal(double, double, double) override {}
  void SetInPlaneDirection(double, double, double) override {}
  void SetTravelRange(double from, double to) override { travel = {from, to}; }
  void SetBounds(const std::array<double, 6>&) override {}
  void SetEventsHandler(std::shared_ptr<IPlaneManipulatorEvents> h) override { handler = std::move(h); }
  void SetColors(unsigned, unsigned, unsigned) override {}
  void SetDraggable(bool d) override { draggable = d; }
  void SetHighlighted(bool h) override { highlighted = h; }
  void SetLabel(const std::wstring&, double) override {}
  void SetPlaneShown(bool s) override { planeShown = s; }
  void SetSnapStep(double s) override { snap = s; }
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
};

struct FakeView : IManipulatorView {
  std::array<double, 6> box{0, 1, 0, 1, 0, 1};
  bool ctrl = false;
  std::map<std::wstring, std::shared_ptr<FakeManipulator>> made;  // the last one per key
  int count = 0;
  std::array<double, 6> GetSceneBox() override { return box; }
  std::shared_ptr<IPlaneManipulator> CreatePlaneManipulator(const std::wstring& key) override {
    ++count;
    auto m = std::make_shared<FakeManipulator>();
    made[key] = m;
    return m;
  }
  bool IsCtrlDown() override { return ctrl; }
};

struct Axis {
  std::shared_ptr<FakeView> view = std::make_shared<FakeView>();
  std::vector<double> added;
  std::vector<std::pair<std::wstring, double>> moved;
  bool clickToScreen = false;
  std::shared_ptr<PlaneManipulators> planes = PlaneManipulators::Make(
      0, view,
      ManipulatorOwner{[this](double x) { added.push_back(x); },
                       [this](const std::wstring& id, double x) { moved.emplace_back(id, x); },
                       [this] { return clickToScreen; }, [] { return false; },
                       [] { return std::vector<std::pair<std::wstring, double>>{{L"min", 0}, {L"p1", 0.5}, {L"max", 1}}; },
                       [] { return false; }});
};

TEST(Manipulators, TheAxisManipulatorMakesAPlaneOnlyInsideTheDomain) {
  Axis a;
  a.planes->Clear(false, true);
  auto axis = a.view->made.at(L"X Axis");
  const double l = 3.0 / 30;
  EXPECT_DOUBLE_EQ(axis->origin[0], -l);  // waits before the domain
  EXPECT_FALSE(axis->planeShown);
  EXPECT_TRUE(axis->draggable);
  // Dragged but dropped before the box minimum: nothing made; it is back where it waits.
  axis->handler->OnPlaneMoving(-0.05, 0.5, 0.5);
  EXPECT_FALSE(axis->planeShown);
  axis->handler->OnPlaneMoved(-0.05, 0.5, 0.5);
  EXPECT_TRUE(a.added.empty());
  // Dropped inside: a plane at the drop, and a fresh axis manipulator before the domain.
  axis = a.view->made.at(L"X Axis");
  axis->handler->OnPlaneMoving(0.3, 0.5, 0.5);
  EXPECT_TRUE(axis->planeShown);
  axis->handler->OnPlaneMoved(0.3, 0.5, 0.5);
  EXPECT_EQ(a.added, std::vector<double>{0.3});
  EXPECT_DOUBLE_EQ(a.view->made.at(L"X Axis")->origin[0], -l);
  EXPECT_TRUE(a.planes->Has(L"X Axis"));
}

TEST(Manipulators, CtrlDuringTheDragCopiesThePlane) {
  Axis a;
  a.planes->ShowOne(L"p1", 0.5, true);
  auto p = a.view->made.at(L"p1");
  EXPECT_TRUE(p->draggable);
  EXPECT_TRUE(p->highlighted);
  EXPECT_DOUBLE_EQ(p->origin[0], 0.5);
  p->handler->OnPlaneMoved(0.7, 0.5, 0.5);  // a plain drag moves it
  ASSERT_EQ(a.moved.size(), 1u);
  EXPECT_EQ(a.moved[0], (std::pair<std::wstring, double>{L"p1", 0.7}));
  a.view->ctrl = true;  // Ctrl held for a moment of the drag only
  p->handler->OnPlaneMoving(0.6, 0.5, 0.5);
  a.view->ctrl = false;
  p->handler->OnPlaneMoved(0.8, 0.5, 0.5);
  ASSERT_EQ(a.moved.size(), 2u);
  EXPECT_NE(a.moved[1].first, L"p1");  // a new plane
  EXPECT_DOUBLE_EQ(a.moved[1].second, 0.8);
  p->handler->OnPlaneMoved(0.9, 0.5, 0.5);  // the copy flag went with that drag
  EXPECT_EQ(a.moved[2].first, L"p1");
}

TEST(Manipulators, SnapStepsFollowTheBox) {
  struct Case {
    double side, step;
  } cases[] = {{1, 0.01}, {1000, 10}, {1e-4, 0.001}, {0, 0.001}};
  for (const auto& c : cases)
    EXPECT_NEAR(PlaneManipulators::SnapStep({0, c.side, 0, c.side, 0, c.side}), c.step, c.step * 1e-9) << c.side;
  const auto box = PlaneManipulators::ManipulatorBox({0, 1, 0, 2, 0, 3}, 1, 0.5);
  EXPECT_DOUBLE_EQ(box[0], -0.02);
  EXPECT_DOUBLE_EQ(box[2], -0.5 - 1e-7);
  EXPECT_DOUBLE_EQ(box[5], 3.02);
}

TEST(Manipulators, ClickToScreenAndBoundsAreNeverDraggable) {
  Axis a;
  a.planes->ShowSet({{L"min", {0, false, true}}, {L"p1", {0.5, true, true}}});
  EXPECT_FALSE(a.view->made.at(L"min")->draggable);
  EXPECT_TRUE(a.view->made.at(L"p1")->draggable);
  a.clickToScreen = true;
  a.planes->Clear(true);
  a.planes->ShowOne(L"p1", 0.5, true);
  EXPECT_FALSE(a.view->made.at(L"p1")->draggable);
}

TEST(Manipulators, HandlersGoWithTheirManipulators) {
  Axis a;
  for (int i = 0; i < 5; ++i) a.planes->ShowOne(L"p1", 0.5, true);  // shown again, not made again
  EXPECT_EQ(a.planes->Handlers(), a.planes->Count());
  auto first = a.view->made.at(L"p1");
  // Replaced: the old manipulator lets go of its handler, and a late event of it does nothing.
  a.planes->Clear(true);
  EXPECT_EQ(a.planes->Handlers(), 0u);
  EXPECT_EQ(first->handler, nullptr);
  a.planes->ShowOne(L"p1", 0.5, true);
  EXPECT_EQ(a.planes->Handlers(), a.planes->Count());
  // The axis is gone while the view still holds a manipulator and its handler: a late event
  // finds nothing to call.
  auto held = a.view->made.at(L"p1");
  std::shared_ptr<IPlaneManipulatorEvents> late = held->handler;
  ASSERT_TRUE(late);
  a.planes.reset();
  late->OnPlaneMoving(0.2, 0, 0);
  late->OnPlaneMoved(0.2, 0, 0);
  EXPECT_TRUE(a.moved.empty());
  EXPECT_EQ(held->handler, nullptr);
}

TEST(Manipulators, NothingWithoutAView) {
  auto view = std::make_shared<FakeView>();
  auto planes = PlaneManipulators::Make(1, view, {});
  view.reset();
  planes->Clear(false, true);
  EXPECT_EQ(planes->Count(), 0u);
}

}  // namespace
}  // namespace engineering::control_planes
