// The product's tab look (colours and insets, mirrored for tabs at the bottom) and the tab
// frame: items added before the tab control wait for it, tabs inserted and removed in list
// order, selection reaches the item.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "panels/host/tab_frame.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace {

// RECT has no comparison operator of its own, so the edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(TabLook, ColoursAndInsets) {
  TabCtrlStyleOXU style;
  // The last argument is the first colour's share in percent. Red is 100 * 0.75 + 200 * 0.25 =
  // 125, green 0 + 25 = 25 and blue 150 + 0 = 150.
  EXPECT_EQ(TabCtrlStyleOXU::Mix(RGB(100, 0, 200), RGB(200, 100, 0), 75), RGB(125, 25, 150));
  EXPECT_EQ(style.TabOuterGradient(true), RGB(206, 227, 255));
  EXPECT_EQ(style.TabOuterGradient(false), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(style.TabTextColor(true), GetSysColor(COLOR_GRAYTEXT));
  // The first flag is the hover and the second the disabled state: with both set the result equals
  // that of a plain tab, while hover alone changes it.
  EXPECT_EQ(style.TabPageSideGradient(true, true), style.TabPageSideGradient(false, false))
      << "a disabled tab never takes the hover gradient";
  EXPECT_NE(style.TabPageSideGradient(true, false), style.TabPageSideGradient(false, false));
  // The edges run left, top, right, bottom. True means tabs at the bottom, where the strip meets
  // the page at its top, so the one-pixel inset moves to that side.
  EXPECT_TRUE(SameRect(style.TabsAreaInset(true), RECT{0, 1, 0, 0}));
  EXPECT_TRUE(SameRect(style.TabsAreaInset(false), RECT{0, 0, 0, 1}));
  // While the second flag is false, either the top or the bottom inset is 0, depending on the
  // first flag. Once it is true, all four are 1 for both tab positions.
  EXPECT_TRUE(SameRect(style.PageAreaInset(true, false), RECT{1, 0, 1, 1}));
  EXPECT_TRUE(SameRect(style.PageAreaInset(false, false), RECT{1, 1, 1, 0}));
  EXPECT_TRUE(SameRect(style.PageAreaInset(false, true), RECT{1, 1, 1, 1}));
  // The larger inset, 4, lies on the side towards the page and the smaller, 2, on the outer side;
  // the two swap when the tabs move to the bottom.
  EXPECT_TRUE(SameRect(style.TabContentInset(false), RECT{3, 2, 3, 4}));
  EXPECT_TRUE(SameRect(style.TabContentInset(true), RECT{3, 4, 3, 2}));
  EXPECT_TRUE(SameRect(style.PageAreaInset(true, true), RECT{1, 1, 1, 1}));
  COLORREF fill = 0, frame = 0;
  EXPECT_FALSE(style.ButtonFrame(false, false, fill, frame));
  // An assertion rather than an expectation, because the colours are filled in only when a frame
  // is to be drawn and fill is read next.
  ASSERT_TRUE(style.ButtonFrame(true, true, fill, frame));
  // The fill is 22 percent highlight colour over 78 percent window colour.
  EXPECT_EQ(fill, TabCtrlStyleOXU::Mix(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW), 22));
  EXPECT_EQ(style.ItemText(L"Goals", true), L"Goals") << "marking changes the gradient only";
}

// Counts the calls it receives, so that a test can tell whether the frame reached the page. It
// reports its content as created without making any.
class Page : public CMVTabFrameItem {
 public:
  explicit Page(const wchar_t* title) : CMVTabFrameItem(title, L"IDB_TAB") {}
  bool CreateContent() override { return true; }
  void OnLayout(bool) override { ++layouts; }
  void OnTabSelected() override { ++selected; }
  int layouts = 0, selected = 0;
};

// Gives the frame's own hooks the plainest answers, leaving just the tab handling at work.
class StudyTabs : public CMVTabFrame {
 public:
  void UpdateContent() override {}
  bool CanCopy() override { return false; }
  bool ShowHelp() override { return false; }
};

class TabFrame : public ui::test::Desktop {};

TEST_F(TabFrame, ItemsWaitForTheTabControlAndKeepListOrder) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd host;
  host.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  auto* frame = new StudyTabs;
  ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &host,
                            nullptr, 0, nullptr));
  Page a(L"Scenarios"), b(L"Goals"), c(L"Charts");
  frame->AddTab(&a);
  EXPECT_FALSE(a.HasTab()) << "no tab control yet";
  // Pages added earlier get their tabs here, and their windows exist afterwards as well.
  ASSERT_TRUE(frame->CreateTabCtrl());
  EXPECT_TRUE(a.HasTab());
  EXPECT_NE(a.m_hWnd, nullptr);
  // The row grows from a to b, a and then to b, a, c, which gives the indices 0, 1 and 2 below.
  frame->InsertTabBefore(&b, &a);
  frame->InsertTabAfter(&c, &a);
  EXPECT_EQ(frame->Tabs().TabCount(), 3);
  EXPECT_EQ(frame->TabIndex(&b), 0);
  EXPECT_EQ(frame->TabIndex(&a), 1);
  EXPECT_EQ(frame->TabIndex(&c), 2);
  EXPECT_EQ(c.imageIndex, 2);
  frame->ActivateTab(&c);
  EXPECT_EQ(c.selected, 1);
  // Removing the middle page closes the gap: b and c take 0 and 1, so adding a again puts it at 2
  // and not back at 1.
  frame->RemoveTab(&a);
  EXPECT_FALSE(a.HasTab());
  EXPECT_EQ(frame->Tabs().TabCount(), 2);
  frame->AddTab(&a);
  EXPECT_EQ(frame->TabIndex(&a), 2) << "added again at the end with a new tab";
  frame->EnableTab(&b, false);
  // The tab control is asked by position, and b stands at 0.
  EXPECT_FALSE(frame->Tabs().IsTabEnabled(0));
  frame->OnLayout(false);
  // At least one, because earlier steps may have laid the page out too.
  EXPECT_GE(a.layouts, 1);
  // The frame was given the addresses of pages on this function's stack, so it is taken down while
  // they still exist.
  frame->DestroyWindow();
  host.DestroyWindow();
}

// The strip as the user sees it: unselected tabs shaded from the window colour at their outer
// edge (a marked one from light blue) towards the page, the selected one in the face colour,
// the line between the strip and the pages in the shadow colour under the unselected tabs.
TEST_F(TabFrame, TheStripIsDrawnInTheProductLook) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd host;
  host.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  auto* frame = new StudyTabs;
  ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &host, nullptr, 0,
                            nullptr));
  Page a(L"Scenarios"), b(L"Goals"), c(L"Charts");
  frame->AddTab(&a);
  frame->AddTab(&b);
  frame->AddTab(&c);
  ASSERT_TRUE(frame->CreateTabCtrl());
  frame->OnLayout(false);
  frame->ActivateTab(&a);
  frame->Tabs().MarkTab(2, true);
  // Lets the messages left over from layout, selection and marking run before the strip is turned
  // into a picture.
  ui::test::Pump();
  const HWND tabs = frame->Tabs().m_hWnd;
  const QImage img = gdi::RenderWindow(tabs);
  ASSERT_FALSE(img.isNull());
  auto rgb = [&](int x, int y) {
    const QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
  // Item rectangles come in the strip's client coordinates, which serve directly as pixel
  // positions in its picture.
  auto item = [&](int i) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  // Near a colour: each channel within a few steps (a gradient's first rows).
  auto near = [](COLORREF c, COLORREF want) {
    // A tolerance of 8 lets a channel wanted at 206 lie anywhere from 198 to 214, because a
    // gradient has already moved a little three rows in.
    return std::abs(int(GetRValue(c)) - int(GetRValue(want))) <= 8 && std::abs(int(GetGValue(c)) - int(GetGValue(want))) <= 8 &&
           std::abs(int(GetBValue(c)) - int(GetBValue(want))) <= 8;
  };
  const RECT goals = item(1), charts = item(2), scenarios = item(0);
  const int mid = (goals.left + goals.right) / 2;
  EXPECT_TRUE(near(rgb(mid, goals.top + 3), GetSysColor(COLOR_WINDOW))) << "an unselected tab starts in the window colour";
  const COLORREF low = rgb(mid, goals.bottom - 3);
  // With a white window colour red starts at 255, so a lower value is enough to show the shading.
  EXPECT_LT(GetRValue(low), 255) << "and shades towards the page";
  const int cmid = (charts.left + charts.right) / 2;
  EXPECT_TRUE(near(rgb(cmid, charts.top + 3), RGB(206, 227, 255))) << "a marked tab starts in light blue";
  // A rectangle's bottom edge is exclusive, so bottom - 1 is its last row of pixels.
  EXPECT_EQ(rgb(mid, goals.bottom - 1), GetSysColor(COLOR_BTNSHADOW)) << "the line between strip and pages";
  // Three rows above the bottom is where the unselected tab was sampled as shaded, so the plain
  // face colour here tells the two apart.
  EXPECT_EQ(rgb((scenarios.left + scenarios.right) / 2 + 20, scenarios.bottom - 3), GetSysColor(COLOR_BTNFACE))
      << "the selected tab has the page's colour";
  frame->DestroyWindow();
  host.DestroyWindow();
}

// A narrow strip's scroll arrows are the product's system buttons: flat on the strip's colour,
// the left glyph hollow while there is nothing to scroll back to and solid once a click on the
// right one has scrolled the row.
TEST_F(TabFrame, TheStripsScrollArrowsShowTheProductGlyphs) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CWnd host;
  host.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr);
  auto* frame = new StudyTabs;
  ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, &host, nullptr, 0,
                            nullptr));
  Page a(L"Input parameters"), b(L"Output parameters"), c(L"Scenarios"), d(L"Optimization");
  for (Page* p : {&a, &b, &c, &d}) frame->AddTab(p);
  ASSERT_TRUE(frame->CreateTabCtrl());
  frame->OnLayout(false);
  frame->ActivateTab(&a);
  ui::test::Pump();
  const HWND tabs = frame->Tabs().m_hWnd;
  gdi::RenderWindow(tabs);  // the strip's first paint takes the arrows over
  // A tab control makes this up-down child itself when its tabs don't fit, so it is looked up by
  // class.
  const HWND arrows = FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr);
  ASSERT_NE(arrows, nullptr) << "four tabs overflow a 200-pixel strip";
  ASSERT_TRUE(IsWindowVisible(arrows));
  // Counts the pixels in the button text colour within one half of the picture, left arrow or
  // right. A solid glyph has more of them than an outline.
  auto glyphPixels = [&](const QImage& img, bool right) {
    int n = 0;
    // The mask drops the alpha byte, which an opaque QRgb sets to 0xFF and a COLORREF leaves at 0.
    for (int y = 0; y < img.height(); ++y)
      for (int x = right ? img.width() / 2 : 0; x < (right ? img.width() : img.width() / 2); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF)) ++n;
    return n;
  };
  const QImage before = gdi::RenderWindow(arrows);
  ASSERT_FALSE(before.isNull());
  const QRgb corner = before.pixel(0, 0);
  EXPECT_EQ(RGB(qRed(corner), qGreen(corner), qBlue(corner)), GetSysColor(COLOR_BTNFACE)) << "flat, no raised edge";
  const int hollow = glyphPixels(before, false), solid = glyphPixels(before, true);
  EXPECT_GT(hollow, 5) << "the left glyph is drawn";
  EXPECT_GT(solid, hollow) << "the right one is solid: the row can scroll that way";

  RECT client;
  GetClientRect(arrows, &client);
  // Three quarters across is the middle of the right arrow.
  ui::test::Input::Click(ui::test::Input::At(arrows, client.right * 3 / 4, client.bottom / 2));
  // The pointer leaves the arrows so that a hover look can't enter the second picture.
  ui::test::Input::Move(ui::test::Input::At(host.m_hWnd, 190, 190));
  ui::test::Pump();
  // The position counts the tabs scrolled out on the left, so one click takes it from 0 to 1.
  EXPECT_EQ(SendMessageW(arrows, UDM_GETPOS32, 0, 0), 1) << "the row scrolled by one tab";
  const QImage after = gdi::RenderWindow(arrows);
  EXPECT_GT(glyphPixels(after, false), hollow) << "the left glyph turns solid";
  frame->DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
