// The engineering database's stand-in through its calling protocol: lists by kind, 1-based
// items, look-up by key, casts to the kind's interface, values written with their units,
// and databases read from the folder the environment names.
#include "platform/edb/edb.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(EngineeringDatabase, ListsItemsAndCastsThemToTheirKind) {
  auto db = EDB::DataBaseInstance();
  ASSERT_TRUE(db->Open(0));
  auto gases = db->GetItemList(EDB::kind_gas);
  ASSERT_EQ(gases->GetCount(), 3);
  EXPECT_EQ(gases->GetItem(0), nullptr);
  EXPECT_EQ(gases->GetItem(4), nullptr);
  boost::shared_ptr<EDB::IUIGas> air;
  boost::any target = &air;
  gases->GetItem(1)->Cast(target);
  ASSERT_NE(air, nullptr);
  EXPECT_EQ(air->GetName().str(), L"Air");
  EXPECT_EQ(air->GetSource().str(), L"QJ Defined");
  boost::shared_ptr<EDB::IUILiquid> not_a_liquid;
  boost::any other = &not_a_liquid;
  gases->GetItem(1)->Cast(other);
  EXPECT_EQ(not_a_liquid, nullptr);
  EXPECT_NE(gases->FindItem(L"gas-n2"), nullptr);
  EXPECT_EQ(gases->FindItem(L"liquid-water"), nullptr);
  EXPECT_EQ(db->GetItemList(5)->GetCount(), 0);
  // Values written with their units arrive in the database's own units.
  EXPECT_DOUBLE_EQ(air->GetMolarMass(), 0.028965);
  boost::shared_ptr<EDB::IUIGas> nitrogen;
  boost::any n2 = &nitrogen;
  gases->FindItem(L"gas-n2")->Cast(n2);
  ASSERT_NE(nitrogen, nullptr);
  EXPECT_DOUBLE_EQ(nitrogen->GetSpecificHeat(), 1040.0);
  EXPECT_FALSE(nitrogen->IsViscosityTable());
  EXPECT_TRUE(air->IsViscosityTable());
  // Number 1 is the other shipped database.
  ASSERT_TRUE(db->Open(1));
  EXPECT_NE(db->GetItemList(EDB::kind_gas)->FindItem(L"gas-co2"), nullptr);
  EXPECT_EQ(db->GetItemList(EDB::kind_gas)->FindItem(L"gas-air"), nullptr);
}

TEST(EngineeringDatabase, ValuesReadWithTheirUnits) {
  const struct {
    const wchar_t* text;
    QJUnitsEnum kind;
    bool read;
    double value;
  } cases[] = {
      {L"300K", znq_units::kind_temperature, true, 300.0},
      {L"300 K", znq_units::kind_temperature, true, 300.0},
      {L"26.85 °C", znq_units::kind_temperature, true, 300.0},
      {L"300", znq_units::kind_temperature, true, 300.0},  // bare: kelvin, the database's own
      {L"1.5 kJ/(kg·K)", znq_units::kind_specific_heat, true, 1500.0},
      {L"30 mPa·s", znq_units::kind_dynamic_viscosity, true, 0.03},
      {L"1.4", znq_units::kind_adiabatic_index, true, 1.4},
      {L"300abc", znq_units::kind_temperature, false, 0.0},
      {L"300 Pa", znq_units::kind_temperature, false, 0.0},
      {L"K", znq_units::kind_temperature, false, 0.0},
      {L"", znq_units::kind_temperature, false, 0.0},
  };
  for (const auto& c : cases) {
    double value = 0.0;
    EXPECT_EQ(EDB::ReadValue(c.text, c.kind, value), c.read) << std::wstring(c.text).size();
    if (c.read) {
      EXPECT_NEAR(value, c.value, 1e-9 * (1.0 + c.value));
    }
  }
}

struct EdbFolder {
  std::filesystem::path dir;
  EdbFolder() {
    dir = std::filesystem::temp_directory_path() /
          ("edb_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    setenv("TARNWELL_EDB_DIR", dir.c_str(), 1);
  }
  ~EdbFolder() {
    unsetenv("TARNWELL_EDB_DIR");
    std::filesystem::remove_all(dir);
  }
  void Write(int number, const std::string& text) const {
    std::ofstream(dir / ("database" + std::to_string(number) + ".json")) << text;
  }
};

TEST(EngineeringDatabase, ReadsADatabaseFileOfTheFolderNamed) {
  EdbFolder folder;
  folder.Write(5, R"json({"items": [{"kind": "solid", "name": "Brass", "folder": "Metals", "key": "brass",
    "source": "User Defined", "specific_heat": "0.38 kJ/(kg·K)", "density": "8.5 g/cm³",
    "conductivity": {"constant": "109", "table": "300 K\\109\\400 K\\121"}}]})json");
  folder.Write(6, R"({"items": [{"kind": "gas", "key": "bad", "molar_mass": "29 kelvins"}]})");
  auto db = EDB::DataBaseInstance();
  ASSERT_TRUE(db->Open(5));
  auto solids = db->GetItemList(EDB::kind_solid);
  ASSERT_EQ(solids->GetCount(), 1);
  boost::shared_ptr<EDB::IUISolid> brass;
  boost::any target = &brass;
  solids->FindItem(L"brass")->Cast(target);
  ASSERT_NE(brass, nullptr);
  EXPECT_DOUBLE_EQ(brass->GetSpecificHeat(), 380.0);
  EXPECT_DOUBLE_EQ(brass->GetDensity(), 8500.0);
  EXPECT_TRUE(brass->IsConductivityTable());
  EXPECT_EQ(brass->GetConductivityTable().str(), L"300 K\\109\\400 K\\121");
  EXPECT_EQ(db->GetItemList(EDB::kind_gas)->GetCount(), 0);
  // A value that is none of its kind: the database does not open, and its lists are empty.
  EXPECT_FALSE(db->Open(6));
  EXPECT_EQ(db->GetItemList(EDB::kind_gas)->GetCount(), 0);
  // A number without a file in the folder: the shipped database.
  ASSERT_TRUE(db->Open(0));
  EXPECT_NE(db->GetItemList(EDB::kind_gas)->FindItem(L"gas-air"), nullptr);
}

// The shipped unit table: the component of its key in the list of kind 8, before any database is
// opened; a converter set up from it shows what the stand-in project shows (the converter's
// defaults), and every row's factor and offset agree with the converter.
TEST(EngineeringDatabase, TheShippedUnitTableSetsAConverterUpAsTheStandInProjectShows) {
  auto data = EDB::EngineeringDataInstance();
  ASSERT_EQ(QueryZNQInterface<EDB::IUIEngineeringData>(data), data);
  auto list = data->GetDataBase()->GetItemList(EDB::kind_units);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->FindItem(L"another key"), nullptr);
  boost::shared_ptr<EDB::IUIUnitDB> table;
  boost::any target = &table;
  list->FindItem(EDB::unit_table_key)->Cast(target);
  ASSERT_NE(table, nullptr);
  std::vector<QJUnitsEnum> kinds;
  ASSERT_EQ(table->GetKinds(kinds), 0);
  EXPECT_EQ(kinds, (std::vector<QJUnitsEnum>{znq_units::kind_length, znq_units::kind_temperature,
                                             znq_units::kind_power, znq_units::kind_thermal_resistance}));
  int count = 0;
  EXPECT_EQ(table->GetKindCount(count), 0);
  EXPECT_EQ(count, 4);
  QJUnitsEnum second = 0;
  EXPECT_EQ(table->GetKindAt(2, second), 0);
  EXPECT_EQ(second, znq_units::kind_temperature);
  CZNQString unit;
  EXPECT_EQ(table->GetDisplayUnit(znq_units::kind_temperature, unit), 0);
  EXPECT_EQ(unit.str(), L"°C");
  EXPECT_NE(table->GetDisplayUnit(znq_units::kind_pressure, unit), 0);

  EDB::UnitTableOperations ops;
  ops.displayUnit = [&](QJUnitsEnum k, CZNQString& u) { return table->GetDisplayUnit(k, u); };
  ops.digits = [&](QJUnitsEnum k, int& d) { return table->GetDigits(k, d); };
  ops.kinds = [&](std::vector<QJUnitsEnum>& ks) { return table->GetKinds(ks); };
  ops.factor = [&](QJUnitsEnum k, double& f) { return table->GetFactor(k, f); };
  ops.offset = [&](QJUnitsEnum k, double& o) { return table->GetOffset(k, o); };
  auto converter = znq_units::MakeUnitsConverter();
  znq_shared_array<unsigned char> defaults, after;
  converter->GetState(defaults);
  ASSERT_EQ(EDB::InitialiseUnitsConverter(*converter, ops), 0);
  converter->GetState(after);
  EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), after.begin(), after.end()));

  // A row whose offset disagrees with the converter's unit fails and changes nothing.
  auto shifted = ops;
  shifted.offset = [](QJUnitsEnum, double& o) {
    o = 0.0;
    return 0L;
  };
  converter->SetUnit(znq_units::kind_length, L"mm", 1);
  converter->GetState(defaults);
  EXPECT_NE(EDB::InitialiseUnitsConverter(*converter, shifted), 0);
  converter->GetState(after);
  EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), after.begin(), after.end()));
  auto missing = ops;
  missing.factor = nullptr;
  EXPECT_NE(EDB::InitialiseUnitsConverter(*converter, missing), 0);
}

// A unit table of the folder named replaces the shipped one; a document that is no unit table
// gives an empty list.
TEST(EngineeringDatabase, ReadsTheUnitTableOfTheFolderNamed) {
  EdbFolder folder;
  std::ofstream(folder.dir / "units.json") << R"({"units": [{"kind": 101, "unit": "bar", "digits": 2, "factor": 1e-5}]})";
  boost::shared_ptr<EDB::IUIUnitDB> table;
  boost::any target = &table;
  EDB::DataBaseInstance()->GetItemList(EDB::kind_units)->FindItem(EDB::unit_table_key)->Cast(target);
  ASSERT_NE(table, nullptr);
  CZNQString unit;
  EXPECT_EQ(table->GetDisplayUnit(znq_units::kind_pressure, unit), 0);
  EXPECT_EQ(unit.str(), L"bar");
  std::ofstream(folder.dir / "units.json") << R"({"units": [{"kind": "pressure"}]})";
  EXPECT_EQ(EDB::DataBaseInstance()->GetItemList(EDB::kind_units)->GetCount(), 0);
}

}  // namespace
