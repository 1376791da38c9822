// What the plot computes without a window: grids, data checks, camera, ticks, colours, scales.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cmath>

#include "viewer/core/functions.h"
#include "viewer/core/parameters.h"
#include "viewer/core/plot_math.h"

namespace plenaro {
namespace {

TEST(SamplingTest, GridSpansTheBoundsAndTheAxesGetTheirValuesBack) {
  DesignParameter x("x", 0, 1, 0), y("y", 10, 20, 0), z("z", 0, 1, 0);
  x.setValue(0.1);
  y.setValue(15);
  z.setValue(2);
  std::vector<DesignParameter*> params{&x, &y, &z};
  ResponseParameter r("r", new MyLinearFunction(params, 0.0, {1.0, 1.0, 100.0}, {}), 0, 1, 0);
  SampledGrid g;
  sampleResponse(x, y, r, 3, 5, g);
  ASSERT_EQ(g.xSamples.size(), 3u);
  ASSERT_EQ(g.ySamples.size(), 5u);
  EXPECT_EQ(g.xSamples.front(), 0.0f);
  EXPECT_NEAR(g.xSamples.back(), 1.0f, 1e-6);
  EXPECT_EQ(g.ySamples[2], 15.0f);
  EXPECT_FLOAT_EQ(g.zGrid[1][2], 0.5f + 15.0f + 200.0f) << "z stays at its slider value";
  EXPECT_EQ(x.value(), static_cast<double>(0.1f));
  EXPECT_EQ(y.value(), 15.0);
  // Counts below two cannot divide by zero.
  sampleResponse(x, y, r, 1, 0, g);
  EXPECT_EQ(g.xSamples.size(), 2u);
}

// A kriging plot is sampled factorised; every sample is the response's value there, in float.
TEST(SamplingTest, AKrigingGridHoldsTheResponseValueAtEverySample) {
  DesignParameter x("x", 0, 1, 0), y("y", -1, 1, 0), z("z", 0, 1, 0);
  z.setValue(0.3);
  std::vector<DesignParameter*> params{&x, &y, &z};
  const std::vector<double> points{0.1, -0.5, 0.2, 0.9, 0.4, 0.8, 0.5, 0.0, 0.3, 0.2, 0.7, 0.6};
  ResponseParameter r(
      "r",
      new MyKrigingFunction(params, 4, 2.0, {1.0, 0.5, 2.0, 0.25}, {2.0, 1.0, 3.0}, {1.7, 2.0, 1.2}, points),
      0, 1, 0);
  SampledGrid g;
  sampleResponse(x, y, r, 9, 7, g);
  for (size_t i = 0; i < g.xSamples.size(); ++i) {
    for (size_t j = 0; j < g.ySamples.size(); ++j) {
      x.setValue(g.xSamples[i]);
      y.setValue(g.ySamples[j]);
      const float direct = static_cast<float>(r.value());
      EXPECT_NEAR(g.zGrid[i][j], direct, 2.4e-7f * std::fabs(direct)) << i << " " << j;
    }
  }
}

TEST(PrepareDataTest, InconsistentSetsAreDroppedAndEmptyRangesStayFinite) {
  PlotData d;
  EXPECT_FALSE(prepareData(d, {}, {0, 1}, {}, 0, 1, false));
  EXPECT_FALSE(prepareData(d, {0, 1}, {0, 1}, {{1, 2}}, 0, 1, false));
  EXPECT_FALSE(prepareData(d, {0, 2, 1}, {0, 1}, {{1, 2}, {1, 2}, {1, 2}}, 0, 1, false));
  EXPECT_FALSE(prepareData(d, {0, 1}, {0, 1}, {{1, 2}, {1}}, 0, 1, false));
  ASSERT_TRUE(prepareData(d, {0, 1}, {2, 4}, {{1, 2}, {3, 5}}, 0, 10, false));
  EXPECT_EQ(d.zmin, 0.0f);
  EXPECT_EQ(d.zmax, 10.0f);
  EXPECT_FLOAT_EQ(d.zNorm[1][1], 0.375f);
  EXPECT_FLOAT_EQ(d.yNorm[1], 1.0f);
  ASSERT_TRUE(prepareData(d, {0, 1}, {2, 4}, {{1, 2}, {3, 5}}, 0, 10, true));
  EXPECT_EQ(d.zmin, 1.0f);
  EXPECT_EQ(d.zmax, 5.0f);
  // A range the file never filled, a flat response and a one-point axis all stay finite.
  ASSERT_TRUE(prepareData(d, {3, 3}, {0, 1}, {{7, 7}, {7, 7}}, 1.7976931348623157e308,
                          -1.7976931348623157e308, false));
  EXPECT_TRUE(std::isfinite(d.sz));
  EXPECT_TRUE(std::isfinite(d.sx));
  EXPECT_LT(d.zmin, 7.0f);
  EXPECT_GT(d.zmax, 7.0f);
}

TEST(PlotMathTest, TicksColoursAndCamera) {
  EXPECT_EQ(tickCount(3), 3);
  EXPECT_EQ(tickCount(40), 4);
  EXPECT_EQ(vertexColour(0, 0, 1), (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(vertexColour(0.5, 0, 1), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(vertexColour(1, 0, 1), (std::array<float, 3>{1, 1, 0}));
  PlotCamera c;
  c.placeInitially();
  EXPECT_NEAR(c.back[0], 0.58697, 1e-5);
  EXPECT_NEAR(c.back[2], 0.55762, 1e-5);
  EXPECT_NEAR(c.right[0], -0.70711, 1e-5);
  // The box centre projects to the middle of the view, and orbiting keeps it there.
  const std::array<float, 3> centre{0.5f, 0.5f, 0.375f};
  const auto projection = perspectiveMatrix(45, 1.0, 0.01, 2000);
  for (int step = 0; step < 3; ++step) {
    const auto view = c.viewMatrix();
    const std::array<double, 16> model{view[0],  view[1],  view[2],  view[3], view[4],  view[5],
                                       view[6],  view[7],  view[8],  view[9], view[10], view[11],
                                       view[12], view[13], view[14], view[15]};
    double wx, wy, wz;
    ASSERT_TRUE(projectPoint(model, projection, {0, 0, 400, 400}, 0.5, 0.5, 0.375, wx, wy, wz));
    EXPECT_NEAR(wx, 200, 0.5);
    EXPECT_NEAR(wy, 200, 0.5);
    c.orbit(centre, 0.3f, step % 2);
  }
}

TEST(ScaleTest, StepsAndSliderPositions) {
  EXPECT_DOUBLE_EQ(scaleStep(0, 1, 10), 0.1);
  EXPECT_DOUBLE_EQ(scaleStep(0, 100, 10), 10);
  EXPECT_DOUBLE_EQ(scaleStep(0, 30, 10), 5);
  EXPECT_DOUBLE_EQ(scaleStep(0, 7, 10), 0.5);
  EXPECT_EQ(sliderValueAt(0, 1000, 0.1, 0.7), 0.1);
  EXPECT_EQ(sliderValueAt(1000, 1000, 0.1, 0.7), 0.7);
  double previous = -1e9;
  for (int p = 0; p <= 1000; ++p) {
    const double v = sliderValueAt(p, 1000, -3.3, 8.9);
    EXPECT_GT(v, previous);
    previous = v;
    EXPECT_EQ(sliderPosition(v, -3.3, 8.9, 1000), p);
  }
}

// The projection is 45 degrees high for every window shape; the start view shows the whole plot
// box in wide and square windows.
TEST(PlotMathTest, TheStartViewHoldsTheWholeBoxInWideAndSquareWindows) {
  PlotCamera camera;
  camera.placeInitially();
  const auto v = camera.viewMatrix();
  std::array<double, 16> view;
  std::copy(v.begin(), v.end(), view.begin());
  EXPECT_DOUBLE_EQ(kPlotFieldOfView, 45.0);
  for (const auto& [w, h] : {std::pair{800, 400}, std::pair{400, 400}, std::pair{640, 480}}) {
    SCOPED_TRACE(::testing::Message() << w << " x " << h);
    const double aspect = static_cast<double>(w) / h;
    const auto projection = perspectiveMatrix(kPlotFieldOfView, aspect, 0.01, 2000);
    EXPECT_NEAR(projection[5], 1.0 / std::tan(22.5 * M_PI / 180.0), 1e-12);
    for (int c = 0; c < 8; ++c) {
      double wx, wy, wz;
      ASSERT_TRUE(projectPoint(view, projection, {0, 0, w, h}, c & 1, (c >> 1) & 1, (c & 4) ? 0.75 : 0.0, wx,
                               wy, wz));
      EXPECT_TRUE(wx >= 0 && wx <= w && wy >= 0 && wy <= h) << "corner " << c << " at " << wx << ", " << wy;
    }
  }
}

// An axis title that would lie over the plot's outline moves straight away from its centre
// until it is off; one that is off stays.
TEST(PlotMathTest, AxisTitlesGoOffThePlot) {
  // A diamond, as the box and its floor look from above a corner.
  const std::vector<ScreenPoint> plot = {{200, 100}, {300, 200}, {200, 300}, {100, 200}};
  struct Case {
    const char* what;
    double left, top;
    bool moved;
  } cases[] = {{"over the right corner", 260, 190, true},
               {"over the bottom corner", 180, 280, true},
               {"beside the outline", 320, 190, false},
               {"in the empty corner of the bounding box", 105, 105, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(rectangleOverlapsOutline(c.left, c.top, 60, 16, plot), c.moved);
    const ScreenPoint at = titleOffOutline(c.left, c.top, 60, 16, plot, 200);
    EXPECT_FALSE(rectangleOverlapsOutline(at[0], at[1], 60, 16, plot));
    if (!c.moved) {
      EXPECT_EQ(at[0], c.left);
      EXPECT_EQ(at[1], c.top);
    } else {
      // Away from the centre (200, 200): the distance grows, by no more than needed.
      const double before = std::hypot(c.left + 30 - 200, c.top + 8 - 200);
      const double after = std::hypot(at[0] + 30 - 200, at[1] + 8 - 200);
      EXPECT_GT(after, before);
      EXPECT_LT(after - before, 80);
    }
  }
  // Never further than the limit; nothing to keep off without an outline.
  const ScreenPoint capped = titleOffOutline(190, 190, 20, 20, plot, 5);
  EXPECT_LE(std::hypot(capped[0] - 190, capped[1] - 190), 5.0 + 1e-9);
  // At the view's right edge the title cannot go right: it goes up or down instead, inside.
  const ScreenPoint atEdge = titleOffOutline(250, 190, 60, 16, plot, 200, 310, 400);
  EXPECT_FALSE(rectangleOverlapsOutline(atEdge[0], atEdge[1], 60, 16, plot));
  EXPECT_LE(atEdge[0] + 60, 310);
  EXPECT_GE(atEdge[1], 0);
  const ScreenPoint none = titleOffOutline(190, 190, 20, 20, {}, 200);
  EXPECT_EQ(none[0], 190);
  EXPECT_EQ(none[1], 190);
}

// A discrete axis of many positions labels every few, evenly, the last one too where a step
// reaches it; one of few positions labels each.
TEST(PlotMathTest, ADiscreteAxisLabelsAtMostSoMany) {
  struct Case {
    int positions, most, step;
  } cases[] = {{3, 6, 1}, {6, 6, 1}, {7, 6, 2}, {8, 6, 2}, {11, 6, 2}, {41, 6, 8}, {1, 6, 1}, {5, 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.positions) + " positions, at most " + std::to_string(c.most));
    const int step = discreteLabelStep(c.positions, c.most);
    EXPECT_EQ(step, c.step);
    const int shown = (c.positions - 1) / step + 1;
    EXPECT_LE(shown, std::max(c.most, 1));
  }
}

// A discrete scale has a tick at each position, spread over the width with both ends on the
// scale; labels sit centred on their ticks, inside the scale, and never touch the one before.
TEST(PlotMathTest, DiscreteScaleTicksStandAtEveryPositionAndKeepTheirLabelsApart) {
  struct Case {
    int first, last, width, from, to, textWidth;
    std::vector<int> xs;  // the tick lines (empty: not checked)
    int labelEvery;
  };
  const Case cases[] = {
      {0, 2, 202, 1, 201, 30, {1, 101, 201}, 1},
      {0, 0, 202, 1, 201, 30, {101}, 1},  // one position stands in the middle
      {2, 5, 302, 1, 301, 20, {1, 101, 201, 301}, 1},
      {0, 2, 200, 6, 194, 30, {6, 100, 194}, 1},  // a handle 12 pixels long: its centres
      // 41 labels 30 pixels wide, 5 pixels apart, the first pushed inside: every tenth shows.
      {0, 40, 202, 1, 201, 30, {}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " on " + std::to_string(c.width));
    const auto ticks =
        discreteScaleTicks(c.first, c.last, c.width, c.from, c.to, [&](int) { return c.textWidth; });
    ASSERT_EQ(ticks.size(), static_cast<std::size_t>(c.last - c.first + 1));
    int previousRight = -1000;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const ScaleTick& t = ticks[i];
      EXPECT_EQ(t.value, c.first + static_cast<int>(i));
      if (!c.xs.empty()) {
        EXPECT_EQ(t.x, c.xs[i]);
      }
      EXPECT_GE(t.boxLeft, 0);
      EXPECT_LE(t.boxRight, c.width - 1);
      EXPECT_EQ(t.boxRight - t.boxLeft + 1, c.textWidth);
      EXPECT_EQ(t.labelled, i % c.labelEvery == 0) << i;
      if (!t.labelled) continue;
      EXPECT_GT(t.boxLeft, previousRight) << i;
      previousRight = t.boxRight;
    }
  }
  EXPECT_TRUE(discreteScaleTicks(3, 2, 200, 1, 199, [](int) { return 10; }).empty());
}

// Of overlapping tick labels the one before is drawn; labels that only touch are both drawn.
TEST(PlotMathTest, OverlappingLabelsKeepTheFirst) {
  const std::vector<std::array<double, 4>> labels = {
      {100, 100, 20, 12},  // an axis's first position at the corner
      {110, 104, 30, 12},  // the other axis's first position over it
      {120, 100, 20, 12},  // touching the first only: drawn
      {112, 108, 20, 12},  // over the second, which is not drawn, and over the first
      {300, 300, 10, 10}};
  EXPECT_EQ(labelsKeptApart(labels), (std::vector<bool>{true, false, true, false, true}));
  EXPECT_TRUE(labelsKeptApart({}).empty());
}

TEST(PlotMathTest, LabelsNearAnEdgeAreMovedInside) {
  struct Case {
    double left, textWidth, width, expected;
  };
  for (const Case& c :
       {Case{10, 50, 400, 10}, Case{380, 50, 400, 350}, Case{-12, 50, 400, 0}, Case{5, 500, 400, 0}}) {
    EXPECT_DOUBLE_EQ(labelLeftInside(c.left, c.textWidth, c.width), c.expected) << c.left;
  }
}

// Numbers of a narrow scale must stay apart to be read; ticks stay at every step, and the
// numbers left stand at even distances: every k-th, one k for the whole scale.
TEST(ScaleTest, NumbersThatWouldTouchAreThinnedEvenly) {
  const auto sevenPixelsPerCharacter = [](double t) {
    return 7 * static_cast<int>(QString::number(t, 'g', 6).size());
  };
  struct Case {
    double minimum, maximum;
    int width;
    size_t ticks;
    bool everyNumber;
  };
  for (const Case& c :
       {Case{280, 360, 210, 9, false}, Case{0.01, 0.05, 210, 9, false}, Case{0, 1, 210, 11, false},
        Case{0, 1, 160, 11, false}, Case{0, 1, 120, 11, false}, Case{-1, 1, 150, 11, false},
        Case{280, 360, 600, 9, true}, Case{0, 100, 440, 11, true}}) {
    SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum << " in " << c.width);
    const auto ticks = scaleTicks(c.minimum, c.maximum, 10, c.width, sevenPixelsPerCharacter);
    ASSERT_EQ(ticks.size(), c.ticks);
    EXPECT_TRUE(ticks.front().labelled);
    size_t k = 1;
    while (k < ticks.size() && !ticks[k].labelled) ++k;
    QStringList shown;
    for (size_t i = 0; i < ticks.size(); ++i) {
      if (ticks[i].labelled) shown << QString::number(ticks[i].value, 'g', 6);
      EXPECT_EQ(ticks[i].labelled, i % k == 0) << "tick " << i << " of a scale that shows every " << k;
    }
    SCOPED_TRACE(shown.join(' ').toStdString());
    EXPECT_EQ(ticks.front().align, -1);
    EXPECT_EQ(ticks.back().align, 1);
    int previousRight = -1000;
    bool every = true;
    for (const ScaleTick& t : ticks) {
      EXPECT_GE(t.x, 1);
      EXPECT_LE(t.x, c.width - 1);
      if (!t.labelled) {
        every = false;
        continue;
      }
      const int tw = sevenPixelsPerCharacter(t.value);
      const int left = t.align < 0   ? t.boxLeft
                       : t.align > 0 ? t.boxRight + 1 - tw
                                     : t.boxLeft + (40 - tw) / 2;
      EXPECT_GE(left, previousRight + 4) << "number " << t.value << " touches the one before";
      previousRight = left + tw;
    }
    EXPECT_EQ(every, c.everyNumber);
  }
  // Stepping from -1 by 0.2 does not land on zero exactly; the middle tick still reads 0.
  const auto ticks = scaleTicks(-1, 1, 10, 600, sevenPixelsPerCharacter);
  ASSERT_EQ(ticks.size(), 11u);
  EXPECT_EQ(QString::number(ticks[5].value, 'g', 6), "0");
  EXPECT_EQ(QString::number(ticks[4].value, 'g', 6), "-0.2");
}

}  // namespace
}  // namespace plenaro
