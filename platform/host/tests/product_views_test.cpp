// The product-UI stand-ins a panel shows something with: the chart draws its series where the
// data put them and fills its parent; the thumbnail list lays out, selects by click and reports
// the selected files; the bitmap-name lookup finds the most particular picture the library has.
#include <QImage>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/comctl/comctl_basic.h"
#include "platform/gdi/gdi.h"
#include "platform/host/product_views.h"
#include "platform/host/znq_res.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/module.h"

namespace {

using namespace znq_controls;

class ProductViews : public ui::test::Desktop {
 protected:
  HWND Parent(int w, int h) {
    RegisterClass(L"ViewsParent", DefWindowProcW);
    return CreateWindowExW(0, L"ViewsParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                           nullptr);
  }
  // A shown chart that fits its data, black on white, so its pixels can be read.
  static void ShowFittedInBlackOnWhite(IZNQChartCtrl& chart) {
    chart.SetAutoFit(true);
    chart.Show(true);
    chart.SetColors(RGB(255, 255, 255), RGB(255, 255, 255));
    chart.SetTextColor(RGB(0, 0, 0));
  }
  static HWND WindowOf(IZNQControlWindow& c) {
    boost::any w;
    c.GetWindow(w);
    return boost::any_cast<HWND>(w);
  }
  // True when a pixel within one of (x, y) has the colour's dominant channel (lines are drawn
  // 2 px wide and rounded to whole pixels).
  static bool Near(const QImage& img, int x, int y, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((img.pixel(x + dx, y + dy) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
  }
};

TEST_F(ProductViews, TheChartFillsItsParentAndDrawsEachSeriesWhereItsDataLie) {
  HWND parent = Parent(400, 300);
  EXPECT_FALSE(CreateChartCtrl(boost::any(static_cast<HWND>(nullptr))));
  EXPECT_FALSE(CreateChartCtrl(boost::any(42)));
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  HWND w = WindowOf(*chart);
  EXPECT_EQ(GetParent(w), parent);
  chart->SetAutoFit(true);
  chart->Show(true);
  EXPECT_TRUE(IsWindowVisible(w));
  SetWindowPos(parent, nullptr, 0, 0, 500, 320, SWP_NOZORDER | SWP_NOMOVE);
  RECT c{};
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 500) << "the chart follows its parent's size";
  EXPECT_EQ(c.bottom, 320);
  chart->SetColors(RGB(255, 255, 255), RGB(255, 255, 255));
  chart->SetTextColor(RGB(0, 0, 0));
  chart->SetCharts({{L"flat", RGB(255, 0, 0), {0, 10}, {5, 5}}, {L"rising", RGB(0, 0, 255), {0, 10}, {0, 10}}});
  ASSERT_EQ(chart->GetCharts().size(), 2u);
  // The plot area of a 500 x 320 chart runs from (56, 12) to (488, 286); 0..10 on both axes.
  const auto px = [](double x) { return 56 + static_cast<int>(std::lround(x / 10 * 431)); };
  const auto py = [](double y) { return 285 - static_cast<int>(std::lround(y / 10 * 273)); };
  QImage img = gdi::RenderWindow(parent);
  EXPECT_TRUE(Near(img, px(2), py(5), qRgb(255, 0, 0)));
  EXPECT_TRUE(Near(img, px(8), py(5), qRgb(255, 0, 0)));
  EXPECT_TRUE(Near(img, px(2.5), py(2.5), qRgb(0, 0, 255)));
  EXPECT_TRUE(Near(img, px(9), py(9), qRgb(0, 0, 255)));
  EXPECT_EQ(img.pixel(px(2), py(8)) & 0xFFFFFF, 0xFFFFFFu) << "away from the lines the background shows";
  // Bars stand on zero: the middle of the bar of x = 2 (of 1..3, values up to 3) is filled.
  chart->SetLineDrawing(false);
  chart->SetCharts({{L"bars", RGB(0, 160, 0), {1, 2, 3}, {1, 2, 3}}});
  img = gdi::RenderWindow(parent);
  const int bar_x = 56 + static_cast<int>(std::lround(0.5 * 431));
  const int bar_top = 285 - static_cast<int>(std::lround(2.0 / 3 * 273));
  EXPECT_EQ(img.pixel(bar_x, (bar_top + 285) / 2) & 0xFFFFFF, qRgb(0, 160, 0) & 0xFFFFFF);
  EXPECT_EQ(img.pixel(bar_x, bar_top - 10) & 0xFFFFFF, 0xFFFFFFu);
  // Data with no finite point still draw (axes only), and the chart goes with its last owner.
  chart->SetCharts({{L"none", RGB(0, 0, 0), {NAN}, {INFINITY}}});
  gdi::RenderWindow(parent);
  chart.reset();
  EXPECT_FALSE(IsWindow(w));
  DestroyWindow(parent);
}


// Points that make no curve are drawn as markers, unjoined; the note shows in the plot's
// corner; the settings read back give the title and the data's ends, taken automatically.
TEST_F(ProductViews, UnjoinedPointsAreMarkersAndTheSettingsGiveTheTitleAndTheEnds) {
  HWND parent = Parent(500, 320);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  ShowFittedInBlackOnWhite(*chart);
  znq_rpr::ChartInfo info;
  EXPECT_FALSE(chart->ReadSettings(info)) << "nothing to show yet";
  chart->SetTitles(L"B", L"Mass flow");
  chart->SetCharts({{L"points", RGB(255, 0, 0), {0, 10}, {0, 10}}});
  const auto px = [](double x) { return 56 + static_cast<int>(std::lround(x / 10 * 431)); };
  const auto py = [](double y) { return 285 - static_cast<int>(std::lround(y / 10 * 273)); };
  QImage joined = gdi::RenderWindow(parent);
  EXPECT_TRUE(Near(joined, px(5), py(5), qRgb(255, 0, 0))) << "joined by a line";
  chart->SetChartFlag(false);
  QImage apart = gdi::RenderWindow(parent);
  EXPECT_FALSE(Near(apart, px(5), py(5), qRgb(255, 0, 0))) << "no line between the points";
  EXPECT_EQ(apart.pixel(px(10) - 2, py(10) + 2) & 0xFFFFFF, 0xFF0000u) << "a marker at the point";
  // The note: dark text in the plot's top left corner, where there was none.
  const auto darkIn = [](const QImage& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (qGray(img.pixel(x, y)) < 100) return true;
    return false;
  };
  EXPECT_FALSE(darkIn(apart, 62, 16, 200, 44));
  chart->SetDescription(L"A = 2\nC = 5");
  const QImage noted = gdi::RenderWindow(parent);
  EXPECT_TRUE(darkIn(noted, 62, 16, 200, 30));
  EXPECT_TRUE(darkIn(noted, 62, 30, 200, 44)) << "a line per line of the note";

  ASSERT_TRUE(chart->ReadSettings(info));
  EXPECT_EQ(info.name, L"Mass flow");
  EXPECT_EQ(info.limits[0], (znq_rpr::ChartInfo::Limit{0.0, true}));
  EXPECT_EQ(info.limits[1], (znq_rpr::ChartInfo::Limit{10.0, true}));
  EXPECT_EQ(info.limits[3], (znq_rpr::ChartInfo::Limit{10.0, true}));
  chart.reset();
  DestroyWindow(parent);
}

// The ordinate title runs up along the axis in the left margin, within the axis' height; in a
// chart too short for it on one line it breaks between words and its name and its unit show,
// while the settings read back give the whole title.
TEST_F(ProductViews, TheOrdinateTitleRunsAlongTheAxisAndShowsItsNameAndUnitInAShortChart) {
  HWND parent = Parent(300, 200);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  ShowFittedInBlackOnWhite(*chart);
  chart->SetCharts({{L"bars", RGB(0, 160, 0), {1, 2}, {10, 20}}});
  // The plot area of a 300 x 200 chart runs from (56, 12) to (288, 166); the title's column is
  // the margin's left part, where no value label reaches.
  constexpr int kTop = 12, kBottom = 166, kColumn = 24;
  const auto margin = [&](const std::wstring& title) {
    chart->SetTitles(L"", title);
    const QImage img = gdi::RenderWindow(parent);
    return img.copy(0, 0, kColumn, 200);
  };
  const auto inkRows = [](const QImage& img) {
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128) {
          if (first < 0) first = y;
          last = y;
        }
    return std::pair<int, int>{first, last};
  };
  const std::wstring title = L"Junction temperature of the heat sink's base [\u00B0C]";
  const QImage celsius = margin(title);
  const auto [first, last] = inkRows(celsius);
  ASSERT_GE(first, 0) << "the title is drawn in the margin's left part";
  EXPECT_GT(last - first, 60) << "along the axis, not across it";
  EXPECT_GE(first, kTop) << "not above the axis";
  EXPECT_LE(last, kBottom) << "not below the axis";
  EXPECT_NE(celsius, margin(L"Junction temperature of the heat sink's base [\u00B0F]")) << "the unit shows";
  EXPECT_NE(celsius, margin(L"Pressure drop over the heat sink's base fins [\u00B0C]")) << "the name shows";
  const auto [shortFirst, shortLast] = inkRows(margin(L"dp [Pa]"));
  EXPECT_LT(shortLast - shortFirst, last - first) << "a short title takes less of the axis";
  EXPECT_NEAR((shortFirst + shortLast) / 2, (kTop + kBottom) / 2, 3) << "centred on the axis";
  chart->SetTitles(L"", title);
  znq_rpr::ChartInfo info;
  ASSERT_TRUE(chart->ReadSettings(info));
  EXPECT_EQ(info.name, title) << "the whole title is the chart's name";
  chart.reset();
  DestroyWindow(parent);
}

// The value axis ends on round numbers a person reads at a glance: a data end is taken outwards
// to two significant digits, and an end that is round already stays.
TEST_F(ProductViews, TheValueAxisEndsOnRoundNumbers) {
  HWND parent = Parent(400, 300);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  ShowFittedInBlackOnWhite(*chart);
  struct Case {
    double low, high, axis_low, axis_high;
  } cases[] = {{0.5, 1.75002, 0.5, 1.8}, {0, 37.1, 0, 38}, {10, 35, 10, 35}, {-4.21, 12, -4.3, 12},
               {0.0121, 0.0123, 0.012, 0.013}};
  for (const Case& c : cases) {
    chart->SetCharts({{L"bars", RGB(0, 160, 0), {1, 2}, {c.low, c.high}}});
    znq_rpr::ChartInfo info;
    ASSERT_TRUE(chart->ReadSettings(info));
    EXPECT_NEAR(info.limits[2].value, c.axis_low, 1e-12) << c.low << " .. " << c.high;
    EXPECT_NEAR(info.limits[3].value, c.axis_high, 1e-12) << c.low << " .. " << c.high;
  }
  chart.reset();
  DestroyWindow(parent);
}

// Bars of one argument each (a value per configuration) are told apart by their names under
// them, not by the abscissa's ends; bars along an abscissa keep its ends.
TEST_F(ProductViews, BarsOfOneArgumentAreNamedUnderThem) {
  HWND parent = Parent(300, 200);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  ShowFittedInBlackOnWhite(*chart);
  // The plot area of a 300 x 200 chart runs from (56, 12) to (288, 166); the labels below it.
  const auto inkIn = [](const QImage& img, int x0, int x1) {
    for (int y = 168; y < 184; ++y)
      for (int x = x0; x < x1; ++x)
        if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
  };
  chart->SetLineDrawing(false);
  chart->SetCharts({{L"Default", RGB(0, 0, 255), {0}, {30}}, {L"Tall fins", RGB(255, 0, 0), {0}, {35}}});
  const QImage named = gdi::RenderWindow(parent);
  EXPECT_FALSE(inkIn(named, 46, 62)) << "no abscissa end at the plot's left";
  EXPECT_TRUE(inkIn(named, 100, 140)) << "the first bar's name under it";
  EXPECT_TRUE(inkIn(named, 210, 250)) << "the second bar's name under it";
  chart->SetCharts({{L"Default", RGB(0, 0, 255), {1, 2}, {30, 32}}});
  const QImage along = gdi::RenderWindow(parent);
  EXPECT_TRUE(inkIn(along, 46, 62)) << "bars along the abscissa keep its ends";
  chart.reset();
  DestroyWindow(parent);
}

// A title too long for its axis goes on two lines, broken at a space, before it is shortened:
// ink in both columns of the margin, and no ellipsis needed.
TEST_F(ProductViews, ATitleTooLongForItsAxisGoesOnTwoLines) {
  HWND parent = Parent(300, 200);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  ShowFittedInBlackOnWhite(*chart);
  chart->SetCharts({{L"bars", RGB(0, 160, 0), {1, 2}, {10, 20}}});
  const auto inkIn = [](const QImage& img, int x0, int x1) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = x0; x < x1; ++x)
        if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
  };
  chart->SetTitles(L"", L"dp [Pa]");
  const QImage one = gdi::RenderWindow(parent);
  chart->SetTitles(L"", L"Max Temperature (CPU) [\u00B0C] (Value)");
  const QImage two = gdi::RenderWindow(parent);
  // The first line's column is the margin's first 2 + 14 pixels, the second's the next 14.
  EXPECT_TRUE(inkIn(one, 2, 16));
  EXPECT_FALSE(inkIn(one, 18, 30)) << "a short title takes one line";
  EXPECT_TRUE(inkIn(two, 2, 16));
  EXPECT_TRUE(inkIn(two, 18, 30)) << "a long title takes a second line";
  chart.reset();
  DestroyWindow(parent);
}

// Point events: a click near a pickable point reports its argument, elsewhere in the plot area
// the place; the plot's items are made for known arguments and places inside the data only.
TEST_F(ProductViews, AClickOnAPickablePointReportsItsArgumentAndElsewhereThePlace) {
  HWND parent = Parent(400, 300);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  chart->SetAutoFit(true);
  chart->Show(true);
  EXPECT_TRUE(chart->GetPlots().empty()) << "an empty chart has no plot";
  chart->SetCharts({{L"no points", RGB(0, 0, 0), {}, {}}});
  EXPECT_TRUE(chart->GetPlots().empty()) << "nor has a chart whose series hold no point";
  ChartSeries s{L"designs", RGB(255, 0, 0), {0, 10}, {0, 10}};
  s.picks = {{2, 3, 7, L"Design 7"}, {8, 9, 11, L"Design 11"}};
  chart->SetCharts({s});
  const auto plots = chart->GetPlots();
  ASSERT_EQ(plots.size(), 1u);
  std::vector<long> points;
  std::vector<std::pair<double, double>> places;
  auto pointToken = plots[0]->AddPointHandler([&](long a) { points.push_back(a); });
  auto placeToken = plots[0]->AddPlaceHandler([&](double a, double b) { places.emplace_back(a, b); });
  HWND w = WindowOf(*chart);
  auto screen = [&](POINT client) {
    ClientToScreen(w, &client);
    return client;
  };
  // On the point, and a few pixels off it: the nearest point's argument.
  ui::test::Input::Click(screen(host::ChartPointAt(*chart, 8, 9)));
  POINT near = host::ChartPointAt(*chart, 2, 3);
  near.x += 3, near.y -= 2;
  ui::test::Input::Click(screen(near));
  EXPECT_EQ(points, (std::vector<long>{11, 7}));
  EXPECT_TRUE(places.empty());
  // Away from the points: the place in data units (within a pixel's worth).
  ui::test::Input::Click(screen(host::ChartPointAt(*chart, 5, 5)));
  ASSERT_EQ(places.size(), 1u);
  EXPECT_NEAR(places[0].first, 5, 0.05);
  EXPECT_NEAR(places[0].second, 5, 0.05);
  // Outside the plot area (the value labels on the left): nothing.
  ui::test::Input::Click(ui::test::Input::At(w, 10, 100));
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(places.size(), 1u);

  // The items: a known argument's point, made with what the provider gives; none otherwise.
  int asked = 0;
  auto results = std::make_shared<int>(38);
  const auto item = plots[0]->GetItem(7, [&] {
    ++asked;
    return std::shared_ptr<void>(results);
  });
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->IsPoint());
  EXPECT_EQ(item->Argument(), 7);
  EXPECT_EQ(item->Label(), L"Design 7");
  EXPECT_EQ(item->X(), 2);
  EXPECT_EQ(item->Results(), results);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(plots[0]->GetItem(8, {})) << "no point has the argument";
  const auto place = plots[0]->GetItemAt(4, 6);
  ASSERT_TRUE(place);
  EXPECT_FALSE(place->IsPoint());
  EXPECT_EQ(place->Y(), 6);
  EXPECT_FALSE(plots[0]->GetItemAt(11, 5)) << "outside the plotted ranges";

  // Released tokens hear nothing more.
  pointToken.reset();
  placeToken.reset();
  ui::test::Input::Click(screen(host::ChartPointAt(*chart, 8, 9)));
  ui::test::Input::Click(screen(host::ChartPointAt(*chart, 5, 5)));
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(places.size(), 1u);
  chart.reset();
  DestroyWindow(parent);
}
// The chart's context menu: the items of the builders still registered, the chosen one run.
TEST_F(ProductViews, TheChartsContextMenuShowsTheRegisteredItemsAndRunsTheChosenOne) {
  HWND parent = Parent(300, 200);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  EXPECT_FALSE(chart->AddMenuBuilder({})) << "no builder, no token";
  std::vector<std::wstring> ran;
  auto first = chart->AddMenuBuilder([&](std::vector<ChartMenuItem>& items) {
    items.push_back({L"Export", L"IDB_A_OPEN_FOLDER", [&] { ran.push_back(L"Export"); }});
  });
  auto second = chart->AddMenuBuilder([&](std::vector<ChartMenuItem>& items) {
    items.push_back({L"Copy", L"", [&] { ran.push_back(L"Copy"); }});
  });
  ASSERT_EQ(chart->MenuItems().size(), 2u);
  EXPECT_EQ(chart->MenuItems()[1].text, L"Copy");
  // The menu key: the second item is chosen and runs.
  ui::test::Modal().ExpectMenu().Choose(2);
  SendMessageW(WindowOf(*chart), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(WindowOf(*chart)), MAKELPARAM(0xFFFF, 0xFFFF));
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(ran, (std::vector<std::wstring>{L"Copy"}));
  // A released token takes its item away; with none left no menu opens.
  second.reset();
  ASSERT_EQ(chart->MenuItems().size(), 1u);
  EXPECT_EQ(chart->MenuItems()[0].text, L"Export");
  first.reset();
  EXPECT_TRUE(chart->MenuItems().empty());
  SendMessageW(WindowOf(*chart), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(WindowOf(*chart)), MAKELPARAM(10, 10));
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(ran.size(), 1u);
  chart.reset();
  DestroyWindow(parent);
}

TEST_F(ProductViews, TheThumbnailListSelectsByClickAndReportsTheSelectedFiles) {
  HWND parent = Parent(420, 300);
  auto list = CreateThumbnailCtrl(boost::any(parent));
  ASSERT_TRUE(list);
  list->SetAutoFit(true);
  list->Show(true);
  HWND w = WindowOf(*list);
  struct Entry {
    const char* picture;  // null: no such file
    QRgb colour;
    const wchar_t* caption;
  };
  const Entry entries[] = {{"a.png", qRgb(0, 0, 255), L"a"}, {"b.png", qRgb(0, 200, 0), L"b"},
                           {nullptr, 0, L"lost"}};
  for (const Entry& e : entries) {
    const auto picture = Folder() / (e.picture ? e.picture : "missing.png");
    if (e.picture) {
      QImage img(40, 30, QImage::Format_RGB32);
      img.fill(e.colour);
      ASSERT_TRUE(img.save(QString::fromStdString(picture.string()), "PNG"));
    }
    auto t = CreateThumbnail(nullptr);
    const std::wstring saved = (Folder() / (std::wstring(e.caption) + L".scene")).wstring();
    t->SetFilePath(saved.c_str());
    t->SetPictureFile(picture.wstring().c_str());
    t->SetCaption(e.caption);
    t->SetFormat(2);
    list->Add(t);
  }
  list->Add(nullptr);
  EXPECT_EQ(list->GetCount(), 3);
  // Three tiles fit in a row of 420 px; the picture sits centred in its tile.
  const RECT t0 = host::ThumbnailTile(*list, 0), t1 = host::ThumbnailTile(*list, 1), t2 = host::ThumbnailTile(*list, 2);
  EXPECT_EQ(t0.top, t2.top);
  EXPECT_LT(t0.right, t1.left);
  EXPECT_EQ(host::ThumbnailTile(*list, 3).right, 0);
  QImage img = gdi::RenderWindow(parent);
  EXPECT_EQ(img.pixel((t0.left + t0.right) / 2, t0.top + 46) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
  EXPECT_EQ(img.pixel((t1.left + t1.right) / 2, t1.top + 46) & 0xFFFFFF, qRgb(0, 200, 0) & 0xFFFFFF);
  auto centre = [&](const RECT& r) { return ui::test::Input::At(w, (r.left + r.right) / 2, r.top + 20); };
  int count = -1;
  ui::test::Input::Click(centre(t1));
  list->GetSelectedCount(count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list->GetSelectedNames(), std::vector<std::wstring>{(Folder() / L"b.scene").wstring()});
  // Ctrl adds the missing-picture tile, a second Ctrl click takes it away again, a plain click
  // on empty space clears.
  platform::winapi::InjectKey(VK_CONTROL, true);
  ui::test::Input::Click(centre(t2));
  platform::winapi::InjectKey(VK_CONTROL, false);
  ui::test::Pump();
  list->GetSelectedCount(count);
  EXPECT_EQ(count, 2);
  std::vector<std::wstring> explored;
  list->SetExploreHandler([&](const std::wstring& f) { explored.push_back(f); });
  list->ExploreSelected();
  EXPECT_EQ(explored, (std::vector<std::wstring>{(Folder() / L"b.scene").wstring(), (Folder() / L"lost.scene").wstring()}));
  ui::test::Input::Click(ui::test::Input::At(w, 400, 280));
  list->GetSelectedCount(count);
  EXPECT_EQ(count, 0);
  list->Refresh();
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  list.reset();
  EXPECT_FALSE(IsWindow(w));
  DestroyWindow(parent);
}

// The test's own resources stand for the bitmap library: IDB_A_COPY (sized 16 and 20) and
// IDB_A_COPY_2 (look 2, sized 20).
TEST_F(ProductViews, TheBitmapNameLookupFindsTheMostParticularPicture) {
  znq_res::SetBitmapsResDLL(GetModuleHandleW(nullptr));
  struct Case {
    const wchar_t* name;
    int look, size;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"IDB_A_COPY", -1, 20, L"IDB_A_COPY"},     // by name alone
      {L"IDB_A_COPY", 2, 20, L"IDB_A_COPY_2_20"},  // the look's own picture
      {L"IDB_A_COPY", 1, 20, L"IDB_A_COPY_20"},    // no picture of look 1: the sized one
      {L"IDB_A_COPY", 2, 16, L"IDB_A_COPY_16"},    // look 2 has no 16: the sized one
      {L"IDB_A_COPY", 1, 24, L"IDB_A_COPY"},       // no 24 at all: the plain name
      {L"IDB_A_PIN", 1, 16, L"IDB_A_PIN"},         // unknown names stay as they are
      {L"", 1, 16, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(znq_res::FindBitmapNameRC(c.name, c.look, c.size), c.expected) << c.look << " " << c.size;
  EXPECT_EQ(znq_res::FindBitmapNameRC(L"IDB_A_COPY"), L"IDB_A_COPY");
  EXPECT_TRUE(FindResourceW(znq_res::GetBitmapsResDLL(), L"IDB_A_COPY_2_20", L"PNG"));
  // Pictures take no size: the look's own, else the plain name.
  const Case pictures[] = {
      {L"IDB_A_COPY", 2, 0, L"IDB_A_COPY_2"},
      {L"IDB_A_COPY", 1, 0, L"IDB_A_COPY"},
      {L"IDB_A_COPY", -1, 0, L"IDB_A_COPY"},
      {L"IDB_A_PIN", 2, 0, L"IDB_A_PIN"},
      {L"", 2, 0, L""},
  };
  for (const Case& c : pictures) EXPECT_EQ(znq_res::FindPictureNameRC(c.name, c.look), c.expected) << c.look;
  const std::pair<int, int> steps[] = {{0, 16}, {16, 20}, {18, 20}, {20, 24}, {24, 32}, {32, 48}, {48, 48}, {100, 48}};
  for (auto [size, next] : steps) EXPECT_EQ(znq_res::GetNextBitmapsSize(size), next) << size;
  znq_res::SetBitmapsResDLL(nullptr);
}

}  // namespace

namespace {

// Two categories of designs over three quantities (the last the design number), as a
// controller's plots build them.
znq_shared_array<ChartDataPtr> TwoCategories() {
  auto chart = CreateChartData(L"points");
  auto make = [&](const wchar_t* name, std::uint32_t colour, std::vector<std::array<double, 3>> rows) {
    auto series = chart->CreateSeries(name, colour);
    for (int k = 0; k < 3; ++k) {
      auto axis = series->CreateAxis(k == 0 ? L"Power" : k == 1 ? L"Temperature" : L"Design", 0);
      znq_shared_array<AXIS_VALUE> values;
      for (const auto& row : rows) values.push_back({row[static_cast<std::size_t>(k)], false, false, {}});
      axis->SetValues(values);
      series->AddAxis(axis);
    }
    chart->AddSeries(series);
  };
  make(L"feasible", RGB(0, 0, 255), {{5, 300, 1}, {10, 320, 2}});
  make(L"outside", RGB(255, 0, 0), {{15, 340, 3}});
  return {chart};
}

}  // namespace

// A chart given series shows the four axis choices and its panes; a choice the user makes is
// reported by every plot with the choice and the axis, and the axes it is given show in the
// choices. The update bracket holds the repaint until it closes.
TEST_F(ProductViews, AChartOfSeriesOffersItsAxesAndReportsAChoiceThroughEveryPlot) {
  HWND parent = Parent(800, 500);
  auto chart = CreateChartCtrl(boost::any(parent));
  ASSERT_TRUE(chart);
  ShowFittedInBlackOnWhite(*chart);
  EXPECT_TRUE(chart->GetPlots().empty()) << "no series, no plots";
  chart->BeginUpdate();
  chart->SetChartData(TwoCategories());
  const std::array<int, 4> axes{0, 1, 2, 0};
  for (int axis = 0; axis < 4; ++axis) chart->SetAxis(axis, axes[static_cast<std::size_t>(axis)]);
  EXPECT_EQ(host::ChartStateOf(*chart).updates, 1);
  chart->EndUpdate();
  EXPECT_EQ(host::ChartStateOf(*chart).updates, 0);
  chart->EndUpdate();  // one too many changes nothing
  EXPECT_EQ(host::ChartStateOf(*chart).updates, 0);

  const auto panes = host::ChartPanes(*chart);
  ASSERT_EQ(panes.size(), 4u);
  for (int axis = 0; axis < 4; ++axis) {
    HWND choice = host::ChartAxisChoice(*chart, axis);
    ASSERT_TRUE(choice);
    EXPECT_EQ(GetParent(choice), WindowOf(*chart));
    EXPECT_EQ(GetDlgCtrlID(choice), 5810 + axis);
    EXPECT_EQ(SendMessageW(choice, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(choice, CB_GETCURSEL, 0, 0), axes[static_cast<std::size_t>(axis)]);
    EXPECT_EQ(chart->GetAxis(axis), axes[static_cast<std::size_t>(axis)]);
  }
  // The first dependency plot: temperature over power, one series per category.
  const auto drawn = panes[0]->GetCharts();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].x, (std::vector<double>{5, 10}));
  EXPECT_EQ(drawn[0].y, (std::vector<double>{300, 320}));
  EXPECT_EQ(drawn[1].picks.at(0).argument, 3) << "a point picks its design";

  const auto plots = chart->GetPlots();
  ASSERT_FALSE(plots.empty());
  std::vector<std::pair<int, int>> heard;
  std::vector<boost::shared_ptr<void>> tokens;
  for (const auto& plot : plots)
    tokens.push_back(plot->AddAxisChangeHandler([&](int value, int axis) { heard.emplace_back(value, axis); }));
  // The user picks the design number on axis 1.
  HWND choice = host::ChartAxisChoice(*chart, 1);
  ui::test::Input::Click(ui::test::Input::At(choice, 10, 8));
  ui::test::Input::Key(VK_END);
  ui::test::Input::Key(VK_RETURN);
  const std::vector<std::pair<int, int>> once(plots.size(), std::pair<int, int>{2, 1});
  EXPECT_EQ(heard, once) << "every plot reports the choice and the axis";
  EXPECT_EQ(chart->GetAxis(1), 2);
  EXPECT_EQ(panes[0]->GetCharts()[0].y, (std::vector<double>{1, 2})) << "the plot follows the choice";
  // Let go of the registrations: nothing is heard any more.
  tokens.clear();
  heard.clear();
  ui::test::Input::Click(ui::test::Input::At(choice, 10, 8));
  ui::test::Input::Key(VK_HOME);
  ui::test::Input::Key(VK_RETURN);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(chart->GetAxis(1), 0);
  DestroyWindow(parent);
}
