// Tab control: TCM_SETCURSEL is silent; a click asks and tells the owner, who may refuse; tabs
// wider than the control scroll with a pair of arrows.
#include "views_support.h"

namespace views_test {
namespace {

class TabControl : public ViewsTest {
 protected:
  /// A tab control `width` wide with `count` tabs of the same kind of title.
  HWND MakeTabs(int width, int count) {
    HWND tab = Make(WC_TABCONTROLW, WS_TABSTOP, 10, 10, width, 200, 1001);
    for (int i = 0; i < count; ++i) {
      std::wstring name = L"Page number " + std::to_wstring(i);
      TCITEMW it;
      it.mask = TCIF_TEXT;
      it.pszText = name.data();
      SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    return tab;
  }
};

TEST_F(TabControl, ClicksAskThenTellAndARefusalKeepsTheSelection) {
  HWND tab = Make(WC_TABCONTROLW, WS_TABSTOP, 10, 10, 400, 200, 1000);
  const wchar_t* names[] = {L"Goals", L"Refinement", L"Saving", L"Time step"};
  for (int i = 0; i < 4; ++i) {
    TCITEMW it;
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPWSTR>(names[i]);
    EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it)), i);
  }
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  // Programmatic selection is silent and answers the previous one.
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Codes().empty());
  RECT rects[4];
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rects[i])));
    if (i) {
      EXPECT_EQ(rects[i].left, rects[i - 1].right);
    }
    EXPECT_GT(rects[i].bottom, rects[i].top);
  }
  struct Case {
    int click;
    bool refuse;
    std::vector<UINT> codes;
    int selected;
  };
  const std::vector<Case> cases = {{2, false, {TCN_SELCHANGING, TCN_SELCHANGE}, 2},
                                   {3, true, {TCN_SELCHANGING}, 2},
                                   {2, false, {}, 2},
                                   {0, false, {TCN_SELCHANGING, TCN_SELCHANGE}, 0}};
  for (const auto& c : cases) {
    heard_.clear();
    bool refuse = c.refuse;
    int sel_while_asking = -2;
    on_notify_ = [&](NMHDR* hdr) -> LRESULT {
      if (hdr->code == TCN_SELCHANGING) {
        sel_while_asking = static_cast<int>(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0));
        return refuse ? TRUE : FALSE;
      }
      return 0;
    };
    const int before = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    const RECT& r = rects[c.click];
    ui::test::Input::Click(At(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(Codes(), c.codes) << c.click;
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), c.selected) << c.click;
    if (!c.codes.empty()) {
      EXPECT_EQ(sel_while_asking, before) << "the owner is asked before the change";
      EXPECT_EQ(HeardOf(WM_NOTIFY)[0].id, 1000u);
    }
  }
  // Right after a click: the selection and the focus move on together.
  on_notify_ = nullptr;
  ui::test::Input::Key(VK_RIGHT);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURFOCUS, 0, 0), 1) << "the focus moves with the selection";
  TCHITTESTINFO hi;
  hi.pt = POINT{(rects[1].left + rects[1].right) / 2, (rects[1].top + rects[1].bottom) / 2};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 1);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

// The tab control's scroll arrows: its child up-down control, or null.
HWND TabArrows(HWND tab) {
  for (HWND c = GetWindow(tab, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t name[64] = {};
    GetClassNameW(c, name, 64);
    if (std::wstring(name) == L"msctls_updown32") return c;
  }
  return nullptr;
}

RECT TabRect(HWND tab, int i) {
  RECT r{};
  SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
  return r;
}

TEST_F(TabControl, TabsThatAllFitShowNoArrows) {
  HWND tab = MakeTabs(600, 3);
  ASSERT_LE(TabRect(tab, 2).right, 600);
  HWND arrows = TabArrows(tab);
  EXPECT_TRUE(!arrows || !IsWindowVisible(arrows));
  EXPECT_EQ(TabRect(tab, 0).left, 2);
}

TEST_F(TabControl, OverflowingTabsShowArrowsThatScrollOneTabPerClick) {
  HWND tab = MakeTabs(320, 8);
  HWND arrows = TabArrows(tab);
  ASSERT_NE(arrows, nullptr) << "the tabs overflow";
  EXPECT_TRUE(IsWindowVisible(arrows));
  RECT a{}, client{};
  GetWindowRect(arrows, &a);
  MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&a), 2);
  GetClientRect(tab, &client);
  EXPECT_EQ(a.right, client.right) << "at the right end of the row";
  EXPECT_LE(a.bottom, TabRect(tab, 0).bottom + 1);
  // A point on the arrows is on no tab.
  TCHITTESTINFO hi;
  hi.pt = POINT{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), -1);

  // The right arrow moves the row left by one tab's width per click; the left arrow back.
  const int second = TabRect(tab, 1).left;
  const int firstWidth = TabRect(tab, 0).right - TabRect(tab, 0).left;
  const POINT right = At(arrows, (a.right - a.left) * 3 / 4, (a.bottom - a.top) / 2);
  const POINT left = At(arrows, (a.right - a.left) / 4, (a.bottom - a.top) / 2);
  ui::test::Input::Click(right);
  EXPECT_EQ(TabRect(tab, 1).left, 2);
  EXPECT_EQ(TabRect(tab, 0).right, 2);
  ui::test::Input::Click(right);
  EXPECT_EQ(TabRect(tab, 2).left, 2);
  ui::test::Input::Click(left);
  ui::test::Input::Click(left);
  EXPECT_EQ(TabRect(tab, 1).left, second);
  EXPECT_EQ(TabRect(tab, 0).right - TabRect(tab, 0).left, firstWidth);
  // A click on the left arrow at the start changes nothing; scrolling stops once the last tab
  // is in view.
  ui::test::Input::Click(left);
  EXPECT_EQ(TabRect(tab, 0).left, 2);
  for (int i = 0; i < 12; ++i) ui::test::Input::Click(right);
  EXPECT_LE(TabRect(tab, 7).right, a.left);
  EXPECT_GT(TabRect(tab, 7).right + (TabRect(tab, 6).right - TabRect(tab, 6).left), a.left)
      << "no further than needed";
  // Each arrow points its way: the right one's tip is its last inked column, the left one's its
  // first.
  const QImage picture = gdi::RenderWindow(arrows);
  ASSERT_FALSE(picture.isNull());
  const auto inkColumns = [&](int from, int to) {
    std::vector<int> heights;
    for (int x = from; x < to; ++x) {
      int ink = 0;
      for (int y = 3; y < picture.height() - 3; ++y) ink += qGray(picture.pixel(x, y)) < 60 ? 1 : 0;
      if (ink) heights.push_back(ink);
    }
    return heights;
  };
  const auto leftInk = inkColumns(3, picture.width() / 2 - 3);
  const auto rightInk = inkColumns(picture.width() / 2 + 3, picture.width() - 3);
  ASSERT_GE(leftInk.size(), 2u);
  ASSERT_GE(rightInk.size(), 2u);
  EXPECT_LT(leftInk.front(), leftInk.back()) << "the left arrow points left";
  EXPECT_GT(rightInk.front(), rightInk.back()) << "the right arrow points right";
  // Scrolling is no selection.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

TEST_F(TabControl, SelectingAHiddenTabBringsItIntoView) {
  HWND tab = MakeTabs(320, 8);
  HWND arrows = TabArrows(tab);
  ASSERT_NE(arrows, nullptr);
  RECT a{};
  GetWindowRect(arrows, &a);
  MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&a), 2);
  ASSERT_GT(TabRect(tab, 4).right, a.left) << "the fifth tab starts out of view";
  // The keyboard walks the selection right: each newly selected tab is wholly in view.
  const RECT first = TabRect(tab, 0);
  ui::test::Input::Click(At(tab, (first.left + first.right) / 2, (first.top + first.bottom) / 2));
  for (int i = 1; i < 8; ++i) {
    ui::test::Input::Key(VK_RIGHT);
    ASSERT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), i);
    const RECT r = TabRect(tab, i);
    EXPECT_GE(r.left, 2) << i;
    EXPECT_LE(r.right, a.left) << i;
  }
  // Back to the first tab: the row scrolls back.
  for (int i = 6; i >= 0; --i) ui::test::Input::Key(VK_LEFT);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(TabRect(tab, 0).left, 2);
  // A program's selection brings its tab into view as well; a wider control needs no arrows.
  SendMessageW(tab, TCM_SETCURSEL, 6, 0);
  EXPECT_LE(TabRect(tab, 6).right, a.left);
  MoveWindow(tab, 10, 10, 2000, 200, TRUE);
  EXPECT_FALSE(IsWindowVisible(arrows));
  EXPECT_EQ(TabRect(tab, 0).left, 2);
}

TEST_F(TabControl, TheSelectedTabStaysInViewAsTheRowNarrows) {
  // Chosen while every tab fitted: no arrows, nothing scrolled.
  HWND tab = MakeTabs(2000, 8);
  SendMessageW(tab, TCM_SETCURSEL, 5, 0);
  ASSERT_EQ(TabRect(tab, 0).left, 2);
  for (const int width : {320, 260, 200}) {
    MoveWindow(tab, 10, 10, width, 200, TRUE);
    HWND arrows = TabArrows(tab);
    ASSERT_NE(arrows, nullptr) << width;
    RECT a{};
    GetWindowRect(arrows, &a);
    MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&a), 2);
    const RECT r = TabRect(tab, 5);
    EXPECT_GE(r.left, 2) << width;
    EXPECT_LE(r.right, a.left) << width;
  }
  // A bigger font makes the tabs wider: the selected one is still whole.
  MoveWindow(tab, 10, 10, 400, 200, TRUE);
  LOGFONTW lf{};
  lf.lfHeight = -24;
  wcscpy(lf.lfFaceName, L"DejaVu Sans");
  HFONT big = CreateFontIndirectW(&lf);
  SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  RECT a{};
  GetWindowRect(TabArrows(tab), &a);
  MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&a), 2);
  EXPECT_GE(TabRect(tab, 5).left, 2);
  EXPECT_LE(TabRect(tab, 5).right, a.left);
  DestroyWindow(tab);
  DeleteObject(big);
}

}  // namespace
}  // namespace views_test
