// The harness's state readers on live controls: what a test reads is what the controls hold.
#include <gmock/gmock.h>

#include "platform/uitest/readers.h"
#include "views_support.h"

namespace views_test {
namespace {

using ::testing::ElementsAre;

// Adds nothing of its own: the owner window, Make and the checks at teardown come from ViewsTest.
class Readers : public ViewsTest {};

// Each control is put into a known state with plain window messages and then read back through
// ui::test, so a failed check points at the reader or the control. All but the tip are children of
// owner_ with their own ids, 600 to 606.
TEST_F(Readers, ReadWindowsListsTreesTabsBarsAndTips) {
  HWND list = Make(WC_LISTBOXW, LBS_MULTIPLESEL | WS_VSCROLL, 10, 10, 100, 80, 600, WS_EX_CLIENTEDGE);
  for (const wchar_t* s : {L"alpha", L"beta", L"gamma"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // LB_SETSEL sets rows one by one in a multiple-selection list. Rows 0 and 2 leave a gap at 1, so
  // a reader that returned a range or just one row would fail.
  SendMessageW(list, LB_SETSEL, TRUE, 0);
  SendMessageW(list, LB_SETSEL, TRUE, 2);
  const auto ls = ui::test::ReadList(list);
  EXPECT_THAT(ls.items, ElementsAre(L"alpha", L"beta", L"gamma"));
  EXPECT_THAT(ls.selected, ElementsAre(0, 2));
  HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST, 120, 10, 100, 120, 601);
  for (const wchar_t* s : {L"Water", L"Air"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  // ReadList serves both list boxes and combo boxes; for this one the choice is checked through
  // current, not selected.
  const auto cs = ui::test::ReadList(combo);
  EXPECT_THAT(cs.items, ElementsAre(L"Water", L"Air"));
  EXPECT_EQ(cs.current, 1);
  const auto ws = ui::test::ReadWindow(list);
  EXPECT_EQ(ws.cls, L"ListBox");
  EXPECT_EQ(ws.id, 600);
  EXPECT_TRUE(ws.visible);
  EXPECT_EQ(ws.client.right, 100 - 4);  // the edge; three rows need no bar
  ShowWindow(owner_, SW_HIDE);
  EXPECT_FALSE(ui::test::ReadWindow(list).visible);  // hidden with its parent
  ShowWindow(owner_, SW_SHOW);
  HWND tree = Make(WC_TREEVIEWW, TVS_HASLINES, 10, 100, 150, 100, 602);
  TVINSERTSTRUCTW is;
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT;
  is.item.pszText = const_cast<LPWSTR>(L"Study");
  auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  // The handle returned for "Study" becomes the parent of the next insert; the rest of the
  // structure is reused, with only the text changed.
  is.hParent = root;
  is.item.pszText = const_cast<LPWSTR>(L"Mesh");
  SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is));
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  const auto ts = ui::test::ReadTree(tree);
  // Stops the test here on a wrong count, because the lines below index ts[0] and ts[1].
  ASSERT_EQ(ts.size(), 2u);
  EXPECT_EQ(ts[0].text, L"Study");
  EXPECT_TRUE(ts[0].expanded);
  // Depth counts from 0 at the root, so "Mesh" under "Study" is 1.
  EXPECT_EQ(ts[1].depth, 1);
  HWND tabs = Make(WC_TABCONTROLW, 0, 170, 100, 200, 80, 603);
  TCITEMW ti;
  ti.mask = TCIF_TEXT;
  for (const wchar_t* s : {L"Mesh", L"Solver"}) {
    ti.pszText = const_cast<LPWSTR>(s);
    // Index 10 is past the end both times, so each tab is appended and the order stays "Mesh",
    // "Solver".
    SendMessageW(tabs, TCM_INSERTITEMW, 10, reinterpret_cast<LPARAM>(&ti));
  }
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
  const auto tab = ui::test::ReadTabs(tabs);
  EXPECT_THAT(tab.items, ElementsAre(L"Mesh", L"Solver"));
  EXPECT_EQ(tab.current, 1);
  HWND slider = Make(TRACKBAR_CLASSW, 0, 10, 210, 150, 30, 604);
  SendMessageW(slider, TBM_SETPOS, TRUE, 40);
  EXPECT_EQ(ui::test::ReadSlider(slider), 40);
  HWND spin = Make(UPDOWN_CLASSW, 0, 170, 210, 20, 24, 605);
  // The range goes in before the position, since an up-down control keeps its position within its
  // range.
  SendMessageW(spin, UDM_SETRANGE32, 0, 100);
  SendMessageW(spin, UDM_SETPOS32, 0, 7);
  EXPECT_EQ(ui::test::ReadUpDown(spin), 7);
  HWND bar = Make(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | CCS_NORESIZE, 200, 210, 150, 24, 606);
  // A toolbar must be told the size of TBBUTTON before any buttons are added.
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON b;
  b.idCommand = 77;
  b.iBitmap = I_IMAGENONE;
  b.fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
  b.fsStyle = BTNS_CHECK;
  b.iString = reinterpret_cast<INT_PTR>(L"Run");
  SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
  const auto buttons = ui::test::ReadToolbar(bar);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].id, 77);
  // The state is a set of flags, so the checked bit is masked out rather than compared with the
  // whole value.
  EXPECT_TRUE(buttons[0].state & TBSTATE_CHECKED);
  EXPECT_GT(buttons[0].rect.right, buttons[0].rect.left);
  // A tracking tip with a title.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, owner_,
                             nullptr, nullptr, nullptr);
  TTTOOLINFOW tool;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = owner_;
  tool.uId = 1;
  tool.lpszText = const_cast<LPWSTR>(L"0.7");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tip, TTM_SETTITLEW, 0, reinterpret_cast<LPARAM>(L"Relaxation"));
  // The position is set before activation, so the tip first appears at its place. TTF_ABSOLUTE
  // keeps it at exactly these screen coordinates, which is why the left edge can be compared with
  // 300.
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 300));
  // The tool is found by its hwnd and uId, so the structure used to add it is passed again.
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  const auto t = ui::test::ReadTooltip(tip);
  EXPECT_TRUE(t.shown);
  EXPECT_EQ(t.text, L"0.7");
  EXPECT_EQ(t.title, L"Relaxation");
  EXPECT_EQ(t.screen.left, 300);
  DestroyWindow(tip);
  // Focus and the clipboard.
  SetFocus(list);
  EXPECT_EQ(ui::test::ReadInput().focus, list);
  OpenClipboard(nullptr);
  EmptyClipboard();
  const wchar_t text[] = L"copied";
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  // The copy counts characters, not bytes: six letters and the terminator make 7, the same length
  // that sizeof text gave the allocation in bytes.
  std::wmemcpy(static_cast<wchar_t*>(GlobalLock(mem)), text, 7);
  GlobalUnlock(mem);
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
  EXPECT_EQ(ui::test::ReadClipboardText(), L"copied");
}

}  // namespace
}  // namespace views_test
