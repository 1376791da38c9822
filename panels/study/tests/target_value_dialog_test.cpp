// The target-value wizard driven as a user drives it: pages, the table's cells, keys and menu,
// the formula's buttons, and what comes back to the caller; last, the wizard opened through the
// study panel by the real controller for a goal of an example study.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "common/services/help_strings.h"
#include "controls/flex_grid.h"
#include "panel_fixture.h"
#include "panels/study/study_clipboard.h"
#include "panels/study/target_value_dialog.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/uitest/uitest.h"
#include "study/controller/flyouts/target_value_wizard.h"
#include "study/model/goal.h"

using ParametricStudy::TargetValueText;
using ParametricStudy::TargetValue::Dialog;
using ui::test::DialogDriver;
using ui::test::Input;
using ui::test::Modal;

namespace {

// Dialog id given to ExpectDialog before a run, so that the script is attached to the wizard's
// window.
constexpr UINT kTvtWizard = 7049;

// Numbers as plain decimals; the parameter takes 0 to 100 only, like a parameter with limits.
bool TvtRead(const wchar_t* text, double& out) {
  // Refused before wcstod sees it: on an empty text wcstod consumes nothing and leaves end on the
  // terminator, so the check below would let it through as 0.
  if (!text || !*text) return false;
  wchar_t* end = nullptr;
  const double v = std::wcstod(text, &end);
  // The whole text has to be a number. "1.2.3" stops at the second point and "abc" at its first
  // letter; both fail and leave out untouched.
  if (*end) return false;
  out = v;
  return true;
}
bool TvtShow(double v, CZNQString& text) {
  wchar_t buffer[64];
  // %g drops trailing zeros, so a typed "2.50" comes back as "2.5". It also keeps six significant
  // digits, so the tests use short values that survive being shown and read again.
  std::swprintf(buffer, 64, L"%g", v);
  text = CZNQString(buffer);
  return true;
}

// Copied into a vector so that EXPECT_EQ can compare a table with a literal list, in order and
// with its length.
std::vector<ZNQ2DPoint> TvtPoints(const znq_shared_array<ZNQ2DPoint>& table) {
  return std::vector<ZNQ2DPoint>(table.begin(), table.end());
}
// Builds an array with elements of its own. Together with TvtPoints this makes an independent copy
// of a table.
znq_shared_array<ZNQ2DPoint> TvtTable(const std::vector<ZNQ2DPoint>& points) {
  return znq_shared_array<ZNQ2DPoint>(points.begin(), points.end());
}

// In screen coordinates, as GetWindowRect gives them; Input::Click takes the same.
POINT TvtCentre(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Clicks the middle of a cell. The cell's rectangle is relative to the grid's window, hence
// Input::At with the grid's handle. A failed ASSERT leaves only this helper, so the caller's next
// steps still run.
void TvtClickCell(FlexGrid::IFlexGrid& grid, int row, int col) {
  RECT cell{};
  ASSERT_TRUE(grid.GetCellRect(row, col, cell));
  Input::Click(Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
}
/// A click on the cell, the text typed and Enter.
void TvtTypeIntoCell(FlexGrid::IFlexGrid& grid, int row, int col, const std::wstring& text) {
  // The click makes the cell current, so the typed text starts an edit there. The newline is the
  // Enter that commits it and sets off the check of the text.
  TvtClickCell(grid, row, col);
  Input::Type(text + L"\n");
}

// Stands in for the wizard's caller. The callbacks format and read numbers with the plain
// functions above, and a message is recorded instead of shown. They capture the fixture, so a test
// changes their answers through hasParameter and sees their effect in messages.
class TargetValueWizard : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    // Answers at once with mbrOk, so no second modal box stops the script in the middle of a step.
    callbacks.messageBox = [this](const wchar_t* text) {
      messages.push_back(text);
      return mbrOk;
    };
    callbacks.formatGoalValue = TvtShow;
    callbacks.parseGoalValue = TvtRead;
    callbacks.formatParameterValue = TvtShow;
    // The limits themselves pass: 0 and 100 are read, 150 is refused. The number goes to a local
    // first, so out keeps its value on a refusal.
    callbacks.parseParameterValue = [](const wchar_t* text, double& out) {
      double v = 0;
      if (!TvtRead(text, v) || v < 0 || v > 100) return false;
      out = v;
      return true;
    };
    // False tells the wizard that there is no parameter. The flag is read at the call, so a test
    // can change it between two dialogs.
    callbacks.parameterName = [this](CZNQString& name) {
      if (!hasParameter) return false;
      name = CZNQString(L"Fin height");
      return true;
    };
    // A fatal failure in SetUp makes gtest skip the test's body, so no dialog is opened without
    // its resources.
    ASSERT_NE(ParametricStudy::StudyPanelResources(), nullptr) << "the panel's resource library is built beside";
  }
  void TearDown() override {
    // Done before the base class takes the desktop down, and in each test, so a script that was
    // not used cannot pass to the next one.
    Modal().VerifyAndReset();
    Desktop::TearDown();
  }

  /// Runs the wizard on target with a script of the user's steps; the dialog's answer.
  INT_PTR Run(Dialog& dialog, const std::function<void(DialogDriver&)>& steps) {
    // The script has to be registered first: DoModal returns only when the dialog has ended, and
    // the steps run inside it. Each script therefore finishes by closing the dialog. An ASSERT
    // that fails in a script leaves the script, not the test.
    Modal().ExpectDialog(kTvtWizard).Do(steps);
    return dialog.DoModal();
  }
  static HWND Page(DialogDriver& d, int page) { return GetDlgItem(d.hwnd(), page); }
  // GetDlgItem looks only at direct children, so a page's control is reached through its page. The
  // ids repeat: 7020 and 7025 occur on more than one page, and 7019 is the help button on the
  // dialog but the button that inserts the variable on page 7039.
  static HWND PageItem(DialogDriver& d, int page, int id) { return GetDlgItem(Page(d, page), id); }
  static void Click(HWND button) {
    ASSERT_TRUE(button);
    // A mouse click at the button's place on the screen, so the button has to be on the visible
    // page.
    Input::Click(TvtCentre(button));
  }
  /// The user picks a kind in the combo box of a page.
  static void PickKind(DialogDriver& d, int page, int item) {
    HWND combo = PageItem(d, page, 7020);
    // CB_SETCURSEL changes the selection without notifying the parent. The CBN_SELCHANGE that a
    // user's choice would cause is sent by hand below; without it the page would not switch.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(Page(d, page), WM_COMMAND, MAKEWPARAM(7020, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  static void TypeIntoCell(FlexGrid::IFlexGrid& grid, int row, int col, const std::wstring& text) {
    TvtTypeIntoCell(grid, row, col, text);
  }
  static void ClickCell(FlexGrid::IFlexGrid& grid, int row, int col) { TvtClickCell(grid, row, col); }
  // Row 0 holds the headings, so the first point of a table is in row 1.
  static std::wstring Cell(FlexGrid::IFlexGrid& grid, int row, int col) { return grid.GetText(row, col).str(); }

  VaristadTargetValueCallbacks callbacks;
  bool hasParameter = true;
  // Texts in the order they were shown. Tests that count them clear the list between cases.
  std::vector<std::wstring> messages;
};

// A target stored as a table or a formula needs a parameter. Without one the dialog falls back to
// kind 0, whatever type the record carries, and shows the record's constant.
TEST_F(TargetValueWizard, WithoutAParameterOnlyTheConstantIsOffered) {
  hasParameter = false;
  for (int kind : {1, 2}) {
    VaristadTargetValue target;
    target.type = kind;
    target.value = 4;
    target.table = TvtTable({{1, 2}, {3, 4}});
    Dialog dialog(callbacks, target);
    Run(dialog, [&](DialogDriver& d) {
      EXPECT_EQ(dialog.Kind(), 0);
      EXPECT_TRUE(IsWindowVisible(Page(d, 7037)));
      EXPECT_FALSE(IsWindowVisible(Page(d, 7038)));
      EXPECT_FALSE(IsWindowVisible(Page(d, 7039)));
      HWND combo = PageItem(d, 7037, 7020);
      // One entry means that the table and the formula are left out of the list, not merely
      // refused when picked.
      EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
      wchar_t value[32] = {};
      GetDlgItemTextW(Page(d, 7037), 7025, value, 32);
      EXPECT_STREQ(value, L"4");
      // 7017 cancels and 7016 confirms; here the answer does not matter, the script only has to
      // end the dialog.
      d.Click(7017);
    });
  }
  // With a parameter the constant page offers all three kinds.
  hasParameter = true;
  VaristadTargetValue target;
  Dialog dialog(callbacks, target);
  Run(dialog, [&](DialogDriver& d) {
    EXPECT_EQ(SendMessageW(PageItem(d, 7037, 7020), CB_GETCOUNT, 0, 0), 3);
    PickKind(d, 7037, 1);
    EXPECT_EQ(dialog.Kind(), 1);
    EXPECT_TRUE(IsWindowVisible(Page(d, 7038)));
    // Each page has a combo box of its own. The one on the new page must show the kind just
    // picked, not its own first entry.
    EXPECT_EQ(SendMessageW(PageItem(d, 7038, 7020), CB_GETCURSEL, 0, 0), 1);
    d.Click(7017);
  });
}

TEST_F(TargetValueWizard, TableRowsComeBackSortedAndASecondRowOfTheSameParameterIsDropped) {
  VaristadTargetValue target;
  target.type = 1;
  // Out of order on purpose, so that the sorting shows in the result.
  target.table = TvtTable({{30, 3}, {10, 1}});
  Dialog dialog(callbacks, target);
  const INT_PTR rc = Run(dialog, [&](DialogDriver& d) {
    FlexGrid::IFlexGrid* grid = dialog.Table().Grid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(Cell(*grid, 0, 0), TargetValueText(7045));
    EXPECT_EQ(Cell(*grid, 0, 1), TargetValueText(7046));
    // The heading and two points. Each click on 7014 below adds one row, which gives 5.
    EXPECT_EQ(grid->GetRows(), 3);
    Click(PageItem(d, 7038, 7014));
    Click(PageItem(d, 7038, 7014));
    ASSERT_EQ(grid->GetRows(), 5);
    TypeIntoCell(*grid, 3, 0, L"20");
    TypeIntoCell(*grid, 3, 1, L"2.50");
    EXPECT_EQ(Cell(*grid, 3, 1), L"2.5") << "accepted text is shown as the goal shows values";
    // Repeats the parameter value of row 2, which already holds 10 and 1.
    TypeIntoCell(*grid, 4, 0, L"10");
    TypeIntoCell(*grid, 4, 1, L"9");
    d.Click(7016);
  });
  EXPECT_EQ(rc, IDOK);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(dialog.Result().type, 1);
  // The rows were 30/3, 10/1, 20/2.5 and 10/9. Sorted by parameter, the earlier of the two rows
  // for 10 stays and the value 9 is dropped.
  EXPECT_EQ(TvtPoints(dialog.Result().table), (std::vector<ZNQ2DPoint>{{10, 1}, {20, 2.5}, {30, 3}}));
}

TEST_F(TargetValueWizard, ATableOfOneParameterValueCannotBeConfirmed) {
  VaristadTargetValue target;
  target.type = 1;
  target.table = TvtTable({{5, 1}, {6, 2}});
  Dialog dialog(callbacks, target);
  const INT_PTR rc = Run(dialog, [&](DialogDriver& d) {
    FlexGrid::IFlexGrid* grid = dialog.Table().Grid();
    ASSERT_TRUE(grid);
    // The table was 5/1 and 6/2; now both rows have the parameter value 5. Each cell is valid by
    // itself, so only the count of distinct points can stop the confirmation.
    TypeIntoCell(*grid, 2, 0, L"5");
    d.Click(7016);
    EXPECT_FALSE(d.Ended()) << "two rows of one parameter value make one point";
    // A row removed with the button leaves one point: refused the same way.
    ClickCell(*grid, 2, 1);
    // Removes the row of the current cell, hence the click on row 2 before it. The heading and the
    // point 5/1 remain.
    Click(PageItem(d, 7038, 7015));
    EXPECT_EQ(grid->GetRows(), 2);
    d.Click(7016);
    EXPECT_FALSE(d.Ended());
    d.Click(7017);
  });
  EXPECT_EQ(rc, IDCANCEL);
  EXPECT_TRUE(messages.empty()) << "refused without a message";
}

TEST_F(TargetValueWizard, ACellEditedToAnInvalidTextGetsItsTextBackAfterTheMessage) {
  VaristadTargetValue target;
  target.type = 1;
  target.table = TvtTable({{10, 1}, {20, 2}});
  Dialog dialog(callbacks, target);
  Run(dialog, [&](DialogDriver& d) {
    FlexGrid::IFlexGrid* grid = dialog.Table().Grid();
    ASSERT_TRUE(grid);
    // Column 0 goes through the parameter's reader and column 1 through the goal's. "150" is a
    // proper number that only the parameter's limits refuse.
    const struct {
      int col;
      std::wstring typed;
    } cases[] = {{0, L"abc"}, {0, L"150"} /* outside the parameter's limits */, {1, L"1.2.3"}};
    for (const auto& c : cases) {
      const std::wstring before = Cell(*grid, 1, c.col);
      // Cleared for each case, so the count of 1 below means one message per refused edit.
      messages.clear();
      TypeIntoCell(*grid, 1, c.col, c.typed);
      ASSERT_EQ(messages.size(), 1u) << c.typed;
      EXPECT_EQ(messages[0], TargetValueText(7043));
      EXPECT_EQ(Cell(*grid, 1, c.col), before) << c.typed;
    }
    d.Click(7017);
  });
  // The comparisons above have TargetValueText on both sides' source and would also hold if the
  // lookup gave an empty text. This pins part of the real wording.
  EXPECT_NE(TargetValueText(7043).find(L"not valid"), std::wstring::npos) << "the text comes from the resources";
}

TEST_F(TargetValueWizard, AnInvalidRowAtOkShowsTheMessageAndBecomesTheCurrentCell) {
  VaristadTargetValue target;
  target.type = 1;
  target.table = TvtTable({{10, 1}, {20, 2}});
  Dialog dialog(callbacks, target);
  Run(dialog, [&](DialogDriver& d) {
    FlexGrid::IFlexGrid* grid = dialog.Table().Grid();
    ASSERT_TRUE(grid);
    Click(PageItem(d, 7038, 7014));  // a new row left empty
    // Moves the current cell away from the new row, so that its position at the end can only come
    // from the refused confirmation.
    ClickCell(*grid, 1, 0);
    d.Click(7016);
    EXPECT_FALSE(d.Ended());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], TargetValueText(7043));
    long row = 0, col = 0;
    grid->GetGrid()->get_Row(&row);
    grid->GetGrid()->get_Col(&col);
    // The heading is row 0 and the two points are rows 1 and 2, so the empty row is 3. Its first
    // unreadable cell is in column 0.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 0);
    d.Click(7017);
  });
}

TEST_F(TargetValueWizard, PastingTwoLinesBelowRowThreeInsertsRowsFourAndFiveAndEmptiesTheClipboard) {
  VaristadTargetValue target;
  target.type = 1;
  target.table = TvtTable({{10, 1}, {20, 2}, {30, 3}, {40, 4}});
  Dialog dialog(callbacks, target);
  const INT_PTR rc = Run(dialog, [&](DialogDriver& d) {
    FlexGrid::IFlexGrid* grid = dialog.Table().Grid();
    ASSERT_TRUE(grid);
    // The current cell is in column 1, yet the pasted lines fill both columns of new rows: the
    // paste takes its row from the cell, not its column.
    ClickCell(*grid, 3, 1);
    // A tab parts the columns and CR LF ends a line. The last line end must not make a third row:
    // 5 rows and 2 pasted ones give 7.
    ASSERT_TRUE(ParametricStudy::WriteClipboardText(L"25\t7\r\n35\t8\r\n"));
    Input::Key('V', Input::kCtrl);
    ASSERT_EQ(grid->GetRows(), 7);
    // The grid keeps the pasted rows where they were inserted, 25 and 35 after 30. Sorting takes
    // place only on the way to the result, as the last check shows.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"10", L"1"}, {L"20", L"2"}, {L"30", L"3"}, {L"25", L"7"}, {L"35", L"8"}, {L"40", L"4"}};
    for (int r = 0; r < 6; ++r) {
      EXPECT_EQ(Cell(*grid, r + 1, 0), expected[r][0]) << "row " << r + 1;
      EXPECT_EQ(Cell(*grid, r + 1, 1), expected[r][1]) << "row " << r + 1;
    }
    // A starting text that differs from the expected one, so the empty string below must come from
    // the clipboard.
    std::wstring clip = L"not read";
    EXPECT_TRUE(ParametricStudy::ReadClipboardText(clip));
    EXPECT_EQ(clip, L"");
    d.Click(7016);
  });
  EXPECT_EQ(rc, IDOK);
  EXPECT_EQ(TvtPoints(dialog.Result().table),
            (std::vector<ZNQ2DPoint>{{10, 1}, {20, 2}, {25, 7}, {30, 3}, {35, 8}, {40, 4}}));
}

TEST_F(TargetValueWizard, TheContextMenuOffersRemoveForSelectedRowsAndCarriesOutTheChoice) {
  VaristadTargetValue target;
  target.type = 1;
  target.table = TvtTable({{10, 1}, {20, 2}, {30, 3}});
  Dialog dialog(callbacks, target);
  Run(dialog, [&](DialogDriver& d) {
    FlexGrid::IFlexGrid* grid = dialog.Table().Grid();
    ASSERT_TRUE(grid);
    ClickCell(*grid, 2, 0);
    // Registered before the right click, because the menu is handled while that click is being
    // processed.
    Modal().ExpectMenu().Choose(5064);  // copy all
    RECT cell{};
    ASSERT_TRUE(grid->GetCellRect(2, 0, cell));
    Input::RightClick(Input::At(grid->GetHwnd(), cell.left + 3, cell.top + 3));
    ASSERT_FALSE(Modal().Records().empty());
    const auto& items = Modal().Records().back().items;
    std::vector<std::wstring> texts;
    for (const auto& item : items) texts.push_back(item.text);
    // The exact list is compared, so a menu entry added, lost or moved makes the test fail.
    EXPECT_EQ(texts, (std::vector<std::wstring>{TargetValueText(5065), TargetValueText(5062), TargetValueText(5064),
                                                TargetValueText(5057)}));
    std::wstring clip;
    ASSERT_TRUE(ParametricStudy::ReadClipboardText(clip));
    // The value 30 stands in row 3, outside the selected row 2, so finding it shows that the whole
    // table was copied.
    EXPECT_NE(clip.find(L"30"), std::wstring::npos) << clip;
    Modal().ExpectMenu().Choose(5065);  // remove
    ui::test::Advance(1000);  // a second click, not a double click
    Input::RightClick(Input::At(grid->GetHwnd(), cell.left + 3, cell.top + 3));
    EXPECT_EQ(grid->GetRows(), 3);
    // The row with 20 is gone and the row with 30 has moved up from 3 to 2.
    EXPECT_EQ(Cell(*grid, 2, 0), L"30");
    // Delete removes the selected row too.
    ClickCell(*grid, 1, 1);
    // The rows left are 10 and 30. Deleting row 1 brings 30 to the top.
    Input::Key(VK_DELETE);
    EXPECT_EQ(grid->GetRows(), 2);
    EXPECT_EQ(Cell(*grid, 1, 0), L"30");
    d.Click(7017);
  });
}

TEST_F(TargetValueWizard, SwitchingFromTheTableToTheFormulaReturnsTheFormulaWithTheCallersValueAndTable) {
  VaristadTargetValue target;
  target.type = 1;
  target.value = 42;
  target.table = TvtTable({{10, 1}, {20, 2}});
  target.text = CZNQString(L"");
  VaristadTargetValue given = target;
  // Neither of the values that come back, 0 for a confirmed dialog and 3 for a cancelled one, so
  // an outcome that was not written is noticed.
  int outcome = -1;
  Modal().ExpectDialog(kTvtWizard).Do([&](DialogDriver& d) {
    PickKind(d, 7038, 2);
    ASSERT_TRUE(IsWindowVisible(Page(d, 7039)));
    // The variables to choose from: just the one name that the parameterName callback gives.
    EXPECT_EQ(SendMessageW(PageItem(d, 7039, 7028), LB_GETCOUNT, 0, 0), 1);
    Click(PageItem(d, 7039, 7019));  // the selected variable
    for (int key : {7031, 7003, 7033, 7006}) Click(PageItem(d, 7039, key));  // "*", "2", ".", "5"
    Click(PageItem(d, 7039, 7030));  // "-"
    Click(PageItem(d, 7039, 7035));  // "sin"
    Click(PageItem(d, 7039, 7027));  // "("
    Click(PageItem(d, 7039, 7002));  // "1"
    Click(PageItem(d, 7039, 7034));  // ")"
    // A click would normally leave the focus on the button. The edit has to get it back so that
    // the user can go on typing between clicks.
    EXPECT_EQ(GetFocus(), PageItem(d, 7039, 7025)) << "the edit keeps the focus";
    d.Click(7016);
  });
  ParametricStudy::RunTargetValueDialog(nullptr, callbacks, target, outcome);
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(target.type, 2);
  // The clicks build the text piece by piece: the variable in braces, then *2.5, then -, sin, ( ,
  // 1 and ). A button inserts only its own sign, so "sin" brings no bracket.
  EXPECT_EQ(target.text.str(), L"{Fin height}*2.5-sin(1)");
  EXPECT_EQ(target.value, given.value);
  EXPECT_EQ(TvtPoints(target.table), TvtPoints(given.table));
  EXPECT_TRUE(messages.empty());
}

TEST_F(TargetValueWizard, CancelAfterEditsLeavesTheRecordAsItWas) {
  VaristadTargetValue target;
  target.type = 0;
  target.value = 7;
  target.table = TvtTable({{10, 1}, {20, 2}});
  target.text = CZNQString(L"{Fin height}*2");
  // The table is copied through a vector, so the snapshot has elements of its own and would not
  // follow a change made to the target's table.
  const VaristadTargetValue given{target.type, target.value, TvtTable(TvtPoints(target.table)), target.text};
  // Both passes use the same target, so the second one also starts from what the first cancel left
  // behind.
  for (const bool byEscape : {false, true}) {
    int outcome = -1;
    Modal().ExpectDialog(kTvtWizard).Do([&](DialogDriver& d) {
      // Changes the constant, the formula and the kind, so that a cancel has something to discard
      // in each of them.
      SetDlgItemTextW(Page(d, 7037), 7025, L"99");
      PickKind(d, 7037, 2);
      SetDlgItemTextW(Page(d, 7039), 7025, L"1");
      PickKind(d, 7039, 1);
      HWND focus = PageItem(d, 7038, 7014);
      SetFocus(focus);
      if (byEscape) {
        // The modal loop hands the dialog its keys.
        MSG key{focus, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        // IsDialogMessageW turns Escape into the IDCANCEL command, as a modal loop would. The
        // message names the focused button, a grandchild of the dialog, as its window.
        IsDialogMessageW(d.hwnd(), &key);
      } else {
        d.Click(7017);
      }
    });
    ParametricStudy::RunTargetValueDialog(nullptr, callbacks, target, outcome);
    EXPECT_EQ(outcome, 3);
    EXPECT_EQ(target.type, given.type);
    EXPECT_EQ(target.value, given.value);
    EXPECT_EQ(TvtPoints(target.table), TvtPoints(given.table));
    EXPECT_EQ(target.text.str(), given.text.str());
  }
}

TEST_F(TargetValueWizard, AnInvalidConstantShowsTheMessageAndKeepsTheDialog) {
  VaristadTargetValue target;
  target.value = 3;
  Dialog dialog(callbacks, target);
  const INT_PTR rc = Run(dialog, [&](DialogDriver& d) {
    HWND edit = PageItem(d, 7037, 7025);
    SetWindowTextW(edit, L"warm");
    d.Click(7016);
    EXPECT_FALSE(d.Ended());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], TargetValueText(7043));
    // The focus goes back to the refused field, ready for a correction.
    EXPECT_EQ(GetFocus(), edit);
    // Leaving the edit shows a value that reads the goal's way; Enter confirms it.
    SetWindowTextW(edit, L"12.50");
    // SetWindowTextW does not move the focus, so the notice of leaving the edit is sent by hand.
    // On it the page reads "12.50" and shows it again as "12.5".
    SendMessageW(Page(d, 7037), WM_COMMAND, MAKEWPARAM(7025, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
    wchar_t shown[32] = {};
    GetWindowTextW(edit, shown, 32);
    EXPECT_STREQ(shown, L"12.5");
    SetFocus(edit);
    // Enter in the edit reaches the dialog's default button through IsDialogMessageW.
    MSG key{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    IsDialogMessageW(d.hwnd(), &key);
    EXPECT_TRUE(d.Ended());
  });
  EXPECT_EQ(rc, IDOK);
  EXPECT_EQ(dialog.Result().type, 0);
  EXPECT_EQ(dialog.Result().value, 12.5);
}

TEST_F(TargetValueWizard, FormulaChecksShowTheirMessagesAndKeepTheText) {
  VaristadTargetValue target;
  target.type = 2;
  Dialog dialog(callbacks, target);
  const INT_PTR rc = Run(dialog, [&](DialogDriver& d) {
    HWND edit = PageItem(d, 7039, 7025);
    // The formula is still empty here. That case has a message of its own, 7048, apart from the
    // one for a formula that cannot be read.
    d.Click(7016);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], TargetValueText(7048));
    // A bracket left open, a variable that is not the offered parameter, and an operator without
    // its operand.
    const struct {
      std::wstring formula;
    } bad[] = {{L"{Fin height}*("}, {L"{Fin width}+1"}, {L"2**"}};
    for (const auto& b : bad) {
      messages.clear();
      SetWindowTextW(edit, b.formula.c_str());
      d.Click(7016);
      EXPECT_FALSE(d.Ended()) << b.formula;
      ASSERT_EQ(messages.size(), 1u) << b.formula;
      std::wstring expected = TargetValueText(7047);
      // The message quotes the formula in place of its "%s". If the resource text had no "%s",
      // find would give npos and replace would throw.
      expected.replace(expected.find(L"%s"), 2, b.formula);
      EXPECT_EQ(messages[0], expected);
      wchar_t kept[64] = {};
      GetWindowTextW(edit, kept, 64);
      EXPECT_EQ(std::wstring(kept), b.formula) << "the formula is left as it is";
    }
    SetWindowTextW(edit, L"2*{Fin height}+1");
    d.Click(7016);
  });
  EXPECT_EQ(rc, IDOK);
  EXPECT_EQ(dialog.Result().type, 2);
  EXPECT_EQ(dialog.Result().text.str(), L"2*{Fin height}+1");
}

TEST_F(TargetValueWizard, HelpOpensTheStudyTopicFromTheButtonAndFromF1) {
  std::vector<std::string> topics;
  // The second function collects the topics instead of opening help. It refers to a local vector,
  // so the previous help system has to be put back before the test returns.
  services::HelpSystem previous = services::SetHelpSystem(
      {[](const std::wstring&) {}, [&](const std::string& topic) { topics.push_back(topic); }});
  VaristadTargetValue target;
  Dialog dialog(callbacks, target);
  Run(dialog, [&](DialogDriver& d) {
    // On the dialog itself 7019 is the help button.
    d.Click(7019);
    SetFocus(PageItem(d, 7037, 7025));
    // The key goes to an edit on a page, so F1 has to work from a child window too. Help must not
    // close the dialog.
    Input::Key(VK_F1);
    EXPECT_FALSE(d.Ended());
    d.Click(7017);
  });
  services::SetHelpSystem(previous);
  EXPECT_EQ(topics, (std::vector<std::string>{"hlp_parametric_study", "hlp_parametric_study"}));
}

TEST_F(TargetValueWizard, ThePagesFollowTheDialogsSize) {
  VaristadTargetValue target;
  target.type = 1;
  target.table = TvtTable({{10, 1}, {20, 2}});
  Dialog dialog(callbacks, target);
  Run(dialog, [&](DialogDriver& d) {
    // 640 by 420 is the outer size with the frame, so the checks below measure from the client
    // rectangle.
    SetWindowPos(d.hwnd(), nullptr, 0, 0, 640, 420, SWP_NOZORDER | SWP_NOMOVE);
    RECT client{}, ok{}, page{}, add{}, grid{};
    GetClientRect(d.hwnd(), &client);
    GetWindowRect(d.Item(7016), &ok);
    // Treats the rectangle as two points and converts both corners from the screen to the dialog,
    // which makes them comparable with its client area.
    MapWindowPoints(nullptr, d.hwnd(), reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_EQ(ok.right, client.right - 10);
    for (int id : {7017, 7019}) {
      RECT r{};
      GetWindowRect(d.Item(id), &r);
      MapWindowPoints(nullptr, d.hwnd(), reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(r.right, client.right - 10);
    }
    GetWindowRect(Page(d, 7038), &page);
    MapWindowPoints(nullptr, d.hwnd(), reinterpret_cast<POINT*>(&page), 2);
    EXPECT_EQ(page.left, 0);
    // The page fills the space to the left of the buttons and ends 17 pixels before them.
    EXPECT_EQ(page.right, ok.left - 17);
    EXPECT_EQ(page.bottom - page.top, client.bottom);
    GetWindowRect(PageItem(d, 7038, 7014), &add);
    GetWindowRect(dialog.Table().Grid()->GetHwnd(), &grid);
    RECT pageClient{};
    GetClientRect(Page(d, 7038), &pageClient);
    MapWindowPoints(nullptr, Page(d, 7038), reinterpret_cast<POINT*>(&add), 2);
    MapWindowPoints(nullptr, Page(d, 7038), reinterpret_cast<POINT*>(&grid), 2);
    EXPECT_EQ(add.bottom, pageClient.bottom - 10);
    // From the bottom of the page upwards: a margin of 10, the add button, a gap of 10, then the
    // grid, which takes the rest of the height.
    EXPECT_EQ(grid.bottom, add.top - 10);
    EXPECT_EQ(grid.right, pageClient.right);
    d.Click(7017);
  });
}

}  // namespace

// The wizard opened for a goal of an example study through the panel, with the controller's own
// functions: a constant typed in the goal's units comes back to the controller.
TEST_F(StudyPanelTest, TheTargetValueWizardRunsInThePanelForAGoalOfTheStudy) {
  // An ASSERT inside OpenStudy leaves only OpenStudy. Without this wrapper the test would go on
  // and use a study that was not opened.
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  auto& definition = study->GetStudyDefinition();
  ASSERT_GT(definition.GetGoalCount(), 0);
  const auto goal = definition.GetGoal(0);
  const auto parameters = study->GetRealParameters();
  // The parameter is supplied by a function. An empty pointer stands for a study without
  // parameters, and the dialog then offers one kind instead of three.
  const CTargetValueWizard wizard(study, goal, [&] {
    return parameters.empty() ? boost::shared_ptr<CNumericParameter>() : parameters.front();
  });
  double expected = 0;
  // The expected number comes from the controller's own reader, since "65" in the goal's shown
  // units may be stored as another number.
  ASSERT_TRUE(wizard.Callbacks().parseGoalValue(L"65", expected));
  VaristadTargetValue target;
  target.value = 40;
  Modal().ExpectDialog(kTvtWizard).Do([&](DialogDriver& d) {
    EXPECT_EQ(GetWindow(d.hwnd(), GW_OWNER), host) << "owned by the panel's top-level window";
    EXPECT_FALSE(IsWindowEnabled(host)) << "modal over the panel";
    HWND page = GetDlgItem(d.hwnd(), 7037);
    const auto kinds = SendMessageW(GetDlgItem(page, 7020), CB_GETCOUNT, 0, 0);
    EXPECT_EQ(kinds, parameters.empty() ? 1 : 3);
    // Refused first, so that the controller's message box is exercised before the valid value is
    // typed.
    SetDlgItemTextW(page, 7025, L"warm");
    d.Click(7016);
    EXPECT_FALSE(d.Ended());
    SetDlgItemTextW(page, 7025, L"65");
    d.Click(7016);
  });
  ASSERT_NE(study->GetUI(), nullptr);
  EXPECT_TRUE(wizard.Run(*study->GetUI(), target));
  // The owner was disabled while the dialog was modal and has to take input again after it.
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(target.type, 0);
  EXPECT_DOUBLE_EQ(target.value, expected);
  ASSERT_FALSE(boxes.empty()) << "the controller showed the message";
  EXPECT_EQ(boxes.back(), TargetValueText(7043));
  Modal().VerifyAndReset();
}

// The table kind through the panel: the controller's parameter names the rows and reads them.
TEST_F(StudyPanelTest, TheTargetValueWizardTakesATableOverTheStudysParameter) {
  ASSERT_NO_FATAL_FAILURE(OpenStudy("doe-3x3.qjps"));
  const auto goal = study->GetStudyDefinition().GetGoal(0);
  const auto parameters = study->GetRealParameters();
  ASSERT_FALSE(parameters.empty());
  const auto parameter = parameters.front();
  const CTargetValueWizard wizard(study, goal, [&] { return parameter; });
  const auto callbacks = wizard.Callbacks();
  const auto values = parameter->GetValues();
  ASSERT_GE(values.size(), 2u);
  std::vector<double> xs;
  std::vector<std::wstring> texts;
  // The second value first, so the rows are typed in falling order and the result has to be
  // sorted.
  for (int i : {1, 0}) {
    const auto v = boost::dynamic_pointer_cast<CNumericParamValue>(values[i]);
    ASSERT_TRUE(v);
    CZNQString text;
    ASSERT_TRUE(callbacks.formatParameterValue(v->GetDouble(), text));
    texts.push_back(text.str());
  }
  for (const auto& t : texts) {
    double x = 0;
    // The text is read back instead of using the stored double, because the wizard sees only the
    // text, which may hold fewer digits.
    ASSERT_TRUE(callbacks.parseParameterValue(t.c_str(), x));
    xs.push_back(x);
  }
  double y1 = 0, y2 = 0;
  ASSERT_TRUE(callbacks.parseGoalValue(L"70", y1));
  ASSERT_TRUE(callbacks.parseGoalValue(L"60", y2));
  VaristadTargetValue target;
  target.value = 40;
  Modal().ExpectDialog(kTvtWizard).Do([&](DialogDriver& d) {
    HWND page1 = GetDlgItem(d.hwnd(), 7037), page2 = GetDlgItem(d.hwnd(), 7038);
    HWND combo = GetDlgItem(page1, 7020);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(page1, WM_COMMAND, MAKEWPARAM(7020, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    ASSERT_TRUE(IsWindowVisible(page2));
    // The page behind the window, as the wizard made it.
    auto* table = dynamic_cast<ParametricStudy::TargetValue::Page2*>(mfc::CWnd::FromHandlePermanent(page2));
    ASSERT_TRUE(table && table->Grid());
    FlexGrid::IFlexGrid& grid = *table->Grid();
    HWND add = GetDlgItem(page2, 7014);
    RECT r{};
    // Measured once for all clicks: adding rows changes the grid, not the button's place.
    GetWindowRect(add, &r);
    while (grid.GetRows() < 3) Input::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    d.Click(7016);
    EXPECT_FALSE(d.Ended()) << "empty rows do not read";
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), TargetValueText(7043));
    // The points typed, the larger parameter value first, in the controller's units.
    TvtTypeIntoCell(grid, 1, 0, texts[0]);
    TvtTypeIntoCell(grid, 1, 1, L"70");
    TvtTypeIntoCell(grid, 2, 0, texts[1]);
    TvtTypeIntoCell(grid, 2, 1, L"60");
    d.Click(7016);
  });
  EXPECT_TRUE(wizard.Run(*study->GetUI(), target));
  EXPECT_EQ(target.type, 1);
  EXPECT_EQ(target.value, 40) << "the caller's constant goes back as it came";
  // The row typed first, xs[0] with 70, comes last, because its parameter value is the larger one.
  EXPECT_EQ(TvtPoints(target.table), (std::vector<ZNQ2DPoint>{{xs[1], y2}, {xs[0], y1}}));
  Modal().VerifyAndReset();
}
