// Cross-section corrections and the topology check.
#include "panels/cad_abstraction/cross_sections.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/tests/sample_builders.h"

namespace cad_abstraction {
namespace {

using testing::At;

// Reduces samples to their radii so that a test can compare a whole line at once.
std::vector<double> Radii(const std::vector<Sample>& s) {
  std::vector<double> r;
  for (const auto& x : s) r.push_back(x.GetCrossSection().Radius);
  return r;
}

// Both ends start with radius 5 and the middle sample with 0.5; the correction must overwrite the
// ends and leave the middle alone.
TEST(EndCorrection, ThreeSamplesTakeTheMiddleSection) {
  auto line = topol::MakeLine(
      {At(0, {0, 0, 0}, {1, 0, 0}, 5), At(5, {5, 0, 0}, {1, 0, 0}, 0.5), At(10, {10, 0, 0}, {1, 0, 0}, 5)});
  CorrectLineEndCrossSections(line);
  EXPECT_EQ(Radii(line->Samples()), (std::vector<double>{0.5, 0.5, 0.5}));
}

TEST(EndCorrection, ShortLinesAndUnsetSectionsStayAsTheyAre) {
  // Every sample lies within 1.5 mean diameters of an end.
  auto shortLine = topol::MakeLine({At(0, {0, 0, 0}, {1, 0, 0}, 2), At(1, {1, 0, 0}, {1, 0, 0}, 1),
                                    At(2, {2, 0, 0}, {1, 0, 0}, 1), At(3, {3, 0, 0}, {1, 0, 0}, 2)});
  CorrectLineEndCrossSections(shortLine);
  EXPECT_EQ(Radii(shortLine->Samples()), (std::vector<double>{2, 1, 1, 2}));
  auto samples = testing::AlongX({0, 5, 10, 15, 20}, {0, 0, 0}, 0.5);
  samples[0].SetCrossSection(CrossSection{3, 0, true});
  // One unset section in the middle is enough to stop the correction: the odd radius 3 at the
  // start must survive although the line is 20 long.
  samples[2].SetCrossSection(CrossSection{});
  auto withUnset = topol::MakeLine(samples);
  CorrectLineEndCrossSections(withUnset);
  EXPECT_EQ(withUnset->Samples()[0].GetCrossSection().Radius, 3);
}

// The cases bracket each limit from both sides: the angle between 14 and 16 and between 160 and
// 170 degrees, and the step in L between 0.09 and 0.11. A near reversal of direction does not
// count as a corner.
TEST(CornerTest, AnglesAndDistances) {
  const double deg = 3.141592653589793 / 180;
  struct Case {
    double angle;
    double dl;
    bool corner;
  } cases[] = {{14, 0.01, false},  {16, 0.01, true}, {160, 0.01, true},
               {170, 0.01, false}, {90, 0.09, true}, {90, 0.11, false}};
  for (const auto& c : cases) {
    // Both samples sit at the same point, so only their L values and tangents can decide the
    // result.
    const Sample a = At(1, {0, 0, 0}, {1, 0, 0}, 0.5);
    const Sample b = At(1 + c.dl, {0, 0, 0}, {std::cos(c.angle * deg), std::sin(c.angle * deg), 0}, 0.5);
    EXPECT_EQ(IsCorner(a, b), c.corner) << c.angle << " " << c.dl;
  }
}

TEST(CornerCorrection, SamplesNearTheCornerTakeTheDuctSection) {
  // Builds an L-shaped line that runs along x and then along y. The two samples on each side of
  // the turn have radius 2 and the rest 0.5.
  std::vector<Sample> s;
  for (int i = 0; i <= 10; ++i) s.push_back(At(i, {double(i), 0, 0}, {1, 0, 0}, i >= 9 ? 2.0 : 0.5));
  for (int i = 0; i <= 10; ++i) s.push_back(At(10.05 + i, {10, 0.05 + i, 0}, {0, 1, 0}, i <= 1 ? 2.0 : 0.5));
  // Index 10 is the last sample of the first leg. The next one lies 0.05 further in L with its
  // tangent turned by 90 degrees, so a corner is named by the sample before the turn.
  EXPECT_EQ(FindCornerSamples(s, 0, s.size()), (std::vector<std::size_t>{10}));
  auto line = topol::MakeLine(s);
  CorrectCornerCrossSections(line);
  for (const double r : Radii(line->Samples())) EXPECT_EQ(r, 0.5);
  // A straight line has no corner and is left alone.
  auto straight = topol::MakeLine(testing::AlongX({0, 1, 2, 3}));
  straight->Samples()[1].SetCrossSection(CrossSection{7, 0, true});
  CorrectCornerCrossSections(straight);
  EXPECT_EQ(straight->Samples()[1].GetCrossSection().Radius, 7);
}

TEST(CorrectCrossSectionsRule, SidesAndThresholds) {
  auto s = testing::AlongX({0, 1, 2, 3, 4, 5});
  // Each radius equals its sample's index, so the expected lists show which sample a section was
  // copied from.
  for (std::size_t i = 0; i < s.size(); ++i) s[i].SetCrossSection(CrossSection{double(i), 0, true});
  // Taken once from the uncorrected samples, so every call below works with the same diameters.
  const auto d = SampleDiameters(s, 0, s.size());
  auto front = s;
  CorrectCrossSections(front, 0, front.size(), d, kFront, 1.5);
  // The sample at L 2 is the first more than 1.5 from the start, and its section replaces those at
  // L 0 and 1. From the back, L 3 plays the same part for 4 and 5.
  EXPECT_EQ(Radii(front), (std::vector<double>{2, 2, 2, 3, 4, 5}));
  auto back = s;
  CorrectCrossSections(back, 0, back.size(), d, kBack, 1.5);
  EXPECT_EQ(Radii(back), (std::vector<double>{0, 1, 2, 3, 3, 3}));
  auto none = s;
  CorrectCrossSections(none, 0, none.size(), d, kNoSide, 1.5);
  // The line is only 5 long, so a threshold of 10 leaves no sample to copy from and both sides
  // stay unchanged.
  CorrectCrossSections(none, 0, none.size(), d, kBothSides, 10);  // nobody beyond the threshold
  EXPECT_EQ(Radii(none), Radii(s));
}

TEST(CheckTopology, DanglingReferencesAndShortLines) {
  const auto a = topol::MakeLine(testing::AlongX({0, 1}));
  const auto b = topol::MakeLine(testing::AlongX({0, 1}));
  const auto joint = topol::MakeJoint({a, b});
  const CancelCheck never = [] { return false; };
  EXPECT_NO_THROW(CheckTopology({a, b}, {joint}, never));
  // The joint still refers to b, which is missing from the list of lines, and that must be
  // reported.
  EXPECT_THROW(CheckTopology({a}, {joint}, never), invalid_topology);
  const auto single = topol::MakeLine(testing::AlongX({0}));
  EXPECT_THROW(CheckTopology({single}, {}, never), invalid_topology);
  // A cancel before the first joint checks nothing.
  EXPECT_NO_THROW(CheckTopology({single}, {joint}, [] { return true; }));
}

}  // namespace
}  // namespace cad_abstraction
