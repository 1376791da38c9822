// The leak search over a closed box with a cavity, drilled through its walls in several ways:
// whether the cavity's fluid reaches the outside, by how many separate paths, and where they run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/leak_search.h"
#include "platform/cadhost/part_view.h"
#include "platform/com/comptr.h"

namespace cadhost {
namespace {

// A box 100 x 60 x 40 mm with a cavity 80 x 40 x 30 mm: 10 mm side walls, 5 mm floor and roof.
const char* kClosed = "box 0 0 0 0.1 0.06 0.04 - box 0 0 0.005 0.08 0.04 0.03";
// Through the +x wall at mid height.
const char* kSideHole = " - cyl 0.038 0 0.02 1 0 0 0.003 0.015";
// Through the roof, away from the side hole.
const char* kRoofHole = " - cyl -0.02 0 0.03 0 0 1 0.0025 0.02";

struct Part {
  _com_ptr_t<IKdMill> app{CreateApplication(), false};
  _com_ptr_t<IBody2> body;
  std::vector<_com_ptr_t<IFace2>> faces;

  explicit Part(const std::string& recipe) {
    std::string error;
    body.Attach(BuildPart(app, recipe, error));
    EXPECT_TRUE(body) << error;
    if (!body) return;
    long count = 0;
    body->GetFaceCount(&count);
    std::vector<IFace2*> raw(static_cast<std::size_t>(count), nullptr);
    body->IGetFaces(count, raw.data());
    for (IFace2* f : raw) faces.emplace_back(f, false);
  }
  // The flat face whose box lies at height z, facing up or down, with its x extent.
  IFace2* FlatAt(double z, double minWidth) {
    for (auto& f : faces) {
      double box[6] = {};
      f->IGetBox(box);
      if (std::abs(box[2] - z) < 1e-6 && std::abs(box[5] - z) < 1e-6 && box[3] - box[0] >= minWidth) return f;
    }
    ADD_FAILURE() << "no face at z=" << z;
    return nullptr;
  }
  IFace2* CavityFloor() { return FlatAt(0.005, 0.079); }
  IFace2* OuterBottom() { return FlatAt(0.0, 0.099); }
  IFace2* OuterTop() { return FlatAt(0.04, 0.099); }
};

LeakSearchResult Search(Part& part, IFace2* first, IFace2* second, LeakSearchOptions options = {}) {
  std::atomic<bool> stop{false};
  LeakSearch search(part.body, first, second, options);
  return search.Run(stop);
}

TEST(LeakSearch, OutcomesAndPathCountsOverTheDrilledBox) {
  struct Case {
    std::string recipe;
    int outcome;
    std::size_t paths;
  };
  const Case cases[] = {
      {kClosed, kLeakNone, 0},
      {std::string(kClosed) + kSideHole, kLeakFound, 1},
      {std::string(kClosed) + kSideHole + kRoofHole, kLeakFound, 2},
  };
  for (const auto& c : cases) {
    Part part(c.recipe);
    const auto result = Search(part, part.CavityFloor(), part.OuterBottom());
    EXPECT_EQ(result.outcome, c.outcome) << c.recipe;
    EXPECT_EQ(result.paths.size(), c.paths) << c.recipe;
  }
}

TEST(LeakSearch, APathRunsFromTheFirstFaceThroughTheHoleToTheSecond) {
  Part part(std::string(kClosed) + kSideHole);
  const auto result = Search(part, part.CavityFloor(), part.OuterBottom());
  ASSERT_EQ(result.outcome, kLeakFound);
  ASSERT_EQ(result.paths.size(), 1u);
  const auto& points = result.paths[0].points;
  ASSERT_GE(points.size(), 3u);
  EXPECT_NEAR(points.front()[2], 0.005, 1e-9) << "starts on the cavity's floor";
  EXPECT_NEAR(points.back()[2], 0.0, 1e-9) << "ends on the outer bottom";
  // Where it is within the side wall's extent (x between 40 and 50 mm) it is within the hole.
  bool throughHole = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto& a = points[i - 1];
    const auto& b = points[i];
    for (double t = 0; t <= 1.0; t += 0.05) {
      const double x = a[0] + t * (b[0] - a[0]), y = a[1] + t * (b[1] - a[1]), z = a[2] + t * (b[2] - a[2]);
      if (x > 0.041 && x < 0.049 && z > 0.001 && z < 0.039 && std::abs(y) < 0.029) {
        EXPECT_LT(std::hypot(y, z - 0.02), 0.003 + result.cellSize) << "crosses the wall outside the hole";
        throughHole = true;
      }
    }
  }
  EXPECT_TRUE(throughHole);
  // Shorter than going twice round the box, longer than the wall's thickness.
  EXPECT_GT(result.paths[0].Length(), 0.01);
  EXPECT_LT(result.paths[0].Length(), 0.4);
}

TEST(LeakSearch, TwoOuterFacesMeetOutsideAndTwoHolesGiveTheShorterPathFirst) {
  Part part(std::string(kClosed) + kSideHole + kRoofHole);
  const auto outside = Search(part, part.OuterTop(), part.OuterBottom());
  EXPECT_EQ(outside.outcome, kLeakFound);
  const auto two = Search(part, part.CavityFloor(), part.OuterTop());
  ASSERT_EQ(two.paths.size(), 2u);
  EXPECT_LE(two.paths[0].Length(), two.paths[1].Length());
}

TEST(LeakSearch, AStopRequestEndsTheSearchWithoutPaths) {
  Part part(std::string(kClosed) + kSideHole);
  std::atomic<bool> stop{true};
  LeakSearch search(part.body, part.CavityFloor(), part.OuterBottom());
  const auto result = search.Run(stop);
  EXPECT_EQ(result.outcome, kLeakStopped);
  EXPECT_TRUE(result.paths.empty());
}

TEST(LeakSearch, FacesOfAnotherBodyOrNoneAreRefused) {
  Part part(kClosed);
  Part other(kClosed);
  EXPECT_EQ(Search(part, part.CavityFloor(), other.OuterBottom()).outcome, kLeakBadFaces);
  EXPECT_EQ(Search(part, nullptr, part.OuterBottom()).outcome, kLeakBadFaces);
  EXPECT_EQ(FaceNumberOf(nullptr), 0);
  EXPECT_GT(FaceNumberOf(part.CavityFloor()), 0);
  EXPECT_NE(FaceNumberOf(part.CavityFloor()), FaceNumberOf(part.OuterBottom()));
}

TEST(LeakSearch, AFaceWhoseFluidSideIsTooNarrowForTheGridIsDry) {
  // A slit 0.4 mm wide cut into the floor from below: at a 1.6 mm grid its faces see only wall.
  Part part(std::string(kClosed) + " - box 0 0 -0.001 0.02 0.0004 0.004");
  IFace2* slitSide = nullptr;
  for (auto& f : part.faces) {
    double box[6] = {};
    f->IGetBox(box);
    if (std::abs(box[1] - 0.0002) < 1e-6 && std::abs(box[4] - 0.0002) < 1e-6) slitSide = f;
  }
  ASSERT_TRUE(slitSide);
  EXPECT_EQ(Search(part, slitSide, part.OuterBottom()).outcome, kLeakFirstDry);
  EXPECT_EQ(Search(part, part.OuterBottom(), slitSide).outcome, kLeakSecondDry);
}

}  // namespace
}  // namespace cadhost
