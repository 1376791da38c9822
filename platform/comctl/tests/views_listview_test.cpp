// List view: report columns through the header, item-change notifications with old and new
// states (for messages and for the user), clicks, keys, check boxes, sorting, text callbacks,
// deletion, scrolling, the icon view with placed items, and texts wider than their columns.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "views_support.h"

namespace views_test {
namespace {

class ListView : public ViewsTest {
 protected:
  struct Change {
    UINT code;
    int item;
    UINT changed, new_state, old_state;
  };
  void SetUp() override {
    ViewsTest::SetUp();
    on_notify_ = [this](NMHDR* hdr) -> LRESULT {
      if (hdr->code == LVN_ITEMCHANGING || hdr->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        changes_.push_back({hdr->code, nm->iItem, nm->uChanged, nm->uNewState, nm->uOldState});
        if (hdr->code == LVN_ITEMCHANGING && refuse_item_ == nm->iItem) return TRUE;
      }
      if (hdr->code == LVN_COLUMNCLICK)
        columns_clicked_.push_back(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
      if (hdr->code == LVN_ITEMACTIVATE) activated_.push_back(reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem);
      if (hdr->code == LVN_DELETEITEM) deleted_.push_back(reinterpret_cast<NMLISTVIEW*>(hdr)->lParam);
      if (hdr->code == LVN_DELETEALLITEMS) return quiet_delete_all_ ? TRUE : FALSE;
      if (hdr->code == LVN_GETDISPINFOW) {
        auto* di = reinterpret_cast<NMLVDISPINFOW*>(hdr);
        if (di->item.mask & LVIF_TEXT) {
          callback_text_ =
              L"row " + std::to_wstring(di->item.lParam) + L"." + std::to_wstring(di->item.iSubItem);
          di->item.pszText = callback_text_.data();
        }
      }
      if (hdr->code == HDN_ITEMCHANGINGW && refuse_header_) return TRUE;
      return 0;
    };
  }
  HWND MakeReport(DWORD extra = 0) {
    HWND lv = Make(WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | extra, 10, 10, 400, 200, 400,
                   WS_EX_CLIENTEDGE);
    AddColumn(lv, 0, L"Name", 120);
    AddColumn(lv, 1, L"Value", 80, LVCFMT_RIGHT);
    AddColumn(lv, 2, L"Unit", 60);
    return lv;
  }
  void AddColumn(HWND lv, int at, const wchar_t* text, int width, int fmt = LVCFMT_LEFT) {
    LVCOLUMNW col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<LPWSTR>(text);
    col.cx = width;
    col.fmt = fmt;
    EXPECT_EQ(SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&col)),
              at);
  }
  int AddItem(HWND lv, const wchar_t* text, LPARAM param, int at = 1000) {
    LVITEMW it;
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = at;
    it.pszText = const_cast<LPWSTR>(text);
    it.lParam = param;
    return static_cast<int>(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  }
  void SetText(HWND lv, int item, int sub, const wchar_t* text) {
    LVITEMW it;
    it.iSubItem = sub;
    it.pszText = const_cast<LPWSTR>(text);
    EXPECT_TRUE(SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
  }
  std::wstring GetText(HWND lv, int item, int sub) {
    wchar_t buf[64] = {};
    LVITEMW it;
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 64;
    SendMessageW(lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  BOOL SetState(HWND lv, int item, UINT state, UINT mask) {
    LVITEMW it;
    it.state = state;
    it.stateMask = mask;
    return static_cast<BOOL>(
        SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
  }
  UINT State(HWND lv, int item, UINT mask = 0xFFFF) {
    return static_cast<UINT>(SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
  }
  RECT ItemRect(HWND lv, int item, int code = LVIR_BOUNDS) {
    RECT r{};
    r.left = code;
    EXPECT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  RECT SubRect(HWND lv, int item, int sub) {
    RECT r{};
    r.top = sub;
    r.left = LVIR_LABEL;
    EXPECT_TRUE(
        SendMessageW(lv, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  std::vector<int> Selected(HWND lv) {
    std::vector<int> out;
    for (int i = -1; (i = static_cast<int>(
                          SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
      out.push_back(i);
    return out;
  }
  POINT Centre(HWND lv, const RECT& r) { return At(lv, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  std::vector<Change> ChangedOnly() const {
    std::vector<Change> out;
    for (const auto& c : changes_)
      if (c.code == LVN_ITEMCHANGED) out.push_back(c);
    return out;
  }

  std::vector<Change> changes_;
  std::vector<int> columns_clicked_, activated_;
  std::vector<LPARAM> deleted_;
  int refuse_item_ = -2;
  bool refuse_header_ = false;
  bool quiet_delete_all_ = false;
  std::wstring callback_text_;
};

TEST_F(ListView, ReportColumnsComeFromTheHeaderAndCarrySubitems) {
  HWND lv = MakeReport();
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(IsWindowVisible(header));
  EXPECT_EQ(AddItem(lv, L"Inlet", 1), 0);
  EXPECT_EQ(AddItem(lv, L"Outlet", 2), 1);
  SetText(lv, 0, 1, L"2.5");
  SetText(lv, 0, 2, L"m/s");
  SetText(lv, 1, 2, L"Pa");
  EXPECT_EQ(GetText(lv, 0, 0), L"Inlet");
  EXPECT_EQ(GetText(lv, 0, 1), L"2.5");
  EXPECT_EQ(GetText(lv, 1, 1), L"");
  EXPECT_EQ(GetText(lv, 1, 2), L"Pa");
  // Rows sit below the header; subitem rectangles follow the header's items.
  RECT hr;
  GetWindowRect(header, &hr);
  const RECT row0 = ItemRect(lv, 0), row1 = ItemRect(lv, 1);
  EXPECT_EQ(row0.top, hr.bottom - hr.top);
  EXPECT_EQ(row1.top, row0.bottom);
  EXPECT_EQ(row0.left, 0);
  EXPECT_EQ(row0.right, 260);
  EXPECT_EQ(SubRect(lv, 0, 1).left, 120);
  EXPECT_EQ(SubRect(lv, 0, 2).left, 200);
  // A new width goes through the header and moves the later columns.
  EXPECT_TRUE(SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(150, 0)));
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 150);
  EXPECT_EQ(SubRect(lv, 0, 1).left, 150);
  // The last column with LVSCW_AUTOSIZE_USEHEADER fills the client area.
  EXPECT_TRUE(SendMessageW(lv, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
  RECT c;
  GetClientRect(lv, &c);
  EXPECT_EQ(SubRect(lv, 0, 2).right, c.right);
  // Inserting a column in the middle moves subitems with their columns.
  AddColumn(lv, 1, L"Kind", 50);
  EXPECT_EQ(GetText(lv, 0, 1), L"");
  EXPECT_EQ(GetText(lv, 0, 2), L"2.5");
  EXPECT_EQ(GetText(lv, 0, 3), L"m/s");
  EXPECT_TRUE(SendMessageW(lv, LVM_DELETECOLUMN, 1, 0));
  EXPECT_EQ(GetText(lv, 0, 1), L"2.5");
  LVCOLUMNW col;
  wchar_t buf[16] = {};
  col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  col.pszText = buf;
  col.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_STREQ(buf, L"Value");
  EXPECT_EQ(col.fmt, LVCFMT_RIGHT);
  EXPECT_EQ(col.cx, 80);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

TEST_F(ListView, StateMessagesNotifyWithOldAndNewStatesAndMayBeRefused) {
  HWND lv = MakeReport(LVS_SINGLESEL);
  AddItem(lv, L"A", 10);
  AddItem(lv, L"B", 11);
  changes_.clear();
  ASSERT_TRUE(SetState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  ASSERT_EQ(changes_.size(), 2u);
  EXPECT_EQ(changes_[0].code, LVN_ITEMCHANGING);
  EXPECT_EQ(changes_[1].code, LVN_ITEMCHANGED);
  EXPECT_EQ(changes_[1].item, 0);
  EXPECT_EQ(changes_[1].changed, LVIF_STATE);
  EXPECT_EQ(changes_[1].old_state, 0u);
  EXPECT_EQ(changes_[1].new_state, LVIS_SELECTED | LVIS_FOCUSED);
  // Under LVS_SINGLESEL selecting B takes selection and focus from A, each told.
  changes_.clear();
  ASSERT_TRUE(SetState(lv, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  const auto told = ChangedOnly();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].item, 0);
  EXPECT_EQ(told[0].old_state, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(told[0].new_state, 0u);
  EXPECT_EQ(told[1].item, 1);
  EXPECT_EQ(told[1].new_state, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(Selected(lv), std::vector<int>{1});
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  // Setting what is already set tells nothing.
  changes_.clear();
  ASSERT_TRUE(SetState(lv, 1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_TRUE(changes_.empty());
  // A refused change leaves the item as it was.
  refuse_item_ = 1;
  EXPECT_FALSE(SetState(lv, 1, 0, LVIS_SELECTED));
  EXPECT_EQ(State(lv, 1, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_TRUE(ChangedOnly().empty());
  // Text and lParam changes through LVM_SETITEM are offered too.
  refuse_item_ = -2;
  changes_.clear();
  LVITEMW it;
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = 0;
  it.pszText = const_cast<LPWSTR>(L"A2");
  it.lParam = 99;
  ASSERT_TRUE(SendMessageW(lv, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  ASSERT_EQ(ChangedOnly().size(), 1u);
  EXPECT_EQ(ChangedOnly()[0].changed, LVIF_TEXT | LVIF_PARAM);
  EXPECT_EQ(GetText(lv, 0, 0), L"A2");
  // Clearing every item's selection with -1 tells each changed item.
  changes_.clear();
  ASSERT_TRUE(SetState(lv, -1, 0, LVIS_SELECTED));
  EXPECT_TRUE(Selected(lv).empty());
  ASSERT_EQ(ChangedOnly().size(), 1u);
  EXPECT_EQ(ChangedOnly()[0].item, 1);
  EXPECT_FALSE(SetState(lv, 5, LVIS_SELECTED, LVIS_SELECTED)) << "no such item";
}

TEST_F(ListView, ClicksAndKeysSelectLikeTheUserExpects) {
  HWND lv = MakeReport();
  for (int i = 0; i < 5; ++i) AddItem(lv, (L"Item " + std::to_wstring(i)).c_str(), i);
  ui::test::Input::Click(Centre(lv, ItemRect(lv, 1, LVIR_LABEL)));
  EXPECT_EQ(GetFocus(), lv);
  EXPECT_EQ(Selected(lv), std::vector<int>{1});
  EXPECT_EQ(State(lv, 1, LVIS_FOCUSED), LVIS_FOCUSED);
  auto codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_CLICK), 1);
  // Shift extends from the mark, Ctrl toggles one item.
  platform::winapi::InjectKey(VK_SHIFT, true);
  ui::test::Input::Click(Centre(lv, ItemRect(lv, 3, LVIR_LABEL)));
  platform::winapi::InjectKey(VK_SHIFT, false);
  EXPECT_EQ(Selected(lv), (std::vector<int>{1, 2, 3}));
  platform::winapi::InjectKey(VK_CONTROL, true);
  ui::test::Input::Click(Centre(lv, ItemRect(lv, 2, LVIR_LABEL)));
  platform::winapi::InjectKey(VK_CONTROL, false);
  ui::test::Pump();
  EXPECT_EQ(Selected(lv), (std::vector<int>{1, 3}));
  // A plain click keeps only the clicked item; a click on no item clears the selection.
  ui::test::Input::Click(Centre(lv, ItemRect(lv, 4, LVIR_LABEL)));
  EXPECT_EQ(Selected(lv), std::vector<int>{4});
  ui::test::Input::Click(At(lv, 50, 190));
  EXPECT_TRUE(Selected(lv).empty());
  // Without full-row select another column is no item; with it the row is.
  const RECT value = SubRect(lv, 2, 1);
  ui::test::Input::Click(Centre(lv, value));
  EXPECT_TRUE(Selected(lv).empty());
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  ui::test::Advance(1000);  // a second click, not a double click
  ui::test::Input::Click(Centre(lv, value));
  EXPECT_EQ(Selected(lv), std::vector<int>{2});
  LVHITTESTINFO hi;
  hi.pt = POINT{(value.left + value.right) / 2, (value.top + value.bottom) / 2};
  EXPECT_EQ(SendMessageW(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 2);
  EXPECT_EQ(hi.iSubItem, 1);
  // Keys: LVN_KEYDOWN first, then the focus and selection move.
  heard_.clear();
  ui::test::Input::Key(VK_DOWN);
  codes = Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), LVN_KEYDOWN);
  EXPECT_EQ(Selected(lv), std::vector<int>{3});
  ui::test::Input::Key(VK_HOME);
  EXPECT_EQ(Selected(lv), std::vector<int>{0});
  ui::test::Input::Key(VK_END, ui::test::Input::kShift);
  EXPECT_EQ(Selected(lv).size(), 5u);
  // Activation: Enter and a double click.
  ui::test::Input::Key(VK_RETURN);
  EXPECT_EQ(activated_, std::vector<int>{4});
  ui::test::Input::DoubleClick(Centre(lv, ItemRect(lv, 1, LVIR_LABEL)));
  EXPECT_EQ(activated_, (std::vector<int>{4, 1}));
  codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_DBLCLK), 1);
}

TEST_F(ListView, CheckBoxesToggleByStateIconAndSpaceAndNotify) {
  HWND lv = MakeReport();
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  AddItem(lv, L"Pressure", 1);
  AddItem(lv, L"Velocity", 2);
  auto check = [&](int i) { return State(lv, i, LVIS_STATEIMAGEMASK) >> 12; };
  EXPECT_EQ(check(0), 1u);
  EXPECT_NE(SendMessageW(lv, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);
  const RECT icon = ItemRect(lv, 0, LVIR_ICON);
  LVHITTESTINFO hi;
  hi.pt = POINT{icon.left - 8, (icon.top + icon.bottom) / 2};
  ASSERT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 0);
  ASSERT_EQ(hi.flags, LVHT_ONITEMSTATEICON);
  changes_.clear();
  ui::test::Input::Click(At(lv, hi.pt.x, hi.pt.y));
  EXPECT_EQ(check(0), 2u);
  ASSERT_EQ(ChangedOnly().size(), 1u);
  EXPECT_EQ(ChangedOnly()[0].old_state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
  EXPECT_EQ(ChangedOnly()[0].new_state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  EXPECT_TRUE(Selected(lv).empty()) << "the check box does not select";
  // A refused change keeps the check.
  refuse_item_ = 0;
  ui::test::Input::Click(At(lv, hi.pt.x, hi.pt.y));
  EXPECT_EQ(check(0), 2u);
  refuse_item_ = -2;
  SetState(lv, 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SetFocus(lv);
  ui::test::Input::Key(VK_SPACE);
  EXPECT_EQ(check(1), 2u);
  ui::test::Input::Key(VK_SPACE);
  EXPECT_EQ(check(1), 1u);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
  // Turning check boxes off removes the state images.
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
  EXPECT_EQ(check(0), 0u);
}

TEST_F(ListView, HeaderClicksAndDragsReachTheOwner) {
  HWND lv = MakeReport();
  AddItem(lv, L"A", 1);
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  RECT col{};
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&col));
  ui::test::Input::Click(At(header, (col.left + col.right) / 2, (col.top + col.bottom) / 2));
  EXPECT_EQ(columns_clicked_, std::vector<int>{1});
  // A divider drag is offered to the list's owner, which may refuse the new width.
  refuse_header_ = true;
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(header, 120, 5));
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(header, 120, 5));
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(header, 170, 5));
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(header, 170, 5));
  ui::test::Pump();
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 120);
  auto codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), HDN_BEGINTRACKW), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), HDN_ITEMCHANGEDW), 0);
  refuse_header_ = false;
  ui::test::Advance(1000);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, At(header, 120, 5));
  platform::winapi::InjectMouse(WM_MOUSEMOVE, At(header, 170, 5));
  platform::winapi::InjectMouse(WM_LBUTTONUP, At(header, 170, 5));
  ui::test::Pump();
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 170);
  EXPECT_EQ(SubRect(lv, 0, 1).left, 170);
  // LVS_NOSORTHEADER: the column titles are not buttons.
  HWND plain = Make(WC_LISTVIEWW, LVS_REPORT | LVS_NOSORTHEADER, 10, 220, 300, 100, 401);
  AddColumn(plain, 0, L"Name", 100);
  HWND plain_header = reinterpret_cast<HWND>(SendMessageW(plain, LVM_GETHEADER, 0, 0));
  columns_clicked_.clear();
  ui::test::Input::Click(At(plain_header, 50, 5));
  EXPECT_TRUE(columns_clicked_.empty());
}

int CALLBACK ByParamDescending(LPARAM a, LPARAM b, LPARAM sign) {
  return static_cast<int>(sign * (a < b ? -1 : a > b ? 1 : 0));
}

TEST_F(ListView, SortingMovesItemsWithTheirStatesAndSubitems) {
  HWND lv = MakeReport();
  const wchar_t* names[] = {L"b", L"d", L"a", L"c"};
  const LPARAM params[] = {2, 4, 1, 3};
  for (int i = 0; i < 4; ++i) {
    AddItem(lv, names[i], params[i]);
    SetText(lv, i, 1, (std::wstring(L"v") + names[i]).c_str());
  }
  SetState(lv, 2, LVIS_SELECTED, LVIS_SELECTED);  // "a"
  ASSERT_TRUE(
      SendMessageW(lv, LVM_SORTITEMS, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&ByParamDescending)));
  std::vector<std::wstring> order;
  for (int i = 0; i < 4; ++i) order.push_back(GetText(lv, i, 0));
  EXPECT_EQ(order, (std::vector<std::wstring>{L"d", L"c", L"b", L"a"}));
  EXPECT_EQ(GetText(lv, 0, 1), L"vd");
  EXPECT_EQ(Selected(lv), std::vector<int>{3});
  EXPECT_FALSE(SendMessageW(lv, LVM_SORTITEMS, 0, 0)) << "no comparison";
  // LVS_SORTASCENDING places inserted items by text.
  HWND sorted = Make(WC_LISTVIEWW, LVS_REPORT | LVS_SORTASCENDING, 10, 220, 300, 100, 401);
  AddColumn(sorted, 0, L"Name", 100);
  EXPECT_EQ(AddItem(sorted, L"m", 0, 0), 0);
  EXPECT_EQ(AddItem(sorted, L"z", 0, 0), 1);
  EXPECT_EQ(AddItem(sorted, L"a", 0, 5), 0);
}

TEST_F(ListView, CallbackTextsAreAskedForWhenNeeded) {
  HWND lv = MakeReport();
  LVITEMW it;
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.pszText = LPSTR_TEXTCALLBACKW;
  it.lParam = 7;
  ASSERT_EQ(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)), 0);
  SetText(lv, 0, 2, LPSTR_TEXTCALLBACKW);
  EXPECT_EQ(GetText(lv, 0, 0), L"row 7.0");
  EXPECT_EQ(GetText(lv, 0, 2), L"row 7.2");
  EXPECT_EQ(GetText(lv, 0, 1), L"") << "a plain empty subitem asks nothing";
  heard_.clear();
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
  auto codes = Codes();
  EXPECT_GE(std::count(codes.begin(), codes.end(), LVN_GETDISPINFOW), 2) << "painting asks";
}

TEST_F(ListView, DeletionTellsTheOwnerAndDeleteAllMayBeQuiet) {
  HWND lv = MakeReport();
  for (int i = 0; i < 4; ++i) AddItem(lv, L"x", 10 + i);
  SetState(lv, 3, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(SendMessageW(lv, LVM_DELETEITEM, 1, 0));
  EXPECT_EQ(deleted_, std::vector<LPARAM>{11});
  EXPECT_EQ(Selected(lv), std::vector<int>{2}) << "later items move up with their states";
  EXPECT_FALSE(SendMessageW(lv, LVM_DELETEITEM, 3, 0));
  deleted_.clear();
  ASSERT_TRUE(SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(deleted_, (std::vector<LPARAM>{10, 12, 13}));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 0);
  for (int i = 0; i < 3; ++i) AddItem(lv, L"y", i);
  deleted_.clear();
  quiet_delete_all_ = true;
  ASSERT_TRUE(SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_TRUE(deleted_.empty());
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListView, EnsureVisibleAndTheWheelScrollTheRows) {
  HWND lv = MakeReport();
  for (int i = 0; i < 40; ++i) AddItem(lv, L"row", i);
  const int per_page = static_cast<int>(SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(per_page, 2);
  ASSERT_LT(per_page, 40);
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
  EXPECT_TRUE(GetWindowLongW(lv, GWL_STYLE) & WS_VSCROLL);
  ASSERT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 30, FALSE));
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 30 - per_page + 1);
  const RECT r = ItemRect(lv, 30);
  RECT c;
  GetClientRect(lv, &c);
  EXPECT_LE(r.bottom, c.bottom);
  ASSERT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 2, FALSE));
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 2);
  // Each wheel notch scrolls three rows.
  const POINT on = At(lv, 50, 100);
  SetFocus(lv);
  ui::test::Input::Move(on);
  platform::winapi::InjectMouse(WM_MOUSEWHEEL, on, MAKEWPARAM(0, static_cast<WORD>(-120)));
  ui::test::Pump();
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 5);
  // The last page cannot be scrolled past.
  SendMessageW(lv, LVM_SCROLL, 0, 10000);
  EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 40 - per_page);
}

TEST_F(ListView, IconViewPlacesItemsAndOwnsItsImageList) {
  // The thumbnail strip's shape: icon view aligned left, 84 x 84 pictures.
  HWND lv = Make(WC_LISTVIEWW, LVS_ALIGNLEFT | LVS_SHOWSELALWAYS, 20, 20, 120, 200, 12, WS_EX_CLIENTEDGE);
  HIMAGELIST images = ImageList_Create(84, 84, ILC_COLOR24, 0, 1);
  ASSERT_NE(images, nullptr);
  ImageList_SetImageCount(images, 3);
  EXPECT_EQ(SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images)), 0);
  for (int i = 0; i < 3; ++i) {
    LVITEMW it;
    it.mask = LVIF_IMAGE | LVIF_TEXT;
    it.iItem = i;
    it.iImage = i;
    it.pszText = const_cast<LPWSTR>(L"");
    ASSERT_EQ(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)), i);
  }
  // Placing every item below the one before it by its icon rectangle's height.
  int y = 5;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(SendMessageW(lv, LVM_SETITEMPOSITION, static_cast<WPARAM>(i), MAKELPARAM(0, y)));
    POINT p{};
    ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMPOSITION, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&p)));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, y);
    const RECT icon = ItemRect(lv, i, LVIR_ICON);
    EXPECT_EQ(icon.bottom - icon.top, 84 + 8);
    y += icon.bottom - icon.top + 5;
  }
  EXPECT_LT(ItemRect(lv, 0, LVIR_ICON).bottom, ItemRect(lv, 1, LVIR_ICON).top);
  // Hit testing finds the picture; a click selects it.
  const RECT icon1 = ItemRect(lv, 1, LVIR_ICON);
  LVHITTESTINFO hi;
  hi.pt = POINT{(icon1.left + icon1.right) / 2, (icon1.top + icon1.bottom) / 2};
  EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 1);
  EXPECT_EQ(hi.flags, LVHT_ONITEMICON);
  ui::test::Input::Click(At(lv, hi.pt.x, hi.pt.y));
  EXPECT_EQ(Selected(lv), std::vector<int>{1});
  // The last item lies below the client area; making it visible scrolls the view.
  RECT c;
  GetClientRect(lv, &c);
  ASSERT_GT(ItemRect(lv, 2).bottom, c.bottom);
  ASSERT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 2, FALSE));
  POINT origin{};
  ASSERT_TRUE(SendMessageW(lv, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&origin)));
  EXPECT_GT(origin.y, 0);
  GetClientRect(lv, &c);
  EXPECT_LE(ItemRect(lv, 2).bottom, c.bottom);
  // Deleting the last item and its image keeps item k on image k.
  ImageList_Remove(images, 2);
  ASSERT_TRUE(SendMessageW(lv, LVM_DELETEITEM, 2, 0));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
  // Destroying the list destroys the image list it was given (TearDown checks for leaks).
  DestroyWindow(lv);
}

TEST_F(ListView, SharedImageListsOutliveTheList) {
  HWND lv = Make(WC_LISTVIEWW, LVS_REPORT | LVS_SHAREIMAGELISTS, 10, 10, 200, 100, 402);
  HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
  const std::size_t alive = platform::comctl::ImageListCount();
  DestroyWindow(lv);
  EXPECT_EQ(platform::comctl::ImageListCount(), alive);
  EXPECT_TRUE(ImageList_Destroy(small));
}

TEST_F(ListView, ListViewAndTemplateDemoDraw) {
  HWND lv = Make(WC_LISTVIEWW, LVS_LIST, 10, 10, 300, 60, 403);
  for (int i = 0; i < 12; ++i) AddItem(lv, (L"Entry " + std::to_wstring(i)).c_str(), i);
  const int per = static_cast<int>(SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_GT(per, 0);
  // Items run down a column, then on to the next.
  const RECT r0 = ItemRect(lv, 0), r1 = ItemRect(lv, 1);
  EXPECT_EQ(r1.left, r0.left);
  EXPECT_EQ(r1.top, r0.bottom);
  LVHITTESTINFO hi;
  hi.pt = POINT{r1.left + 20, (r1.top + r1.bottom) / 2};
  EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 1);
  SetState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(lv);
  ui::test::Input::Key(VK_RIGHT);
  int next_column = 1;
  while (next_column < 12 && ItemRect(lv, next_column).top != r0.top) ++next_column;
  ASSERT_LT(next_column, 12);
  EXPECT_GT(ItemRect(lv, next_column).left, r0.left);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), next_column);
  EXPECT_FALSE(gdi::RenderWindow(owner_).isNull());
}

// A cell or column title too wide for its column is drawn shortened with an ellipsis: the
// column's pixels are those of a shorter text ending in "..." (found by drawing each candidate),
// while the column's width and texts stay as the owner set them. A text that fits its column is
// drawn whole, also where the list's edge cuts it.
TEST_F(ListView, TextsWiderThanTheirColumnsEndInAnEllipsis) {
  struct Case {
    const wchar_t* text;
    int width, fmt;
    bool shortened;
  };
  const Case cases[] = {
      {L"Heat source", 50, LVCFMT_LEFT, true},
      {L"Imbalance", 44, LVCFMT_RIGHT, true},
      {L"Surface", 48, LVCFMT_CENTER, true},
      {L"Unit", 90, LVCFMT_LEFT, false},
      // A column that fits its text but reaches past the list's edge: the list scrolls to it,
      // so the text is cut at the edge, not shortened.
      {L"Heat flow through the base sides of the fins", 320, LVCFMT_LEFT, false},
  };
  HWND lv = Make(WC_LISTVIEWW, LVS_REPORT, 10, 10, 400, 120, 400, WS_EX_CLIENTEDGE);
  const int n = static_cast<int>(std::size(cases));
  for (int c = 0; c < n; ++c) AddColumn(lv, c, cases[c].text, cases[c].width, cases[c].fmt);
  ASSERT_EQ(AddItem(lv, cases[0].text, 0), 0);
  for (int c = 1; c < n; ++c) SetText(lv, 0, c, cases[c].text);
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  const RECT row = ItemRect(lv, 0);
  {
    // The last column's text does reach past the list's edge.
    RECT client{}, last{};
    GetClientRect(lv, &client);
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(&last));
    HDC dc = GetDC(lv);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(lv, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    GetTextExtentPoint32W(dc, cases[n - 1].text, static_cast<int>(std::wcslen(cases[n - 1].text)), &text);
    SelectObject(dc, old);
    ReleaseDC(lv, dc);
    ASSERT_GT(last.left + text.cx, client.right);
    ASSERT_LT(text.cx, cases[n - 1].width - 20);
  }
  // The pixels of a column's title and of its cell in the row.
  auto column_pixels = [&](int c) {
    const QImage image = gdi::RenderWindow(lv);
    RECT wr;
    GetWindowRect(lv, &wr);
    RECT title{};
    EXPECT_TRUE(SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&title)));
    POINT t{title.left, title.top}, r{title.left, row.top};
    ClientToScreen(header, &t);
    ClientToScreen(lv, &r);
    const int w = title.right - title.left;
    return std::pair<QImage, QImage>{image.copy(t.x - wr.left, t.y - wr.top, w, title.bottom - title.top),
                                     image.copy(r.x - wr.left, r.y - wr.top, w, row.bottom - row.top)};
  };
  auto set_texts = [&](int c, const std::wstring& text) {
    SetText(lv, 0, c, text.c_str());
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = const_cast<LPWSTR>(text.c_str());
    EXPECT_TRUE(SendMessageW(lv, LVM_SETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col)));
  };
  for (int c = 0; c < n; ++c) {
    const Case& k = cases[c];
    SCOPED_TRACE(testing::Message() << "column " << c);
    const auto [title, cell] = column_pixels(c);
    // The owner's width and texts are kept: only the drawing shortens them.
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0), k.width);
    EXPECT_EQ(GetText(lv, 0, c), k.text);
    wchar_t buf[64] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = buf;
    col.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col)));
    EXPECT_STREQ(buf, k.text);
    // Which text ending in "..." each is drawn as: the first characters of the text and the
    // ellipsis when it is too wide; none when it fits (drawn whole) or is cut at the edge. A
    // text whose last dot does not show (its drawing is that of the text without it) is cut
    // at the edge, not drawn whole, and does not count.
    const std::wstring full = k.text;
    std::wstring title_as, cell_as;
    for (std::size_t keep = full.size(); keep-- > 0;) {
      const std::wstring candidate = full.substr(0, keep) + L"...";
      set_texts(c, candidate);
      const auto [t, r] = column_pixels(c);
      set_texts(c, candidate.substr(0, candidate.size() - 1));
      const auto [t_short, r_short] = column_pixels(c);
      if (title_as.empty() && t == title && t_short != t) title_as = candidate;
      if (cell_as.empty() && r == cell && r_short != r) cell_as = candidate;
    }
    set_texts(c, full);
    if (k.shortened) {
      // Something of the text is left before the ellipsis.
      EXPECT_GT(title_as.size(), 3u) << "the title is not drawn as a shorter text and \"...\"";
      EXPECT_GT(cell_as.size(), 3u) << "the cell is not drawn as a shorter text and \"...\"";
    } else {
      EXPECT_EQ(title_as, L"");
      EXPECT_EQ(cell_as, L"");
    }
  }
}

TEST_F(ListView, AnOwnerDeletingItemsOrTheListWhileToldIsSafe) {
  HWND lv = MakeReport();
  for (int i = 0; i < 4; ++i) AddItem(lv, L"row", i);
  // The owner empties the list while a click's selection change is being told.
  auto base = on_notify_;
  on_notify_ = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code == LVN_ITEMCHANGED) SendMessageW(hdr->hwndFrom, LVM_DELETEALLITEMS, 0, 0);
    return base(hdr);
  };
  ui::test::Input::Click(Centre(lv, ItemRect(lv, 2, LVIR_LABEL)));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 0);
  // The owner destroys the list while told about a key's change.
  for (int i = 0; i < 3; ++i) AddItem(lv, L"row", i);
  on_notify_ = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code == LVN_ITEMCHANGED) DestroyWindow(hdr->hwndFrom);
    return 0;
  };
  SetFocus(lv);
  ui::test::Input::Key(VK_END);
  EXPECT_FALSE(IsWindow(lv));
  // A comparison that is no order still ends with every item kept.
  HWND other = MakeReport();
  for (int i = 0; i < 9; ++i) AddItem(other, L"row", i);
  on_notify_ = nullptr;
  PFNLVCOMPARE no_order = [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>((a + b) % 3) - 1; };
  ASSERT_TRUE(SendMessageW(other, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(no_order)));
  EXPECT_EQ(SendMessageW(other, LVM_GETITEMCOUNT, 0, 0), 9);
}

}  // namespace
}  // namespace views_test
