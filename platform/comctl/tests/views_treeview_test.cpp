// Tree view: selection notifications with old and new items (also for TVM_SELECTITEM),
// expansion, check boxes, deletion, refused handles.
#include <algorithm>
#include <cstring>

#include "views_support.h"

namespace views_test {
namespace {

// Fixture that turns the tree's notifications into data the tests can compare. The hook set in
// SetUp stores selection changes in order and counts expansions and deletions, while refuse_
// decides its answer; the helpers wrap the messages whose arguments need casts.
class TreeView : public ViewsTest {
 protected:
  // One selection notification. The field order matters: the hook and the expected rows of the
  // first test fill it by position.
  struct Change {
    UINT code;
    UINT action;
    HTREEITEM old_item, new_item;
    LPARAM new_param;
  };
  void SetUp() override {
    ViewsTest::SetUp();
    on_notify_ = [this](NMHDR* hdr) -> LRESULT {
      if (hdr->code == TVN_SELCHANGINGW || hdr->code == TVN_SELCHANGEDW) {
        auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
        // Copies the values, since the notification's structure lasts no longer than the call.
        // Recording comes before the refusal, so a refused change still leaves its
        // TVN_SELCHANGINGW here.
        changes_.push_back({hdr->code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem, nm->itemNew.lParam});
        // TRUE as the answer to TVN_SELCHANGINGW forbids the change, so no TVN_SELCHANGEDW
        // follows.
        if (hdr->code == TVN_SELCHANGINGW && refuse_) return TRUE;
      }
      if (hdr->code == TVN_ITEMEXPANDINGW) ++expanding_;
      if (hdr->code == TVN_DELETEITEMW) ++deleted_;
      return 0;
    };
  }
  HTREEITEM Insert(HWND tv, HTREEITEM parent, const wchar_t* text, LPARAM param = 0) {
    TVINSERTSTRUCTW is;
    is.hParent = parent;
    // Keeps siblings in the order of the calls, which the tests for next, previous and Down rely
    // on.
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_PARAM;
    is.item.pszText = const_cast<LPWSTR>(text);
    is.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  }
  // With text_only the rectangle covers the label, otherwise the whole row. An item inside a
  // collapsed branch has no rectangle and fails the expectation here.
  RECT ItemRect(HWND tv, HTREEITEM item, BOOL text_only = TRUE) {
    RECT r{};
    std::memcpy(static_cast<void*>(&r), &item,
                sizeof item);  // the item goes in where the rectangle comes out
    EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMRECT, text_only, reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  // For TVGN_ROOT and TVGN_CARET the tree needs no starting item, so callers pass nullptr.
  HTREEITEM Next(HWND tv, HTREEITEM item, WPARAM code) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tv, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  // Buttons together with lines at the root give top-level items a button as well, which the
  // collapse by click needs.
  HWND MakeTree(DWORD extra = 0) {
    return Make(WC_TREEVIEWW,
                WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | extra, 10,
                10, 300, 300, 202, WS_EX_CLIENTEDGE);
  }
  std::vector<Change> changes_;
  bool refuse_ = false;
  int expanding_ = 0;
  int deleted_ = 0;
};

TEST_F(TreeView, SelectItemSendsChangingAndChangedWithOldAndNewItems) {
  HWND tv = MakeTree();
  HTREEITEM a = Insert(tv, TVI_ROOT, L"Fluids", 11);
  HTREEITEM b = Insert(tv, TVI_ROOT, L"Solids", 12);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
  ASSERT_TRUE(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
  ASSERT_EQ(changes_.size(), 4u);
  // Both notifications of a pair carry the same items: the first selection has no old item, the
  // second goes from a to b. A selection made by message reports TVC_UNKNOWN, not mouse or
  // keyboard.
  const Change expected[] = {{TVN_SELCHANGINGW, TVC_UNKNOWN, nullptr, a, 11},
                             {TVN_SELCHANGEDW, TVC_UNKNOWN, nullptr, a, 11},
                             {TVN_SELCHANGINGW, TVC_UNKNOWN, a, b, 12},
                             {TVN_SELCHANGEDW, TVC_UNKNOWN, a, b, 12}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(changes_[i].code, expected[i].code) << i;
    EXPECT_EQ(changes_[i].action, expected[i].action) << i;
    EXPECT_EQ(changes_[i].old_item, expected[i].old_item) << i;
    EXPECT_EQ(changes_[i].new_item, expected[i].new_item) << i;
    EXPECT_EQ(changes_[i].new_param, expected[i].new_param) << i;
  }
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), b);
  EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(b), TVIS_SELECTED), TVIS_SELECTED);
  EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_SELECTED), 0);
  // Selecting the caret again is no change.
  changes_.clear();
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
  EXPECT_TRUE(changes_.empty());
}

TEST_F(TreeView, ClicksSelectByMouseAndARefusalKeepsTheCaret) {
  HWND tv = MakeTree();
  HTREEITEM a = Insert(tv, TVI_ROOT, L"First");
  HTREEITEM b = Insert(tv, TVI_ROOT, L"Second");
  const RECT ra = ItemRect(tv, a), rb = ItemRect(tv, b);
  ui::test::Input::Click(At(tv, ra.left + 3, (ra.top + ra.bottom) / 2));
  // A click that goes through gives a pair, so index 1 is the TVN_SELCHANGEDW.
  ASSERT_EQ(changes_.size(), 2u);
  EXPECT_EQ(changes_[1].action, TVC_BYMOUSE);
  EXPECT_EQ(changes_[1].old_item, nullptr);
  EXPECT_EQ(changes_[1].new_item, a);
  EXPECT_EQ(GetFocus(), tv);
  refuse_ = true;
  changes_.clear();
  ui::test::Input::Click(At(tv, rb.left + 3, (rb.top + rb.bottom) / 2));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].code, TVN_SELCHANGINGW);
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), a);
  // The refusal also holds for a selection by message, which then returns FALSE. It leaves one
  // more record, cleared below before the key is tried.
  EXPECT_FALSE(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
  refuse_ = false;
  changes_.clear();
  // The caret is still on the first item after both refusals, so Down moves it to the second.
  ui::test::Input::Key(VK_DOWN);
  ASSERT_EQ(changes_.size(), 2u);
  EXPECT_EQ(changes_[1].action, TVC_BYKEYBOARD);
  EXPECT_EQ(changes_[1].new_item, b);
  heard_.clear();
  ui::test::Input::DoubleClick(At(tv, rb.left + 3, (rb.top + rb.bottom) / 2));
  auto codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_DBLCLK), 1);
}

// The tree is Project with Part 1 and Part 2, and Face under Part 2: four items, three levels. It
// starts collapsed, so just Project has a rectangle at first.
TEST_F(TreeView, ChildrenNavigateExpandAndCollapse) {
  HWND tv = MakeTree();
  HTREEITEM root = Insert(tv, TVI_ROOT, L"Project");
  HTREEITEM c1 = Insert(tv, root, L"Part 1");
  HTREEITEM c2 = Insert(tv, root, L"Part 2");
  HTREEITEM g = Insert(tv, c2, L"Face");
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(Next(tv, nullptr, TVGN_ROOT), root);
  EXPECT_EQ(Next(tv, root, TVGN_CHILD), c1);
  EXPECT_EQ(Next(tv, c1, TVGN_NEXT), c2);
  EXPECT_EQ(Next(tv, c2, TVGN_PREVIOUS), c1);
  EXPECT_EQ(Next(tv, g, TVGN_PARENT), c2);
  EXPECT_EQ(Next(tv, root, TVGN_PARENT), nullptr);
  RECT r;
  // Sends the message directly because ItemRect expects success, while here the refusal is what
  // counts.
  std::memcpy(static_cast<void*>(&r), &c1, sizeof c1);
  EXPECT_FALSE(SendMessageW(tv, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) << "collapsed away";
  // The first programmatic expansion is announced, later ones are not.
  EXPECT_TRUE(SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));
  EXPECT_EQ(expanding_, 1);
  const RECT rc1 = ItemRect(tv, c1);
  EXPECT_GT(rc1.left, ItemRect(tv, root).left);
  SendMessageW(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(root));
  SendMessageW(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  EXPECT_EQ(expanding_, 1);
  // The user's click on a button toggles and is announced.
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(g));  // expands Part 2
  EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(c2), TVIS_EXPANDED), TVIS_EXPANDED);
  const RECT row = ItemRect(tv, root, FALSE);
  const RECT text = ItemRect(tv, root);
  // The button sits left of the item; find it by hit testing.
  TVHITTESTINFO hi;
  bool clicked = false;
  // Walks right from the edge, one pixel at a time at the row's middle height, up to the label.
  // The first point reported as the button is clicked, and clicked ends the loop so the branch
  // toggles once.
  for (int x = 0; x < text.left && !clicked; ++x) {
    hi.pt = POINT{x, (row.top + row.bottom) / 2};
    SendMessageW(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
    if (hi.flags == TVHT_ONITEMBUTTON) {
      ui::test::Input::Click(At(tv, x, hi.pt.y));
      clicked = true;
    }
  }
  ASSERT_TRUE(clicked);
  EXPECT_EQ(SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED), 0);
  // The click closed the branch, yet TVN_ITEMEXPANDINGW came: it announces a toggle either way,
  // taking the count from 1 to 2.
  EXPECT_EQ(expanding_, 2);
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), root) << "a caret inside a collapsed branch moves up to it";
  EXPECT_EQ(changes_.back().old_item, g);
  EXPECT_EQ(changes_.back().new_item, root);
}

TEST_F(TreeView, CheckBoxesToggleByStateIconAndSpace) {
  HWND tv = MakeTree(TVS_CHECKBOXES);
  HTREEITEM a = Insert(tv, TVI_ROOT, L"Body 1");
  // The state image's index sits in bits 12 to 15 of the state, so shifting by 12 gives 1 for an
  // empty box and 2 for a checked one.
  auto check = [&] {
    return (SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_STATEIMAGEMASK) >> 12);
  };
  EXPECT_EQ(check(), 1);
  const RECT text = ItemRect(tv, a);
  TVHITTESTINFO hi;
  // The tree has no picture list, so the check box stands directly left of the label and 8 pixels
  // before it is on the box.
  hi.pt = POINT{text.left - 8, (text.top + text.bottom) / 2};
  ASSERT_EQ(SendMessageW(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), reinterpret_cast<LRESULT>(a));
  ASSERT_EQ(hi.flags, TVHT_ONITEMSTATEICON);
  ui::test::Input::Click(At(tv, hi.pt.x, hi.pt.y));
  EXPECT_EQ(check(), 2);
  // Space toggles the caret item of the focused tree, so both the caret and the focus are set
  // first.
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  SetFocus(tv);
  ui::test::Input::Key(VK_SPACE);
  EXPECT_EQ(check(), 1);
  TVITEMW it;
  it.mask = TVIF_STATE;
  it.hItem = a;
  // Limits the write to the state image bits; selection and expansion stay as they are.
  it.stateMask = TVIS_STATEIMAGEMASK;
  it.state = INDEXTOSTATEIMAGEMASK(2);
  SendMessageW(tv, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(check(), 2);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

TEST_F(TreeView, DeletingTheRootEmptiesTheTreeAndUnknownHandlesAreRefused) {
  HWND tv = MakeTree();
  HTREEITEM a = Insert(tv, TVI_ROOT, L"A");
  Insert(tv, a, L"A1");
  Insert(tv, TVI_ROOT, L"B");
  wchar_t buf[16] = {};
  TVITEMW it;
  it.mask = TVIF_TEXT;
  it.hItem = a;
  it.pszText = buf;
  it.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, L"A");
  EXPECT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  // Three notifications for A, its child A1 and B: children are announced too, not just the
  // top-level items.
  EXPECT_EQ(deleted_, 3);
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(tv, nullptr, TVGN_ROOT), nullptr);
  // The handle of a deleted item is refused, not followed.
  EXPECT_FALSE(SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_FALSE(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
  EXPECT_FALSE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  // A deleted item is refused as a parent as well, so the insertion returns a null handle.
  TVINSERTSTRUCTW is;
  is.hParent = a;
  is.item.mask = TVIF_TEXT;
  is.item.pszText = buf;
  EXPECT_EQ(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)), 0);
}

TEST_F(TreeView, RowsGrowToTheirPicturesHeight) {
  HWND tv = MakeTree();
  HTREEITEM a = Insert(tv, TVI_ROOT, L"first");
  HTREEITEM b = Insert(tv, TVI_ROOT, L"second");
  // Measured before the pictures arrive, to show that they can raise the row height but never
  // lower it.
  const int text_row = static_cast<int>(SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0));
  HIMAGELIST images = ImageList_Create(24, 24, ILC_COLOR32, 0, 4);
  SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  const int picture_row = static_cast<int>(SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0));
  EXPECT_GE(picture_row, 24);
  EXPECT_GE(picture_row, text_row);
  // The second row starts below the first one's picture.
  EXPECT_GE(ItemRect(tv, b, FALSE).top - ItemRect(tv, a, FALSE).top, 24);
  // Takes the list away from the tree before destroying it, since the caller owns it and the tree
  // must not draw from a dead handle.
  SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(images);
}

}  // namespace
}  // namespace views_test
