#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "calculator/catalogue.h"
#include "calculator/materials.h"

namespace numaro {
namespace {

TEST(Materials, TableInterpolation) {
  struct Case {
    const char* table;
    double t, expected;
  } cases[] = {
      {"300\\1.5\\400\\2.5", 350, 2.0},   {"300\\1.5\\400\\2.5", 250, 1.5}, {"300\\1.5\\400\\2.5", 300, 1.5},
      {"300\\1.5\\400\\2.5", 400, 2.5},   {"300\\1.5\\400\\2.5", 500, 2.5}, {"300\\1.5\\", 900, 1.5},
      {"300\\1.5\\\\400\\2.5", 390, 1.5}, {"300\\1.5\\400", 390, 1.5},      {"300", 300, 0.0},
      {"", 300, 0.0},                     {"300\\1\\300\\2\\400\\3", 350, 2.5}, {"300\\1\\300\\2\\400\\3", 300, 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(InterpolateTable(c.t, c.table), c.expected) << c.table << " @" << c.t;
  std::vector<double> x, y;
  EXPECT_FALSE(ParseTableText("300\\1.5\\400", x, y));
  EXPECT_EQ(x.size(), 1u);
  EXPECT_TRUE(ParseTableText("300\\1.5\\\\400\\2.5", x, y));
}

// Table tokens carry their units or none: temperatures in kelvin when bare, values in
// the database's units when bare; a token that is no value of its kind ends the table.
TEST(Materials, TableTokensWithUnits) {
  const struct {
    const char* table;
    std::int32_t kind;
    double t, expected;
  } cases[] = {
      {"300K\\1.5\\400K\\2.5", kind::number, 350, 2.0},
      {"300 K\\1.5\\126.85 °C\\2.5", kind::number, 350, 2.0},  // 400 K
      {"26.85 °C\\1.5\\400\\2.5", kind::number, 300, 1.5},     // 300 K
      {"300\\1 kJ/(kg·K)\\400\\2 kJ/(kg·K)", kind::specific_heat, 350, 1500.0},
      {"300\\1.5\\400K\\2.5\\500x\\9", kind::number, 600, 2.5},  // the table ends before "500x"
      {"300abc\\1.5", kind::number, 300, 0.0},                   // no value at all
      {"300\\1.5 K\\400\\2.5", kind::number, 300, 0.0},          // a unit where none belongs
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(InterpolateTable(c.t, c.table, c.kind), c.expected) << c.table;
  std::vector<double> x, y;
  EXPECT_FALSE(ParseTableText("300\\1.5\\400K\\2.5\\500x\\9", x, y));
  EXPECT_EQ(x, (std::vector<double>{300, 400}));
  EXPECT_EQ(ReadTemperature("300K"), 300.0);
  EXPECT_NEAR(*ReadTemperature("26.85 °C"), 300.0, 1e-9);
  EXPECT_EQ(ReadTemperature("300"), 300.0);
  EXPECT_FALSE(ReadTemperature("warm").has_value());
}

// A gas item that records which of its calls are made.
class RecordingGas final : public EDB::IUIGas {
 public:
  explicit RecordingGas(bool table) : table_(table) {}
  std::vector<std::string> calls;
  CZNQString GetName() override { return L"Probe"; }
  CZNQString GetFolder(int) override { return L"Gases"; }
  CZNQString GetKey() override { return L"probe"; }
  CZNQString GetSource() override { return L"User Defined"; }
  double GetAdiabaticIndex() override { return Call("GetAdiabaticIndex", 1.3); }
  double GetMolarMass() override { return Call("GetMolarMass", 0.03); }
  bool IsViscosityTable() override { return Call("IsViscosityTable", table_); }
  double GetViscosity() override { return Call("GetViscosity", 1.8e-5); }
  CZNQString GetViscosityTable() override {
    return Call("GetViscosityTable", CZNQString(L"300\\1e-5\\400\\3e-5"));
  }
  bool IsSpecificHeatTable() override { return Call("IsSpecificHeatTable", false); }
  double GetSpecificHeat() override { return Call("GetSpecificHeat", 1000.0); }
  CZNQString GetSpecificHeatTable() override { return Call("GetSpecificHeatTable", CZNQString()); }
  bool IsConductivityTable() override { return Call("IsConductivityTable", false); }
  double GetConductivity() override { return Call("GetConductivity", 0.02); }
  CZNQString GetConductivityTable() override { return Call("GetConductivityTable", CZNQString()); }

 private:
  template <class T>
  T Call(const char* name, T value) {
    calls.emplace_back(name);
    return value;
  }
  bool table_;
};

class ItemOf final : public EDB::IUIItemObject {
 public:
  explicit ItemOf(boost::shared_ptr<EDB::IUIGas> gas) : gas_(std::move(gas)) {}
  void Cast(boost::any& target) override {
    if (auto* h = boost::any_cast<boost::shared_ptr<EDB::IUIGas>*>(&target)) **h = gas_;
  }

 private:
  boost::shared_ptr<EDB::IUIGas> gas_;
};

// The flag first, then only the call it names; a kind that does not offer the property is
// never asked, and an item of another kind gives nothing.
TEST(Materials, PropertiesAreReadThroughTheItemsInterface) {
  for (const bool table : {false, true}) {
    auto gas = boost::make_shared<RecordingGas>(table);
    const auto item = boost::make_shared<ItemOf>(gas);
    const PropertyReading r = ReadProperty(item, ItemKind::gas, material::viscosity);
    EXPECT_TRUE(r.offered);
    EXPECT_EQ(r.table, table);
    EXPECT_EQ(gas->calls,
              (std::vector<std::string>{"IsViscosityTable", table ? "GetViscosityTable" : "GetViscosity"}));
    EXPECT_DOUBLE_EQ(*PropertyValue(r, material::viscosity, 350), table ? 2e-5 : 1.8e-5);
    gas->calls.clear();
    EXPECT_FALSE(ReadProperty(item, ItemKind::gas, material::density).offered);
    EXPECT_TRUE(gas->calls.empty());
    EXPECT_FALSE(ReadProperty(item, ItemKind::liquid, material::viscosity).offered);  // not a liquid
    EXPECT_EQ(ReadItemTexts(item, ItemKind::gas)->key, "probe");
    EXPECT_FALSE(ReadItemTexts(item, ItemKind::solid).has_value());
  }
}

// The shipped databases through the protocol: the command line's selector 1 chooses the
// second, every other number the first.
TEST(Materials, SelectorChoosesTheDatabase) {
  const struct {
    int selector;
    const wchar_t* present;
    const wchar_t* absent;
  } cases[] = {{0, L"gas-air", L"gas-co2"},
               {1, L"gas-co2", L"gas-air"},
               {2, L"gas-air", L"gas-co2"},
               {-1, L"gas-air", L"gas-co2"}};
  auto db = EDB::DataBaseInstance();
  for (const auto& c : cases) {
    ASSERT_TRUE(db->Open(c.selector));
    auto gases = db->GetItemList(EDB::kind_gas);
    EXPECT_NE(gases->FindItem(c.present), nullptr) << c.selector;
    EXPECT_EQ(gases->FindItem(c.absent), nullptr) << c.selector;
  }
  ASSERT_TRUE(db->Open(1));
  const auto co2 = db->GetItemList(EDB::kind_gas)->FindItem(L"gas-co2");
  EXPECT_NEAR(
      *PropertyValue(ReadProperty(co2, ItemKind::gas, material::viscosity), material::viscosity, 350.0),
      1.72e-5, 1e-9);
}

TEST(Materials, KindsAnswerTheirProperties) {
  EXPECT_EQ(PropertyAnswer(ItemKind::gas, material::density), Answer::none);
  EXPECT_EQ(PropertyAnswer(ItemKind::liquid, material::adiabatic_index), Answer::none);
  EXPECT_EQ(PropertyAnswer(ItemKind::radiative, material::conductivity), Answer::none);
  EXPECT_EQ(PropertyAnswer(ItemKind::gas, material::adiabatic_index), Answer::constant);
  EXPECT_EQ(PropertyAnswer(ItemKind::solid, material::density), Answer::constant);
  EXPECT_EQ(PropertyAnswer(ItemKind::solid, material::specific_heat), Answer::constant_or_table);
  EXPECT_EQ(PropertyAnswer(ItemKind::radiative, material::emissivity), Answer::constant);
}

// Every catalogue parameter that takes a material property has that property's unit kind, but
// for the ratio Cp/Cv, which is offered the thermal conductivity and keeps the ratio's kind.
TEST(Materials, MaterialParametersHaveTheirPropertysUnitKind) {
  for (const FormulaKind* k : AllKinds()) {
    auto f = MakeFormula(*k, 2);
    for (int i = 0; i < f->m_nCount; ++i) {
      const auto& p = *f->m_pParams[static_cast<std::size_t>(i)];
      if (p.m_nMaterialProperty == 0) continue;
      const bool ratio = std::string_view(k->class_name) == "CFormula_Thermal_Conductivity" && p.m_strSymbol == "_k";
      EXPECT_EQ(p.m_nUnitKind, ratio ? kind::adiabatic_index : PropertyUnitKind(p.m_nMaterialProperty))
          << k->class_name << " " << p.m_strSymbol;
    }
  }
}

}  // namespace
}  // namespace numaro
