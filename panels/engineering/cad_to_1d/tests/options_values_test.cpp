// The length-scale text, its spin steps, the control kinds, the splitter's sizes and the options
// column's rectangles at two resolutions.
#include "panels/engineering/cad_to_1d/options_values.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"
#include "panels/engineering/cad_to_1d/options_layout.h"

namespace engineering::cad_to_1d {
namespace {

// Calls the functions behind the options column and the panel layout with plain numbers and text,
// and compares what they return with values worked out by hand. No test here creates a window or
// shares state with another, so they can run in any order. Reading, validating, formatting and
// stepping a length scale are checked separately, because each treats bad input its own way. The
// layout tests feed in client sizes and compare rectangle edges, using kSplitterBar by name so
// that a change to the bar's thickness does not break them.
TEST(LengthScale, ReadsOnlyWholeFiniteNumbers) {
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {
      {L"0,5", 0.5}, {L"0.5", 0.5}, {L"2", 2},  {L"1e-3", 1e-3}, {L"0", 0},      {L"-1", -1},
      {L"abc", 0},   {L"", 0},      {L"1e", 0}, {L"2+", 0},      {L"1,5,2", 0}, {L"nan", 0},
      {L"NaN", 0},   {L"inf", 0},   {L"-inf", 0}, {L"infinity", 0}, {L"1e999", 0}, {L"3 m", 0},
  };
  for (const auto& c : cases) {
    // Copying wide characters into a narrow string is enough here because the sample texts are all
    // ASCII.
    SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
    // A result of 0 stands both for a typed "0" and for refused text such as "1e" or the
    // overflowing "1e999". A negative number is read as it stands, so rejecting -1 is left to
    // IsValidLengthScale.
    EXPECT_EQ(ReadLengthScale(c.text), c.value);
  }
}

TEST(DialogOk, StandsInTheRightQuarterOfTheBottomRow) {
  const struct {
    RECT client;
    int margin, row;
    RECT ok;
  } cases[] = {
      {{0, 0, 200, 300}, 6, 22, {151, 272, 194, 294}},
      {{0, 0, 101, 50}, 5, 20, {77, 25, 96, 45}},  // both halvings truncate
      {{10, 0, 110, 100}, 6, 22, {86, 72, 104, 94}},
  };
  for (const auto& c : cases) {
    // The right and bottom edges lie one margin inside the client, and the top is one row higher:
    // 300 - 6 = 294, then 294 - 22 = 272. The client starting at x = 10 shows that edges count,
    // not widths: 110 - 6 = 104.
    const RECT r = DialogOkRect(c.client, c.margin, c.row);
    EXPECT_EQ(r.left, c.ok.left);
    EXPECT_EQ(r.top, c.ok.top);
    EXPECT_EQ(r.right, c.ok.right);
    EXPECT_EQ(r.bottom, c.ok.bottom);
  }
}

TEST(LengthScale, NeitherNanNorInfinityIsValid) {
  EXPECT_FALSE(IsValidLengthScale(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(IsValidLengthScale(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsValidLengthScale(0));
  EXPECT_FALSE(IsValidLengthScale(-1));
  EXPECT_TRUE(IsValidLengthScale(1e-9));
}

TEST(LengthScale, ShowsTheShortestSinglePrecisionText) {
  EXPECT_EQ(FormatLengthScale(2.1), L"2.1");
  EXPECT_EQ(FormatLengthScale(0.5), L"0.5");
  // A double holds more digits of one third; the text stops where it already identifies the
  // nearest float.
  EXPECT_EQ(FormatLengthScale(1.0 / 3.0), L"0.33333334");
  EXPECT_EQ(FormatLengthScale(0), L"");
  EXPECT_EQ(FormatLengthScale(-2), L"");
  EXPECT_EQ(FormatLengthScale(std::numeric_limits<double>::quiet_NaN()), L"");
  EXPECT_EQ(FormatLengthScale(std::numeric_limits<double>::infinity()), L"");
  // 1e300 is finite and positive but far above the largest float, about 3.4e38, so it throws
  // instead of giving the empty text that invalid values get.
  EXPECT_THROW(FormatLengthScale(1e300), std::range_error);
  // What is shown reads back as the value shown.
  for (double v : {1e-6, 0.1, 7.25, 123456.789})
    EXPECT_EQ(static_cast<float>(ReadLengthScale(FormatLengthScale(v))), static_cast<float>(v));
}

TEST(LengthScale, SpinStepsFivePercent) {
  EXPECT_DOUBLE_EQ(*StepLengthScale(2, 0), 2.1);
  // Zero and negative both step up, 2 * 1.05 = 2.1; a positive argument steps down, 2 * 0.95 =
  // 1.9.
  EXPECT_DOUBLE_EQ(*StepLengthScale(2, -1), 2.1);
  EXPECT_DOUBLE_EQ(*StepLengthScale(2, 1), 1.9);
  EXPECT_FALSE(StepLengthScale(0, 0));  // an empty edit stays empty
  EXPECT_FALSE(StepLengthScale(-2, 1));
  EXPECT_FALSE(StepLengthScale(std::numeric_limits<double>::quiet_NaN(), 0));
  // Five percent more would still fit a double but no longer a float, so there is no step.
  EXPECT_FALSE(StepLengthScale(std::numeric_limits<float>::max(), 0));
}

TEST(ControlKinds, NameTheirControlsInOrder) {
  EXPECT_EQ(ControlsOfKind(0), (std::vector<int>{7149}));
  // Comparing vectors checks the order of the ids as well as their presence.
  EXPECT_EQ(ControlsOfKind(1), (std::vector<int>{7150, 7152}));
  EXPECT_EQ(ControlsOfKind(3), (std::vector<int>{7158, 7159}));
  EXPECT_EQ(ControlsOfKind(7), (std::vector<int>{7178}));
  EXPECT_EQ(ControlsOfKind(9), (std::vector<int>{7156}));
  // Kinds past either end give an empty list rather than an error, so a caller looping over the
  // result touches no control.
  EXPECT_TRUE(ControlsOfKind(10).empty());
  EXPECT_TRUE(ControlsOfKind(-1).empty());
}

TEST(Splitter, KeepsItsProportion) {
  EXPECT_EQ(FirstPaneSize(1000, 0.75), 750);
  // 499.5 is cut down, not rounded; the results below stay between 0 and the whole size, even for
  // a NaN share.
  EXPECT_EQ(FirstPaneSize(999, 0.5), 499);
  EXPECT_EQ(FirstPaneSize(-5, 0.5), 0);
  EXPECT_EQ(FirstPaneSize(100, 1.5), 100);
  EXPECT_EQ(FirstPaneSize(100, std::nan("")), 0);
  // Dragged to 60 / 40, then the view grows: the left column stays at 60 percent.
  const double p = ProportionOf(600, 400, 0.75);
  EXPECT_DOUBLE_EQ(p, 0.6);
  EXPECT_EQ(FirstPaneSize(1500, p), 900);
  // Two empty panes have no ratio to compute, so the third argument comes back as the share.
  EXPECT_DOUBLE_EQ(ProportionOf(0, 0, 0.75), 0.75);
}

TEST(PanelLayout, TheOptionsColumnKeepsItsLeastWidth) {
  const PanelRects wide = LayoutPanel(1000, 400, 0.75, 230);
  EXPECT_EQ(wide.upper.right, 750);
  EXPECT_EQ(wide.options.left, 750 + kSplitterBar);
  EXPECT_EQ(wide.upper.bottom, 200);
  EXPECT_EQ(wide.lower.top, 200);
  // A narrow pane gives the options their least width and the grids the rest.
  const PanelRects narrow = LayoutPanel(320, 400, 0.75, 230);
  // Three quarters of 320 would be 240, leaving the options under 80 pixels, so their least width
  // overrides the share.
  EXPECT_EQ(narrow.options.right - narrow.options.left, 230);
  EXPECT_EQ(narrow.upper.right, 320 - 230 - kSplitterBar);
  const PanelRects tiny = LayoutPanel(100, 400, 0.75, 230);
  // With less than 230 pixels in total, the grids stop at zero width instead of going negative.
  EXPECT_EQ(tiny.upper.right, 0);
  EXPECT_EQ(tiny.options.right, 100);
}

TEST(PanelLayout, ANarrowPaneStacksTheGridsAboveTheOptions) {
  struct Case {
    int width, height;
    bool stacked;
    int gridsRight, optionsTop, optionsLeft;
  };
  // Side by side down to 230 + bar + 240 pixels; below that the grids take the whole width.
  const Case cases[] = {
      {1000, 400, false, 750, 0, 750 + kSplitterBar},
      {230 + kSplitterBar + 240, 400, false, 240, 0, 240 + kSplitterBar},
      {230 + kSplitterBar + 239, 400, true, 230 + kSplitterBar + 239, 100, 0},  // the options keep 300
      {320, 737, true, 320, 737 - 369, 0},  // half the height when that is more
      {320, 200, true, 320, 0, 0},          // too low: all of it to the options
  };
  for (const Case& c : cases) {
    // The last three arguments are the options' least width, the grids' least width and the
    // options' least height. At height 400 half is only 200, so the options take 300 and start at
    // 100; at 737 they take the larger half, 369.
    const PanelRects r = LayoutPanel(c.width, c.height, 0.75, 230, 240, 300);
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(r.stacked, c.stacked);
    EXPECT_EQ(r.upper.right, c.gridsRight);
    EXPECT_EQ(r.lower.right, c.gridsRight);
    EXPECT_EQ(r.options.top, c.optionsTop);
    EXPECT_EQ(r.options.left, c.optionsLeft);
    EXPECT_EQ(r.options.right, c.width);
    EXPECT_EQ(r.options.bottom, c.height);
    // The grids meet, and neither reaches into the options.
    EXPECT_EQ(r.upper.bottom, r.lower.top);
    if (c.stacked && c.optionsTop > 0) {
      EXPECT_EQ(r.options.top - r.lower.bottom, kSplitterBar);
      EXPECT_EQ(r.upper.top, 0);
      // An odd height cannot be halved evenly, so the lower grid may be one pixel taller.
      EXPECT_LE(r.lower.bottom - r.lower.top - (r.upper.bottom - r.upper.top), 1);  // half each
    }
    if (c.stacked && c.optionsTop == 0) {
      // When the options take the full height, the bar's thickness must not push the grids to a
      // negative bottom.
      EXPECT_EQ(r.lower.bottom, 0);
    }
  }
}

TEST(OptionsLayout, ScalesWithTheResolution) {
  const OptionsMetrics at96 = OptionsMetrics::At(96), at144 = OptionsMetrics::At(144);
  // Sizes grow with the resolution over 96: at 144 the margin is 6 * 1.5 = 9 and the row 22 * 1.5
  // = 33.
  EXPECT_EQ(at96.margin, 6);
  EXPECT_EQ(at144.margin, 9);
  EXPECT_EQ(at144.row, 33);
  const auto a = LayoutOptions(300, at96, true, 0);
  // The column is widened by the same factor, 300 * 1.5 = 450, so both layouts describe the same
  // column.
  const auto b = LayoutOptions(450, at144, true, 0);
  EXPECT_EQ(a.at(kFindBodies).top, 6);
  EXPECT_EQ(a.at(kFindBodies).bottom, 28);
  EXPECT_EQ(b.at(kFindBodies).top, 9);
  EXPECT_EQ(b.at(kFindBodies).bottom, 42);
  // The spin takes the last S pixels of the edit's row.
  EXPECT_EQ(a.at(kLengthSpin).right - a.at(kLengthSpin).left, 16);
  EXPECT_EQ(a.at(kLengthEdit).right, a.at(kLengthSpin).left);
  EXPECT_EQ(b.at(kLengthSpin).right - b.at(kLengthSpin).left, 24);
  // Rows never overlap and every control lies inside the column.
  for (const auto* rects : {&a, &b})
    for (const auto& [id, r] : *rects) {
      EXPECT_GE(r.left, 0) << id;
      EXPECT_LE(r.right, rects == &a ? 300 : 450) << id;
      EXPECT_LT(r.top, r.bottom) << id;
    }
  EXPECT_LT(a.at(kFindBodies).bottom, a.at(kFluidVolumes).top);
  EXPECT_LT(a.at(kBuildNetwork).bottom, a.at(kExport).top);
}

TEST(OptionsLayout, TheChoicesDecideWhatIsShown) {
  const OptionsMetrics m = OptionsMetrics::At(96);
  const auto one = LayoutOptions(300, m, true, 0);
  // A control that is not shown has no entry in the map, so callers must test for it before using
  // at().
  EXPECT_TRUE(one.count(kLevelSlider));
  EXPECT_FALSE(one.count(kEditTolerances));
  EXPECT_FALSE(one.count(kUseCadFaces));
  const auto seven = LayoutOptions(300, m, false, 1);
  EXPECT_FALSE(seven.count(kLevelSlider));
  EXPECT_TRUE(seven.count(kEditTolerances));
  EXPECT_TRUE(seven.count(kUseCadFaces));
  // Mode 2 is checked besides 0 and 1 because the box belongs to mode 1, not to every nonzero
  // mode.
  EXPECT_FALSE(LayoutOptions(300, m, true, 2).count(kUseCadFaces));
}

}  // namespace
}  // namespace engineering::cad_to_1d
