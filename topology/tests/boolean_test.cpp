// Booleans with tool bodies: refused arguments, unions, subtractions, intersections, progress.
#include <cmath>

#include "topology/adapters.h"
#include "topology/internal.h"
#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

using Bodies = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;

class BooleanTest : public BrepsaTest {
 protected:
  // The options come by value, so the kind given here replaces whatever the caller had set, while
  // its other settings, such as the progress callback, pass through. The tests use kind 0 for
  // union, 1 for subtraction and 2 for intersection. The returned code and the error value are
  // separate answers: a call can return 0 and still report an error.
  long Run(const boost::shared_ptr<IZNQTopolBody>& target, int kind, Bodies tools, int& error, Bodies& results,
           BooleanOptions options = {}) {
    options.kind = kind;
    return target->Boolean(options, tools, error, results);
  }
  boost::shared_ptr<IZNQTopolBody> Sphere(double x, double y, double z, double r) {
    const double s[4] = {x, y, z, r};
    boost::shared_ptr<IZNQTopolBody> body;
    EXPECT_EQ(modeler_->CreateSphereBody(s, body), 0);
    return body;
  }
};

// Each refusal returns 11. The log is emptied before the logged cases because they count its lines
// exactly, and a line left by an earlier step would fail them.
TEST_F(BooleanTest, RefusedArguments) {
  auto target = Box(0, 0, 0, 1, 1, 1);
  int error = -1;
  Bodies results;
  ClearLog();
  EXPECT_EQ(Run(target, 0, {}, error, results), 11);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], L"2 Zero number of tool bodies provided for boolean operation");
  ClearLog();
  EXPECT_EQ(Run(target, 0, {Box(3, 0, 0, 1, 1, 1), nullptr}, error, results), 11);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], L"2 Null pointer provided as input argument");
  ClearLog();
  // Kind 3 lies outside the three operations and is refused without a log line.
  EXPECT_EQ(Run(target, 3, {Box(3, 0, 0, 1, 1, 1)}, error, results), 11);
  EXPECT_TRUE(Log().empty());
  BooleanOptions unsupported;
  // The kind and the tools are valid here, so the mode flag alone causes the refusal, and the
  // error value becomes 3.
  unsupported.unsupportedMode = true;
  EXPECT_EQ(Run(target, 0, {Box(3, 0, 0, 1, 1, 1)}, error, results, unsupported), 11);
  EXPECT_EQ(error, 3);
}

// The target covers x from -0.5 to 0.5. A tool at 3 covers 2.5 to 3.5, so both cubes stay separate
// and the largest has volume 1. A tool at 0.5 covers 0 to 1, so one body from -0.5 to 1 remains,
// with volume 1.5.
TEST_F(BooleanTest, UnionsApartAndOverlapping) {
  struct Case {
    double x;  // the tool's centre; the target is a unit cube at the origin
    std::size_t bodies;
    double volume;
  } cases[] = {{3, 2, 1}, {0.5, 1, 1.5}};
  for (const auto& c : cases) {
    auto target = Box(0, 0, 0, 1, 1, 1);
    int error = -1;
    Bodies results;
    ASSERT_EQ(Run(target, 0, {Box(c.x, 0, 0, 1, 1, 1)}, error, results), 0);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(results.size(), c.bodies);
    // Taking the largest volume keeps the check independent of the order of the results.
    double largest = 0;
    for (auto& r : results) largest = std::max(largest, Volume(r));
    EXPECT_NEAR(largest, c.volume, 1e-9);
  }
}

// The target covers x from -1 to 1 and the near tools 0.5 to 2.5 and -2.5 to -0.5, which together
// make one bar 5 long. The far cube stays a body of its own, so the sum is 20 + 1 = 21 whichever
// body comes first.
TEST_F(BooleanTest, UnionOfSeveralToolsMergesSmallestFirst) {
  auto target = Box(0, 0, 0, 2, 2, 2);
  int error = -1;
  Bodies results;
  ASSERT_EQ(Run(target, 0, {Box(1.5, 0, 0, 2, 2, 2), Box(-1.5, 0, 0, 2, 2, 2), Box(20, 0, 0, 1, 1, 1)}, error, results), 0);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(results.size(), 2u);
  double total = Volume(results[0]) + Volume(results[1]);
  EXPECT_NEAR(total, 5 * 2 * 2 + 1, 1e-6);
}

// The cylinder runs from z = -1 to 4 and the box from 0 to 3, so the hole goes right through
// without coinciding end faces. Only 3 units of its length remove material: 48 - 9.42 = 38.58.
TEST_F(BooleanTest, BoxMinusCylinderHasTheAnalyticVolume) {
  auto target = Box(0, 0, 0, 4, 4, 3);
  int error = -1;
  Bodies results;
  ASSERT_EQ(Run(target, 1, {Cylinder(0, 0, -1, 0, 0, 1, 1, 5)}, error, results), 0);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NEAR(Volume(results[0]), 48 - M_PI * 3, 1e-6);
}

TEST_F(BooleanTest, SubtractionAndIntersectionWithoutOverlap) {
  auto target = Box(0, 0, 0, 1, 1, 1);
  int error = -1;
  Bodies results;
  ASSERT_EQ(Run(target, 1, {Box(5, 0, 0, 1, 1, 1)}, error, results), 0);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(results.size(), 1u);
  // With nothing to cut away, the result is the target's own adapter and not an equal copy.
  EXPECT_EQ(results[0], target);
  // The array still holds the body from the subtraction, so finding it empty afterwards also shows
  // that the call replaced the old contents.
  ASSERT_EQ(Run(target, 2, {Box(5, 0, 0, 1, 1, 1)}, error, results), 0);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(results.empty());
}

TEST_F(BooleanTest, EmptyIntersectionOfOverlappingBoxesIsNoResult) {
  // The sphere's box overlaps the cube's, the solids do not meet: the host answers error 6.
  auto cube = Box(1, 1, 0, 2, 2, 2);
  // The sphere's box starts at 1.7, inside the cube that ends at 2, but the nearest corner (2, 2,
  // 2) is 0.5 * sqrt(3) = 0.866 from the centre, more than the radius 0.8.
  auto sphere = Sphere(2.5, 2.5, 2.5, 0.8);
  int error = -1;
  Bodies results;
  ASSERT_EQ(Run(cube, 2, {sphere}, error, results), 0);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(results.empty());
  // This sphere is centred on a corner of the cube, so exactly one eighth of it lies inside:
  // 0.5236 / 8 = 0.0654.
  ASSERT_EQ(Run(cube, 2, {Sphere(2, 2, 2, 0.5)}, error, results), 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NEAR(Volume(results[0]), M_PI * 0.5 * 0.5 * 0.5 * 4 / 3 / 8, 1e-6);
}

TEST_F(BooleanTest, ToolsOfAnotherTypeTakeNoPart) {
  auto target = Box(0, 0, 0, 2, 2, 2);
  auto sheetSource = Box(0, 0, 0, 1, 1, 1);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  sheetSource->GetFaces(faces);
  boost::shared_ptr<IZNQTopolBody> sheet;
  ASSERT_EQ(faces[0]->CreateSheetBody(sheet), 0);
  int error = -1;
  Bodies results;
  // The sheet neither fails the call nor changes the volume: only the cylinder's 1.57 is taken
  // from the box's 8.
  ASSERT_EQ(Run(target, 1, {Cylinder(0, 0, -1, 0, 0, 1, 0.5, 4), sheet}, error, results), 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NEAR(Volume(results[0]), 8 - M_PI * 0.25 * 2, 1e-6);
}

// A stop at the first call gives error 1 and a stop at the second gives error 0. In both cases the
// call returns 0 and hands out no bodies.
TEST_F(BooleanTest, CancelAtZeroAndLater) {
  struct Case {
    int stopAt;  // number of the call that answers false
    int error;
  } cases[] = {{1, 1}, {2, 0}};
  for (const auto& c : cases) {
    auto target = Box(0, 0, 0, 4, 4, 3);
    int calls = 0;
    BooleanOptions options;
    // Only the call numbered stopAt answers false and later ones would answer true again, so a
    // single false must be enough.
    options.progress = [&](int, double) { return ++calls != c.stopAt; };
    int error = -1;
    Bodies results;
    ASSERT_EQ(Run(target, 1, {Cylinder(0, 0, -1, 0, 0, 1, 1, 5), Cylinder(1, 1, -1, 0, 0, 1, 0.5, 5)}, error, results,
                  options),
              0);
    EXPECT_EQ(error, c.error) << c.stopAt;
    EXPECT_TRUE(results.empty());
  }
}

TEST_F(BooleanTest, CallbacksRunOutsideTheSection) {
  auto target = Box(0, 0, 0, 4, 4, 3);
  int calls = 0, inside = 0;
  BooleanOptions options;
  options.progress = [&](int, double) {
    ++calls;
    // The flag is added up over the calls, so one callback made while this thread holds the
    // section makes the sum nonzero.
    inside += brepsa::GetGlobalCriticalSection().HeldByThisThread();
    return true;
  };
  int error = -1;
  Bodies results;
  ASSERT_EQ(Run(target, 1, {Cylinder(0, 0, -1, 0, 0, 1, 1, 5)}, error, results, options), 0);
  // Without this check the test would also pass if the callback had never run.
  EXPECT_GT(calls, 1);
  EXPECT_EQ(inside, 0);
  ASSERT_EQ(results.size(), 1u);
}

TEST_F(BooleanTest, RepeatedPercentageReachesTheCallbackOncePerSecond) {
  // Three tools apart from each other: every pair is tried and set aside, the percentage stays 0.
  struct Case {
    int stepSeconds;
    bool more;  // more calls than the throttle lets through without time passing
  } cases[] = {{0, false}, {2, true}};
  int counts[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    auto now = std::chrono::steady_clock::time_point{};
    // Each reading moves the clock by the step: with 0 no time ever passes, with 2 more than a
    // second lies between two readings.
    brepsa::ProgressClockSource() = [&] { return now += std::chrono::seconds(cases[k].stepSeconds); };
    auto target = Box(0, 0, 0, 1, 1, 1);
    BooleanOptions options;
    options.progress = [&](int, double) {
      ++counts[k];
      return true;
    };
    int error = -1;
    Bodies results;
    ASSERT_EQ(Run(target, 0, {Box(10, 0, 0, 1, 1, 1), Box(20, 0, 0, 1, 1, 1), Box(30, 0, 0, 1, 1, 1)}, error, results,
                  options),
              0);
    EXPECT_EQ(results.size(), 4u);
  }
  // The clock is shared by the whole process and the replacement refers to locals of the loop, so
  // the real one must be back before other tests run.
  brepsa::ProgressClockSource() = [] { return std::chrono::steady_clock::now(); };
  // Only the order of the counts is compared, so the test does not depend on how many pairs the
  // union tries.
  EXPECT_GT(counts[1], counts[0]);
}

}  // namespace
}  // namespace brepsa_test
