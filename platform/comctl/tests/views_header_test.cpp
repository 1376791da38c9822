// Header: items in display order, clicks, divider drags with their notifications, refusals that
// keep the item as it was, layout and order arrays.
#include <vector>

#include "views_support.h"

namespace views_test {
namespace {

// Records what a header tells its owner and can refuse one kind of notification. SetUp installs
// the handler through which notifications reach told_. Tests then build a header, drive it by
// messages or injected mouse input, and compare told_ with the widths and rectangles read back
// from the control.
class Header : public ViewsTest {
 protected:
  struct Told {
    UINT code;
    int item;
    int width;  // pitem->cxy when a width was given, else -1
  };
  void SetUp() override {
    ViewsTest::SetUp();
    on_notify_ = [this](NMHDR* hdr) -> LRESULT {
      // Header codes count down from HDN_FIRST as unsigned values, so the range runs from
      // HDN_GETDISPINFOW up to HDN_FIRST. Notifications from outside it are neither recorded nor
      // refused.
      if (hdr->code > HDN_FIRST || hdr->code < HDN_GETDISPINFOW) return 0;
      auto* nm = reinterpret_cast<NMHEADERW*>(hdr);
      // pitem may be null, and cxy means something only when the mask has HDI_WIDTH, hence the two
      // checks before it is read.
      const int width = nm->pitem && (nm->pitem->mask & HDI_WIDTH) ? nm->pitem->cxy : -1;
      told_.push_back({hdr->code, nm->iItem, width});
      // The record is made before the refusal, so a refused notification still shows in told_. A
      // refuse_ of 0 refuses nothing, because code 0 has already been filtered out above.
      if (hdr->code == refuse_) return TRUE;
      return 0;
    };
  }
  HWND MakeHeader(DWORD extra = HDS_BUTTONS) {
    return Make(WC_HEADERW, HDS_HORZ | extra, 0, 0, 400, 24, 300);
  }
  int Insert(HWND hd, int at, const wchar_t* text, int width) {
    HDITEMW it;
    it.mask = HDI_TEXT | HDI_WIDTH;
    it.pszText = const_cast<LPWSTR>(text);
    it.cxy = width;
    return static_cast<int>(
        SendMessageW(hd, HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&it)));
  }
  RECT ItemRect(HWND hd, int i) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(hd, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  int Width(HWND hd, int i) {
    HDITEMW it;
    it.mask = HDI_WIDTH;
    SendMessageW(hd, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    return it.cxy;
  }
  // Presses at one point, moves through the halfway x and releases at the end. Pumping between the
  // moves has the halfway one handled by itself: from 100 to 140 the header sees 120 and then 140,
  // which the tracking checks rely on.
  void Drag(HWND hd, POINT from, POINT to) {
    ui::test::Advance(1000);  // not a double click with the press before
    platform::winapi::InjectMouse(WM_MOUSEMOVE, At(hd, from.x, from.y));
    platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(hd, from.x, from.y));
    ui::test::Pump();
    platform::winapi::InjectMouse(WM_MOUSEMOVE, At(hd, (from.x + to.x) / 2, to.y));
    ui::test::Pump();
    platform::winapi::InjectMouse(WM_MOUSEMOVE, At(hd, to.x, to.y));
    platform::winapi::InjectMouse(WM_LBUTTONUP, At(hd, to.x, to.y));
    ui::test::Pump();
  }
  std::vector<UINT> ToldCodes() const {
    std::vector<UINT> out;
    for (const auto& t : told_) out.push_back(t.code);
    return out;
  }
  std::vector<Told> told_;
  UINT refuse_ = 0;
};

TEST_F(Header, ItemsLayOutInDisplayOrderAndInsertionShiftsIndexes) {
  HWND hd = MakeHeader();
  EXPECT_EQ(Insert(hd, 0, L"Name", 100), 0);
  EXPECT_EQ(Insert(hd, 1, L"Value", 60), 1);
  EXPECT_EQ(Insert(hd, 99, L"Unit", 40), 2) << "an index past the end appends";
  EXPECT_EQ(Insert(hd, 1, L"Kind", 30), 1) << "inserting in the middle";
  EXPECT_EQ(SendMessageW(hd, HDM_GETITEMCOUNT, 0, 0), 4);
  struct Case {
    int item;
    LONG left, right;
  };
  // Each left edge is the sum of the widths before it. Kind went in at index 1, so the widths run
  // 100, 30, 60, 40 and the edges fall at 100, 130, 190 and 230.
  for (const Case& c : {Case{0, 0, 100}, Case{1, 100, 130}, Case{2, 130, 190}, Case{3, 190, 230}}) {
    const RECT r = ItemRect(hd, c.item);
    EXPECT_EQ(r.left, c.left) << c.item;
    EXPECT_EQ(r.right, c.right) << c.item;
  }
  int order[4] = {};
  ASSERT_TRUE(SendMessageW(hd, HDM_GETORDERARRAY, 4, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{0, 1, 2, 3}));
  // Reordering moves rectangles, not indexes; a non-permutation is refused.
  int reorder[4] = {3, 0, 2, 1};
  ASSERT_TRUE(SendMessageW(hd, HDM_SETORDERARRAY, 4, reinterpret_cast<LPARAM>(reorder)));
  // The array lists item indexes from left to right. Unit (3), 40 wide, now comes first, which
  // puts Name (0) at 40.
  EXPECT_EQ(ItemRect(hd, 3).left, 0);
  EXPECT_EQ(ItemRect(hd, 0).left, 40);
  EXPECT_EQ(SendMessageW(hd, HDM_ORDERTOINDEX, 0, 0), 3);
  // Item 0 appears twice and item 3 is absent, so this is no permutation.
  int bad[4] = {0, 0, 1, 2};
  EXPECT_FALSE(SendMessageW(hd, HDM_SETORDERARRAY, 4, reinterpret_cast<LPARAM>(bad)));
  EXPECT_FALSE(SendMessageW(hd, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(order))) << "wrong count";
  // Deleting an item renumbers the later ones.
  ASSERT_TRUE(SendMessageW(hd, HDM_DELETEITEM, 0, 0));
  // Three items are left, so 2 is the last valid index.
  EXPECT_FALSE(SendMessageW(hd, HDM_DELETEITEM, 3, 0));
  wchar_t buf[16] = {};
  HDITEMW it;
  it.mask = HDI_TEXT | HDI_ORDER;
  it.pszText = buf;
  it.cchTextMax = 16;
  // Unit moves from index 3 to 2 when Name goes, yet stays leftmost, so its order is still 0.
  ASSERT_TRUE(SendMessageW(hd, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, L"Unit");
  EXPECT_EQ(it.iOrder, 0);
  EXPECT_TRUE(told_.empty()) << "insertion and deletion tell nothing";
}

TEST_F(Header, LayoutPlacesTheHeaderOnTopAndHiddenTakesNoRoom) {
  for (DWORD hidden : {DWORD{0}, HDS_HIDDEN}) {
    HWND hd = MakeHeader(hidden);
    RECT area{10, 20, 310, 220};
    WINDOWPOS pos;
    HDLAYOUT layout{&area, &pos};
    ASSERT_TRUE(SendMessageW(hd, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_EQ(pos.x, 10);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(pos.cx, 300);
    if (hidden) {
      EXPECT_EQ(pos.cy, 0);
    } else {
      EXPECT_GT(pos.cy, 10);
    }
    // The header's height is taken off the top of the area, and what remains is the room for the
    // content below. A hidden header has height 0 and leaves the area as it was.
    EXPECT_EQ(area.top, 20 + pos.cy);
    EXPECT_EQ(area.bottom, 220);
    DestroyWindow(hd);
  }
}

TEST_F(Header, ClickingAnItemTellsTheOwnerOnRelease) {
  HWND hd = MakeHeader();
  Insert(hd, 0, L"Name", 100);
  Insert(hd, 1, L"Value", 100);
  // With two items 100 wide, x = 150 falls in the middle of item 1.
  ui::test::Input::Click(At(hd, 150, 10));
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0].code, HDN_ITEMCLICKW);
  EXPECT_EQ(told_[0].item, 1);
  // Pressed on one item and released elsewhere: no click.
  told_.clear();
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(hd, 30, 10));
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(hd, 150, 10));
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(hd, 150, 10));
  ui::test::Pump();
  EXPECT_TRUE(told_.empty());
  // Without HDS_BUTTONS the items are not buttons.
  HWND flat = Make(WC_HEADERW, HDS_HORZ, 0, 40, 400, 24, 301);
  Insert(flat, 0, L"Name", 100);
  ui::test::Input::Click(At(flat, 50, 10));
  EXPECT_TRUE(told_.empty());
}

TEST_F(Header, DraggingADividerTracksThenChangesTheWidth) {
  HWND hd = MakeHeader();
  Insert(hd, 0, L"Name", 100);
  Insert(hd, 1, L"Value", 80);
  HDHITTESTINFO hi;
  // The divider at 100 belongs to the item on its left. One pixel to its right still hits it and
  // reports item 0, although that point lies within item 1.
  hi.pt = POINT{101, 10};
  EXPECT_EQ(SendMessageW(hd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 0);
  EXPECT_EQ(hi.flags, HHT_ONDIVIDER);
  hi.pt = POINT{50, 10};
  SendMessageW(hd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(hi.flags, HHT_ONHEADER);
  Drag(hd, POINT{100, 10}, POINT{140, 10});
  const auto codes = ToldCodes();
  // The sequence is begin, one or more tracks, end, changing, changed. The number of tracks is
  // left open, so the closing three are found by counting from the back.
  ASSERT_GE(codes.size(), 5u);
  EXPECT_EQ(codes.front(), HDN_BEGINTRACKW);
  EXPECT_EQ(told_.front().width, 100);
  EXPECT_EQ(codes[1], HDN_TRACKW);
  // Halfway between 100 and 140 the pointer is at 120, and the item starts at 0, so the tracked
  // width equals the pointer's x.
  EXPECT_EQ(told_[1].width, 120);
  EXPECT_EQ(codes[codes.size() - 3], HDN_ENDTRACKW);
  EXPECT_EQ(told_[codes.size() - 3].width, 140);
  EXPECT_EQ(codes[codes.size() - 2], HDN_ITEMCHANGINGW);
  EXPECT_EQ(codes.back(), HDN_ITEMCHANGEDW);
  EXPECT_EQ(told_.back().width, 140);
  EXPECT_EQ(Width(hd, 0), 140);
  EXPECT_EQ(ItemRect(hd, 1).left, 140);
  EXPECT_EQ(GetCapture(), nullptr);
  // Dragging left past the item's left edge stops at zero width.
  Drag(hd, POINT{140, 10}, POINT{-30, 10});
  EXPECT_EQ(Width(hd, 0), 0);
}

TEST_F(Header, RefusalsBlockTheDragAndTheChange) {
  HWND hd = MakeHeader();
  Insert(hd, 0, L"Name", 100);
  struct Case {
    UINT refused;
    int width_after;
    std::vector<UINT> codes;
  };
  // The later the refusal, the longer the sequence. Refusing the start or the first track ends the
  // drag there, without an end notification. Refusing the final change lets both moves track (125,
  // then 150) and then drops the new width, so HDN_ITEMCHANGEDW is not sent.
  const Case cases[] = {
      {HDN_BEGINTRACKW, 100, {HDN_BEGINTRACKW}},
      {HDN_TRACKW, 100, {HDN_BEGINTRACKW, HDN_TRACKW}},
      {HDN_ITEMCHANGINGW, 100, {HDN_BEGINTRACKW, HDN_TRACKW, HDN_TRACKW, HDN_ENDTRACKW, HDN_ITEMCHANGINGW}},
  };
  for (const Case& c : cases) {
    // One header serves all the cases. This works because each refusal leaves the width at 100, so
    // the next drag finds the divider in the same place.
    told_.clear();
    refuse_ = c.refused;
    Drag(hd, POINT{100, 10}, POINT{150, 10});
    EXPECT_EQ(Width(hd, 0), c.width_after) << c.refused;
    EXPECT_EQ(ToldCodes(), c.codes) << c.refused;
    EXPECT_EQ(GetCapture(), nullptr);
  }
  // A refused HDM_SETITEM leaves the item; an accepted one is told afterwards.
  told_.clear();
  HDITEMW it;
  it.mask = HDI_WIDTH;
  it.cxy = 70;
  // refuse_ still holds HDN_ITEMCHANGINGW from the last case, which is why this message fails.
  EXPECT_FALSE(SendMessageW(hd, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(Width(hd, 0), 100);
  refuse_ = 0;
  EXPECT_TRUE(SendMessageW(hd, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(Width(hd, 0), 70);
  // The first entry comes from the refused attempt, the other two from the accepted one. The later
  // call for item 5 is not part of this list.
  EXPECT_EQ(ToldCodes(), (std::vector<UINT>{HDN_ITEMCHANGINGW, HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}));
  EXPECT_FALSE(SendMessageW(hd, HDM_SETITEMW, 5, reinterpret_cast<LPARAM>(&it))) << "no such item";
}

TEST_F(Header, EscapeAbandonsADrag) {
  HWND hd = MakeHeader();
  Insert(hd, 0, L"Name", 100);
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(hd, 100, 10));
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(hd, 100, 10));
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(hd, 160, 10));
  ui::test::Pump();
  EXPECT_EQ(ItemRect(hd, 0).right, 160) << "the drag shows the new width";
  // Keys go to the window with the focus, so the header needs it to receive Escape.
  SetFocus(hd);
  ui::test::Input::Key(VK_ESCAPE);
  // The button is still down when Escape arrives. Its release must not bring the abandoned width
  // of 160 back.
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(hd, 160, 10));
  ui::test::Pump();
  EXPECT_EQ(Width(hd, 0), 100);
  EXPECT_EQ(ItemRect(hd, 0).right, 100);
  const auto codes = ToldCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), HDN_ENDTRACKW), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), HDN_ITEMCHANGEDW), 0);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

}  // namespace
}  // namespace views_test
