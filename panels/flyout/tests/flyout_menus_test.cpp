// The context menus of the flyout controls, their clipboard commands, the table's cell button
// and the computer list's browse button, driven through the strict modal driver.
#include "flyout_fixture.h"

#include <cstring>

#include "common/services/help_strings.h"
#include "panels/flyout/grid_controls.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/readers.h"

namespace flyout_ui_test {
namespace {

using ui::test::Modal;

/// A shown item: its command (0 for a separator) and whether it was greyed.
using MenuEntry = std::pair<UINT, bool>;

// Menus run modally, so a test first queues its answer with Answer, then opens the menu, reads the
// result with Shown and ends with Forget. The driver is reset on both sides of a test, so no
// answer or record passes to the next one.
class MenusTest : public FlyoutTest {
 protected:
  void SetUp() override {
    gridkit::IGridControl* warm = nullptr;
    // Creates one grid and lets it go, so whatever the first creation sets up is there before the
    // base fixture starts. A failure is passed over, because this grid is not used.
    if (SUCCEEDED(gridkit::CreateGridControl(&warm))) warm->Release();
    FlyoutTest::SetUp();
    Modal().VerifyAndReset();
  }
  void TearDown() override {
    // Comes before the base TearDown, while the dialog the menus belonged to still exists.
    Modal().VerifyAndReset();
    FlyoutTest::TearDown();
  }
  /// The items of the one menu shown since the last reset; empty when none was shown.
  static std::vector<MenuEntry> Shown() {
    std::vector<MenuEntry> entries;
    int menus = 0;
    for (const auto& record : Modal().Records()) {
      if (record.kind != ui::test::ModalRecord::kMenu) continue;
      ++menus;
      // Only the command and the grey state are kept; a separator has no command and is entered as
      // 0, so a whole menu can be compared as a plain list.
      for (const auto& item : record.items) entries.emplace_back(item.separator ? 0u : item.id, item.grayed);
    }
    // Two menus would run together in the one list, so a second one is reported here.
    EXPECT_LE(menus, 1);
    return entries;
  }
  static void SetClipboard(const std::wstring& text) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // With an empty text the clipboard is left without any text format, which is the state in
    // which the menus grey Paste.
    if (!text.empty()) {
      // SetClipboardData needs a movable block, and the text needs its closing zero. Once handed
      // over, the block belongs to the system and must not be freed here.
      HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
      auto* chars = static_cast<wchar_t*>(::GlobalLock(block));
      std::memcpy(chars, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
      ::GlobalUnlock(block);
      ::SetClipboardData(CF_UNICODETEXT, block);
    }
    ::CloseClipboard();
  }
  /// Chooses the command (0: dismisses) in the next menu, if one opens.
  static void Answer(UINT command) {
    // Must run before the menu opens: the call that opens it does not return until the menu is
    // answered.
    if (command) Modal().ExpectMenu().Choose(command);
    else Modal().ExpectMenu().Dismiss();
  }
  // Also throws away the records, so Shown or ShownTexts has to be read first.
  static void Forget() {
    // An expected menu that did not open is dropped with the records.
    Modal().VerifyAndReset();
  }
};

// ---------------------------------------------------------------------------------------------
// Selection box

std::vector<std::wstring> BoxTexts(HWND list) {
  std::vector<std::wstring> texts;
  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXT takes no buffer size, so the items used in these tests must stay shorter than 64
    // characters.
    wchar_t text[64] = {};
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

TEST_F(MenusTest, SelectionBoxMenuOffersWhatTheSelectionAllows) {
  // One row is one box and one menu. A choose of 0 dismisses the menu, left is what the list holds
  // afterwards, and the two counts are the signals expected from the command.
  struct Case {
    const char* what;
    bool multiple;
    std::vector<int> selected;
    bool extraCommand;
    std::vector<MenuEntry> shown;
    UINT choose;
    std::vector<std::wstring> left;
    int removedSignals, contextSignals;
  };
  // The list sorts b, a, c into a, b, c, and the selected indexes refer to that order: 0 and 2 are
  // a and c, so removing them leaves b. 6394 empties the list, 6396 removes the selection, and
  // 6444 appears only with both a listener and a selection.
  const std::vector<Case> cases = {
      {"no selection: only remove all", true, {}, true, {{6394, false}}, 0, {L"a", L"b", L"c"}, 0, 0},
      {"the extra command needs a listener", false, {1}, false, {{6394, false}, {6396, false}}, 0,
       {L"a", L"b", L"c"}, 0, 0},
      {"the extra command fires its signal", false, {1}, true,
       {{6444, false}, {0, false}, {6394, false}, {6396, false}}, 6444, {L"a", L"b", L"c"}, 0, 1},
      {"remove selected, lowest index first", true, {0, 2}, false, {{6394, false}, {6396, false}}, 6396, {L"b"}, 1, 0},
      {"remove all", false, {2}, false, {{6394, false}, {6396, false}}, 6394, {}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box;
    ASSERT_EQ(dialog->AddSelectionBox(box, c.multiple ? 1 : 0), 0);
    // The interface has no access to the list window or the menu, so the test goes on to the
    // control behind it.
    auto& control = *dynamic_cast<SelectionBox*>(box.get());
    int removed = 0, context = 0, selection = 0, activated = 0;
    auto r = box->ConnectItemsRemoved([&] { ++removed; });
    auto a = control.ConnectActivated([&] { ++activated; });
    auto s = control.ConnectSelectionChanged([&] { ++selection; });
    // Declared outside the condition so that the connection, if made, lasts until the end of the
    // pass.
    FlyoutConnection x;
    if (c.extraCommand) x = control.ConnectContextCommand([&] { ++context; });
    int id = 0;
    for (const wchar_t* text : {L"b", L"a", L"c"}) ASSERT_EQ(box->AddItem(text, &id), 0);
    // The two messages take their arguments differently: LB_SETSEL wants the flag first and the
    // index second, LB_SETCURSEL the index first. Neither notifies the parent, so the selection
    // count is still 0 when the menu opens.
    for (const int index : c.selected)
      ::SendMessageW(control.List(), c.multiple ? LB_SETSEL : LB_SETCURSEL, c.multiple ? TRUE : index,
                     c.multiple ? index : 0);
    Answer(c.choose);
    control.ShowContextMenu(POINT{20, 20});
    EXPECT_EQ(Shown(), c.shown);
    Forget();
    EXPECT_EQ(BoxTexts(control.List()), c.left);
    EXPECT_EQ(removed, c.removedSignals);
    // One signal for the whole removal, also when two items go at once.
    EXPECT_EQ(selection, c.removedSignals) << "a removal changes the selection too";
    EXPECT_EQ(context, c.contextSignals);
    EXPECT_TRUE(control.IsActive()) << "the menu activates its box";
    EXPECT_EQ(activated, 1);
    box.reset();
  }

  // The menu key on a list reaches its box: beside the item, from the keyboard.
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> keyed;
  ASSERT_EQ(dialog->AddSelectionBox(keyed, 0), 0);
  int id = 0;
  ASSERT_EQ(keyed->AddItem(L"only", &id), 0);
  // The message below carries -1 for both coordinates, which is how Windows marks a context menu
  // asked for by keyboard. No item is current, so only the remove-all item is expected.
  Answer(0);
  ::SendMessageW(dynamic_cast<SelectionBox*>(keyed.get())->List(), WM_CONTEXTMENU, 0, MAKELPARAM(0xFFFF, 0xFFFF));
  EXPECT_EQ(Shown(), (std::vector<MenuEntry>{{6394, false}}));
  Forget();

  // An empty list opens no menu (the strict driver fails an unexpected one).
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> empty;
  // No answer is queued for this box, which is what makes an opened menu a failure.
  ASSERT_EQ(dialog->AddSelectionBox(empty, 0), 0);
  dynamic_cast<SelectionBox*>(empty.get())->ShowContextMenu(POINT{-1, -1});
  EXPECT_TRUE(Shown().empty());
}

TEST_F(MenusTest, TheDeleteKeyOnASelectionBoxRemovesItsCurrentItem) {
  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box;
  ASSERT_EQ(dialog->AddSelectionBox(box, 0), 0);
  auto& control = *dynamic_cast<SelectionBox*>(box.get());
  int id = 0;
  for (const wchar_t* text : {L"b", L"a", L"c"}) ASSERT_EQ(box->AddItem(text, &id), 0);
  // The box needs its final place first, because the click further down goes to a real position on
  // the screen.
  dialog->LayoutFlyout();
  int removed = 0;
  auto r = box->ConnectItemsRemoved([&] { ++removed; });

  // Nothing current yet: the key removes nothing and says nothing.
  ::SetFocus(control.List());
  ui::test::Input::Key(VK_DELETE);
  EXPECT_EQ(BoxTexts(control.List()), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(removed, 0);

  // A click on the second item makes it current; Delete takes it away and tells the caller.
  RECT item{};
  ::SendMessageW(control.List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // Aims at the middle of the item's height; the rectangle is in the list's client coordinates,
  // and At turns the point into a screen position.
  ui::test::Input::Click(ui::test::Input::At(control.List(), 10, (item.top + item.bottom) / 2));
  // Makes sure the click really chose b at index 1; otherwise the Delete check could fail for an
  // unrelated reason.
  ASSERT_EQ(::SendMessageW(control.List(), LB_GETCURSEL, 0, 0), 1);
  ui::test::Input::Key(VK_DELETE);
  EXPECT_EQ(BoxTexts(control.List()), (std::vector<std::wstring>{L"a", L"c"}));
  EXPECT_EQ(removed, 1);
  // Other keys leave the items alone.
  ui::test::Input::Key(VK_DOWN);
  EXPECT_EQ(BoxTexts(control.List()).size(), 2u);
  EXPECT_EQ(removed, 1);
}

// ---------------------------------------------------------------------------------------------
// The texts the menus, prompts and messages take from the UI strings

/// A shown item: its command (0 for a separator) and its text.
using MenuText = std::pair<UINT, std::wstring>;

// Works like Shown but keeps the texts, with an empty text for a separator.
std::vector<MenuText> ShownTexts() {
  std::vector<MenuText> entries;
  for (const auto& record : Modal().Records())
    if (record.kind == ui::test::ModalRecord::kMenu)
      for (const auto& item : record.items)
        entries.emplace_back(item.separator ? 0u : item.id, item.separator ? L"" : item.text);
  return entries;
}

// Every text is the UI string of its number: a source that answers "#" and the number shows
// which string each item, prompt and message reads.
TEST_F(MenusTest, MenusPromptsAndMessagesReadTheirUiStrings) {
  auto oldSource = services::SetUIStringSource([](unsigned id) { return L"#" + std::to_wstring(id); });
  // Puts the old source back even when an ASSERT leaves the test early. It is declared before the
  // controls, so it is destroyed after them and they never see the source change.
  struct Restore {
    services::UIStringSource old;
    ~Restore() { services::SetUIStringSource(old); }
  } restore{oldSource};

  boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox> box;
  ASSERT_EQ(dialog->AddSelectionBox(box, 0), 0);
  auto& selection = *dynamic_cast<SelectionBox*>(box.get());
  // The item 6444 is offered only while somebody listens, so an empty slot is enough to bring it
  // into the menu.
  FlyoutConnection extra = selection.ConnectContextCommand([] {});
  int id = 0;
  ASSERT_EQ(box->AddItem(L"a", &id), 0);
  ::SendMessageW(selection.List(), LB_SETCURSEL, 0, 0);
  Answer(0);
  selection.ShowContextMenu(POINT{20, 20});
  // A command and its text have different numbers: 6394 shows string 6393 and 6396 shows 6395, so
  // one cannot be derived from the other in the code.
  EXPECT_EQ(ShownTexts(), (std::vector<MenuText>{{6444, L"#252"}, {0, L""}, {6394, L"#6393"}, {6396, L"#6395"}}));
  Forget();
  // Disconnects the slot before its box is released.
  extra = FlyoutConnection();
  box.reset();  // the list takes its content alone

  boost::shared_ptr<IZNQParametricStudyFlyoutListEdit> list;
  ASSERT_EQ(dialog->AddListEdit(list), 0);
  znq_shared_array<CZNQString> values;
  // One value puts the new-value row at index 1, right after it.
  values.push_back(CZNQString(L"10"));
  ASSERT_EQ(list->SetValues(values), 0);
  auto& listEdit = *dynamic_cast<ListEdit*>(list.get());
  EXPECT_EQ(listEdit.Grid()->GetText(listEdit.NewRow(), 1).str(), L"#6366") << "the new-value placeholder";
  znq_shared_array<int> rows;
  rows.push_back(0);
  listEdit.Grid()->SelectRows(rows, false);
  Answer(0);
  listEdit.ShowListMenu(POINT{30, 30});
  EXPECT_EQ(ShownTexts(), (std::vector<MenuText>{{6318, L"#6319"}, {769, L"#5044"}, {770, L"#41331"}}));
  Forget();
  panel.events.messages.clear();
  // Called directly, the paste refuses a text when there is no validator and says so with string
  // 7115.
  listEdit.PasteText(L"20\n", 0);  // no validator: refused
  EXPECT_EQ(panel.events.messages, (std::vector<std::wstring>{L"#7115"}));
  list.reset();

  boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit> table;
  ASSERT_EQ(dialog->AddTableEdit(table), 0);
  // The table is passed as columns, not rows; this one has a single column with a single value.
  IZNQParametricStudyFlyoutTableEdit::Columns columns;
  znq_shared_array<CZNQString> column;
  column.push_back(CZNQString(L"1"));
  columns.push_back(column);
  ASSERT_EQ(table->SetTable(columns), 0);
  auto& tableEdit = *dynamic_cast<TableEdit*>(table.get());
  EXPECT_EQ(tableEdit.Grid()->GetText(tableEdit.NewRow(), 1).str(), L"#6366") << "the new-row prompt";
  // Grid row 0 is the header and column 0 holds the row numbers, so the first value is at 1, 1.
  tableEdit.Grid()->GetGrid()->Select(1, 1, 1, 1);
  Answer(0);
  tableEdit.ShowTableMenu(POINT{40, 40});
  // Delete has command 768 here and 6318 in the list edit, but both read string 6319.
  EXPECT_EQ(ShownTexts(), (std::vector<MenuText>{{768, L"#6319"}, {769, L"#5044"}, {770, L"#41331"}}));
  Forget();
  panel.events.messages.clear();
  tableEdit.PasteAppend(L"2\n");  // no validator: refused
  EXPECT_EQ(panel.events.messages, (std::vector<std::wstring>{L"#7115"}));
}

// ---------------------------------------------------------------------------------------------
// List edit

class ListMenuTest : public MenusTest {
 protected:
  // The base set-up comes first, since Make needs the dialog it creates.
  void SetUp() override {
    MenusTest::SetUp();
    Make();
  }
  /// A fresh list of 10, 20 and 30 without a validator.
  void Make() {
    // The old list has to go before a new one is added, because a list edit shares the content
    // with no other control.
    list.reset();
    ASSERT_EQ(dialog->AddListEdit(list), 0);
    znq_shared_array<CZNQString> values;
    for (const wchar_t* v : {L"10", L"20", L"30"}) values.push_back(CZNQString(v));
    ASSERT_EQ(list->SetValues(values), 0);
  }
  // The list is released while the dialog still exists, and only then is the dialog taken down.
  void TearDown() override {
    list.reset();
    MenusTest::TearDown();
  }
  ListEdit& Control() { return *dynamic_cast<ListEdit*>(list.get()); }
  void Numbers() {
    // Whole numbers only, shown with their unit.
    ASSERT_EQ(list->SetValidator([](bool, CZNQString& text) {
      // wcstol skips leading blanks and stops at the first character that is not a digit, so \" 5
      // \" becomes \"5 mm\" and \"20 mm\" stays as it is. \"five\" has no digits: end stays at the
      // start and the value is refused.
      wchar_t* end = nullptr;
      const long v = std::wcstol(text.c_str(), &end, 10);
      if (end == text.c_str()) return false;
      text = CZNQString((std::to_wstring(v) + L" mm").c_str());
      return true;
    }), 0);
  }
  std::vector<std::wstring> Column() {
    std::vector<std::wstring> texts;
    // Rows count from 0 here, unlike in the table edit, and the loop stops before the new-value
    // row.
    for (int row = 0; row < Control().NewRow(); ++row) texts.push_back(Control().Grid()->GetText(row, 1).str());
    return texts;
  }
  boost::shared_ptr<IZNQParametricStudyFlyoutListEdit> list;
};

TEST_F(ListMenuTest, MenuRemovesCopiesAndPastesOverTheSelection) {
  struct Case {
    const char* what;
    bool validator;
    std::vector<int> selected;
    std::wstring clipboard;
    std::vector<MenuEntry> shown;
    UINT choose;
    std::vector<std::wstring> left;
  };
  // The menus have the same three items; only the grey state of Paste, 770, depends on the
  // clipboard.
  const std::vector<MenuEntry> full = {{6318, false}, {769, false}, {770, false}};
  const std::vector<MenuEntry> noPaste = {{6318, false}, {769, false}, {770, true}};
  // In the second case row 0 is replaced by 5 and 6, and the rows below come back as 20 mm and 30
  // mm: values after the pasted place go through the validator again. Pasting at row 2 leaves 10
  // and 20 above without a unit. One bad line, as in 5 and five, stops the whole paste, and the
  // selected row stays.
  const std::vector<Case> cases = {
      {"paste is greyed without text", true, {1}, L"", noPaste, 6318, {L"10", L"30"}},
      {"pasted lines replace the selected row", true, {0}, L" 5 \r\n6\r\n", full, 770,
       {L"5 mm", L"6 mm", L"20 mm", L"30 mm"}},
      {"lines ended by line feeds alone", true, {2}, L"7\n8\n", full, 770, {L"10", L"20", L"7 mm", L"8 mm"}},
      {"the first column of a wider table", true, {2}, L"7\t70\r\n9\t90\r\n", full, 770,
       {L"10", L"20", L"7 mm", L"9 mm"}},
      {"a refused value pastes nothing", true, {1}, L"5\r\nfive\r\n", full, 770, {L"10", L"20", L"30"}},
      {"without a validator the menu paste still inserts", false, {1}, L"x\r\n", full, 770, {L"10", L"x", L"30"}},
      {"several rows go at once", true, {0, 1}, L"", noPaste, 6318, {L"30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    // Comes after the values are set, so 10, 20 and 30 start without a unit and any unit seen
    // later comes from the paste.
    if (c.validator) Numbers();
    znq_shared_array<int> rows;
    for (const int row : c.selected) rows.push_back(row);
    Control().Grid()->SelectRows(rows, false);
    // The clipboard is filled before the menu opens, because Paste is greyed or not at that
    // moment.
    SetClipboard(c.clipboard);
    Answer(c.choose);
    Control().ShowListMenu(POINT{30, 30});
    EXPECT_EQ(Shown(), c.shown);
    Forget();
    EXPECT_EQ(Column(), c.left);
    EXPECT_EQ(Control().NewRow(), static_cast<int>(c.left.size()));
    EXPECT_EQ(Control().Grid()->GetText(Control().NewRow(), 1), CZNQString(services::LoadUIString(ListEdit::kNewValueString).c_str()));
    // The numbers start at 1: with two values left, the new-value row is at index 2 and shows 3.
    EXPECT_EQ(Control().Grid()->GetText(Control().NewRow(), 0), CZNQString(std::to_wstring(c.left.size() + 1).c_str()))
        << "all rows renumbered";
    EXPECT_TRUE(panel.events.messages.empty()) << "a refused menu paste leaves the telling to the validator";
  }
}

TEST_F(ListMenuTest, MenuCopyLeavesOutTheNumbersAndOpensOnlyOverASelection) {
  znq_shared_array<int> rows;
  rows.push_back(1);
  Control().Grid()->SelectRows(rows, false);
  Answer(769);
  Control().ShowListMenu(POINT{30, 30});
  Forget();
  const std::wstring copied = ui::test::ReadClipboardText();
  EXPECT_NE(copied.find(L"20"), std::wstring::npos);
  // Row 1 shows the number 2, so a copy that took the number along would contain 2 and a tab; the
  // value 20 does not match that.
  EXPECT_EQ(copied.find(L"2\t"), std::wstring::npos) << "the row number stays behind";

  // The menu's copy of the new-value row takes its placeholder along.
  SetClipboard(L"");
  // A fresh array, since adding to the old one would select row 1 as well.
  rows = znq_shared_array<int>();
  rows.push_back(3);
  Control().Grid()->SelectRows(rows, false);
  Answer(769);
  Control().ShowListMenu(POINT{30, 30});
  Forget();
  EXPECT_NE(ui::test::ReadClipboardText().find(services::LoadUIString(ListEdit::kNewValueString)), std::wstring::npos);

  // Ctrl+C on the grid leaves the new-value row out, and so the row numbers.
  RECT cell{};
  ASSERT_TRUE(Control().Grid()->GetCellRect(1, 1, cell));
  // The click gives the grid the keyboard for Ctrl+C. It also changes the selection, so the rows
  // are selected after it.
  ui::test::Input::Click(ui::test::Input::At(Control().Grid()->GetHwnd(), (cell.left + cell.right) / 2,
                                             (cell.top + cell.bottom) / 2));
  rows = znq_shared_array<int>();
  rows.push_back(1);
  rows.push_back(3);
  Control().Grid()->SelectRows(rows, false);
  // Clears the placeholder copied by the menu just before, which would otherwise be found again if
  // the key did nothing.
  SetClipboard(L"");
  ui::test::Input::Key('C', ui::test::Input::kCtrl);
  const std::wstring keyed = ui::test::ReadClipboardText();
  EXPECT_NE(keyed.find(L"20"), std::wstring::npos);
  EXPECT_EQ(keyed.find(services::LoadUIString(ListEdit::kNewValueString)), std::wstring::npos);
}

// ---------------------------------------------------------------------------------------------
// Table edit

class TableMenuTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    Make();
  }
  /// A fresh table of the rows 1|10 and 2|20 that takes numbers.
  void Make() {
    table.reset();
    ASSERT_EQ(dialog->AddTableEdit(table), 0);
    IZNQParametricStudyFlyoutTableEdit::Columns columns;
    // Filled by column: 1, 2 and 10, 20 become the rows 1|10 and 2|20.
    for (const auto& values : {std::vector<const wchar_t*>{L"1", L"2"}, std::vector<const wchar_t*>{L"10", L"20"}}) {
      znq_shared_array<CZNQString> column;
      for (const wchar_t* v : values) column.push_back(CZNQString(v));
      columns.push_back(column);
    }
    ASSERT_EQ(table->SetTable(columns), 0);
    // The whole text has to be a number, because parsing must end at the closing zero: 50 passes,
    // fifty and an empty text do not. The text itself is not changed.
    ASSERT_EQ(table->SetValidator([](bool, CZNQString& text, int) {
      wchar_t* end = nullptr;
      std::wcstod(text.c_str(), &end);
      return end != text.c_str() && *end == 0;
    }), 0);
  }
  void TearDown() override {
    table.reset();
    MenusTest::TearDown();
  }
  TableEdit& Control() { return *dynamic_cast<TableEdit*>(table.get()); }
  void Select(int r1, int c1, int r2, int c2) { Control().Grid()->GetGrid()->Select(r1, c1, r2, c2); }
  // Gives a screen position for real mouse input; the cell must be visible to have a rectangle.
  POINT CellCentre(int row, int col) {
    RECT rc{};
    EXPECT_TRUE(Control().Grid()->GetCellRect(row, col, rc));
    return ui::test::Input::At(Control().Grid()->GetHwnd(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  /// The data rows as "a|b" texts, and the new-row row's number.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    for (int r = 1; r < Control().NewRow(); ++r)
      rows.push_back(Control().Grid()->GetText(r, 1).str() + L"|" + Control().Grid()->GetText(r, 2).str());
    return rows;
  }
  // What must hold after each edit: the new-row row is last, still has its prompt, and the numbers
  // run from 1 without a gap, that row included.
  void ExpectNumbered() {
    FlexGrid::IFlexGrid& grid = *Control().Grid();
    ASSERT_EQ(Control().NewRow(), grid.GetRows() - 1) << "the new-row row stays last";
    EXPECT_EQ(grid.GetText(Control().NewRow(), 1), CZNQString(services::LoadUIString(TableEdit::kNewRowString).c_str()));
    for (int r = 1; r < grid.GetRows(); ++r) EXPECT_EQ(grid.GetText(r, 0), CZNQString(std::to_wstring(r).c_str()));
  }
  boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit> table;
};

TEST_F(TableMenuTest, MenuStatesAndCommands) {
  // The selection is given in grid cells, both corners included. Rows 1 and 2 hold data and row 3
  // is the new-row row.
  struct Case {
    const char* what;
    int r1, c1, r2, c2;
    std::wstring clipboard;
    std::vector<MenuEntry> shown;
    UINT choose;
    std::vector<std::wstring> rows;
    std::size_t messages;
  };
  const std::vector<Case> cases = {
      {"delete of a whole row", 1, 1, 1, 2, L"", {{768, false}, {769, false}, {770, true}}, 768, {L"2|20"}, 0},
      {"delete is greyed over two rows", 1, 1, 2, 2, L"5", {{768, true}, {769, false}, {770, false}}, 0,
       {L"1|10", L"2|20"}, 0},
      {"delete of part of a row writes 0", 2, 2, 2, 2, L"", {{768, false}, {769, false}, {770, true}}, 768,
       {L"1|10", L"2|0"}, 0},
      {"delete reaching the new-row row keeps it", 2, 1, 3, 2, L"", {{768, true}, {769, false}, {770, true}}, 0,
       {L"1|10", L"2|20"}, 0},
      {"paste of the selection's shape", 1, 1, 2, 2, L"5\t50\n6\t60\n", {{768, true}, {769, false}, {770, false}},
       770, {L"5|50", L"6|60"}, 0},
      {"paste clamps the selection above the new-row row", 2, 1, 3, 2, L"7\t70\n",
       {{768, true}, {769, false}, {770, false}}, 770, {L"1|10", L"7|70"}, 0},
      {"paste of another shape is refused", 1, 1, 1, 2, L"5\t50\n6\t60\n", {{768, false}, {769, false}, {770, false}},
       770, {L"1|10", L"2|20"}, 1},
      {"paste of a refused value changes nothing", 1, 1, 1, 2, L"5\tfifty\n", {{768, false}, {769, false}, {770, false}},
       770, {L"1|10", L"2|20"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, so a row deleted or pasted in one does not shift the rows of the
    // next.
    Make();
    panel.events.messages.clear();
    Select(c.r1, c.c1, c.r2, c.c2);
    SetClipboard(c.clipboard);
    Answer(c.choose);
    Control().ShowTableMenu(POINT{40, 40});
    EXPECT_EQ(Shown(), c.shown);
    Forget();
    EXPECT_EQ(Rows(), c.rows);
    ExpectNumbered();
    EXPECT_EQ(panel.events.messages.size(), c.messages);
    if (c.messages) {
      // A wrong shape and a refused value are told with the same text.
      EXPECT_EQ(panel.events.messages[0], services::LoadUIString(TableEdit::kPasteRefusedString));
    }
  }
}

TEST_F(TableMenuTest, KeysDeleteRowsAppendPastesAndCopyWithoutNumbers) {
  struct Case {
    const char* what;
    std::wstring clipboard;
    std::vector<std::wstring> rows;
    std::size_t messages;
  };
  const std::vector<Case> cases = {
      {"rows with every column are appended", L"3\t30\n4\t40\n", {L"1|10", L"2|20", L"3|30", L"4|40"}, 0},
      {"extra columns are left out", L"3\t30\t300\n", {L"1|10", L"2|20", L"3|30"}, 0},
      {"fewer columns do nothing", L"3\n4\n", {L"1|10", L"2|20"}, 0},
      {"a refused value appends nothing", L"3\t30\nfour\t40\n", {L"1|10", L"2|20"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    panel.events.messages.clear();
    // The selection does not decide where the lines go: the key appends them at the end, while the
    // menu's Paste writes over the selected cells.
    Select(1, 1, 1, 1);
    SetClipboard(c.clipboard);
    // 0x56 is the V key and 2 stands for Ctrl; true means the table has dealt with the key itself.
    EXPECT_TRUE(Control().OnTableKeyDown(0x56, 2));
    EXPECT_EQ(Rows(), c.rows);
    ExpectNumbered();
    EXPECT_EQ(panel.events.messages.size(), c.messages);
    IZNQParametricStudyFlyoutTableEdit::Columns read;
    EXPECT_EQ(table->GetTable(read), 0);
    // The first column's length is the number of rows, which shows that the new-row row is not
    // handed to the caller.
    EXPECT_EQ(read[0].size(), c.rows.size());
  }

  // Ctrl+C over everything leaves out the numbers and the new-row row.
  Select(1, 1, 3, 2);
  // The last case above refused its paste, so the table again has two data rows and row 3 of the
  // selection is the new-row row. Reordering the cases would change this.
  EXPECT_TRUE(Control().OnTableKeyDown(0x43, 2));
  const std::wstring copied = ui::test::ReadClipboardText();
  EXPECT_NE(copied.find(L"1\t10"), std::wstring::npos);
  EXPECT_NE(copied.find(L"2\t20"), std::wstring::npos);
  EXPECT_EQ(copied.find(services::LoadUIString(TableEdit::kNewRowString)), std::wstring::npos);

  // Delete over the header and both rows removes the data rows only.
  Select(0, 1, 3, 2);
  // 0x2E is the Delete key. It removes several rows at once, which the menu does not offer, and
  // skips the header and the new-row row.
  EXPECT_TRUE(Control().OnTableKeyDown(0x2E, 0));
  EXPECT_TRUE(Rows().empty());
  ExpectNumbered();
  EXPECT_FALSE(Control().OnTableKeyDown(0x41, 0)) << "other keys stay the grid's";
}

TEST_F(TableMenuTest, RowNumbersSelectTheirRowsValues) {
  // A table of three columns, so that widening shows.
  IZNQParametricStudyFlyoutTableEdit::Columns columns;
  // Three columns of one value each: row 1 holds the data and row 2 is the new-row row.
  for (int k = 0; k < 3; ++k) {
    znq_shared_array<CZNQString> column;
    column.push_back(CZNQString(L"1"));
    columns.push_back(column);
  }
  ASSERT_EQ(table->SetTable(columns), 0);
  gridkit::IGridControl& kit = *Control().Grid()->GetGrid();
  // The selection starts in the number column, so it should become all values of the row, columns
  // 1 to 3.
  kit.Select(1, 0, 1, 1);
  Control().WidenSelection();
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  Control().Grid()->GetSelection(r1, c1, r2, c2);
  EXPECT_EQ(std::vector<int>({r1, c1, r2, c2}), std::vector<int>({1, 1, 1, 3}));
  kit.Select(1, 1, 1, 2);
  Control().WidenSelection();
  Control().Grid()->GetSelection(r1, c1, r2, c2);
  EXPECT_EQ(c2, 2) << "a selection inside the values stays";

  // The row number of row 2 clicked: its values are selected, and the current cell never
  // moves into the numbers.
  std::vector<int> moves;
  // The slot keeps only the last two arguments, so moves holds pairs of row and column, with the
  // first signal's column at index 1.
  auto watch = table->ConnectCurrentCellChanged([&](int, int, int row, int column) {
    moves.push_back(row);
    moves.push_back(column);
  });
  // Puts the current cell in row 1, so the click on row 2 is a real change. The check of moves[1]
  // also relies on these two calls sending no other column first.
  kit.put_Row(1);
  kit.put_Col(1);
  ui::test::Input::Click(CellCentre(2, 0));
  Control().Grid()->GetSelection(r1, c1, r2, c2);
  EXPECT_EQ(std::vector<int>({r1, c1, r2, c2}), std::vector<int>({2, 1, 2, 3}));
  ASSERT_GE(moves.size(), 2u);
  // The signal counts columns from the first value column, so the number column, grid column 0, is
  // told as -1.
  EXPECT_EQ(moves[1], -1) << "the signal still tells of column -1";

  // A right click on the grid opens the table's menu.
  Answer(0);
  ui::test::Input::RightClick(CellCentre(1, 1));
  EXPECT_EQ(Shown().size(), 3u);
  Forget();
}

TEST_F(TableMenuTest, CellButtonCoversTheCellsRightEdge) {
  // Row and column count from 0 over the values, so 1, 0 is grid cell 2, 1, past the header row
  // and the number column.
  ASSERT_EQ(table->SetCellButton(1, 0, true), 0);
  const RECT button = Control().CellButtonRect();
  RECT cell{};
  ASSERT_TRUE(Control().Grid()->GetCellRect(2, 1, cell));
  EXPECT_EQ(button.right, cell.right);
  // The button takes the last 16 of the cell's width and leaves the rest of the text visible.
  EXPECT_EQ(button.left, cell.right - 16);
  EXPECT_EQ(button.top, cell.top);
  long row = 0, column = 0;
  Control().Grid()->GetGrid()->get_Row(&row);
  Control().Grid()->GetGrid()->get_Col(&column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 1) << "the button's cell became current";

  const float y = static_cast<float>(button.top + button.bottom) / 2;
  EXPECT_TRUE(Control().OnCellButtonPress(static_cast<float>(button.right) - 4, y));
  // A press counts only to the right of the left edge, not on it.
  EXPECT_FALSE(Control().OnCellButtonPress(static_cast<float>(button.left), y)) << "the edge is outside";
  EXPECT_FALSE(Control().OnCellButtonPress(static_cast<float>(button.left) - 5, y));

  // With false the button is removed whatever cell is named; 7, 7 lies outside this table of two
  // rows.
  ASSERT_EQ(table->SetCellButton(7, 7, false), 0);
  EXPECT_FALSE(Control().OnCellButtonPress(static_cast<float>(button.right) - 4, y)) << "the button is gone";
  EXPECT_EQ(Control().CellButtonRect().right, 0);
}

// ---------------------------------------------------------------------------------------------
// Computer list

class ComputerMenuTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    // String 14012 is the name used for this computer, so the tests see Here on any machine. The
    // old source is kept for TearDown.
    previous = services::SetUIStringSource([](unsigned id) { return id == 14012 ? std::wstring(L"Here") : std::wstring(); });
    ASSERT_EQ(dialog->AddComputerList(list), 0);
    // Stands in for the network: it records each host and port asked for and reports a connected
    // computer with four cores.
    ASSERT_EQ(list->SetConnectionTester([this](const CZNQString& host, int port, VaristadComputer& out) {
      tested.push_back(host.str() + L":" + std::to_wstring(port));
      out.name = host;
      out.port = port;
      out.cores = 4;
      out.cpuLimit = 4;
      return ccsConnected;
    }), 0);
    // The port is set once for the list, and each host is then tested with it.
    ASSERT_EQ(list->SetPort(30951), 0);
  }
  void TearDown() override {
    list.reset();
    // The list is released before its strings are changed back.
    services::SetUIStringSource(previous);
    MenusTest::TearDown();
  }
  ComputerList& List() { return *dynamic_cast<ComputerList*>(list.get()); }
  std::vector<std::wstring> Names() {
    znq_shared_array<VaristadComputer> out;
    EXPECT_EQ(list->GetComputers(out), 0);
    std::vector<std::wstring> names;
    for (const auto& c : out) names.push_back(c.name.str());
    return names;
  }
  // A negative row passes an empty array, which clears the selection.
  void SelectRow(int row) {
    znq_shared_array<int> rows;
    if (row >= 0) rows.push_back(row);
    List().Grid()->SelectRows(rows, false);
  }
  services::UIStringSource previous;
  boost::shared_ptr<IZNQParametricStudyFlyoutComputerList> list;
  std::vector<std::wstring> tested;
};

TEST_F(ComputerMenuTest, MenuAddsThisComputerAndRemovesTheSelected) {
  Answer(ComputerList::kAddLocalCommand);
  List().ShowComputerMenu(POINT{50, 50});
  EXPECT_EQ(Shown(), (std::vector<MenuEntry>{{7078, false}})) << "no computers: only add this one";
  Forget();
  // Adding goes through the connection test, with the port taken from the list.
  EXPECT_EQ(tested, (std::vector<std::wstring>{L"Here:30951"}));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Here"}));

  SelectRow(-1);
  // No answer is queued, so a menu opening here would be a failure.
  List().ShowComputerMenu(POINT{50, 50});
  EXPECT_TRUE(Shown().empty()) << "this computer listed and nothing selected: no menu";
  Forget();

  List().AddComputer(L"node2");
  // Row 1 is the first computer, Here, below the header. Removing it leaves node2, which moves up
  // into row 1.
  SelectRow(1);
  Answer(ComputerList::kRemoveCommand);
  List().ShowComputerMenu(POINT{50, 50});
  // Here is still listed at this point, so the item that adds it is missing.
  EXPECT_EQ(Shown(), (std::vector<MenuEntry>{{6318, false}}));
  Forget();
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"node2"}));

  SelectRow(1);
  Answer(0);
  List().ShowComputerMenu(POINT{50, 50});
  // With this computer gone from the list, the item to add it is back, and the selected node2 can
  // be removed.
  EXPECT_EQ(Shown(), (std::vector<MenuEntry>{{6318, false}, {7078, false}}));
  Forget();
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"node2"})) << "a dismissed menu changes nothing";
}

TEST_F(ComputerMenuTest, BrowseAddsTheChosenComputer) {
  // The button's command goes to its parent window, so that is where the click is sent.
  HWND dlg = ::GetParent(List().Item(ComputerList::kBrowse));
  Modal().ExpectFolder().Cancel();
  Click(dlg, ComputerList::kBrowse);
  Forget();
  EXPECT_TRUE(tested.empty()) << "a cancelled browser adds nothing";

  // The chosen folder is a network path, and just its last part, node12, is used as the host name.
  Modal().ExpectFolder().Answer(L"//network/node12");
  Click(dlg, ComputerList::kBrowse);
  Forget();
  EXPECT_EQ(tested, (std::vector<std::wstring>{L"node12:30951"}));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"node12"}));

  // The same computer again: it is already in the list, so the user gets a message instead of a
  // second entry.
  Modal().ExpectFolder().Answer(L"//network/node12");
  panel.events.messages.clear();
  Click(dlg, ComputerList::kBrowse);
  Forget();
  EXPECT_EQ(panel.events.messages, (std::vector<std::wstring>{services::LoadUIString(ComputerList::kListedText)}))
      << "a listed computer is not added twice";
}

}  // namespace
}  // namespace flyout_ui_test
