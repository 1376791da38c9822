// Status bar: parts by right edges, texts, placement along the parent's bottom, drawn panes.
#include "views_support.h"

namespace views_test {
namespace {

using StatusBar = ViewsTest;

TEST_F(StatusBar, PartsTextsAndPlacement) {
  // Position and size are all zero because a status bar places itself along its parent's bottom
  // edge.
  HWND sb = Make(STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, 0, 0, 0, 59393);
  RECT wr, pr;
  GetWindowRect(sb, &wr);
  GetClientRect(owner_, &pr);
  // GetWindowRect answers in screen coordinates and GetClientRect in the owner's own, so the
  // corner is converted before the two are compared.
  POINT bottom_left{pr.left, pr.bottom};
  ClientToScreen(owner_, &bottom_left);
  EXPECT_EQ(wr.bottom, bottom_left.y) << "along the parent's bottom edge";
  EXPECT_EQ(wr.right - wr.left, pr.right);
  EXPECT_GT(wr.bottom - wr.top, 0);
  // These are right edges, not widths: the second part runs from about 200 to 350.
  const int rights[] = {200, 350, -1};
  ASSERT_TRUE(SendMessageW(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
  int back[3] = {};
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(back)), 3);
  EXPECT_EQ(back[1], 350);
  const wchar_t* texts[] = {L"Ready", L"NUM", L"Mach 0.8"};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(SendMessageW(sb, SB_SETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(texts[i])));
  wchar_t buf[32] = {};
  const LRESULT r = SendMessageW(sb, SB_GETTEXTW, 2, reinterpret_cast<LPARAM>(buf));
  // The low word of the result is the text length without the terminator; "Mach 0.8" has 8
  // characters.
  EXPECT_EQ(LOWORD(r), 8);
  EXPECT_STREQ(buf, L"Mach 0.8");
  RECT parts[3];
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(SendMessageW(sb, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&parts[i])));
  EXPECT_EQ(parts[0].right, 200);
  EXPECT_EQ(parts[1].right, 350);
  // The same as saying the second part starts at 200 or later, so the parts may touch but not
  // overlap.
  EXPECT_GT(parts[1].left, parts[0].right - 1);
  EXPECT_EQ(parts[2].right, pr.right) << "-1 runs to the end";
  // The panes are drawn: each is framed by a sunken edge over the face colour.
  QImage img = gdi::RenderWindow(sb);
  ASSERT_FALSE(img.isNull());
  // GetSysColor keeps red in the low byte while a QImage pixel keeps blue there, so the channels
  // are taken apart and put together again with qRgb. The mask drops alpha.
  EXPECT_EQ(img.pixel(parts[0].left, parts[0].top) & 0xFFFFFF,
            qRgb(GetRValue(GetSysColor(COLOR_BTNSHADOW)), GetGValue(GetSysColor(COLOR_BTNSHADOW)),
                 GetBValue(GetSysColor(COLOR_BTNSHADOW))) &
                0xFFFFFF);
  // The owner's new size puts the bar back along the bottom.
  SetWindowPos(owner_, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  // OwnerProc does not pass size changes on to its children, so the test sends WM_SIZE itself. The
  // bar takes its new place from the parent, and the zero arguments do not matter.
  SendMessageW(sb, WM_SIZE, 0, 0);
  // The owner's client area has changed, so pr is read again before the widths are compared.
  GetClientRect(owner_, &pr);
  GetWindowRect(sb, &wr);
  EXPECT_EQ(wr.right - wr.left, pr.right);
}

TEST_F(StatusBar, SimpleModeShowsOneText) {
  HWND sb = Make(STATUSCLASSNAMEW, 0, 0, 0, 0, 0);
  SendMessageW(sb, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessageW(sb, SB_ISSIMPLE, 0, 0));
  // Compares the whole list, so any other WM_NOTIFY since the bar was made would fail it too.
  EXPECT_EQ(Codes(), std::vector<UINT>{SBN_SIMPLEMODECHANGE});
  // SB_SIMPLEID stands in for a part index and addresses the simple mode text.
  SendMessageW(sb, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(L"Calculating"));
  wchar_t buf[32] = {};
  SendMessageW(sb, SB_GETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, L"Calculating");
  RECT r;
  ASSERT_TRUE(SendMessageW(sb, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r)));
  RECT c;
  GetClientRect(sb, &c);
  EXPECT_EQ(r.right, c.right);
}

}  // namespace
}  // namespace views_test
