// The picker's tree and hand-over, and the unit-system dialog's rows.
#include "calculator/view/dialogs.h"

#include <gtest/gtest.h>

#include "calculator/catalogue.h"
#include "calculator/view/numaro_view.h"
#include "platform/flexgrid/grid.h"

namespace numaro {
namespace {

TEST(FormulaPicker, GroupsAndKindsAscendingAndTheModuleGroup) {
  const auto tree = FormulaPickerTree();
  ASSERT_EQ(tree.size(), 8u);
  std::size_t kinds = 0;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(tree[i - 1].name, tree[i].name);
    }
    EXPECT_TRUE(std::is_sorted(tree[i].titles.begin(), tree[i].titles.end()));
    kinds += tree[i].titles.size();
  }
  EXPECT_EQ(kinds, 36u);  // 35 kinds and the module; seven kinds stay outside the tree
  for (const auto& g : tree) {
    for (const auto& t : g.titles) {
      EXPECT_NE(t, "Enthalpy");
    }
  }
}

// Names and titles compare by their UTF-16 code units, case first: a character past U+FFFF
// (a surrogate pair, from 0xD800) comes before one of U+E000 to U+FFFF.
TEST(FormulaPicker, TitlesOrderByTheirUtf16CodeUnits) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"Mach", "mach", true},                          // upper case first
      {"Mach", "Mach number", true},                   // a prefix first
      {"\xF0\x9D\x90\x80", "\xEF\xBC\xA1", true},     // U+1D400 before U+FF21
      {"\xEF\xBC\xA1", "\xF0\x9D\x90\x80", false},
      {"\xC3\xA9", "\xEF\xBC\xA1", true},             // U+00E9 before U+FF21
      {"Flow", "Flow", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleOrderLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(FormulaPicker, ChosenKindsGoOneBelowTheOther) {
  CNumaroDoc doc;
  CUnitMain units;
  units.LoadUnitSystems();
  gridkit::IGridControl* grid = nullptr;
  ASSERT_TRUE(SUCCEEDED(gridkit::CreateGridControl(&grid)));
  {
    CNumaroView view(doc, units, grid);
    view.OnInitialUpdate();
    EXPECT_EQ(InsertChosenKinds(view, {"Mach number", "No such kind", "Prandtl number"}, {module_title}), 3);
    ASSERT_NE(doc.FindFormula(2), nullptr);
    EXPECT_EQ(doc.FindFormula(2)->m_strTitle, "Mach number");
    ASSERT_NE(doc.FindFormula(4), nullptr);
    EXPECT_EQ(doc.FindFormula(4)->m_strTitle, "Prandtl number");
    EXPECT_NE(doc.FindModule(6), nullptr);
    // From the heading rows nothing is inserted.
    view.SetCurrent(1, 1);
    EXPECT_EQ(InsertChosenKinds(view, {"Mach number"}, {}), 0);
  }
  grid->Release();
}

TEST(UnitsDialog, OpensOnTheCurrentSystemAndOkAppliesTheSelection) {
  CUnitMain units;
  ASSERT_TRUE(units.LoadUnitSystems());
  units.SelectUnitSystem(*units.m_pSystems->GetAt(2));
  CUnitsDlg dlg(units);
  EXPECT_EQ(dlg.m_nSelected, 2);
  EXPECT_EQ(dlg.SystemNames().size(), 5u);
  const auto rows = dlg.FillUnitRows();
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0].kind, 10);
  EXPECT_EQ(rows[4].unit, "bar");  // pressure in the third system
  EXPECT_EQ(rows[4].long_name, "bar");
  EXPECT_EQ(rows[0].long_name, "metre");
  EXPECT_EQ(rows[3].long_name, "degree Celsius");
  EXPECT_EQ(UnitLongName("kPa"), "kilopascal");
  EXPECT_EQ(UnitLongName("no such unit"), "");
  dlg.OnSelChangeSystems(4);
  EXPECT_EQ(dlg.FillUnitRows()[4].unit, "psi");
  dlg.OnOK();
  EXPECT_EQ(units.m_pCurrentSystem, units.m_pSystems->GetAt(4));
  // Without systems: no rows, OK changes nothing.
  CUnitMain none;
  CUnitsDlg empty(none);
  EXPECT_TRUE(empty.FillUnitRows().empty());
  empty.OnOK();
  EXPECT_EQ(none.m_pCurrentSystem, nullptr);
}

}  // namespace
}  // namespace numaro
