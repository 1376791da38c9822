// The material dialog's window, run modally as the frame runs it and driven by mouse and
// keyboard: OK on an item row hands its value over in the database's units; filters from
// the check boxes refill the grid; only the temperature column takes typing.
#include "calculator/view/material_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/view/material_dialog.h"
#include "calculator/view/numaro_window.h"
#include "identity/pathora.h"
#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/uitest/uitest.h"

namespace numaro {
namespace {

using ui::test::Input;
using ui::test::Modal;

MaterialRequest Request(std::int32_t property, std::string label) {
  return {EDB::DataBaseInstance(), 0, property, std::move(label)};
}

// The screen point at the middle of a grid cell.
POINT CellCentre(HWND grid_window, long row, long col) {
  gridkit::IGridControl* grid = MaterialDialogOf(GetParent(grid_window))->Grid();
  auto twips = [&](long setting) {
    VARIANT v;
    VariantInit(&v);
    grid->get_Cell(setting, row, col, -1, -1, &v);
    VARIANT x;
    VariantInit(&x);
    VariantChangeType(&x, &v, 0, VT_I4);
    VariantClear(&v);
    return gridkit::TwipsToPixels(x.lVal, platform::winapi::LogPixels());
  };
  const long x = twips(gridkit::kCellLeft) + twips(gridkit::kCellWidth) / 2;
  const long y = twips(gridkit::kCellTop) + twips(gridkit::kCellHeight) / 2;
  return Input::At(grid_window, static_cast<int>(x), static_cast<int>(y));
}

POINT Centre(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

long RowOf(const CDlgMaterial& dlg, const std::string& name) {
  for (long r = 2; r < dlg.Rows(); ++r)
    if (dlg.CellText(r, 1).ends_with("\\" + name)) return r;
  return -1;
}

// Check box 1025 (the product's items) is captioned with the library's string for the product.
TEST(MaterialWindow, ProductSourceBoxCarriesTheProductsCaption) {
  std::wstring caption;
  Modal().ExpectDialog(L"Material").Do([&](ui::test::DialogDriver& d) {
    wchar_t text[128] = {};
    GetWindowTextW(d.Item(1025), text, 128);
    caption = text;
    Input::Click(Centre(d.Item(IDCANCEL)));
  });
  EXPECT_EQ(RunMaterialDialog(nullptr, Request(material::specific_heat, "Cp")), std::nullopt);
  Modal().VerifyAndReset();
  EXPECT_EQ(caption, platform::FromUtf8(ProductSourceCaption()));
  EXPECT_EQ(caption, platform::FromUtf8(ResourceText(::GetQJProductName() == 1 ? 61644 : 61643)));
}

TEST(MaterialWindow, OkHandsTheRowsValueOver) {
  Modal().ExpectDialog(L"Material").Do([](ui::test::DialogDriver& d) {
    CDlgMaterial* dlg = MaterialDialogOf(d.hwnd());
    ASSERT_NE(dlg, nullptr);
    ASSERT_GT(RowOf(*dlg, "Steel"), 1);
    // Clearing the solids' box takes steel out; checking it again brings it back.
    Input::Click(Centre(d.Item(1022)));
    EXPECT_EQ(RowOf(*dlg, "Steel"), -1);
    Input::Click(Centre(d.Item(1022)));
    const long steel = RowOf(*dlg, "Steel");
    ASSERT_GT(steel, 1);
    Input::Click(CellCentre(d.Item(1000), steel, 1));
    Input::Click(Centre(d.Item(IDOK)));
  });
  EXPECT_EQ(RunMaterialDialog(nullptr, Request(material::specific_heat, "Cp")), std::optional<double>(477.0));
  // OK on a heading row, and Cancel, hand nothing over.
  Modal().ExpectDialog(L"Material").Do([](ui::test::DialogDriver& d) { Input::Click(Centre(d.Item(IDOK))); });
  EXPECT_EQ(RunMaterialDialog(nullptr, Request(material::specific_heat, "Cp")), std::nullopt);
  Modal().ExpectDialog(L"Material").Do([](ui::test::DialogDriver& d) {
    Input::Click(Centre(d.Item(IDCANCEL)));
  });
  EXPECT_EQ(RunMaterialDialog(nullptr, Request(material::specific_heat, "Cp")), std::nullopt);
}

// A click on a row's temperature opens it for typing; the typed temperature gives the
// row's value from its table, and OK hands that value over. The value column takes
// nothing typed.
TEST(MaterialWindow, TheTemperatureIsTyped) {
  std::string shown, value_column;
  Modal().ExpectDialog(L"Material").Do([&](ui::test::DialogDriver& d) {
    CDlgMaterial* dlg = MaterialDialogOf(d.hwnd());
    const long water = RowOf(*dlg, "Water");
    ASSERT_GT(water, 1);
    const std::string before = dlg->CellText(water, 3);
    Input::Click(CellCentre(d.Item(1000), water, 3));
    Input::Type(L"9");
    Input::Key(VK_RETURN);
    value_column = dlg->CellText(water, 3);
    EXPECT_EQ(value_column, before);
    Input::Click(CellCentre(d.Item(1000), water, 2));
    HWND editor = nullptr;
    dlg->Grid()->get_EditWindow(&editor);
    ASSERT_NE(editor, nullptr) << "no editor opened on the temperature";
    SetWindowTextW(editor, L"");
    Input::Type(L"350");
    Input::Key(VK_RETURN);
    shown = dlg->CellText(water, 3);
    Input::Click(Centre(d.Item(IDOK)));
  });
  const auto value = RunMaterialDialog(nullptr, Request(material::viscosity, "Mu"));
  EXPECT_EQ(shown, "0.000365 ");
  ASSERT_TRUE(value.has_value());
  EXPECT_DOUBLE_EQ(*value, 0.365e-3);
}

// The dialog's toolbar sits above the grid; its help button and a help request both show
// the material topic.
TEST(MaterialWindow, ToolbarHelpShowsTheMaterialTopic) {
  std::vector<std::string> topics;
  SetHelpHandler([&](const std::string& t) { topics.push_back(t); });
  HWND h = CreateMaterialWindow(nullptr, Request(material::specific_heat, "Cp"));
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(MaterialWindowOpen());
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
  Input::Click(Input::At(toolbar, (button.left + button.right) / 2, (button.top + button.bottom) / 2));
  SendMessageW(h, WM_HELP, 0, 0);
  EXPECT_EQ(topics, (std::vector<std::string>{"hlp_calculator_from_EDB", "hlp_calculator_from_EDB"}));
  DestroyWindow(h);
  EXPECT_FALSE(MaterialWindowOpen());
  SetHelpHandler(nullptr);
}

}  // namespace
}  // namespace numaro
