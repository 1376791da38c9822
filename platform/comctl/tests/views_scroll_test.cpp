// Scroll bars of the view controls worked with the mouse: a 15-row report list in a box that
// shows four rows, and a tree view with more rows than fit; the tree's connector lines.
#include <QImage>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "views_support.h"

namespace views_test {
namespace {

class ViewScroll : public ViewsTest {
 protected:
  // The vertical bar's parts on the screen.
  static platform::winapi::ScrollBarParts Bar(HWND h) {
    platform::winapi::ScrollBarParts parts;
    EXPECT_TRUE(platform::winapi::ScrollBarPartsOf(h, SB_VERT, &parts));
    RECT wr;
    GetWindowRect(h, &wr);
    for (RECT* r : {&parts.bar, &parts.arrow1, &parts.arrow2, &parts.thumb}) OffsetRect(r, wr.left, wr.top);
    return parts;
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(ViewScroll, FifteenRowListInAFourRowBoxScrolls) {
  HWND lv = Make(WC_LISTVIEWW, LVS_REPORT, 10, 10, 300, 200, 500, WS_EX_CLIENTEDGE);
  LVCOLUMNW col;
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<LPWSTR>(L"Name");
  col.cx = 150;
  SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < 15; ++i) {
    const std::wstring text = L"row " + std::to_wstring(i);
    LVITEMW it;
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  // Shrink the box until four rows fit.
  RECT row{LVIR_BOUNDS};
  SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const int row_h = row.bottom - row.top;
  for (int height = 200; height > 0 && SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0) > 4; --height)
    SetWindowPos(lv, nullptr, 0, 0, 300, height, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0), 4) << row_h;
  ASSERT_TRUE(GetWindowLongPtrW(lv, GWL_STYLE) & WS_VSCROLL);
  ui::test::Input::Click(Centre(Bar(lv).arrow2));
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 1);
  // A click below the thumb turns a page.
  const auto parts = Bar(lv);
  ui::test::Input::Click(POINT{Centre(parts.bar).x, (parts.thumb.bottom + parts.arrow2.top) / 2});
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 5);
  // Dragging the thumb to the bottom shows the last four rows.
  const auto now = Bar(lv);
  ui::test::Input::Drag({Centre(now.thumb), POINT{Centre(now.thumb).x, now.bar.bottom + 40}});
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 11);
  EXPECT_EQ(GetScrollPos(lv, SB_VERT), 11);
  // And back to the top with the up arrow's page above the thumb.
  const auto end = Bar(lv);
  ui::test::Input::Click(POINT{Centre(end.bar).x, (end.arrow1.bottom + end.thumb.top) / 2});
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 7);
}

TEST_F(ViewScroll, TreeViewSetsItsBarAndScrollsByIt) {
  HWND tv = Make(WC_TREEVIEWW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 10, 10, 200, 100, 501,
                 WS_EX_CLIENTEDGE);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 30; ++i) {
    TVINSERTSTRUCTW is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    const std::wstring text = L"item " + std::to_wstring(i);
    is.item.pszText = const_cast<LPWSTR>(text.c_str());
    items.push_back(
        reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is))));
  }
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(tv, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 29);
  EXPECT_GT(si.nPage, 1u);
  ASSERT_TRUE(GetWindowLongPtrW(tv, GWL_STYLE) & WS_VSCROLL);
  ui::test::Input::Click(Centre(Bar(tv).arrow2));
  EXPECT_EQ(SendMessageW(tv, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), reinterpret_cast<LRESULT>(items[1]));
  EXPECT_EQ(GetScrollPos(tv, SB_VERT), 1);
  // Selecting the last item brings it into view, and the bar follows.
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items.back()));
  EXPECT_EQ(GetScrollPos(tv, SB_VERT), static_cast<int>(30 - si.nPage));
}

// Connector lines: a root item with a later sibling has its line run on down through its
// children's rows, dotted every other pixel.
TEST_F(ViewScroll, TreeConnectorLinesRunDownToLaterSiblings) {
  HWND tv = Make(WC_TREEVIEWW, TVS_HASLINES | TVS_LINESATROOT | TVS_NOSCROLL, 10, 10, 200, 120, 502);
  auto add = [&](HTREEITEM parent, const wchar_t* text) {
    TVINSERTSTRUCTW is;
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  };
  HTREEITEM first = add(TVI_ROOT, L"first");
  add(first, L"child a");
  add(first, L"child b");
  add(TVI_ROOT, L"second");
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(first));
  const QImage img = gdi::RenderWindow(tv);
  RECT r1{};
  std::memcpy(static_cast<void*>(&r1), &first, sizeof first);  // the item goes in, its rectangle comes out
  SendMessageW(tv, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r1));
  const int ih = r1.bottom - r1.top;
  const int x = 19 + 2 - 19 / 2 - 1;  // the root level's line: half an indent left of the items
  // Through the rows of both children the root line is there (every other pixel).
  int dots = 0;
  for (int y = ih; y < 3 * ih; ++y) dots += (img.pixel(x, y) & 0xFFFFFF) == (GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
  EXPECT_GE(dots, ih - 1);
  // Below the last root item's middle there is none.
  int below = 0;
  for (int y = 3 * ih + ih / 2 + 2; y < 4 * ih; ++y)
    below += (img.pixel(x, y) & 0xFFFFFF) == (GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
  EXPECT_EQ(below, 0);
}

}  // namespace
}  // namespace views_test

namespace views_test {
namespace {

// The focused item of a list view and the caret of a tree view show a focus rectangle once the
// keyboard cues do.
TEST_F(ViewScroll, FocusedItemsShowTheirRectangleWithTheCues) {
  HWND lv = Make(WC_LISTVIEWW, LVS_REPORT | LVS_NOCOLUMNHEADER, 10, 10, 200, 100, 510);
  LVCOLUMNW col;
  col.mask = LVCF_WIDTH;
  col.cx = 150;
  SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  LVITEMW it;
  it.mask = LVIF_TEXT | LVIF_STATE;
  it.iItem = 0;
  it.pszText = const_cast<LPWSTR>(L"row");
  it.state = LVIS_FOCUSED;
  it.stateMask = LVIS_FOCUSED;
  SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  SetFocus(lv);
  RECT label{LVIR_LABEL};
  SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
  // A pixel of the label's top edge on the dotted checkerboard (x + y odd), past the text.
  const int x = label.right - 3 - ((label.right - 3 + label.top + 1) % 2), y = label.top;
  auto edge = [&] { return gdi::RenderWindow(lv).pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(edge(), 0xFFFFFFu);  // cues hidden
  SendMessageW(owner_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(edge(), 0u);
}

}  // namespace
}  // namespace views_test
