// The goal selection dialog: listed by name, returned in identifier order, never empty.
#include <gtest/gtest.h>

#include "options/stabivo/texts.h"
#include "options/stabivo/ui/goal_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/mfc/olectl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace {

using ui::test::DialogDriver;
using ui::test::Modal;

// Opens the goal selection dialog on a test desktop and works its grid with real clicks. Goals and
// a starting selection go in before DoModal(); the queued script then changes the check marks and
// presses OK, and GetSelection reads the result once the dialog has closed. The fixture registers
// the grid class and enables the control container first, because the dialog's list is such a
// grid.
class GoalSelection : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_EQ(gridkit::RegisterGridClass(&cookie_), S_OK);
    mfc::AfxEnableControlContainer();
  }
  void TearDown() override {
    mfc::AfxDisableControlContainer();
    CoRevokeClassObject(cookie_);
    Desktop::TearDown();
  }
  DWORD cookie_ = 0;
};

// Clicks the check box at the left of a row (the grid's cell rectangle, in twips).
void ClickCheck(const IVSFlexGrid& g, long row) {
  const long x = g.CellLong(gridkit::kCellLeft, row, 0), y = g.CellLong(gridkit::kCellTop, row, 0);
  const long h = g.CellLong(gridkit::kCellHeight, row, 0);
  const int dpi = platform::winapi::LogPixels();
  // Cell positions come in twips and are turned into pixels before the fixed 8 pixels are added to
  // reach the check box. At 96 dpi, a row at 300 twips that is 300 high has its middle at 450
  // twips, or pixel 30.
  const POINT p = ui::test::Input::At(g.hWnd(), gridkit::TwipsToPixels(x, dpi) + 8,
                                      gridkit::TwipsToPixels(y + h / 2, dpi));
  ui::test::Advance(1000);  // apart enough not to make a double click
  ui::test::Input::Click(p);
}

TEST_F(GoalSelection, ListsByNameReturnsIdentifierOrderAndRefusesAnEmptySet) {
  sel_goals::CSelectGoalDlg dlg(CADWindowIntegrationSpecifics{}, nullptr);
  // The names sort differently from the identifiers: {A} is "Zeta" and ends up in row 2, while {B}
  // is "Alpha" in row 0. Only so can the test tell the two orders apart.
  dlg.SetGoals({{L"{A}", L"Zeta"}, {L"{B}", L"Alpha"}, {L"{C}", L"Mid"}});
  dlg.SetSelection(znq_shared_array<CZNQString>{CZNQString(L"{A}"), CZNQString(L"{X}")});
  dlg.SetTitle(UiString(16012));
  Modal().ExpectDialog(sel_goals::CSelectGoalDlg::kTemplate).Do([](DialogDriver& d) {
    IVSFlexGrid g(mfc::AfxEnableControlContainer()->ControlOf(d.Item(1044)));
    ASSERT_EQ(g.Rows(), 3);
    // The cells hold the names with a blank in front.
    EXPECT_EQ(g.TextMatrix(0, 0), L" Alpha");
    EXPECT_EQ(g.TextMatrix(2, 0), L" Zeta");
    EXPECT_EQ(g.CellLong(gridkit::kCellChecked, 2, 0), gridkit::kChecked);
    EXPECT_EQ(g.CellLong(gridkit::kCellChecked, 0, 0), gridkit::kUnchecked);
    ClickCheck(g, 2);  // uncheck Zeta: nothing checked
    ASSERT_EQ(g.CellLong(gridkit::kCellChecked, 2, 0), gridkit::kUnchecked);
    // The box must be expected before OK is clicked, because the click raises it. The dialog then
    // stays open, and the same script can go on to make a valid choice.
    Modal().ExpectMessageBox(UiString(45172)).Answer(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    ClickCheck(g, 2);
    ClickCheck(g, 0);  // Alpha {B}
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  znq_shared_array<CZNQString> ids;
  dlg.GetSelection(ids);
  // The size is asserted first because the lines below index both entries.
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].str(), L"{A}");
  EXPECT_EQ(ids[1].str(), L"{B}") << "identifier order, not display order; {X} is no goal";
  Modal().VerifyAndReset();
}

}  // namespace
}  // namespace stabivo
