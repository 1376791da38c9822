// Unit systems: the calculator's kinds checked against GNU units, temperature
// differences without offset, and the "UnitDB" reading rules.
#include "calculator/unit_main.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "calculator/catalogue.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "platform/winapi/module.h"

namespace {

using numaro::CUnitMain;

// Each row drives one round trip: the base value goes to the display unit, is compared with the
// answer of GNU units, and goes back again. The from text and base must describe the same
// quantity, as "10 K" and 10.0 do, or the comparison fails for a converter that is right.
struct GnuCase {
  std::int32_t kind;
  const wchar_t* unit;  // the converter's symbol
  const char* from;     // GNU units: one base unit (or a temperature)
  const char* to;       // GNU units: the display unit
  double base;          // the base value converted
};

// Every calculator kind with a unit GNU units also knows, in both directions.
const GnuCase gnu_cases[] = {
    {numaro::kind::density, L"lb/ft³", "kg/m^3", "lb/ft^3", 1.0},
    {numaro::kind::density, L"g/cm³", "kg/m^3", "g/cm^3", 1.0},
    {numaro::kind::dynamic_viscosity, L"cP", "Pa s", "centipoise", 1.0},
    {numaro::kind::dynamic_viscosity, L"P", "Pa s", "poise", 1.0},
    {numaro::kind::dynamic_viscosity, L"lb/(ft·s)", "Pa s", "lb/(ft s)", 1.0},
    {numaro::kind::specific_energy, L"BTU/lb", "J/kg", "btu/lb", 1.0},
    {numaro::kind::length, L"ft", "m", "ft", 1.0},
    {numaro::kind::module_output, L"lb", "kg", "lb", 1.0},
    {numaro::kind::mass_flow, L"kg/h", "kg/s", "kg/hr", 1.0},
    {numaro::kind::molar_mass, L"g/mol", "kg/mol", "g/mol", 1.0},
    {numaro::kind::pressure, L"psi", "Pa", "psi", 1.0},
    {numaro::kind::pressure, L"atm", "Pa", "atm", 1.0},
    {numaro::kind::pressure, L"bar", "Pa", "bar", 1.0},
    {numaro::kind::specific_heat, L"BTU/(lb·°F)", "J/(kg K)", "btu/(lb degF)", 1.0},
    {numaro::kind::heat_flux, L"BTU/(h·ft²)", "W/m^2", "btu/(hr ft^2)", 1.0},
    {numaro::kind::velocity, L"ft/s", "m/s", "ft/s", 1.0},
    {numaro::kind::velocity, L"km/h", "m/s", "km/hr", 1.0},
    {numaro::kind::thermal_conductivity, L"BTU/(h·ft·°F)", "W/(m K)", "btu/(hr ft degF)", 1.0},
    {numaro::kind::module_volume, L"ft³", "m^3", "ft^3", 1.0},
    {numaro::kind::module_volume, L"l", "m^3", "liter", 1.0},
    {numaro::kind::expansion_coefficient, L"1/°F", "1/K", "1/degF", 1.0},
    {numaro::kind::volume_flow, L"ft³/min", "m^3/s", "ft^3/min", 1.0},
    {numaro::kind::volume_flow, L"m³/h", "m^3/s", "m^3/hr", 1.0},
    {numaro::kind::heat_transfer_coefficient, L"BTU/(h·ft²·°F)", "W/(m^2 K)", "btu/(hr ft^2 degF)", 1.0},
    {numaro::kind::temperature_difference, L"°F", "10 K", "degF", 10.0},
    {numaro::kind::temperature_difference, L"°C", "10 K", "degC", 10.0},
    {numaro::kind::temperature, L"°F", "tempK(300)", "tempF", 300.0},
    {numaro::kind::temperature, L"°C", "tempK(300)", "tempC", 300.0},
    {numaro::kind::temperature, L"°R", "tempK(300)", "tempR", 300.0},
    {numaro::kind::radiative_temperature, L"°F", "tempK(1000)", "tempF", 1000.0},
    {numaro::kind::area, L"in²", "m^2", "in^2", 1.0},
    {numaro::kind::acceleration, L"ft/s²", "m/s^2", "ft/s^2", 1.0},
};

// One of the two fixed paths is enough. On false the comparison is skipped, so a machine without
// the tool reports a skip and not a failure.
bool HaveGnuUnits() {
  for (const char* dir : {"/usr/bin/units", "/usr/local/bin/units"})
    if (std::filesystem::exists(dir)) return true;
  return false;
}

// Runs the tool through the shell and reads the number it prints: -t asks for the bare result, -d
// 12 for twelve digits. The single quotes keep the shell from acting on blanks, parentheses and ^,
// so neither argument may contain a single quote itself. NAN reports each failure: no pipe, no
// output, or output that does not start with a number.
double GnuUnits(const std::string& from, const std::string& to) {
  const std::string command = "units -t -d 12 '" + from + "' '" + to + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return NAN;
  char line[256] = {};
  // The outcome is kept in a flag so that the pipe is closed before the function can return,
  // whether or not a line came.
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  double value = NAN;
  if (!read || std::sscanf(line, "%lf", &value) != 1) return NAN;
  return value;
}

TEST(UnitKindsTest, AgreeWithGnuUnits) {
  if (!HaveGnuUnits()) GTEST_SKIP() << "GNU units is not installed";
  auto converter = znq_units::MakeUnitsConverter();
  for (const GnuCase& c : gnu_cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Several rows share a kind, such as psi, atm and bar for pressure, so the unit is set again
    // for each row. A failure here ends the test, since the conversions below would otherwise run
    // in a unit the row does not name.
    ASSERT_EQ(converter->SetUnit(c.kind, c.unit, -1), znq_units::result_ok);
    const double expected = GnuUnits(c.from, c.to);
    // NAN compares equal to nothing, so stopping here separates a tool that gave no answer from a
    // converter that gave a different one.
    ASSERT_FALSE(std::isnan(expected));
    double value = c.base;
    bool converted = false;
    ASSERT_EQ(converter->ToDisplay(c.kind, value, converted), znq_units::result_ok);
    // The tolerance is relative above 1 and flat below it. 300 K is 80.33 °F, which allows about
    // 8e-8, while a small factor such as 1 Pa in psi, about 1.45e-4, gets the flat 1e-9.
    EXPECT_NEAR(value, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
    // The way back starts from the converter's own result and not from the printed twelve digits,
    // so the limit can be a thousand times tighter.
    ASSERT_EQ(converter->ToBase(c.kind, value, converted), znq_units::result_ok);
    EXPECT_NEAR(value, c.base, 1e-12 * std::max(1.0, c.base));
  }
}

// Runs through every loaded system, because a kind can be scaled correctly in one system and
// wrongly in another. Each selection replaces the units set by the one before.
TEST(UnitKindsTest, RatiosAreNeverScaledAndDifferencesNeverShifted) {
  CUnitMain units;
  ASSERT_TRUE(units.LoadUnitSystems());
  for (int i = 0; i < units.m_pSystems->GetCount(); ++i) {
    units.SelectUnitSystem(*units.m_pSystems->GetAt(i));
    SCOPED_TRACE(units.m_strCurrentKey);
    // The comparison is exact on purpose: these kinds must come back bit for bit, so even a factor
    // that differs from 1 by rounding would be noticed.
    for (std::int32_t kind : {numaro::kind::mach, numaro::kind::adiabatic_index, numaro::kind::emissivity,
                              numaro::kind::number})
      EXPECT_EQ(units.ToDisplayUnits(kind, 0.75), 0.75);
    // ΔT = 10 K is 10 °C or 18 °F, never 283.15.
    const double shown = units.ToDisplayUnits(numaro::kind::temperature_difference, 10.0);
    // Two answers are accepted because the loop covers systems with kelvin or Celsius steps, which
    // leave 10 as it is, and Fahrenheit steps, which give 10 · 9/5 = 18.
    EXPECT_TRUE(shown == 10.0 || std::fabs(shown - 18.0) < 1e-12) << shown;
    EXPECT_NEAR(units.ToBaseUnits(numaro::kind::temperature_difference, shown), 10.0, 1e-12);
  }
}

TEST(UnitMainTest, NumbersShowTheirSignificantDigitsWithoutPaddingAndSmallOrLargeOnesAsExponents) {
  struct Case {
    double value;
    const char* shown;
  };
  // The rows sit around the limits of FormatSignificant: 999999.4 stays in plain notation while
  // 1234567 takes an exponent, and 0.00125 stays plain while 0.000018 does not. Minus zero must
  // lose its sign, and 100 must keep the zeros before the decimal point.
  const Case cases[] = {
      {50000.0, "50000"},       {0.000018, "1.8e-05"},   {0.5, "0.5"},         {26.85, "26.85"},
      {-3.25, "-3.25"},         {0.0, "0"},              {1234567.0, "1.23457e+06"}, {123456.7, "123457"},
      {0.00125, "0.00125"},     {1.0 / 3.0, "0.333333"}, {2.0e-10, "2e-10"},   {-0.0, "0"},
      {999999.4, "999999"},     {100.0, "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(numaro::FormatSignificant(c.value, numaro::significant_digits), c.shown) << c.value;
  CUnitMain units;
  ASSERT_TRUE(units.LoadUnitSystems());
  EXPECT_EQ(units.FormatValue(numaro::kind::pressure, 50000.0), "50000 Pa");
  EXPECT_EQ(units.FormatValue(numaro::kind::number, 0.000018), "1.8e-05");
  // What is shown reads back as the value it shows.
  short ok = 0;
  // The formatted text, symbol included, goes straight back into ParseValue, so the parser has to
  // accept both the exponent form and the unit after the blank.
  EXPECT_NEAR(units.ParseValue(numaro::kind::pressure, units.FormatValue(numaro::kind::pressure, 1.8e-5), ok), 1.8e-5, 1e-12);
  EXPECT_EQ(ok, 1);
}

TEST(UnitMainTest, StartsInSiAndReadsCommaDecimals) {
  CUnitMain units;
  ASSERT_TRUE(units.LoadUnitSystems());
  EXPECT_EQ(units.m_pCurrentSystem->GetName(), "SI (m-kg-s)");
  short ok = 0;
  // The comma becomes a point and the text carries no unit, so it is read in the display unit:
  // 26.85 °C + 273.15 = 300 K.
  EXPECT_DOUBLE_EQ(units.ParseValue(numaro::kind::temperature, "26,85", ok), 300.0);
  EXPECT_EQ(ok, 1);
  // With its commas replaced this is "1.2.3", which is no number. A refused text gives 0.0, so
  // only ok tells it from a typed zero.
  EXPECT_EQ(units.ParseValue(numaro::kind::pressure, "1,2,3", ok), 0.0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(units.FormatValue(numaro::kind::pressure, 101325.0), "101325 Pa");
  EXPECT_EQ(units.FormatValue(numaro::kind::number, 0.5), "0.5");
  // Index 4 is the US system in the page's order.
  units.SelectUnitSystem(*units.m_pSystems->GetAt(4));
  EXPECT_EQ(units.UnitText(numaro::kind::pressure), "psi");
  // 14.5038 psi · 6894.757 is about 100000.2 Pa, hence the tolerance of half a pascal.
  EXPECT_NEAR(units.ParseValue(numaro::kind::pressure, "14,5038", ok), 1e5, 0.5);
}

// The systems are those of the "UnitDB" page, resource 204 of the calculator's resource library,
// in the page's order, and "SI (m-kg-s)" is current.
TEST(UnitMainTest, TheSystemsAreReadFromPage204OfTheResourceLibrary) {
  // The test finds the page on its own, apart from LoadUnitSystems, so that a missing library, a
  // missing resource and an unreadable URL each fail at a line of their own.
  HMODULE library = LoadLibraryExW(numaro::resource_library, nullptr, 0);
  ASSERT_NE(library, nullptr) << "qjcres beside the test";
  ASSERT_NE(FindResourceW(library, MAKEINTRESOURCEW(numaro::unit_db_resource), RT_HTML), nullptr);
  wchar_t path[4096] = {};
  ASSERT_GT(GetModuleFileNameW(library, path, 4096), 0u);
  std::string page;
  ASSERT_TRUE(platform::winapi::ReadResourceUrl(L"res://" + std::wstring(path) + L"/204", &page));

  CUnitMain units;
  ASSERT_TRUE(units.LoadUnitSystems());
  const std::pair<const char*, const char*> systems[] = {{"SI (m-kg-s)", "si"},
                                                         {"SI (mm-kg-s)", "si-mm"},
                                                         {"Technical (bar, kJ)", "tech"},
                                                         {"Kelvin (m-kg-s)", "kelvin"},
                                                         {"US (ft-lb-s)", "us"}};
  // This must stop the test on a mismatch, because the loop below uses the same index for the
  // expected names.
  ASSERT_EQ(units.m_pSystems->GetCount(), static_cast<int>(std::size(systems)));
  for (int i = 0; i < units.m_pSystems->GetCount(); ++i) {
    EXPECT_EQ(units.m_pSystems->GetAt(i)->GetName(), systems[i].first);
    EXPECT_EQ(units.m_pSystems->GetAt(i)->GetKey(), systems[i].second);
  }
  EXPECT_EQ(units.m_strCurrentKey, "si");
  // Compares addresses: the current system is the object owned by the collection, not a copy of
  // it.
  EXPECT_EQ(units.m_pCurrentSystem, units.m_pSystems->GetAt(0));
  // The same page read as a text gives the same tables.
  CUnitMain from_text;
  ASSERT_TRUE(from_text.LoadUnitSystems(page));
  ASSERT_EQ(from_text.m_pSystems->GetCount(), units.m_pSystems->GetCount());
  for (int i = 0; i < units.m_pSystems->GetCount(); ++i) {
    // Compares the whole tables, so a difference in any kind's slot is found.
    EXPECT_EQ(from_text.m_pSystems->GetAt(i)->m_nUnits, units.m_pSystems->GetAt(i)->m_nUnits);
    EXPECT_EQ(from_text.m_pSystems->GetAt(i)->m_nPrecision, units.m_pSystems->GetAt(i)->m_nPrecision);
  }
  EXPECT_EQ(units.m_pSystems->GetAt(4)->GetUnit(14), 4);  // US pressures in psi
}

// Builds one system element with the key as its text. The extra text is pasted in as raw
// attributes and nothing is escaped, so arguments must already be valid XML.
std::string System(const std::string& name, const std::string& key, const std::string& extra = "") {
  return "<System Material_Name=\"" + name + "\" " + extra + ">" + key + "</System>";
}

// Covers a page without the SI name, which loads but selects nothing; a repeated SI name, where
// the later one wins; and attributes that are fixed, malformed or out of range.
TEST(UnitMainTest, ReadingRules) {
  struct Case {
    std::string body;
    bool current;
    std::string key;
  };
  const Case cases[] = {
      {System("US", "a") + System("Other", "b"), false, ""},
      {System("SI (m-kg-s)", "first") + System("SI (m-kg-s)", "second"), true, "second"},
      {System("SI (m-kg-s)", "si", "system_42=\"7\" precision_42=\"3\" system_157=\"2\" system_14=\"x\""), true,
       "si"},
  };
  for (const Case& c : cases) {
    // A new object for each case, since systems and the current key stay in the object from one
    // load to the next.
    CUnitMain units;
    EXPECT_EQ(units.LoadUnitSystems("<Units><UnitDB>" + c.body + "</UnitDB></Units>"), c.current);
    EXPECT_EQ(units.m_strCurrentKey, c.key);
    // The "si" case has one system in its body, the others have two.
    EXPECT_EQ(units.m_pSystems->GetCount(), 2 - (c.key == "si" ? 1 : 0));
    if (c.key == "si") {
      const auto* s = units.m_pSystems->GetAt(0);
      // The page asks for 7 and precision 3 in slot 42, and both are overruled. Below, "x" reads
      // as 0, and 157 lies outside the table, so its value 2 is never stored.
      EXPECT_EQ(s->GetUnit(42), numaro::plain_number_unit);
      EXPECT_EQ(s->m_nPrecision[42], 0);
      EXPECT_EQ(s->GetUnit(14), 0);
      EXPECT_EQ(s->GetUnit(157), 0);
    }
  }
  // One object serves all the failing loads: each has to give up before it adds a system, so the
  // count stays 0 throughout.
  CUnitMain broken;
  EXPECT_FALSE(broken.LoadUnitSystems("<Units><Other/></Units>"));
  EXPECT_EQ(broken.m_pSystems->GetCount(), 0);
  // "UnitDB" is looked for below the document's first node, not as that node itself.
  EXPECT_FALSE(broken.LoadUnitSystems("<UnitDB>" + System("SI (m-kg-s)", "si") + "</UnitDB>"));
  EXPECT_EQ(broken.m_pSystems->GetCount(), 0);
  EXPECT_FALSE(broken.LoadUnitSystems("not xml"));
}

}  // namespace
