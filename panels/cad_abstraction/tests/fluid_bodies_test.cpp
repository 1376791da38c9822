#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "panels/cad_abstraction/fluid_bodies.h"
#include "panels/cad_abstraction/tests/geometry_fixture.h"
#include "panels/cad_abstraction/tests/log_capture.h"

namespace cad_abstraction {
namespace {

using testing::FacesOf;
using testing::kPi;

/// Sets QVD_CAD2YK_FLUID_VOL_TOLERANCE (or unsets it) while it lives.
class ToleranceVariable {
 public:
  explicit ToleranceVariable(const char* value) {
    // The old value is copied into a string before the change, since setenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(kName)) previous_ = old;
    if (value) setenv(kName, value, 1);
    else unsetenv(kName);
  }
  ~ToleranceVariable() {
    // An empty optional means the variable was not set at all, so it is unset again instead of
    // being left as an empty text. This keeps one test's tolerance from reaching the next.
    if (previous_) setenv(kName, previous_->c_str(), 1);
    else unsetenv(kName);
  }

 private:
  static constexpr const char* kName = "QVD_CAD2YK_FLUID_VOL_TOLERANCE";
  std::optional<std::string> previous_;
};

class FluidBodiesTest : public testing::HostTest {};

TEST_F(FluidBodiesTest, TheVolumeFilterFollowsTheVariable) {
  const auto big = Box(10, 10, 1), middle = Box(5, 1, 1), small = Box(0.5, 1, 1);  // 100, 5, 0.5
  const TopolBodyArray bodies{big, middle, small};
  struct Case {
    const char* value;
    std::vector<boost::shared_ptr<IZNQTopolBody>> kept;
  };
  // The value is a fraction of the largest volume, here 100. Unset gives a limit of 1, which drops
  // 0.5; 0.1 gives 10, which leaves only the 100; 0.001 gives 0.1, which keeps all three.
  const Case cases[] = {
      {nullptr, {big, middle}},         // 1 % of the largest
      {"0.1", {big}},
      {"0.001", {big, middle, small}},
      {"abc", {big, middle, small}},    // no number: 0, every positive volume
      {"nan", {big, middle, small}},    // no finite number either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    ToleranceVariable variable(c.value);
    const TopolBodyArray kept = FilterByVolume(bodies);
    EXPECT_EQ(std::vector<boost::shared_ptr<IZNQTopolBody>>(kept.begin(), kept.end()), c.kept);
  }
}

TEST_F(FluidBodiesTest, KeptBodiesStayInTheOrderTheyWereMadeOnEveryRun) {
  ToleranceVariable variable(nullptr);
  TopolBodyArray bodies;
  // Widths run 1 to 5 and repeat, so several bodies share a volume and neither a sort by volume
  // nor a lookup by it could pass. The smallest volume, 1, is far above 1 % of 5, so none is
  // dropped.
  for (int i = 0; i < 12; ++i) bodies.push_back(Box(1 + i % 5, 1, 1));
  // Reversed order in, reversed order out: the order never depends on where bodies live.
  TopolBodyArray reversed;
  // The test comes before the decrement, so the unsigned index stops at 0 without wrapping.
  for (std::size_t i = bodies.size(); i-- > 0;) reversed.push_back(bodies[i]);
  for (int run = 0; run < 20; ++run) {
    const TopolBodyArray kept = FilterByVolume(reversed);
    ASSERT_EQ(kept.size(), bodies.size());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], reversed[i]);
  }
  // A body given twice counts once, at its first place.
  const TopolBodyArray twice = FilterByVolume(TopolBodyArray{bodies[3], bodies[1], bodies[3]});
  EXPECT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0], bodies[3]);
}

TEST_F(FluidBodiesTest, AFailedMassPropertyQueryCountsAsNoVolume) {
  ToleranceVariable variable("abc");  // every positive volume is kept
  const auto big = Box(10, 10, 1), other = Box(5, 1, 1);
  testing::LogCapture log;
  // The second query fails; it must not inherit the first body's figures.
  cadhost::testing::InjectFault("IGetMassProperties", cadhost::testing::Fault::Fail, 1, 1);
  // With a limit of 0 the second box would stay if it had its own volume of 5 or the first one's
  // 100. Only a volume of 0 drops it.
  const TopolBodyArray kept = FilterByVolume(TopolBodyArray{big, other});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], big);
  EXPECT_TRUE(log.Contains(0, L"volume=100"));
  EXPECT_TRUE(log.Contains(0, L"volume=0"));
  EXPECT_EQ(BodyVolume(nullptr), 0);
  EXPECT_TRUE(FilterByVolume({}).empty());
}

TEST_F(FluidBodiesTest, CreateFindsOneFluidBodyPerFlowPath) {
  ToleranceVariable variable(nullptr);
  auto fluid = CreateFluidBodies();
  EXPECT_EQ(fluid->Create({}, {}), 0u);
  EXPECT_TRUE(fluid->IsEmpty());
  std::vector<int> progress;
  EXPECT_EQ(fluid->Create(ExampleWalls("assembly.json"), [&](int p) { progress.push_back(p); return true; }), 1u);
  EXPECT_FALSE(progress.empty());
  EXPECT_EQ(fluid->Count(), 1u);
  double density = 1, props[12];
  ASSERT_EQ(fluid->Get(0)->GetMassProperties(density, props), 0);
  // Index 3 holds the volume. The expected value is a duct of radius 0.05 along a length of 2 plus
  // a quarter circle of radius 0.3, together about 2.471, which makes about 0.0194.
  EXPECT_NEAR(props[3], kPi * 0.05 * 0.05 * (2 + 0.3 * kPi / 2), 1e-9);
  boost::any host;
  fluid->Get(0)->GetHostObject(host);
  // Given a pointer, any_cast returns null for another type instead of throwing, so this checks
  // the type held.
  EXPECT_NE(boost::any_cast<boost::shared_ptr<VRX::IBody>>(&host), nullptr);
  // Plain boxes enclose no cavity: nothing, and what was there is gone.
  EXPECT_EQ(fluid->Create(TopolBodyArray{Box(1, 1, 1)}, {}), 0u);
  EXPECT_TRUE(fluid->IsEmpty());
}

TEST_F(FluidBodiesTest, GetAndRemoveByIndex) {
  auto fluid = CreateFluidBodies();
  auto parts = sweep::LoadModel(std::string(CAD1D_EXAMPLES) + "/straight_pipe.json");
  parts.push_back(parts.front());
  for (auto& v : parts[1].vertices) v[1] += 1;  // a second pipe beside the first
  // Copies the unshifted first pipe again, so the shift of 2 below puts the third pipe beside the
  // second, not on top of it.
  parts.push_back(parts.front());
  for (auto& v : parts[2].vertices) v[1] += 2;
  ASSERT_EQ(fluid->Create(Walls(parts), {}), 3u);
  const auto first = fluid->Get(0), third = fluid->Get(2);
  EXPECT_FALSE(fluid->Get(3));
  // Index 3 is one past the last body: Get returns null for it and Remove leaves the list alone.
  fluid->Remove(3);
  EXPECT_EQ(fluid->Count(), 3u);
  fluid->Remove(1);
  ASSERT_EQ(fluid->Count(), 2u);
  // Removal closes the gap, so the former third body moves to index 1 and indexes held from before
  // no longer fit.
  EXPECT_EQ(fluid->Get(0), first);
  EXPECT_EQ(fluid->Get(1), third);
  EXPECT_EQ(fluid->Bodies().size(), 2u);
}

TEST_F(FluidBodiesTest, FacesAreSortedIntoPlanarOpeningsAndTheRest) {
  auto fluid = CreateFluidBodies();
  ASSERT_EQ(fluid->Create(ExampleWalls("t_junction.json"), {}), 1u);
  const ClassifiedFaces classified = fluid->ClassifyFaces([](const boost::shared_ptr<IZNQTopolFace>& face) {
    cad_to_ode::face record;
    face->GetArea(record.area);
    return record;
  });
  ASSERT_EQ(classified.size(), 1u);
  EXPECT_EQ(classified[0].first.size(), 3u);  // three caps
  // A cap has an area of about 0.00785, below the 0.01 that each wall must exceed, so a face in
  // the wrong list fails one of the two loops.
  for (const auto& f : classified[0].first) EXPECT_NEAR(f.area, kPi * 0.05 * 0.05, 1e-9);
  EXPECT_FALSE(classified[0].second.empty());
  for (const auto& f : classified[0].second) EXPECT_GT(f.area, 0.01);  // duct walls
  // Calling an empty std::function throws, and ClassifyFaces lets that exception through to its
  // caller.
  EXPECT_THROW(fluid->ClassifyFaces({}), std::bad_function_call);
}

TEST_F(FluidBodiesTest, SmallPlanarFacesAreInNeitherList) {
  // Areas as the describer reports them: 200, 3 and 1.5 for the three caps of a junction.
  auto fluid = CreateFluidBodies();
  ASSERT_EQ(fluid->Create(ExampleWalls("t_junction.json"), {}), 1u);
  int planar = 0;
  // The filter goes by the area in the returned record, not by the real face, so the test can
  // choose sizes freely. Of these, 200 and 3 are kept and 1.5 is dropped.
  const double areas[] = {200, 3, 1.5};
  const ClassifiedFaces classified = fluid->ClassifyFaces([&](const boost::shared_ptr<IZNQTopolFace>& face) {
    cad_to_ode::face record;
    boost::shared_ptr<IZNQTopolSurface> surface;
    int type = 0;
    face->GetSurface(surface);
    surface->GetType(type);
    // Surface type 4001 marks the planar faces. The remainder keeps the index inside the array
    // even if the describer is called more than three times. The other faces report 1, less than
    // the dropped 1.5, and still appear in the second list, so size matters only for planar ones.
    record.area = type == 4001 ? areas[planar++ % 3] : 1;
    return record;
  });
  ASSERT_EQ(classified[0].first.size(), 2u);
  EXPECT_EQ(classified[0].first[0].area, 200);
  EXPECT_EQ(classified[0].first[1].area, 3);
  for (const auto& f : classified[0].second) EXPECT_EQ(f.area, 1);
}

}  // namespace
}  // namespace cad_abstraction
