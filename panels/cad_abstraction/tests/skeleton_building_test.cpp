/*
 * Checks how openings are picked from the faces of fluid solids and how skeletons with end samples
 * are built from those solids. Most tests turn a model text or example into walls, walls into
 * fluid bodies, and pass these to Build with a length scale and a cancel check. The opening filter
 * is also driven directly, with real duct caps and with a fake kernel face whose measurements can
 * fail. Further tests cover cancellation, logged failures and walls converted from host to kernel
 * bodies.
 */
#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <atomic>
#include <cmath>

#include "panels/cad_abstraction/fluid_bodies.h"
#include "panels/cad_abstraction/skeleton_building.h"
#include "panels/cad_abstraction/tests/geometry_fixture.h"
#include "panels/cad_abstraction/tests/log_capture.h"
#include "standin/kernel/vrx_occt.h"

#include <BRepPrimAPI_MakeBox.hxx>

namespace cad_abstraction {
namespace {

using testing::kPi;

class SkeletonBuildingTest : public testing::HostTest {
 protected:
  /// The fluid bodies of a model text or example.
  TopolBodyArray Fluids(const std::vector<sweep::Graph>& parts) {
    // The object that creates the fluids is local, so the returned array is what callers hold on
    // to. The count from Create is not looked at here; a caller that depends on it checks the size
    // of the array.
    auto fluid = CreateFluidBodies();
    fluid->Create(Walls(parts), {});
    return fluid->Bodies();
  }
  TopolBodyArray ExampleFluids(const std::string& name) {
    return Fluids(sweep::LoadModel(std::string(CAD1D_EXAMPLES) + "/" + name));
  }
  // Gives null when the kernel body is not a solid. Callers dereference the result at once, so
  // pass only bodies known to be kernel solids.
  static boost::shared_ptr<VRX::ISolidBody> SolidOf(const boost::shared_ptr<IZNQTopolBody>& body) {
    return boost::dynamic_pointer_cast<VRX::ISolidBody>(VRXTopolImpl::BodyOf(body));
  }
  /// The caps kept as openings of a duct along z with the given profile text (side faces of a
  /// rectangular duct are candidates too; they are left out here).
  std::size_t KeptOpenings(const std::string& profile, const boost::optional<double>& lengthScale) {
    const auto fluids = Fluids(sweep::ParseModel(R"({"parts": [{"name": "duct", "vertices": [[0,0,0], [0,0,1]],
      "edges": [{"from": 0, "to": 1, )" + profile + "}]}]}"));
    EXPECT_EQ(fluids.size(), 1u);
    // 99 matches none of the expected counts, so the caller's comparison fails as well, and
    // fluids[0] is not read from an empty array.
    if (fluids.empty()) return 99;
    OpeningArray candidates, openings;
    EXPECT_TRUE(CollectOpeningCandidates(*SolidOf(fluids[0]), candidates));
    for (const auto& face : candidates) {
      double normal[3];
      EXPECT_EQ(face->GetNormal(normal), 0);
      // The duct runs along z, so its caps have normals along z and its side faces have normals
      // across it.
      if (std::abs(normal[2]) > 0.5) openings.push_back(face);
    }
    EXPECT_EQ(openings.size(), 2u);
    EXPECT_TRUE(FilterOpeningFaces(openings, lengthScale));
    return openings.size();
  }
  static SkeletonBuildInput Input(const TopolBodyArray& bodies, double lengthScale) {
    SkeletonBuildInput input;
    input.bodies = bodies;
    input.lengthScale = lengthScale;
    return input;
  }
};

TEST_F(SkeletonBuildingTest, SlenderAndSmallOpeningsAreDropped) {
  const std::string rectangle = R"("rectangle": {"width": %W, "height": 1, "up": [0,1,0]})";
  // Works on a fresh copy each time, so the placeholder is still in the template for the next
  // width.
  auto rect = [&](const char* w) { return std::string(rectangle).replace(rectangle.find("%W"), 2, w); };
  // The ratio is area over perimeter. For 100 x 1 it is 100 / 202 = 0.495, and divided by the
  // extent 100 about 0.005; for 10 x 1 it is 10 / 22 / 10 = 0.045. The limit for slender faces
  // lies between the two.
  EXPECT_EQ(KeptOpenings(rect("100"), boost::none), 0u);  // ratio / extent about 0.005
  EXPECT_EQ(KeptOpenings(rect("10"), boost::none), 2u);   // about 0.045
  // For a circle the ratio is half the radius. Against the length scale 0.01 this is 0.05 for the
  // dropped circle and 0.15 for the kept one.
  EXPECT_EQ(KeptOpenings(R"("circle": [0.001, 0.001])", 0.01), 0u);  // ratio 0.0005
  EXPECT_EQ(KeptOpenings(R"("circle": [0.003, 0.003])", 0.01), 2u);  // ratio 0.0015
  EXPECT_EQ(KeptOpenings(R"("circle": [0.001, 0.001])", 0.0), 2u);   // no length-scale test at 0
}

TEST_F(SkeletonBuildingTest, AnnularAndCurvedFacesAreNeverOpenings) {
  // The wall of a pipe: its flat ends are rings of two loops, the rest is curved.
  const auto walls = ExampleWalls("straight_pipe.json");
  boost::shared_ptr<IZNQTopolModeler> kernel;
  VRXTopolImpl::CreateModeler(kernel);
  boost::any host;
  // The example wall is a host body, while SolidOf needs a kernel one. The host object is
  // therefore taken out and wrapped again by the kernel's modeler.
  walls[0]->GetHostObject(host);
  boost::shared_ptr<IZNQTopolBody> wall;
  ASSERT_EQ(kernel->WrapBody(host, wall), 0);
  OpeningArray openings;
  // Finding no candidate is still a success; the empty list carries the answer.
  ASSERT_TRUE(CollectOpeningCandidates(*SolidOf(wall), openings));
  EXPECT_TRUE(openings.empty());
}

TEST_F(SkeletonBuildingTest, BuildMakesSkeletonsAndTheirEndSamples) {
  auto skeletons = CreateSkeletons();
  EXPECT_TRUE(skeletons->IsEmpty());
  skeletons->Build(Input(ExampleFluids("bend.json"), 0.05), [] { return false; });
  ASSERT_FALSE(skeletons->IsEmpty());
  ASSERT_EQ(skeletons->GetSkeletons().size(), 1u);
  const SegmentSampleMap& samples = skeletons->GetSamples();
  ASSERT_EQ(samples.size(), 3u);
  double total = 0;
  for (const auto& [segment, ends] : samples) {
    // Each segment has a pair of samples, first and last, and its arc length starts again at 0.
    // The last sample's L is thus the length of the segment, and the sum is that of the whole
    // line.
    EXPECT_EQ(ends.first.L(), 0);
    total += ends.second.L();
  }
  // Straight parts of length 2 in total plus a quarter circle of radius 0.3, about 2.471.
  EXPECT_NEAR(total, 2 + 0.3 * kPi / 2, 1e-12);
  skeletons->Clear();
  EXPECT_TRUE(skeletons->IsEmpty());
  EXPECT_TRUE(skeletons->GetSamples().empty());
}

TEST_F(SkeletonBuildingTest, FilteredCapsShortenTheFreeEnds) {
  auto skeletons = CreateSkeletons();
  // Length scale 1: every cap of radius 0.05 is small against it, so none is an opening.
  skeletons->Build(Input(ExampleFluids("straight_pipe.json"), 1.0), [] { return false; });
  ASSERT_EQ(skeletons->GetSamples().size(), 1u);
  // Each of the two free ends is drawn in by the pipe's radius: 1 - 2 * 0.05 = 0.9.
  EXPECT_NEAR(skeletons->GetSamples().begin()->second.second.L(), 0.9, 1e-12);
  // Builds again on the same object. A single segment afterwards shows that the earlier result is
  // replaced and not added to.
  skeletons->Build(Input(ExampleFluids("straight_pipe.json"), 0.05), [] { return false; });
  ASSERT_EQ(skeletons->GetSamples().size(), 1u);
  EXPECT_NEAR(skeletons->GetSamples().begin()->second.second.L(), 1.0, 1e-12);
}

TEST_F(SkeletonBuildingTest, ACancelIsNeverAnError) {
  const auto fluids = ExampleFluids("t_junction.json");
  auto skeletons = CreateSkeletons();
  testing::LogCapture log;
  skeletons->Build(Input(fluids, 0.05), [] { return true; });
  EXPECT_TRUE(skeletons->IsEmpty());
  // Cancelled after the builder returned: skeletons without samples.
  int asked = 0;
  // The first two checks answer no and the third cancels. The test thus depends on how often Build
  // asks before it makes the samples; an extra check earlier on would move the point of
  // cancellation.
  skeletons->Build(Input(fluids, 0.05), [&] { return ++asked > 2; });
  EXPECT_FALSE(skeletons->IsEmpty());
  EXPECT_TRUE(skeletons->GetSamples().empty());
  EXPECT_FALSE(log.Contains(2, L""));
}

TEST_F(SkeletonBuildingTest, FailuresAreLoggedAndLeaveNothing) {
  auto skeletons = CreateSkeletons();
  testing::LogCapture log;
  // No bodies is an ordinary case: the result is empty and nothing is logged.
  skeletons->Build(Input({}, 0.05), [] { return false; });
  EXPECT_TRUE(skeletons->IsEmpty());
  EXPECT_TRUE(log.lines().empty());
  // A host body is no kernel body.
  skeletons->Build(Input(TopolBodyArray{Box(1, 1, 1)}, 0.05), [] { return false; });
  EXPECT_TRUE(skeletons->IsEmpty());
  EXPECT_TRUE(log.Contains(2, L"bad_any_cast"));
  // An empty cancel check.
  skeletons->Build(Input(ExampleFluids("straight_pipe.json"), 0.05), {});
  EXPECT_TRUE(skeletons->IsEmpty());
  EXPECT_TRUE(log.Contains(2, L"call to empty boost::function"));
  // A kernel solid that keeps no sweeps: the builder has nothing to read, and the whole set is empty.
  BRepPrimAPI_MakeBox box(1, 1, 1);
  TopolBodyArray bodies = ExampleFluids("straight_pipe.json");
  // The box joins a pipe that builds well by itself, so an empty result shows that one unusable
  // body discards the skeletons of the others too.
  bodies.push_back(VRXTopolImpl::WrapBody(VRXTopolImpl::MakeBody(box.Shape())));
  skeletons->Build(Input(bodies, 0.05), [] { return false; });
  EXPECT_TRUE(skeletons->IsEmpty());
}

/// A face of the kernel whose measures are given, any of them failing on request.
class MeasuredFace final : public VRX::IFace {
 public:
  // Each flag makes one measurement fail; with all of them false the face measures as a 10 x 1
  // rectangle.
  bool failArea = false, failBox = false, noEdges = false;
  long GetSurface(boost::shared_ptr<VRX::ISurface>&) override { return 2; }
  long GetLoops(znq_shared_array<boost::shared_ptr<VRX::ILoop>>& loops) override {
    loops.clear();
    loops.push_back(boost::shared_ptr<VRX::ILoop>(new Loop(noEdges)));
    return 0;
  }
  long GetArea(double& area) override {
    // The value is written even when the call reports failure, so only the return code tells the
    // filter that the area cannot be used.
    area = 10;
    return failArea ? 3 : 0;
  }
  long GetBox(double box[6]) override {
    const double b[6] = {0, 0, 0, 10, 1, 0};
    for (int i = 0; i < 6; ++i) box[i] = b[i];
    return failBox ? 3 : 0;
  }
  long GetNormal(double[3]) override { return 2; }
  long GetPoint(double[3]) override { return 2; }
  long GetIds(znq_shared_array<int>&) override { return 2; }
  long SetId(int) override { return 2; }

 private:
  /// A straight edge of length 11 (half the perimeter of a 10 x 1 rectangle), twice.
  struct Curve final : VRX::ICurve {
    long GetLength(double start, double end, double accuracy, double& length) override {
      EXPECT_EQ(accuracy, 0.9);
      length = end - start;
      return 0;
    }
    long Evaluate(double, double[3]) override { return 2; }
  };
  struct Edge final : VRX::IEdge {
    long GetParameterRange(double& start, double& end) override {
      // The range starts at 1 and not at 0, so the length 11 comes out only if both ends are
      // passed on; two such edges give the perimeter 22.
      start = 1;
      end = 12;
      return 0;
    }
    long GetCurve(boost::shared_ptr<VRX::ICurve>& curve) override {
      curve.reset(new Curve);
      return 0;
    }
  };
  struct Loop final : VRX::ILoop {
    explicit Loop(bool empty) : empty_(empty) {}
    long GetEdges(znq_shared_array<VRX::LoopEdge>& edges) override {
      edges.clear();
      // An empty loop still counts as a successful call, but leaves a perimeter of 0, for which
      // the ratio of area to perimeter has no value.
      if (!empty_)
        for (int i = 0; i < 2; ++i) edges.push_back(VRX::LoopEdge{boost::shared_ptr<VRX::IEdge>(new Edge), true});
      return 0;
    }
    bool empty_;
  };
};

TEST(OpeningFilter, AFaceThatCannotBeMeasuredFailsTheFilterAndChangesNothing) {
  auto good = boost::shared_ptr<MeasuredFace>(new MeasuredFace);
  OpeningArray openings{good};
  ASSERT_TRUE(FilterOpeningFaces(openings, boost::none));  // 10 / 22 / 10 = 0.045: kept
  ASSERT_EQ(openings.size(), 1u);
  for (int fault = 0; fault < 3; ++fault) {
    SCOPED_TRACE(fault);
    auto bad = boost::shared_ptr<MeasuredFace>(new MeasuredFace);
    bad->failArea = fault == 0;
    bad->failBox = fault == 1;
    bad->noEdges = fault == 2;
    // The bad face stands between two good ones, so a filter that changed the array while still
    // measuring could be caught. All three must remain after the failure.
    OpeningArray some{good, bad, good};
    EXPECT_FALSE(FilterOpeningFaces(some, boost::none));
    EXPECT_EQ(some.size(), 3u);
  }
}

TEST_F(SkeletonBuildingTest, AHostWallConvertedToTheKernelKeepsItsSweeps) {
  const auto walls = ExampleWalls("y_120.json");
  const auto kernel = walls[0]->ToVRXBody();  // through the kernel session's foreign conversion
  ASSERT_TRUE(kernel);
  boost::any host;
  kernel->GetHostObject(host);
  // The pointer form of any_cast gives null on a wrong type instead of throwing, so a wall still
  // held as a host body fails the assertion cleanly.
  ASSERT_NE(boost::any_cast<boost::shared_ptr<VRX::IBody>>(&host), nullptr);
  auto fluid = CreateFluidBodies();
  ASSERT_EQ(fluid->Create(TopolBodyArray{kernel}, {}), 1u);
  auto skeletons = CreateSkeletons();
  skeletons->Build(Input(fluid->Bodies(), 0.05), [] { return false; });
  // Three sampled segments mean that the builder could read the sweeps after the conversion; a
  // kernel solid without them leaves the skeletons empty.
  EXPECT_EQ(skeletons->GetSamples().size(), 3u);
}

TEST_F(SkeletonBuildingTest, EveryExampleGivesOneSkeletonWithSamples) {
  struct Case {
    const char* name;
    std::size_t segments, nodes;
  };
  // Every row has one node more than segments, as for a connected line without closed loops. The
  // counts alone do not tell a chain such as the bend from a junction: both have 3 segments and 4
  // nodes.
  const Case cases[] = {{"straight_pipe.json", 1, 2}, {"bend.json", 3, 4},  {"mitre_90.json", 2, 3},
                        {"mitre_30.json", 2, 3},      {"step.json", 2, 3},  {"cone_7.json", 3, 4},
                        {"cone_14.json", 3, 4},       {"t_junction.json", 3, 4}, {"y_120.json", 3, 4},
                        {"assembly.json", 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto skeletons = CreateSkeletons();
    skeletons->Build(Input(ExampleFluids(c.name), 0.05), [] { return false; });
    ASSERT_EQ(skeletons->GetSkeletons().size(), 1u);
    znq_shared_array<boost::shared_ptr<ISkeletonSegment>> segments;
    znq_shared_array<boost::shared_ptr<ISkeletonNode>> nodes;
    skeletons->GetSkeletons()[0]->GetSegments(segments);
    skeletons->GetSkeletons()[0]->GetNodes(nodes);
    EXPECT_EQ(segments.size(), c.segments);
    EXPECT_EQ(nodes.size(), c.nodes);
    // Samples are kept per segment, so a segment that was built but not sampled shows up as a
    // smaller map.
    EXPECT_EQ(skeletons->GetSamples().size(), c.segments);
  }
}

}  // namespace
}  // namespace cad_abstraction
