// The rounding of plane positions, the box a selection spans, and the stored table layout.
#include "panels/engineering/control_planes/plane_math.h"
#include "panels/engineering/control_planes/planes_host.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "common/services/product_settings.h"

namespace engineering::control_planes {
namespace {

// Shown and stored lengths are equal here, so the cases using these units test the rounding alone.
const LengthUnits kMetres{[](double v) { return std::optional<double>(v); },
                          [](double v) { return std::optional<double>(v); }};

Box Cube(double side) { return Box{{0, 0, 0}, {side, side, side}}; }

// The number of decimals follows the scene's size, not the coordinate: 0.0001234567 keeps five in
// a cube of 0.0004, while 12.34567 keeps three in a cube of 100. The tolerance is there because
// decimal fractions are rarely exact in a double.
TEST(RoundCoordinate, KeepsDecimalsThatSuitTheModel) {
  const struct {
    double x;
    Box scene;
    double expected;
  } cases[] = {
      {0.1234567, Cube(0.05), 0.123},      // size 0.05: w = -1, 3 decimals
      {0.0025, Cube(0.05), 0.002},         // a half rounds down
      {0.0001234567, Cube(0.0004), 0.00012},  // size about 0.0004: w = -3, 5 decimals
      {12.34567, Cube(100), 12.346},       // large models keep 3 decimals
      {0, Cube(1), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(RoundCoordinate(c.x, c.scene, kMetres), c.expected, 1e-12);
  }
}

// A side of zero (flat) or below zero (inverted) gives no size to derive decimals from, so the
// coordinate must come back exactly as it went in, hence the comparison without tolerance.
TEST(RoundCoordinate, AFlatOrEmptySceneLeavesTheCoordinate) {
  const Box flat{{0, 0, 0}, {1, 1, 0}};
  const Box inverted{{1, 1, 1}, {0, 0, 0}};
  const Box empty{};
  for (const Box& b : {flat, inverted, empty}) {
    const double r = RoundCoordinate(0.123456789, b, kMetres);
    EXPECT_FALSE(std::isnan(r));
    EXPECT_EQ(r, 0.123456789);
  }
}

TEST(RoundCoordinate, AFailedConversionLeavesTheCoordinate) {
  LengthUnits failing = kMetres;
  failing.fromDisplay = [](double) { return std::optional<double>(); };
  EXPECT_EQ(RoundCoordinate(0.1234567, Cube(0.05), failing), 0.1234567);
  failing = kMetres;
  // Fails only above 0.04, so the coordinate 0.01234567 still converts and the cube's side of 0.05
  // does not: one failed conversion is enough to give up the rounding.
  failing.toDisplay = [](double v) { return v > 0.04 ? std::optional<double>() : std::optional<double>(v); };
  EXPECT_EQ(RoundCoordinate(0.01234567, Cube(0.05), failing), 0.01234567);
  // Millimetres shown: rounded in millimetres, handed back in metres.
  const LengthUnits mm{[](double v) { return std::optional<double>(v * 1000); },
                       [](double v) { return std::optional<double>(v / 1000); }};
  // 0.0123456789 m is 12.3456789 mm, which rounds to 12.346 mm and returns as 0.012346 m. Three
  // decimals applied in metres would give 0.012.
  EXPECT_NEAR(RoundCoordinate(0.0123456789, Cube(0.05), mm), 0.012346, 1e-12);
}

TEST(BoxUnion, SpansEveryBoxFromTheFirst) {
  const auto u = UnionOfBoxes({Box{{0, 0, 0}, {1, 1, 1}}, Box{{2, 5, 0}, {3, 6, 1}}});
  ASSERT_TRUE(u);
  EXPECT_EQ(*CentreOnAxis(*u, 1), 3);  // from 0 to 6
  // Boxes away from the origin: the union does not reach back to zero.
  const auto far = UnionOfBoxes({Box{{10, 10, 10}, {11, 12, 13}}, Box{{12, 10, 10}, {14, 12, 13}}});
  ASSERT_TRUE(far);
  // X runs from 10 to 14 with its middle at 12. A union grown from a zeroed box would have its
  // minimum at 0 and its middle at 7.
  EXPECT_EQ(far->min[0], 10);
  EXPECT_EQ(*CentreOnAxis(*far, 0), 12);
  // Axes are numbered 0 to 2; an index past them yields an empty optional instead of a read beyond
  // the arrays.
  EXPECT_FALSE(CentreOnAxis(*far, 3));
}

// One missing box voids the whole union, even beside a good one, because a middle taken from the
// remaining boxes would put the plane in the wrong place without notice.
TEST(BoxUnion, AFailedBodyGivesNoPlane) {
  EXPECT_FALSE(UnionOfBoxes({}));
  EXPECT_FALSE(UnionOfBoxes({std::nullopt}));
  EXPECT_FALSE(UnionOfBoxes({Box{{1, 1, 1}, {2, 2, 2}}, std::nullopt}));
}

TEST(Ratio, BelowOneShowsAsANegativeReciprocal) {
  const struct {
    double ratio, shown;
  } cases[] = {{0.5, -2}, {0.25, -4}, {1, 1}, {2, 2}, {1.5, 1.5}};
  // Each pair is checked both ways: 0.5 shows as -1 / 0.5 = -2, and -2 reads back as -1 / -2 =
  // 0.5.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RatioForDisplay(c.ratio), c.shown) << c.ratio;
    EXPECT_DOUBLE_EQ(*RatioFromDisplay(c.shown), c.ratio) << c.shown;
  }
  // Any negative value is a reciprocal, one between -1 and 0 too.
  EXPECT_DOUBLE_EQ(*RatioFromDisplay(-0.5), 2);
  // Such input does not return in the form it was typed: -0.25 is stored as 4, and ratios of one
  // or more are shown as they are.
  EXPECT_DOUBLE_EQ(*RatioFromDisplay(-0.25), 4);
  for (double bad : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(RatioFromDisplay(bad)) << bad;
}

TEST(CellCounts, AreCheckedBeforeNarrowing) {
  // Fractions are cut off, not rounded. Zero passes at this level; it is the table that refuses a
  // typed 0, with message 14076.
  EXPECT_EQ(*CellCountOf(7.9), 7);
  EXPECT_EQ(*CellCountOf(0), 0);
  for (double bad : {-1.0, 3e9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(CellCountOf(bad)) << bad;
  // The index names the interval whose count the third argument replaces, so its old 5000 drops
  // out of the sum: 40000 + 50000 + 10000 = 100000, which is still allowed, and one more cell is
  // refused.
  const std::vector<double> cells{40000, 50000, 5000};
  EXPECT_TRUE(AxisCellsWithinLimit(cells, 2, 10000));   // exactly 100000
  EXPECT_FALSE(AxisCellsWithinLimit(cells, 2, 10001));
  EXPECT_FALSE(AxisCellsWithinLimit(cells, 0, 1e12));  // would wrap when narrowed blindly
  EXPECT_FALSE(AxisCellsWithinLimit(cells, 0, std::numeric_limits<double>::quiet_NaN()));
  // Index 3 lies past the three intervals and is refused, not treated as an added one.
  EXPECT_FALSE(AxisCellsWithinLimit(cells, 3, 1));
}

// Gives each test its own empty settings store in a temporary folder, so a first start without a
// stored layout can be reproduced and no test sees another's value.
class TableType : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string, and the
    // folder's name is known only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "cp-table-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    folder_ = pattern;
    setenv("TARNWELL_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
  }
  void TearDown() override {
    // With an error code remove_all reports failure without throwing, so a folder that cannot be
    // deleted does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path folder_;
};

TEST_F(TableType, StartsWithIntervalsAndRemembersTheChoice) {
  std::uint32_t stored = 7;
  // Must come before the first ReadTableType, since that call stores the default of 1 when it
  // finds nothing.
  EXPECT_FALSE(services::ReadProductDword(L"CPTableType", L"", stored));
  EXPECT_EQ(ReadTableType(), kIntervalLayout);
  ASSERT_TRUE(services::ReadProductDword(L"CPTableType", L"", stored));
  EXPECT_EQ(stored, 1u);
  ASSERT_TRUE(WriteTableType(kPlaneLayout));
  EXPECT_EQ(ReadTableType(), kPlaneLayout);
  // Only 0 selects the plane layout. The 0xFFFFFFFF case, -1 as a signed number, has to stay last:
  // the check after the loop reads what ReadTableType left in its place.
  const struct {
    std::uint32_t value;
    int command;
  } cases[] = {{0, kPlaneLayout}, {1, kIntervalLayout}, {5, kIntervalLayout}, {0xFFFFFFFFu, kIntervalLayout}};
  for (const auto& c : cases) {
    ASSERT_TRUE(services::WriteProductDword(L"CPTableType", L"", c.value));
    EXPECT_EQ(ReadTableType(), c.command) << c.value;
  }
  // -1 was replaced by the interval layout.
  ASSERT_TRUE(services::ReadProductDword(L"CPTableType", L"", stored));
  EXPECT_EQ(stored, 1u);
}

}  // namespace
}  // namespace engineering::control_planes

namespace engineering::control_planes {
namespace {

TEST(PlaneFromSelection, EachSelectionKindPlacesItsPlane) {
  // The second box has a different middle on each axis (2.5, 5.5 and 0.5), so a mix-up of axes
  // changes the result.
  const Box a{{0, 0, 0}, {1, 1, 1}}, b{{2, 5, 0}, {3, 6, 1}};
  auto with = [](int type) {
    SelectedObject s;
    s.type = type;
    return s;
  };
  // Two faces, Y current: the middle of the union (0 to 6).
  SelectedObject faces = with(2);
  faces.boxes = {a, b};
  EXPECT_EQ(PlaneFromSelection(faces, 1).position, std::optional<double>(3));
  SelectedObject edge = with(1);
  edge.boxes = {b};
  EXPECT_EQ(PlaneFromSelection(edge, 0).position, std::optional<double>(2.5));
  SelectedObject body = with(76);
  body.boxes = {b};
  EXPECT_EQ(PlaneFromSelection(body, 2).position, std::optional<double>(0.5));
  SelectedObject vertex = with(3);
  vertex.point = std::array<double, 3>{0.25, 0.5, 0.75};
  EXPECT_EQ(PlaneFromSelection(vertex, 2).position, std::optional<double>(0.75));
  SelectedObject component = with(20);
  component.boxes = {a, b};
  EXPECT_EQ(PlaneFromSelection(component, 0).position, std::optional<double>(1.5));
  // A datum plane across the axis places a plane through its point; another is refused.
  SelectedObject datum = with(4);
  datum.planePoint = std::array<double, 3>{0.4, 0.1, 0.2};
  // The normal is neither of unit length nor pointing in the positive direction: only its line has
  // to run along the axis. The plane then takes the point's Z, 0.2.
  datum.planeNormal = std::array<double, 3>{0, 0, -2};
  EXPECT_EQ(PlaneFromSelection(datum, 2).position, std::optional<double>(0.2));
  // The same normal has no X part, so on axis 0 there is no single position to take, and the
  // caller gets a message number and a result code instead.
  const Placement refused = PlaneFromSelection(datum, 0);
  EXPECT_FALSE(refused.position);
  EXPECT_EQ(refused.message, 45161);
  EXPECT_EQ(refused.result, 3);
}

TEST(PlaneFromSelection, WhatGivesNoBoxPlacesNothing) {
  SelectedObject faces;
  faces.type = 2;
  faces.boxes = {Box{{2, 2, 2}, {3, 3, 3}}, std::nullopt};  // one face's box failed
  EXPECT_FALSE(PlaneFromSelection(faces, 0).position);
  faces.boxes.clear();
  EXPECT_FALSE(PlaneFromSelection(faces, 0).position);
  SelectedObject sketch;
  sketch.type = 9;  // another kind: no plane at the origin
  EXPECT_FALSE(PlaneFromSelection(sketch, 0).position);
  SelectedObject component;
  component.type = 20;
  // A component selection without its component ends with the same result code, 3, as the refused
  // datum plane.
  component.hasComponent = false;
  EXPECT_EQ(PlaneFromSelection(component, 0).result, 3);
}

}  // namespace
}  // namespace engineering::control_planes
