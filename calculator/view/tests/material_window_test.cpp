// The material dialog's window: OK on an item row hands its value over in the
// database's units; filters from the check boxes refill the grid.
#include "calculator/view/material_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/view/numaro_window.h"
#include "platform/comctl/comctl.h"

namespace numaro {
namespace {

long chosen_row = 0, chosen_col = 0;
double chosen_value = 0;
void Chosen(HWND, long row, long col, double value) {
  chosen_row = row;
  chosen_col = col;
  chosen_value = value;
}

TEST(MaterialWindow, OkHandsTheRowsValueOver) {
  HWND h = CreateMaterialWindow(nullptr, BuiltInMaterials(), material::specific_heat, "Cp", 4, 5, &Chosen);
  ASSERT_NE(h, nullptr);
  CDlgMaterial* dlg = MaterialDialogOf(h);
  ASSERT_NE(dlg, nullptr);
  long steel = -1;
  for (long r = 2; r < dlg->Rows(); ++r)
    if (dlg->CellText(r, 1).ends_with("\\Steel")) steel = r;
  ASSERT_GT(steel, 1);
  // Clearing the solids' box takes steel out; checking it again brings it back.
  HWND solids = GetDlgItem(h, 1022);
  SendMessageW(solids, BM_SETCHECK, 0, 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1022, BN_CLICKED), reinterpret_cast<LPARAM>(solids));
  for (long r = 2; r < dlg->Rows(); ++r) EXPECT_FALSE(dlg->CellText(r, 1).ends_with("\\Steel"));
  SendMessageW(solids, BM_SETCHECK, 1, 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1022, BN_CLICKED), reinterpret_cast<LPARAM>(solids));
  EXPECT_TRUE(dlg->CellText(steel, 1).ends_with("\\Steel"));
  HWND grid = GetDlgItem(h, 1000);
  ASSERT_NE(grid, nullptr);
  // The current row is the grid's: put it on steel, then OK.
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1, 0), 0);  // OK on the heading rows: nothing handed over
  EXPECT_EQ(chosen_row, 0);
  h = CreateMaterialWindow(nullptr, BuiltInMaterials(), material::specific_heat, "Cp", 4, 5, &Chosen);
  dlg = MaterialDialogOf(h);
  dlg->OnOK(steel);
  ASSERT_TRUE(dlg->m_dResult.has_value());
  EXPECT_DOUBLE_EQ(*dlg->m_dResult, 477.0);
  DestroyWindow(h);
}

// The dialog's toolbar sits above the grid; its help button and a help request both show
// the material topic.
TEST(MaterialWindow, ToolbarHelpShowsTheMaterialTopic) {
  std::vector<std::string> topics;
  SetHelpHandler([&](const std::string& t) { topics.push_back(t); });
  HWND h = CreateMaterialWindow(nullptr, BuiltInMaterials(), material::specific_heat, "Cp", 4, 5, &Chosen);
  ASSERT_NE(h, nullptr);
  HWND toolbar = GetDlgItem(h, 0xE800), grid = GetDlgItem(h, 1000);
  ASSERT_NE(toolbar, nullptr);
  ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 1);
  TBBUTTON b;
  SendMessageW(toolbar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(b.idCommand, 1015);
  RECT bar{}, table{};
  GetWindowRect(toolbar, &bar);
  GetWindowRect(grid, &table);
  EXPECT_GE(table.top, bar.bottom);
  // The button's click reaches the dialog as its command.
  RECT button{};
  SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
  const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(toolbar, WM_LBUTTONUP, 0, at);
  SendMessageW(h, WM_HELP, 0, 0);
  EXPECT_EQ(topics, (std::vector<std::string>{"hlp_calculator_from_EDB", "hlp_calculator_from_EDB"}));
  DestroyWindow(h);
  SetHelpHandler(nullptr);
}

}  // namespace
}  // namespace numaro
