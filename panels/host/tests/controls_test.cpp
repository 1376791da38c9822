// The toolbar base (system buttons, required size, two-line tips) and the check combo box
// (summary states, item indexing, the summary's own text, the close callback).
#include <gtest/gtest.h>
#include <QImage>

#include "panels/host/check_combo.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/tabrix_module.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace {

class TabrixControls : public ui::test::Desktop {
 protected:
  mfc::CWnd parentWnd;  // an MFC window, so control notifications are reflected
  HWND parent = nullptr;
  void SetUp() override {
    ui::test::Desktop::SetUp();
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    parentWnd.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr);
    parent = parentWnd.m_hWnd;
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    parentWnd.DestroyWindow();
    ui::test::Desktop::TearDown();
  }
};

TEST_F(TabrixControls, SystemButtonMasksAndRequiredSize) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  struct Case {
    int mask;
    int buttons;
    bool progress;
  };
  for (const Case& c : {Case{0x3F, 5, true}, Case{0, 0, false}, Case{0x7, 3, false}, Case{0x10, 0, true}}) {
    CMVToolBarEx bar(c.mask);
    ASSERT_TRUE(bar.CreateEx(mfc::CWnd::FromHandle(parent), 0x1810, 0x52002000, RECT{0, 0, 0, 0}, 0xE800));
    bar.AddButton(5044, 0, L"IDB_A_COPY", nullptr);
    EXPECT_EQ(bar.SystemButtonCount(), c.buttons) << c.mask;
    EXPECT_EQ(bar.ProgressWindow() != nullptr, c.progress) << c.mask;
    SIZE max{0, 0};
    bar.SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
    SIZE need{0, 0};
    bar.GetRequiredSize(need);
    EXPECT_EQ(need.cy, max.cy + 2);
    EXPECT_EQ(need.cx, max.cx + (max.cy + 2) * c.buttons + (c.progress ? 300 : 100)) << c.mask;
    // Asking again for the same picture gives the same image.
    EXPECT_EQ(bar.AddBitmap(L"IDB_A_COPY", nullptr), bar.AddBitmap(L"IDB_A_COPY", nullptr));
    bar.AddSystemButtons();
    EXPECT_EQ(bar.SystemButtonCount(), c.buttons) << "adding again makes no second set";
    if (c.buttons) {
      EXPECT_TRUE(bar.OwnsWindow(bar.SystemButton(5091)));
    }
    bar.DestroyWindow();
  }
}

TEST_F(TabrixControls, SystemButtonsSitAtTheRightEdgeInOrder) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  CMVToolBarEx bar(0x3F);
  ASSERT_TRUE(bar.CreateEx(mfc::CWnd::FromHandle(parent), 0x1810, 0x52002000, RECT{0, 0, 0, 0}, 0xE800));
  bar.MoveWindow(0, 0, 500, 24, TRUE);
  bar.RepositionControls();
  RECT close, collapse, pin;
  GetWindowRect(bar.SystemButton(5091), &close);
  GetWindowRect(bar.SystemButton(5090), &collapse);
  GetWindowRect(bar.SystemButton(5503), &pin);
  EXPECT_EQ(close.right - close.left, close.bottom - close.top);
  EXPECT_EQ(collapse.right, close.left);
  EXPECT_EQ(pin.right, collapse.left);
  bar.DestroyWindow();
}

TEST_F(TabrixControls, TwoLineTipsSplitIntoTitleAndBody) {
  struct Case {
    const wchar_t *text, *title, *body;
  };
  for (const Case& c : {Case{L"Copy\nCopy the selected cells", L"Copy", L"Copy the selected cells"},
                        Case{L"Refresh", L"", L"Refresh"}, Case{L"a\nb\nc", L"a", L"b\nc"}}) {
    const TooltipParts parts = SplitTooltipText(c.text);
    EXPECT_EQ(parts.title, c.title);
    EXPECT_EQ(parts.body, c.body);
  }
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  CMVToolBarEx bar(0x1);
  ASSERT_TRUE(bar.CreateEx(mfc::CWnd::FromHandle(parent), 0x1810, 0x52002000, RECT{0, 0, 0, 0}, 0xE800));
  NMTTDISPINFOW info;
  info.hdr.idFrom = 5044;
  info.hdr.code = TTN_NEEDTEXTW;
  ASSERT_TRUE(bar.AnswerTipRequest(info));
  EXPECT_EQ(bar.LastTipTitle(), L"Copy");
  EXPECT_STREQ(info.lpszText, L"Copy the selected cells");
  info.hdr.idFrom = 0;
  EXPECT_FALSE(bar.AnswerTipRequest(info)) << "id 0 has no tip";
  bar.DestroyWindow();
}

// A toolbar that records its drop-downs.
class DropToolBar : public CMVToolBarEx {
 public:
  DropToolBar() : CMVToolBarEx(0x1) {}
  void OnDropDown(NMTOOLBARW& nm) override { drops.push_back(nm); }
  std::vector<NMTOOLBARW> drops;
};

// The button operations: a picture button, a plain one, a text one that gets its text, a new
// picture; separators around hidden buttons; a whole drop-down button clicked once.
TEST_F(TabrixControls, ButtonOperationsAndDropDowns) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  DropToolBar bar;
  ASSERT_TRUE(bar.CreateEx(mfc::CWnd::FromHandle(parent), 0x1810, 0x52002000, RECT{0, 0, 0, 0}, 0xE800));
  bar.MoveWindow(0, 0, 580, 30, TRUE);
  bar.InsertButton(700, 0);
  bar.InsertButton(-1, 1);
  bar.AddTextButton(701, 0);
  bar.AddButton(702, BTNS_WHOLEDROPDOWN, L"IDB_A_COPY", nullptr);
  auto button = [&](int id) {
    TBBUTTON b{};
    const auto index = bar.SendMessage(TB_COMMANDTOINDEX, static_cast<WPARAM>(id));
    EXPECT_GE(index, 0) << id;
    bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    return b;
  };
  EXPECT_EQ(button(700).iBitmap, 0);
  EXPECT_EQ(button(701).iBitmap, I_IMAGENONE);
  RECT before{}, after{};
  bar.SendMessage(TB_GETRECT, 701, reinterpret_cast<LPARAM>(&before));
  bar.SetButtonText(701, L"Recalculate");
  bar.SendMessage(TB_GETRECT, 701, reinterpret_cast<LPARAM>(&after));
  EXPECT_TRUE(button(701).fsStyle & BTNS_SHOWTEXT);
  EXPECT_GT(after.right - after.left, before.right - before.left) << "the text widens the button";
  const int count = static_cast<int>(bar.SendMessage(TB_BUTTONCOUNT));
  bar.SetButtonText(9999, L"nobody");
  EXPECT_EQ(bar.SendMessage(TB_BUTTONCOUNT), count) << "an unknown command changes nothing";
  bar.SetButtonBitmap(700, L"IDB_A_COPY");
  EXPECT_EQ(button(700).iBitmap, bar.AddBitmap(L"IDB_A_COPY", nullptr));
  // Separators: one between two visible groups shows; one with only hidden buttons before it hides.
  bar.InsertButton(-1, 1);
  bar.AddButton(703, 0, L"IDB_A_COPY_ALL", nullptr);
  bar.SendMessage(TB_HIDEBUTTON, 702, TRUE);
  bar.SendMessage(TB_HIDEBUTTON, 701, TRUE);
  bar.UpdateSeparators();
  TBBUTTON second{};
  bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&second));
  EXPECT_TRUE(second.fsStyle & BTNS_SEP);
  EXPECT_TRUE(second.fsState & TBSTATE_HIDDEN) << "nothing visible since the first separator";
  bar.SendMessage(TB_HIDEBUTTON, 702, FALSE);
  bar.UpdateSeparators();
  bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&second));
  EXPECT_FALSE(second.fsState & TBSTATE_HIDDEN);
  // A click on the whole drop-down button gives one drop-down with its rectangle.
  RECT drop{};
  bar.SendMessage(TB_GETRECT, 702, reinterpret_cast<LPARAM>(&drop));
  ui::test::Input::Click(ui::test::Input::At(bar.m_hWnd, (drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2));
  ASSERT_EQ(bar.drops.size(), 1u);
  EXPECT_EQ(bar.drops[0].iItem, 702);
  EXPECT_EQ(bar.drops[0].rcButton.left, drop.left);
  RECT plain{};
  bar.SendMessage(TB_GETRECT, 700, reinterpret_cast<LPARAM>(&plain));
  ui::test::Advance(1000);
  ui::test::Input::Click(ui::test::Input::At(bar.m_hWnd, (plain.left + plain.right) / 2, (plain.top + plain.bottom) / 2));
  EXPECT_EQ(bar.drops.size(), 1u) << "another button gives none";
  bar.Redraw();
  bar.DestroyWindow();
}

// The toolbars ask the loaded common controls for their version once: version 6 and later set
// a two-line tip's first line apart as its title; an older one shows title, empty line, body.
TEST(ToolbarTips, TheCommonControlsVersionDecidesHowATwoLineTipShows) {
  EXPECT_EQ(GetComCtl32Version(), (6 << 16) | 10);
  EXPECT_TRUE(CommonControlsSixOrLater());
  struct Case {
    const wchar_t* text;
    bool six;
    const wchar_t* title;
    const wchar_t* body;
  };
  const Case cases[] = {
      {L"Save\nSave the study", true, L"Save", L"Save the study"},
      {L"Save\nSave the study", false, L"", L"Save\n\nSave the study"},
      {L"Close", true, L"", L"Close"},
      {L"Close", false, L"", L"Close"},
  };
  for (const Case& c : cases) {
    const TooltipParts shown = TipForVersion(SplitTooltipText(c.text), c.six);
    EXPECT_EQ(shown.title, c.title) << c.six;
    EXPECT_EQ(shown.body, c.body) << c.six;
  }
}

class CheckCombo : public TabrixControls {
 protected:
  CCheckComboBox combo;
  void SetUp() override {
    TabrixControls::SetUp();
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    ASSERT_TRUE(combo.Create(
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
        RECT{10, 10, 200, 200}, mfc::CWnd::FromHandle(parent), 300));
  }
  void TearDown() override {
    combo.DestroyWindow();
    TabrixControls::TearDown();
  }
};

TEST_F(CheckCombo, SummaryStates) {
  using S = CCheckComboBox::Summary;
  EXPECT_EQ(combo.SummaryState(), S::kEmpty);
  EXPECT_EQ(combo.EntryCheck(0), 0);
  EXPECT_FALSE(combo.EntryEnabled(0)) << "an empty combo's summary is disabled";
  for (const wchar_t* t : {L"Pressure", L"Velocity", L"Temperature"}) combo.SetItem(-1, t, false);
  EXPECT_EQ(combo.SummaryState(), S::kNone);
  EXPECT_TRUE(combo.EntryEnabled(0));
  combo.ToggleEntry(1);
  combo.ToggleEntry(2);
  EXPECT_EQ(combo.SummaryState(), S::kMixed);
  EXPECT_EQ(combo.EntryCheck(0), 2);
  combo.ToggleEntry(3);
  EXPECT_EQ(combo.SummaryState(), S::kAll);
  EXPECT_EQ(combo.EntryCheck(0), 1);
  combo.ToggleEntry(2);
  EXPECT_EQ(combo.EntryCheck(0), 2);
  combo.ToggleEntry(0);  // the indeterminate summary checks everything
  EXPECT_EQ(combo.GetCheckedItems(), (std::vector<int>{0, 1, 2}));
  combo.ToggleEntry(0);  // the checked summary unchecks everything
  EXPECT_TRUE(combo.GetCheckedItems().empty());
  EXPECT_EQ(combo.GetCount(), 4) << "the list holds the summary and the three items";
}

// Item i is list entry i + 1 for every item: the first is readable and the last is not read past.
TEST_F(CheckCombo, IsCheckedReadsItsOwnEntryWithinBounds) {
  combo.SetItem(-1, L"first", true);
  combo.SetItem(-1, L"second", false);
  combo.SetItem(-1, L"third", true);
  struct Case {
    int index;
    bool checked;
  };
  for (const Case& c :
       {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{-1, false}, Case{99, false}})
    EXPECT_EQ(combo.IsChecked(c.index), c.checked) << c.index;
  EXPECT_TRUE(combo.GetCheck(0));
  EXPECT_EQ(combo.GetCheckedItems(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(combo.DeleteItem(2));
  EXPECT_FALSE(combo.IsChecked(2)) << "past the end after the delete";
}

TEST_F(CheckCombo, SetItemInsertsBeforeAnotherTextAndKeepsTheSame) {
  combo.SetItem(-1, L"a", false);
  combo.SetItem(-1, L"b", false);
  combo.SetItem(0, L"a", true);
  EXPECT_EQ(combo.EntryCount(), 3);
  EXPECT_TRUE(combo.IsChecked(0));
  combo.SetItem(1, L"x", true);
  EXPECT_EQ(combo.EntryCount(), 4);
  EXPECT_EQ(combo.EntryText(2), L"x");
  EXPECT_EQ(combo.EntryText(3), L"b");
  combo.SetItemText(1, L"y");
  EXPECT_EQ(combo.EntryText(2), L"y");
  EXPECT_TRUE(combo.IsChecked(1)) << "the check stays with a new text";
}

// The summary entry and the scenario table's "uncheck all" command share UI string 7054; the
// summary reads its own id first, so both wordings stay reachable.
TEST_F(CheckCombo, SummaryAndUncheckAllKeepTheirOwnTexts) {
  EXPECT_EQ(combo.EntryText(0), L"(All)");
  EXPECT_EQ(std::wstring(LoadModuleString(7054).GetString()), L"Uncheck all");
}

TEST_F(CheckCombo, TheHandlerRunsOnEveryClose) {
  int closes = 0;
  combo.SetCheckChangedHandler([&] { ++closes; });
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(300, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo.m_hWnd));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(300, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo.m_hWnd));
  combo.OnCloseUp();
  EXPECT_EQ(closes, 3);
}

// The user's way: the list drops, clicks on entries toggle their check boxes and leave it open,
// the summary entry checks everything, the space bar toggles the selected entry, and the owner
// hears once when the list closes.
TEST_F(CheckCombo, ClicksInTheDroppedListToggleEntriesAndKeepItOpen) {
  using ui::test::Input;
  for (const wchar_t* t : {L"Pressure", L"Velocity", L"Temperature"}) combo.SetItem(-1, t, false);
  int closes = 0;
  combo.SetCheckChangedHandler([&] { ++closes; });
  RECT client;
  combo.GetClientRect(&client);
  Input::Click(Input::At(combo.m_hWnd, client.right - 5, client.bottom / 2));
  ASSERT_TRUE(combo.SendMessage(CB_GETDROPPEDSTATE)) << "the list dropped";
  const HWND list = combo.ListWindow();
  ASSERT_NE(list, nullptr);
  auto entry = [&](int e) {
    RECT r;
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(e), reinterpret_cast<LPARAM>(&r));
    return Input::At(list, 10, (r.top + r.bottom) / 2);
  };
  Input::Click(entry(2));
  EXPECT_TRUE(combo.SendMessage(CB_GETDROPPEDSTATE)) << "a click keeps the list open";
  EXPECT_EQ(combo.GetCheckedItems(), (std::vector<int>{1}));
  EXPECT_EQ(combo.EntryCheck(0), 2) << "some are checked";
  ui::test::Advance(1000);  // the next click is not the second of a double click
  Input::Click(entry(0));
  EXPECT_EQ(combo.GetCheckedItems(), (std::vector<int>{0, 1, 2})) << "the summary checks everything";
  ui::test::Advance(1000);
  Input::Click(entry(2));
  EXPECT_EQ(combo.GetCheckedItems(), (std::vector<int>{0, 2}));
  Input::Key(VK_SPACE);  // entry 2 is selected: it toggles back
  EXPECT_EQ(combo.GetCheckedItems(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(combo.SendMessage(CB_GETDROPPEDSTATE));
  Input::Key(VK_ESCAPE);
  EXPECT_FALSE(combo.SendMessage(CB_GETDROPPEDSTATE));
  EXPECT_EQ(closes, 1) << "the owner hears once when the list closes";
  EXPECT_EQ(combo.GetCheckedItems(), (std::vector<int>{0, 1, 2})) << "closing keeps the checks";
}

// The button look: a flat push button with its caption, hot while the mouse is over it and
// back to flat when it leaves; a click still drops the list.
TEST_F(CheckCombo, TheButtonLookIsFlatWithItsCaptionAndHotUnderTheMouse) {
  using ui::test::Input;
  combo.SetItem(-1, L"Pressure", true);
  combo.SetButtonStyle(true);
  combo.SetCaption(L"Series");
  combo.Invalidate();
  ui::test::Pump();
  Input::Move(Input::At(parent, 500, 150));
  ui::test::Pump();
  const QImage flat = gdi::RenderWindow(combo.m_hWnd);
  ASSERT_FALSE(flat.isNull());
  // The caption is drawn in the middle of the face, which is the button colour elsewhere.
  int dark = 0;
  for (int x = flat.width() / 4; x < flat.width() * 3 / 4; ++x)
    for (int y = 2; y < flat.height() - 2; ++y)
      if (qGray(flat.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 10) << "the caption shows";
  EXPECT_EQ(flat.pixel(4, flat.height() / 2) & 0xFFFFFF, 0xF0F0F0u) << "a flat face in the button colour";
  EXPECT_FALSE(combo.IsHot());

  Input::Move(Input::At(combo.m_hWnd, 10, 5));
  ui::test::Pump();
  EXPECT_TRUE(combo.IsHot());
  EXPECT_NE(gdi::RenderWindow(combo.m_hWnd), flat) << "hot under the mouse";
  Input::Move(Input::At(parent, 500, 150));
  ui::test::Pump();
  EXPECT_FALSE(combo.IsHot());
  EXPECT_EQ(gdi::RenderWindow(combo.m_hWnd), flat) << "flat again once the mouse has left";

  RECT client;
  combo.GetClientRect(&client);
  Input::Click(Input::At(combo.m_hWnd, client.right - 5, client.bottom / 2));
  EXPECT_TRUE(combo.SendMessage(CB_GETDROPPEDSTATE)) << "the button drops the list";
  EXPECT_TRUE(combo.IsHot());
  Input::Key(VK_ESCAPE);
}

// Every entry is a small icon tall; the drop list widens for a long entry so that it shows
// whole, and moving the combo takes the list along at its size.
TEST_F(CheckCombo, EntriesTakeAnIconsHeightAndTheListWidensAndMovesWithTheCombo) {
  using ui::test::Input;
  const std::wstring longText = L"Heat flux through the outer walls of the enclosure";
  combo.SetItem(-1, L"Pressure", false);
  combo.SetItem(-1, longText.c_str(), false);
  const HWND list = combo.ListWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 1, 0)), CCheckComboBox::EntryHeight());
  EXPECT_EQ(CCheckComboBox::EntryHeight(), GetSystemMetrics(SM_CYSMICON) + 2 * GetSystemMetrics(SM_CXEDGE));

  HDC dc = GetDC(combo.m_hWnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(combo.SendMessage(WM_GETFONT)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, longText.c_str(), static_cast<int>(longText.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(combo.m_hWnd, dc);
  RECT client;
  combo.GetClientRect(&client);
  ASSERT_GT(extent.cx, client.right) << "the text is wider than the combo";
  const int needed = extent.cx + GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_GE(static_cast<int>(combo.SendMessage(CB_GETDROPPEDWIDTH)), needed);
  Input::Click(Input::At(combo.m_hWnd, client.right - 5, client.bottom / 2));
  ASSERT_TRUE(combo.SendMessage(CB_GETDROPPEDSTATE));
  RECT shown;
  GetWindowRect(list, &shown);
  EXPECT_GE(shown.right - shown.left, needed) << "the dropped list holds the long entry whole";
  Input::Key(VK_ESCAPE);

  RECT before;
  GetWindowRect(list, &before);
  combo.MoveTo(RECT{60, 40, 260, 62});
  RECT moved;
  combo.GetWindowRect(&moved);
  POINT corner{60, 62};
  ClientToScreen(parent, &corner);
  EXPECT_EQ(moved.left, corner.x);
  EXPECT_EQ(moved.right - moved.left, 200);
  RECT after;
  GetWindowRect(list, &after);
  EXPECT_EQ(after.left, corner.x);
  EXPECT_EQ(after.top, corner.y);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

// With an icon and the normal look the closed combo shows the icon alone; with the button look
// the icon sits left of the arrow beside the caption.
TEST_F(CheckCombo, TheIconShowsInTheClosedCombo) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(QColor(220, 0, 0));
  HICON icon = gdi::IconFromImage(red);
  ASSERT_NE(icon, nullptr);
  combo.SetItem(-1, L"Pressure", true);
  RECT client;
  combo.GetClientRect(&client);
  combo.SetIconHandle(icon, 12);
  for (bool button : {false, true}) {
    SCOPED_TRACE(button ? "button look" : "normal look");
    combo.SetButtonStyle(button);
    combo.Invalidate();
    ui::test::Pump();
    const QImage image = gdi::RenderWindow(combo.m_hWnd);
    int red_pixels = 0;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 40) ++red_pixels;
    EXPECT_GE(red_pixels, 12 * 12 / 2) << "the icon is drawn";
  }
  combo.SetIconHandle(nullptr, 0);
  DestroyIcon(icon);
}

// A button as narrow as a toolbar's, or narrower than its picture and arrow: the picture stays
// on the face beside the arrow, the face shows between it and the left border.
TEST_F(CheckCombo, TheButtonsPictureStaysOnItsFaceAtAnyWidth) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(QColor(220, 0, 0));
  HICON icon = gdi::IconFromImage(red);
  ASSERT_NE(icon, nullptr);
  combo.SetButtonStyle(true);
  RECT client;
  combo.GetClientRect(&client);
  const int size = client.bottom - 4 * GetSystemMetrics(SM_CXEDGE);
  combo.SetIconHandle(icon, size);
  const int arrow = GetSystemMetrics(SM_CXHTHUMB), edge = GetSystemMetrics(SM_CXEDGE);
  // Room to spare; just room for the picture; a toolbar's small button; too narrow for any picture.
  for (int width : {200, arrow + size + 2 * edge + 2, 33, arrow + 2 * edge + 2}) {
    SCOPED_TRACE("width " + std::to_string(width));
    combo.MoveTo(RECT{10, 10, 10 + width, 200});
    combo.Invalidate();
    ui::test::Pump();
    const QImage image = gdi::RenderWindow(combo.m_hWnd);
    ASSERT_EQ(image.width(), width);
    int red_pixels = 0, leftmost = image.width();
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 40) {
          ++red_pixels;
          leftmost = std::min(leftmost, x);
        }
    if (width > arrow + 2 * edge + 2) {
      EXPECT_GE(red_pixels, 4 * 4) << "the picture shows";
      EXPECT_GT(leftmost, edge) << "clear of the left border";
    } else {
      EXPECT_EQ(red_pixels, 0) << "no room, no picture";
    }
    EXPECT_EQ(image.pixel(2, image.height() / 2) & 0xFFFFFF, 0xF0F0F0u) << "the face at the left";
  }
  combo.SetIconHandle(nullptr, 0);
  DestroyIcon(icon);
}

}  // namespace
