// The engineering database's stand-in through its calling protocol: lists by kind, 1-based
// items, look-up by key, casts to the kind's interface, values written with their units,
// and databases read from the folder the environment names.
#include "platform/edb/edb.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
