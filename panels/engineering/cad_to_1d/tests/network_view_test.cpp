// The panel's drawing over the model: one highlight per body and one polyline per curve however
// often the logic shows them, point sets replaced on every call, labels replaced, everything
// dropped on clear, each change bracketed by one redraw, and curves sampled within tolerance.
#include "panels/engineering/cad_to_1d/network_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <boost/make_shared.hpp>

#include "panels/engineering/cad_to_1d/tests/recording_overlay.h"
#include "panels/engineering/panel_shared/visualisation_update.h"
#include "standin/skeleton/skeleton.h"

namespace engineering::cad_to_1d {
namespace {

using cad_abstraction::ISkeleton;
using cad_abstraction::ISkeletonNode;
using cad_abstraction::ISkeletonSegment;
using testing::RecordingOverlay;

// A quarter circle of radius r about the origin in the xy plane, or a straight line.
class Segment : public ISkeletonSegment {
 public:
  Segment(double radius, bool arc) : r_(radius), arc_(arc) {}
  bool EvaluateLength(double, double, double, double&) const override { return false; }
  bool Evaluate(double t, int, cad_abstraction::SegmentCoord& c) const override {
    if (t < 0 || t > 1) return false;
    const double a = t * std::numbers::pi / 2;
    c.Value = arc_ ? cad_abstraction::Vector3{r_ * std::cos(a), r_ * std::sin(a), 0} : cad_abstraction::Vector3{t, 0, 0};
    return true;
  }
  bool GetParameterRange(double& s, double& e) const override {
    s = 0;
    e = 1;
    return true;
  }
  bool EvaluateCrossSectionArea(double, double&) const override { return false; }
  bool EvaluateIsCircle(double, bool&) const override { return false; }
  bool EvaluateRadius(double, double&, double&) const override { return false; }

 private:
  double r_;
  bool arc_;
};

class Skeleton : public ISkeleton {
 public:
  explicit Skeleton(std::vector<boost::shared_ptr<ISkeletonSegment>> s) : segments_(std::move(s)) {}
  void GetSegments(znq_shared_array<boost::shared_ptr<ISkeletonSegment>>& out) const override {
    out.clear();
    for (const auto& s : segments_) out.push_back(s);
  }
  void GetNodes(znq_shared_array<boost::shared_ptr<ISkeletonNode>>&) const override {}

 private:
  std::vector<boost::shared_ptr<ISkeletonSegment>> segments_;
};

// Host bodies are only told apart by identity here; they are never asked anything.
struct Bodies {
  boost::shared_ptr<int> owner = boost::make_shared<int>(0);
  int slots[4] = {};
  boost::shared_ptr<IZNQTopolBody> operator[](int i) {
    return boost::shared_ptr<IZNQTopolBody>(owner, reinterpret_cast<IZNQTopolBody*>(&slots[i]));
  }
};

cad_abstraction::FluidBodyArray Array(std::initializer_list<boost::shared_ptr<IZNQTopolBody>> list) {
  cad_abstraction::FluidBodyArray a;
  for (const auto& b : list) a.push_back(b);
  return a;
}

TEST(NetworkView, HighlightsOneObjectPerBodyAndDropsBodiesNoLongerListed) {
  auto overlay = std::make_shared<RecordingOverlay>();
  NetworkView view(overlay);
  Bodies b;
  view.ShowBodies(Array({b[0], b[1]}), true);
  view.ShowBodies(Array({b[0], b[1]}), true);
  EXPECT_EQ(overlay->MadeCount("highlight"), 2);  // shown again, not made again
  EXPECT_EQ(overlay->Alive("highlight", true).size(), 2u);
  EXPECT_EQ(overlay->Alive("highlight").front()->colour, kHighlightColour);

  view.ShowBodies(Array({b[1]}), false);  // hidden, and b[0] dropped
  EXPECT_EQ(view.Highlights(), 1u);
  EXPECT_EQ(overlay->Alive("highlight").size(), 1u);
  EXPECT_TRUE(overlay->Alive("highlight", true).empty());

  view.ShowBodies({}, false);  // an empty list hides and drops every highlight
  EXPECT_EQ(view.Highlights(), 0u);
  EXPECT_TRUE(overlay->Alive("highlight").empty());
  EXPECT_EQ(overlay->open, 0);
  EXPECT_EQ(overlay->redraws, 4);
}

TEST(NetworkView, KeepsOnePolylinePerCurveButReplacesThePointSets) {
  auto overlay = std::make_shared<RecordingOverlay>();
  NetworkView view(overlay);
  auto arc = boost::make_shared<Segment>(1.0, true), line = boost::make_shared<Segment>(1.0, false);
  cad_abstraction::SkeletonArray skeletons;
  skeletons.push_back(boost::make_shared<Skeleton>(std::vector<boost::shared_ptr<ISkeletonSegment>>{arc, line}));
  cad_abstraction::IUI::VisualisedPoints points;
  points.nodes.push_back({0, 0, 0});
  points.nodes.push_back({1, 0, 0});
  points.junctions.push_back({0, 1, 0});

  view.ShowNetwork(skeletons, points, true);
  const auto firstSets = overlay->Alive("points");
  view.ShowNetwork(skeletons, points, true);
  EXPECT_EQ(overlay->MadeCount("polyline"), 2);
  EXPECT_EQ(overlay->Alive("polyline", true).size(), 2u);
  EXPECT_EQ(overlay->MadeCount("points"), 4);
  const auto sets = overlay->Alive("points", true);
  ASSERT_EQ(sets.size(), 4u);  // the first call's sets are still held by this test only
  EXPECT_EQ(overlay->Alive("points").size() - firstSets.size(), 2u);
  int grey = 0, red = 0;
  for (const auto& s : overlay->Alive("points"))
    if (std::find(firstSets.begin(), firstSets.end(), s) == firstSets.end()) {
      grey += s->colour == kNodeColour && s->values == 2;
      red += s->colour == kJunctionColour && s->values == 1;
    }
  EXPECT_EQ(grey, 1);
  EXPECT_EQ(red, 1);

  // Hiding keeps the polylines (hidden) and drops the point sets.
  view.ShowNetwork(skeletons, points, false);
  EXPECT_EQ(view.Curves(), 2u);
  EXPECT_TRUE(overlay->Alive("polyline", true).empty());
  EXPECT_FALSE(view.HasPointSets());

  // A network without the arc drops the arc's polyline.
  cad_abstraction::SkeletonArray lineOnly;
  lineOnly.push_back(boost::make_shared<Skeleton>(std::vector<boost::shared_ptr<ISkeletonSegment>>{line}));
  view.ShowNetwork(lineOnly, points, true);
  EXPECT_EQ(view.Curves(), 1u);
  EXPECT_EQ(overlay->Alive("polyline").size(), 1u);
}

TEST(NetworkView, LabelsAreReplacedAndClearDropsEverything) {
  auto overlay = std::make_shared<RecordingOverlay>();
  NetworkView view(overlay);
  Bodies b;
  view.ShowBodies(Array({b[0]}), true);
  view.ShowLabels({{{0, 0, 0}, L"Pipe 1"}, {{1, 0, 0}, L"Pipe 2"}});
  view.ShowLabels({{{0, 0, 0}, L"T 1"}});
  ASSERT_EQ(overlay->Alive("text").size(), 1u);
  EXPECT_EQ(overlay->Alive("text").front()->text, L"T 1");
  EXPECT_TRUE(overlay->Alive("text").front()->shown);
  view.Clear();
  EXPECT_TRUE(overlay->Alive("text").empty());
  EXPECT_TRUE(overlay->Alive("highlight").empty());
  EXPECT_EQ(overlay->refreshes, 1);
}

TEST(NetworkView, WithoutAHostViewNothingIsDrawnOrAsked) {
  NetworkView view(nullptr);
  Bodies b;
  view.ShowBodies(Array({b[0]}), true);
  view.ShowLabels({{{0, 0, 0}, L"x"}});
  view.Clear();
  EXPECT_EQ(view.Highlights(), 0u);
  EXPECT_EQ(view.Labels(), 0u);
}

TEST(NetworkView, CurvesAreSampledWithinTheTolerance) {
  for (const double tolerance : {1e-2, 1e-4}) {
    const auto lines = SampleCurve(Segment(1.0, true), tolerance);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.size() % 6, 0u);
    // Consecutive segments join; every end lies on the circle; every chord's midpoint is
    // within the tolerance of it (plus float rounding).
    for (std::size_t i = 0; i < lines.size(); i += 6) {
      if (i > 0) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lines[i + k], lines[i - 3 + k]);
      }
      const double mx = 0.5 * (lines[i] + lines[i + 3]), my = 0.5 * (lines[i + 1] + lines[i + 4]);
      EXPECT_LE(1.0 - std::hypot(mx, my), tolerance + 1e-6);
      EXPECT_NEAR(std::hypot(lines[i + 3], lines[i + 4]), 1.0, 1e-6);
    }
    EXPECT_FLOAT_EQ(lines[0], 1.0f);
    EXPECT_NEAR(lines[lines.size() - 2], 1.0f, 1e-6);
  }
  EXPECT_GT(SampleCurve(Segment(1.0, true), 1e-4).size(), SampleCurve(Segment(1.0, true), 1e-2).size());
  // A straight line needs its even pieces only.
  EXPECT_EQ(SampleCurve(Segment(1.0, false), 1e-4).size(), 8u * 6u);
}

// Each drawing call is one update of the view, ended and redrawn once, in that order, also when
// the view fails in the middle of it.
TEST(NetworkView, EveryDrawingEndsTheViewsUpdateThenRedrawsOnEveryPath) {
  auto overlay = std::make_shared<RecordingOverlay>();
  NetworkView view(overlay);
  Bodies b;
  view.ShowBodies(Array({b[0]}), true);
  view.ShowLabels({});
  view.ShowNetwork({}, {}, false);
  const std::vector<std::string> once{"begin", "end", "redraw"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(overlay->calls, expected);
  overlay->calls.clear();
  overlay->failHighlight = true;
  EXPECT_THROW(view.ShowBodies(Array({b[1]}), true), std::runtime_error);
  EXPECT_EQ(overlay->calls, once);
  EXPECT_EQ(overlay->open, 0);
}

// The bracket by itself: a view that counts.
struct CountingView {
  void BeginUpdate() { calls += "b"; }
  void EndUpdate() { calls += "e"; }
  void Redraw() { calls += "r"; }
  std::string calls;
};

TEST(VisualisationUpdate, EndsOnceAndLetsTheViewGo) {
  auto view = std::make_shared<CountingView>();
  auto update = BeginVisualisationUpdate(view);
  EXPECT_EQ(view->calls, "b");
  EXPECT_EQ(view.use_count(), 2);
  EndVisualisationUpdate(update);
  EXPECT_EQ(view->calls, "be");
  EXPECT_FALSE(update.manager);
  EndVisualisationUpdate(update);  // empty: nothing
  EndVisualisationUpdateAndRedraw(update);
  EXPECT_EQ(view->calls, "be");
  view->calls.clear();
  auto redrawn = BeginVisualisationUpdate(view);
  EndVisualisationUpdateAndRedraw(redrawn);
  EXPECT_EQ(view->calls, "ber");
  EXPECT_FALSE(redrawn.manager);
  EXPECT_EQ(view.use_count(), 1);
  // Without a view nothing is begun or ended.
  auto none = BeginVisualisationUpdate(std::shared_ptr<CountingView>());
  EndVisualisationUpdateAndRedraw(none);
  EXPECT_FALSE(none.manager);
}

}  // namespace
}  // namespace engineering::cad_to_1d
