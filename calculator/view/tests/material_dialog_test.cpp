// The material dialog over a real grid and the built-in database: filters, table
// values at typed temperatures, and the value handed to the view in database units.
#include "calculator/view/material_dialog.h"
#include "identity/pathora.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "calculator/catalogue.h"
#include "calculator/view/numaro_view.h"
#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/flexgrid/grid.h"

namespace numaro {
namespace {

struct Dialog {
  gridkit::IGridControl* grid = nullptr;
  std::unique_ptr<CDlgMaterial> dlg;
  explicit Dialog(std::int32_t property,
                  boost::shared_ptr<EDB::IUIEngineeringDatabase> db = EDB::DataBaseInstance(),
                  CUnitMain* units = nullptr) {
    EXPECT_TRUE(SUCCEEDED(gridkit::CreateGridControl(&grid)));
    dlg = std::make_unique<CDlgMaterial>(std::move(db), 0, property, "Label", grid);
    dlg->SetUnits(units);
    dlg->OnInitDialog();
  }
  ~Dialog() {
    dlg.reset();
    grid->Release();
  }
  long RowOf(const std::string& name) const {
    for (long r = 2; r < dlg->Rows(); ++r)
      if (dlg->CellText(r, 1).ends_with("\\" + name)) return r;
    return -1;
  }
};

TEST(MaterialDialog, RowsFiltersAndTables) {
  Dialog d(material::viscosity);
  EXPECT_EQ(d.dlg->CellText(1, 3), "Label");
  EXPECT_EQ(d.dlg->Rows(), 2 + 7);  // every item, each kind in order
  const long water = d.RowOf("Water");
  ASSERT_GT(water, 1);
  EXPECT_EQ(d.dlg->CellText(water, 0), "Liquid");
  EXPECT_EQ(d.dlg->CellText(water, 2), "273.15");
  EXPECT_EQ(d.dlg->CellText(water, 3), "0.001652");  // held at the table's first value
  const long steel = d.RowOf("Steel");
  EXPECT_EQ(d.dlg->CellText(steel, 2), "");  // solids have no viscosity
  EXPECT_EQ(d.dlg->CellText(steel, 3), "");
  EXPECT_EQ(d.dlg->CellText(d.RowOf("Nitrogen"), 2), "constant");
  // A typed temperature: the table's value there, with the trailing blank.
  {
    _bstr_t t(L"325");
    d.grid->put_TextMatrix(water, 2, t.GetBSTR());
  }
  d.dlg->OnGridAfterEdit(water);
  EXPECT_EQ(d.dlg->CellText(water, 3), "0.00061 ");
  d.dlg->OnOK(water);
  ASSERT_TRUE(d.dlg->m_dResult.has_value());
  EXPECT_DOUBLE_EQ(*d.dlg->m_dResult, 0.61e-3);
  // Filters: no user items; no sources at all leaves the headings.
  const bool kinds[5] = {true, true, true, true, true};
  const bool no_user[3] = {true, false, true}, none[3] = {false, false, false};
  d.dlg->OnFilterClicked(kinds, no_user);
  EXPECT_EQ(d.RowOf("Test gas"), -1);
  EXPECT_EQ(d.dlg->Rows(), 2 + 6);
  d.dlg->OnFilterClicked(kinds, none);
  EXPECT_EQ(d.dlg->Rows(), 2);
  d.dlg->OnOK(1);
  EXPECT_EQ(d.dlg->m_strResult, "");
}

TEST(MaterialDialog, DensityOfAGasGivesNothingAndTheSolidUsesItsOwnFlag) {
  Dialog density(material::density);
  density.dlg->OnOK(density.RowOf("Air"));
  EXPECT_EQ(density.dlg->m_strResult, "");
  EXPECT_FALSE(density.dlg->m_dResult.has_value());
  // Steel's specific heat is a constant although its conductivity is a table.
  Dialog cp(material::specific_heat);
  EXPECT_EQ(cp.dlg->CellText(cp.RowOf("Steel"), 2), "constant");
  EXPECT_EQ(cp.dlg->CellText(cp.RowOf("Steel"), 3), "477");
}

// A database that records the calls of the protocol and answers from the shipped one.
class RecordingDatabase final : public EDB::IUIEngineeringDatabase {
 public:
  explicit RecordingDatabase(bool opens) : opens_(opens) {}
  std::vector<std::string> calls;
  bool Open(int number) override {
    calls.push_back("Open " + std::to_string(number));
    return opens_ && inner_->Open(number);
  }
  boost::shared_ptr<EDB::IUIItemList> GetItemList(int kindCode) override {
    calls.push_back("GetItemList " + std::to_string(kindCode));
    return inner_->GetItemList(kindCode);
  }

 private:
  bool opens_;
  boost::shared_ptr<EDB::IUIEngineeringDatabase> inner_ = EDB::DataBaseInstance();
};

// The dialog opens the database with its number, then fetches the five lists in the
// protocol's order; a database that does not open leaves the heading rows alone.
TEST(MaterialDialog, OpensTheDatabaseAndFetchesTheListsInOrder) {
  auto db = boost::make_shared<RecordingDatabase>(true);
  Dialog d(material::viscosity, db);
  EXPECT_EQ(db->calls, (std::vector<std::string>{"Open 0", "GetItemList 0", "GetItemList 1", "GetItemList 3",
                                                 "GetItemList 2", "GetItemList 7"}));
  EXPECT_GT(d.dlg->Rows(), 2);
  // Filters refill the grid from the lists fetched; nothing is fetched again.
  const bool kinds[5] = {true, true, true, true, true}, sources[3] = {true, true, true};
  d.dlg->OnFilterClicked(kinds, sources);
  EXPECT_EQ(db->calls.size(), 6u);
  auto closed = boost::make_shared<RecordingDatabase>(false);
  Dialog none(material::viscosity, closed);
  EXPECT_EQ(closed->calls, (std::vector<std::string>{"Open 0"}));
  EXPECT_EQ(none.dlg->Rows(), 2);
  none.dlg->OnOK(2);
  EXPECT_FALSE(none.dlg->m_dResult.has_value());
}

// Temperatures typed with a unit are read in it; a bare number is in kelvin.
TEST(MaterialDialog, TypedTemperaturesKeepTheirUnits) {
  Dialog d(material::viscosity);
  const long water = d.RowOf("Water");
  const struct {
    const wchar_t* typed;
    const char* shown;
  } cases[] = {
      {L"350", "0.000365 "}, {L"350K", "0.000365 "}, {L"76.85 °C", "0.000365 "}, {L"300 K", "0.000855 "}};
  for (const auto& c : cases) {
    _bstr_t t(c.typed);
    d.grid->put_TextMatrix(water, 2, t.GetBSTR());
    d.dlg->OnGridAfterEdit(water);
    EXPECT_EQ(d.dlg->CellText(water, 3), c.shown) << d.dlg->CellText(water, 2);
  }
  d.dlg->OnOK(water);
  ASSERT_TRUE(d.dlg->m_dResult.has_value());
  EXPECT_DOUBLE_EQ(*d.dlg->m_dResult, 0.855e-3);
}

// The dialog's texts are the calculator's strings of their ids, as the resource library holds
// them: the headings, the kind labels of the first column and the constant's text.
TEST(MaterialDialog, TextsAreTheLibrarysStrings) {
  const struct {
    std::int32_t id;
    const char* text;
  } strings[] = {{61634, "Kind"},        {61635, "Material"},         {61636, "Property"},
                 {61637, "Temperature"}, {61638, "Gas"},              {61639, "Liquid"},
                 {61640, "Solid"},       {61641, "Non-Newtonian liquid"}, {61642, "Radiative surface"},
                 {61643, "Product"},     {61644, "Product edition"},  {61662, "constant"}};
  for (const auto& s : strings) {
    EXPECT_EQ(ResourceText(s.id), s.text) << s.id;
    EXPECT_EQ(MaterialText(s.id), s.text) << s.id;
  }
  Dialog d(material::adiabatic_index, EDB::DataBaseInstance());
  EXPECT_EQ(d.dlg->CellText(0, 0), ResourceText(61634));
  EXPECT_EQ(d.dlg->CellText(0, 1), ResourceText(61635));
  EXPECT_EQ(d.dlg->CellText(0, 2), ResourceText(61636));
  EXPECT_EQ(d.dlg->CellText(0, 3), ResourceText(61636));
  EXPECT_EQ(d.dlg->CellText(1, 2), ResourceText(61637) + ", K");
  const long nitrogen = d.RowOf("Nitrogen");
  ASSERT_GT(nitrogen, 1);
  EXPECT_EQ(d.dlg->CellText(nitrogen, 0), ResourceText(61638));
  EXPECT_EQ(d.dlg->CellText(nitrogen, 2), ResourceText(61662));
  const ItemKind kinds[] = {ItemKind::gas, ItemKind::liquid, ItemKind::solid, ItemKind::non_newtonian,
                            ItemKind::radiative};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ItemKindLabel(kinds[k]), ResourceText(61638 + k));
  EXPECT_EQ(ProductSourceCaption(), ResourceText(::GetQJProductName() == 1 ? 61644 : 61643));
}

// A sheet's units: temperatures and values show in them, a bare typed number is read in them,
// and the value handed back stays in database units.
TEST(MaterialDialog, ShowsTheSheetsUnits) {
  CUnitMain units;
  ASSERT_TRUE(units.LoadUnitSystems());
  ASSERT_EQ(units.UnitText(kind::temperature), "\u00b0C") << "the SI sheet shows Celsius";
  Dialog d(material::viscosity, EDB::DataBaseInstance(), &units);
  EXPECT_EQ(d.dlg->CellText(1, 2), "Temperature, \u00b0C");
  const long water = d.RowOf("Water");
  EXPECT_EQ(d.dlg->CellText(water, 2), "0 \u00b0C");
  EXPECT_EQ(d.dlg->CellText(water, 3), units.FormatValue(PropertyUnitKind(material::viscosity), 0.001652));
  EXPECT_NE(d.dlg->CellText(water, 3).find("Pa"), std::string::npos) << d.dlg->CellText(water, 3);
  const struct {
    const wchar_t* typed;
    double kelvin;
  } cases[] = {{L"76.85", 350.0}, {L"350 K", 350.0}, {L"26.85 \u00b0C", 300.0}};
  for (const auto& c : cases) {
    _bstr_t t(c.typed);
    d.grid->put_TextMatrix(water, 2, t.GetBSTR());
    d.dlg->OnGridAfterEdit(water);
    d.dlg->OnOK(water);
    ASSERT_TRUE(d.dlg->m_dResult.has_value());
    Dialog plain(material::viscosity);
    const long row = plain.RowOf("Water");
    _bstr_t k(std::to_wstring(c.kelvin).c_str());
    plain.grid->put_TextMatrix(row, 2, k.GetBSTR());
    plain.dlg->OnOK(row);
    ASSERT_TRUE(plain.dlg->m_dResult.has_value());
    EXPECT_DOUBLE_EQ(*d.dlg->m_dResult, *plain.dlg->m_dResult) << platform::ToUtf8(c.typed);
  }
}

// The chosen value reaches the parameter in database units whatever the display units.
TEST(MaterialDialog, ValueGoesToTheParameterInDatabaseUnits) {
  Dialog d(material::viscosity);
  d.dlg->OnOK(d.RowOf("Air"));
  ASSERT_TRUE(d.dlg->m_dResult.has_value());
  CNumaroDoc doc;
  CUnitMain units;
  units.LoadUnitSystems();
  units.SelectUnitSystem(*units.m_pSystems->GetAt(4));  // US units: the text would read as lb/(ft·s)
  CNumaroView view(doc, units, d.grid);
  view.SetCurrent(2, 1);
  CFormula* re = view.InsertFormula(*FindKindByClass("CFormulaRe"));
  ASSERT_TRUE(view.ApplyMaterialValue(2, 6, *d.dlg->m_dResult));
  EXPECT_DOUBLE_EQ(re->FindParameter(6)->m_dValue, *d.dlg->m_dResult);
}

// A database whose list of one kind is missing.
class DatabaseWithoutKind final : public EDB::IUIEngineeringDatabase {
 public:
  explicit DatabaseWithoutKind(int code) : code_(code) {}
  bool Open(int number) override { return inner_->Open(number); }
  boost::shared_ptr<EDB::IUIItemList> GetItemList(int kindCode) override {
    return kindCode == code_ ? nullptr : inner_->GetItemList(kindCode);
  }

 private:
  int code_;
  boost::shared_ptr<EDB::IUIEngineeringDatabase> inner_ = EDB::DataBaseInstance();
};

// A typed temperature on a row whose kind has no list, or whose key finds no item: the kind's
// own message, and the row keeps its value.
TEST(MaterialDialog, AMissingListOrItemIsToldByItsKindsMessage) {
  const struct {
    int missing_code;  // the kind whose list the database lacks, -1 for none
    const char* label;
    const char* message;
  } cases[] = {
      {-1, "Gas", "gas == NULL"},        {-1, "Liquid", "liquid == NULL"},
      {-1, "Solid", "solid == NULL"},    {-1, "Non-Newtonian liquid", "nonnewt == NULL"},
      {-1, "Radiative surface", "radiative == NULL"},
      {0, "Gas", "nGas == NULL"},        {1, "Liquid", "nLiquid == NULL"},
      {3, "Solid", "nSolid == NULL"},    {2, "Non-Newtonian liquid", "nNonNewtonian == NULL"},
      {7, "Radiative surface", "nRadiative == NULL"},
  };
  for (const auto& c : cases) {
    Dialog d(material::conductivity, boost::make_shared<DatabaseWithoutKind>(c.missing_code));
    std::vector<std::string> shown;
    d.dlg->show_message = [&](const std::string& text) { shown.push_back(text); };
    const long water = 2;  // any item row, given the label of the kind under test
    ASSERT_GT(d.dlg->Rows(), water);
    const std::string before = d.dlg->CellText(water, 3);
    ASSERT_EQ(ItemKindLabel(ItemKind::non_newtonian), "Non-Newtonian liquid");
    ASSERT_EQ(ItemKindLabel(ItemKind::radiative), "Radiative surface");
    for (auto [col, text] : {std::pair<long, const char*>{0, c.label}, {4, "no-such-key"}, {2, "300"}}) {
      _bstr_t t(platform::FromUtf8(text).c_str());
      d.grid->put_TextMatrix(water, col, t.GetBSTR());
    }
    d.dlg->OnGridAfterEdit(water);
    EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.label;
    EXPECT_EQ(d.dlg->CellText(water, 3), before) << c.label;
  }
}

}  // namespace
}  // namespace numaro
