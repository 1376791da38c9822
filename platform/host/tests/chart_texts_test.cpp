// The chart's texts in a narrow pane: each axis title is drawn whole, broken between words into
// the lines its margin holds, or ends with an ellipsis (a word wider than its line shortened
// with one) and never runs past its axis; the note in the plot stays whole inside the plot, a
// value with its "=", in a corner the plotted line does not cross.
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/comctl/comctl_basic.h"
#include "platform/gdi/gdi.h"
#include "platform/host/product_views.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace znq_controls;

constexpr wchar_t kEllipsis = L'\u2026';

class ChartTexts : public ui::test::Desktop {
 protected:
  HWND Parent(int w, int h) {
    if (!registered_) RegisterClass(L"ChartTextsParent", DefWindowProcW);
    registered_ = true;
    return CreateWindowExW(0, L"ChartTextsParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                           nullptr);
  }
  // A shown chart filling its parent, black on white, so its pixels can be read.
  static boost::shared_ptr<IZNQChartCtrl> Chart(HWND parent) {
    auto chart = CreateChartCtrl(boost::any(parent));
    if (!chart) return chart;
    chart->SetAutoFit(true);
    chart->Show(true);
    chart->SetColors(RGB(255, 255, 255), RGB(255, 255, 255));
    chart->SetTextColor(RGB(0, 0, 0));
    return chart;
  }
  static HWND WindowOf(IZNQControlWindow& c) {
    boost::any w;
    c.GetWindow(w);
    return boost::any_cast<HWND>(w);
  }
  // The width of a text in the chart's font.
  static LONG Width(HWND chart, const std::wstring& text) {
    HDC dc = GetDC(chart);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ReleaseDC(chart, dc);
    return size.cx;
  }
  static std::vector<std::wstring> Words(const std::wstring& text) {
    std::vector<std::wstring> words;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find(L' ', at), text.size());
      if (end > at) words.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return words;
  }
  // Whether the lines are the title whole, word for word. Otherwise the lines must be the
  // title's words in order, where only the last word of a line may be shortened (a word's
  // start and an ellipsis), and the last line ends with an ellipsis: never a text cut at its
  // start or a word lost in the middle.
  static testing::AssertionResult WholeOrEllipsis(const std::vector<std::wstring>& lines, const std::wstring& title,
                                                  bool& whole) {
    const auto words = Words(title);
    std::size_t next = 0;
    bool shortened = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto got = Words(lines[i]);
      if (got.empty()) return testing::AssertionFailure() << "line " << i << " is empty";
      for (std::size_t k = 0; k < got.size(); ++k) {
        const std::wstring& w = got[k];
        if (next < words.size() && w == words[next]) {
          ++next;
          continue;
        }
        const bool last = k + 1 == got.size();
        const std::wstring start = w.substr(0, w.size() - 1);
        if (last && !w.empty() && w.back() == kEllipsis && next < words.size() &&
            words[next].compare(0, start.size(), start) == 0) {
          ++next;
          shortened = true;
          continue;
        }
        return testing::AssertionFailure() << "line " << i << " word " << k << " is not the title's next word";
      }
    }
    whole = !shortened && next == words.size();
    if (whole) return testing::AssertionSuccess();
    if (lines.empty() || lines.back().empty() || lines.back().back() != kEllipsis)
      return testing::AssertionFailure() << "a shortened title does not end with an ellipsis";
    return testing::AssertionSuccess();
  }
  // Dark grey ink, the text's (a curve's blue is not).
  static bool Ink(QRgb p) {
    return qRed(p) < 140 && qGreen(p) < 140 && qBlue(p) < 140 && std::abs(qBlue(p) - qRed(p)) < 40;
  }
  static bool InkIn(const QImage& img, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
        if (Ink(img.pixel(x, y))) return true;
    return false;
  }
  bool registered_ = false;
};

// The charts of the study panel in a 260 and a 320 px pane (a goal plot each, 256 or 316 x 168
// with its legend; the plots of points 128 or 158 px wide) and a wide one: every title is whole
// on its lines or ends with an ellipsis, each line within its room; the abscissa title's lines
// are centred under the plot and no ink of it lies beside the axis; the titles a narrow pane can
// hold are whole.
TEST_F(ChartTexts, EveryAxisTitleIsWholeOnItsLinesOrEndsWithAnEllipsis) {
  const std::wstring pointsTitle =
      L"Max Temperature (CPU) | Junction <RC> | Heat Power(CPU) | FinHeight(Heatsink.part)";
  struct Case {
    int w, h;
    bool legend;
    std::wstring x, y;
    bool xWhole, yWhole;
  } cases[] = {
      {256, 168, true, L"Heat Power (CPU) [W]", L"Max Temperature (CPU) [\u00B0C] (Value)", true, true},
      {256, 168, true, L"Heat Power (CPU) [W]", L"Junction <RC> [\u00B0C] (Value)", true, true},
      {256, 168, true, L"Heat Power (CPU) [W]", L"Thermal Resistance [K/W] (Value)", true, true},
      {316, 168, true, L"Heat Power (CPU) [W]", L"Max Temperature (CPU) [\u00B0C] (Value)", true, true},
      {128, 287, false, L"Heat Power(CPU) [W]", L"Max Temperature (CPU) [\u00B0C]", true, true},
      {128, 287, false, L"Junction <RC> [\u00B0C]", L"Heat Power(CPU) [W]", true, true},
      {158, 287, false, L"Heat Power(CPU) [W]", L"Max Temperature (CPU) [\u00B0C]", true, true},
      {128, 192, false, pointsTitle, L"", false, true},
      {158, 192, false, pointsTitle, L"", false, true},
      {1000, 300, false, pointsTitle, L"Max Temperature (CPU) [\u00B0C] (Value)", true, true},
      // A word wider than the axis alone: shortened, with an ellipsis.
      {110, 200, false, L"Pressurelossacrossthefinsandtheduct", L"", false, true},
      // A chart too short for its title: what its lines cannot hold ends with an ellipsis.
      {256, 90, true, L"Heat Power (CPU) [W]", L"Average Junction Temperature of the Central Processing Unit [K]", true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ": " << std::string(c.x.begin(), c.x.end()));
    HWND parent = Parent(c.w, c.h);
    auto chart = Chart(parent);
    ASSERT_TRUE(chart);
    const HWND window = WindowOf(*chart);
    chart->SetChartOption(c.legend);
    chart->SetCharts({{L"Heat Power (CPU) [W]", RGB(0, 0, 255), {5, 10, 15}, {25, 35, 44}}});
    chart->SetTitles(c.x, c.y);
    const host::ChartTexts t = host::ChartTextsOf(*chart);
    const QImage img = gdi::RenderWindow(parent);

    bool whole = false;
    ASSERT_FALSE(t.abscissa.empty());
    EXPECT_LE(t.abscissa.size(), 3u);
    EXPECT_TRUE(WholeOrEllipsis(t.abscissa, c.x, whole));
    EXPECT_EQ(whole, c.xWhole);
    EXPECT_EQ(t.abscissaRoom, t.plot.right - t.plot.left);
    for (const auto& line : t.abscissa) EXPECT_LE(Width(window, line), t.abscissaRoom);
    // Below the ends' value labels, the title's rows: ink under the plot on each line, none
    // beside it (a centred line wider than the axis would spill out at both ends).
    const int titleTop = t.plot.bottom + 19, titleBottom = c.h - (c.legend ? 18 : 0);
    EXPECT_FALSE(InkIn(img, 0, titleTop, t.plot.left, titleBottom)) << "nothing left of the axis";
    EXPECT_FALSE(InkIn(img, t.plot.right, titleTop, c.w, titleBottom)) << "nothing right of the axis";
    for (std::size_t i = 0; i < t.abscissa.size(); ++i) {
      const int top = t.plot.bottom + 16 + static_cast<int>(i * t.line);
      EXPECT_TRUE(InkIn(img, t.plot.left, top, t.plot.right, top + 16)) << "line " << i << " drawn";
    }
    EXPECT_LE(t.plot.bottom + 32 + static_cast<int>((t.abscissa.size() - 1) * t.line), titleBottom)
        << "the plot makes room for every line";

    if (!c.y.empty()) {
      ASSERT_FALSE(t.ordinate.empty());
      EXPECT_LE(t.ordinate.size(), t.ordinateRooms.size());
      EXPECT_TRUE(WholeOrEllipsis(t.ordinate, c.y, whole));
      EXPECT_EQ(whole, c.yWhole);
      for (std::size_t i = 0; i < t.ordinate.size(); ++i) {
        EXPECT_LE(Width(window, t.ordinate[i]), t.ordinateRooms[i]) << "line " << i;
        EXPECT_LE(t.ordinateRooms[i], t.plot.bottom - t.plot.top) << "along the axis, no further";
        // Each line stood up in its column of the margin, within the axis' height.
        const int left = 2 + static_cast<int>(i * t.line), right = left + t.line;
        EXPECT_TRUE(InkIn(img, left, t.plot.top, right, t.plot.bottom)) << "line " << i << " drawn";
        EXPECT_FALSE(InkIn(img, left, 0, right, t.plot.top)) << "line " << i << " not above the axis";
        EXPECT_FALSE(InkIn(img, left, t.plot.bottom, right, c.h)) << "line " << i << " not below the axis";
      }
    }
    chart.reset();
    DestroyWindow(parent);
  }
}

// The ordinate title stays clear of the value labels at the axis' ends, short labels or wide
// ones: where a label is drawn, the title adds no ink.
TEST_F(ChartTexts, TheOrdinateTitleKeepsClearOfTheValueLabels) {
  struct Case {
    double low, high;
  } cases[] = {{25, 44}, {-0.00121, 0.0123}, {-123456, 987654}};
  const std::wstring title = L"Max Temperature (CPU) [\u00B0C] (Value) of the heat sink's base";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
    HWND parent = Parent(256, 168);
    auto chart = Chart(parent);
    ASSERT_TRUE(chart);
    chart->SetCharts({{L"rising", RGB(0, 0, 255), {5, 15}, {c.low, c.high}}});
    chart->SetTitles(L"Heat Power (CPU) [W]", L"");
    const QImage bare = gdi::RenderWindow(parent);
    chart->SetTitles(L"Heat Power (CPU) [W]", title);
    const QImage titled = gdi::RenderWindow(parent);
    const host::ChartTexts t = host::ChartTextsOf(*chart);
    ASSERT_GE(t.ordinate.size(), 2u) << "the title takes more than one line";
    // The labels' ink in the bare chart, left of the plot.
    int changedOnLabel = 0, labelInk = 0;
    for (int y = 0; y < 168; ++y)
      for (int x = 0; x < t.plot.left - 1; ++x) {
        if (!Ink(bare.pixel(x, y))) continue;
        ++labelInk;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (titled.pixel(x + dx, y + dy) != bare.pixel(x + dx, y + dy)) ++changedOnLabel;
      }
    EXPECT_GT(labelInk, 0) << "the labels are drawn";
    EXPECT_EQ(changedOnLabel, 0) << "no title ink on or next to a label";
    chart.reset();
    DestroyWindow(parent);
  }
}

// The note in the plot ("FinHeight (Heatsink.part) [m] = 0.0150" in a goal plot) stays whole
// inside the plot at every width: broken between words where the plot is narrow, its value with
// its "=", in a corner the plotted line does not run through.
TEST_F(ChartTexts, TheNoteStaysWholeInsideThePlotClearOfTheLine) {
  const std::wstring note = L"FinHeight (Heatsink.part) [m] = 0.0150";
  struct Case {
    int w;
    std::vector<double> y;  // at x = 5, 10, 15
    bool clear;             // a corner of the plot holds the note clear of the line
  } cases[] = {{256, {25, 35, 44}, true}, {316, {25, 35, 44}, true},  {1000, {25, 35, 44}, true},
               {256, {44, 35, 25}, true}, {256, {27, 35, 43}, true},  {256, {2.4, 2.4, 2.4}, true},
               {180, {25, 35, 44}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " wide, from " << c.y.front() << " to " << c.y.back());
    HWND parent = Parent(c.w, 168);
    auto chart = Chart(parent);
    ASSERT_TRUE(chart);
    chart->SetChartOption(true);
    chart->SetCharts({{L"Heat Power (CPU) [W]", RGB(0, 0, 255), {5, 10, 15}, c.y}});
    chart->SetTitles(L"Heat Power (CPU) [W]", L"Max Temperature (CPU) [\u00B0C] (Value)");
    const QImage bare = gdi::RenderWindow(parent);
    chart->SetDescription(note);
    const host::ChartTexts t = host::ChartTextsOf(*chart);
    const QImage img = gdi::RenderWindow(parent);
    EXPECT_EQ(t.noteCrossed, !c.clear);

    std::wstring joined;
    for (const auto& line : t.note) joined += (joined.empty() ? L"" : L" ") + line;
    EXPECT_EQ(joined, note) << "whole, broken only between words";
    bool valueKept = false;
    for (const auto& line : t.note) valueKept = valueKept || line.find(L"= 0.0150") != std::wstring::npos;
    EXPECT_TRUE(valueKept) << "the value on one line with its \"=\"";
    const RECT& n = t.notePlace;
    EXPECT_GE(n.left, t.plot.left);
    EXPECT_LE(n.right, t.plot.right);
    EXPECT_GE(n.top, t.plot.top);
    EXPECT_LE(n.bottom, t.plot.bottom);
    EXPECT_EQ(n.bottom - n.top, static_cast<LONG>(t.note.size()) * t.line);
    for (const auto& line : t.note) EXPECT_LE(Width(WindowOf(*chart), line), n.right - n.left);
    // The pixels: the note's ink in its place, none elsewhere in the plot; the line's blue
    // never inside the note's place.
    EXPECT_TRUE(InkIn(img, n.left, n.top, n.right, n.bottom));
    int outside = 0, blueInNote = 0;
    for (int y = t.plot.top + 1; y < t.plot.bottom - 1; ++y)
      for (int x = t.plot.left + 1; x < t.plot.right - 1; ++x) {
        const QRgb p = img.pixel(x, y);
        const bool inNote = x >= n.left && x < n.right && y >= n.top && y < n.bottom;
        if (!inNote && Ink(p)) ++outside;
        if (inNote && qBlue(p) > qRed(p) + 60) ++blueInNote;
      }
    EXPECT_EQ(outside, 0) << "no part of the note outside its place";
    EXPECT_EQ(blueInNote, 0) << "the line does not run through the note";
    // Where a corner is clear the note hides nothing of the line; where none is, the note is
    // read on the background, the line left out under it alone.
    int hidden = 0, hiddenElsewhere = 0;
    for (int y = 0; y < bare.height(); ++y)
      for (int x = 0; x < bare.width(); ++x) {
        const QRgb was = bare.pixel(x, y);
        if (!(qBlue(was) > qRed(was) + 60) || qBlue(img.pixel(x, y)) > qRed(img.pixel(x, y)) + 60) continue;
        ++hidden;
        if (x < n.left - 2 || x >= n.right + 2 || y < n.top - 2 || y >= n.bottom + 2) ++hiddenElsewhere;
      }
    EXPECT_EQ(hidden == 0, c.clear);
    EXPECT_EQ(hiddenElsewhere, 0);
    chart.reset();
    DestroyWindow(parent);
  }
}

// In a narrow chart the abscissa's end values stay whole, moved in from the chart's edge, and
// the legend leaves out an entry it has no room for rather than cutting it at the edge.
TEST_F(ChartTexts, TheAbscissaEndsAndTheLegendStayWholeInANarrowChart) {
  // The width and the legend entries of 140 px a row from the plot's left edge (56) holds.
  const std::pair<int, int> cases[] = {{200, 1}, {256, 1}, {316, 1}, {420, 2}, {600, 3}, {800, 4}};
  for (const auto& [w, entries] : cases) {
    SCOPED_TRACE(testing::Message() << w << " wide");
    HWND parent = Parent(w, 168);
    auto chart = Chart(parent);
    ASSERT_TRUE(chart);
    const HWND window = WindowOf(*chart);
    chart->SetChartOption(true);
    const std::vector<COLORREF> colours{RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(220, 140, 0)};
    std::vector<ChartSeries> series;
    for (const COLORREF c : colours)
      series.push_back({L"Thermal impedance: measured", c, {0.001, 1.4375}, {0.00023, 1.2}});
    chart->SetCharts(series);
    const host::ChartTexts t = host::ChartTextsOf(*chart);
    const QImage img = gdi::RenderWindow(parent);
    // The right end's value: its ink as wide as the text, right of the plot's middle.
    int first = -1, last = -1;
    for (int y = t.plot.bottom + 2; y < t.plot.bottom + 18; ++y)
      for (int x = (t.plot.left + t.plot.right) / 2; x < w; ++x)
        if (Ink(img.pixel(x, y))) {
          first = first < 0 ? x : std::min(first, x);
          last = std::max(last, x);
        }
    ASSERT_GE(first, 0) << "the right end's value is drawn";
    EXPECT_GE(last - first + 1, Width(window, L"1.4375") - 2) << "whole, not cut at the edge";
    EXPECT_LT(last, w - 1);
    // The legend's swatches: each drawn whole, 12 px wide, none cut at the right edge.
    const int row = 168 - 18 + 8;
    int shown = 0;
    for (int x = 0; x < w;) {
      const QRgb p = img.pixel(x, row);
      const auto swatch = std::find_if(colours.begin(), colours.end(),
                                       [&](COLORREF c) { return (p & 0xFFFFFF) == qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) - 0xFF000000u; });
      if (swatch == colours.end()) {
        ++x;
        continue;
      }
      int run = 0;
      while (x < w && img.pixel(x, row) == p) ++run, ++x;
      EXPECT_EQ(run, 12) << "swatch " << shown << " whole";
      ++shown;
    }
    EXPECT_GE(shown, 1);
    EXPECT_EQ(shown, entries) << "the entries the row holds";
    chart.reset();
    DestroyWindow(parent);
  }
}

}  // namespace
