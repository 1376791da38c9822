// Tab control: TCM_SETCURSEL is silent; a click asks and tells the owner, who may refuse.
#include "views_support.h"

namespace views_test {
namespace {

using TabControl = ViewsTest;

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
  TCHITTESTINFO hi;
  hi.pt = POINT{(rects[1].left + rects[1].right) / 2, (rects[1].top + rects[1].bottom) / 2};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 1);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

}  // namespace
}  // namespace views_test
