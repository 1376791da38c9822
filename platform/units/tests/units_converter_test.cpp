// The units converter: conversions per kind, value texts, state bytes and
// threads reading while the state is switched.
#include "platform/units/units_converter.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/units/tests/run_process.h"

namespace {

using namespace znq_units;

// Exercises the converter through its public calls and compares complete texts, base values and
// state bytes with fixed expectations. The tests create their own converters, so units and digits
// chosen in one do not reach another. A table with a row for each known kind checks formatting,
// parsing and conversion together, and further tests cover number notation, refused input, the
// locale and the unit systems. The state tests read and write the saved bytes through StateOf and
// SetStateText, and the last test switches states while other threads read.
std::string Utf8(const CZNQString& s) { return platform::ToUtf8(s.str()); }

// Uses EXPECT and not ASSERT because a fatal assertion returns without a value, which a function
// returning a string cannot do. The bytes are copied into a string so that states compare and
// print easily.
std::string StateOf(const IZNQUIUnitsConverterExt& c) {
  znq_shared_array<unsigned char> bytes;
  EXPECT_EQ(c.GetState(bytes), result_ok);
  return std::string(bytes.begin(), bytes.end());
}

// Hands over the characters without a terminating NUL and returns the result code unchecked, so
// that the same helper serves states that must be accepted and states that must be refused.
long SetStateText(IZNQUIUnitsConverterExt& c, const std::string& text) {
  return c.SetState(znq_shared_array<unsigned char>(text.begin(), text.end()));
}

// The base value is in the kind's base unit, whatever display unit is chosen: 0.0125 with mm
// stands for 12.5 mm. The text is the complete output, with digits, blank and the unit's main
// symbol, even where the row chooses the unit by an alias such as cP.
struct KindCase {
  QJUnitsEnum kind;
  const wchar_t* unit;  // display unit to choose; null keeps the default
  double base;
  const char* text;  // Format of `base`
};

// One row per kind (and per unit where the conversion differs in kind).
const KindCase kind_cases[] = {
    {kind_none, nullptr, 3.25, "3.250000"},
    {kind_acceleration, L"m/s²", 9.80665, "9.807 m/s²"},
    {kind_acceleration, L"ft/s²", 0.3048, "1.000 ft/s²"},
    {kind_angle_calculator, L"°", std::numbers::pi / 2, "90.000 °"},
    {kind_area_host, L"mm²", 1e-6, "1.000 mm²"},
    {kind_energy, L"kJ", 1500.0, "1.500 kJ"},
    {kind_energy, L"Wh", 7200.0, "2.000 Wh"},
    {kind_power, nullptr, 12.5, "12.500 W"},
    {kind_power, L"kW", 1500.0, "1.500 kW"},
    {kind_power, L"mW", 0.25, "250.000 mW"},
    {kind_length, nullptr, 0.0125, "0.0125 m"},
    {kind_length, L"mm", 0.0125, "12.5000 mm"},
    {kind_length, L"cm", 0.0125, "1.2500 cm"},
    {kind_length, L"µm", 2e-6, "2.0000 µm"},
    {kind_length, L"in", 0.0508, "2.0000 in"},
    {kind_temperature, nullptr, 298.15, "25.00 °C"},
    {kind_temperature, L"K", 298.15, "298.15 K"},
    {kind_temperature, L"°F", 298.15, "77.00 °F"},
    {kind_temperature, L"°F", 233.15, "-40.00 °F"},
    {kind_time, L"min", 90.0, "1.500 min"},
    {kind_time, L"ms", 0.5, "500.000 ms"},
    {kind_specific_enthalpy, L"kJ/kg", 2500.0, "2.500 kJ/kg"},
    {kind_angle, L"°", std::numbers::pi, "180.000 °"},
    {kind_angle, L"rad", 1.5, "1.500 rad"},
    {kind_cpu_time, nullptr, 36.0, "36 s"},
    {kind_cpu_time, L"min", 90.0, "1.5 min"},
    {kind_number, nullptr, 1.0 / 3.0, "0.333333"},
    {kind_number, nullptr, 1.5, "1.5"},
    {kind_thermal_resistance, nullptr, 0.125, "0.1250 K/W"},
    {kind_duration, L"h", 7200.0, "2.000 h"},
    {kind_count, nullptr, 1234567.0, "1234567"},
    {kind_percent, nullptr, 12.34, "12.3 %"},
    {kind_thermal_capacitance, L"kJ/K", 1500.0, "1.5000 kJ/K"},
    {kind_pressure, L"bar", 1.5e5, "1.500 bar"},
    {kind_pressure, L"kPa", 101325.0, "101.325 kPa"},
    {kind_mass_flow, L"kg/h", 0.01, "36.000 kg/h"},
    {kind_velocity, L"km/h", 10.0, "36.000 km/h"},
    {kind_area, L"cm²", 1e-4, "1.000 cm²"},
    {kind_volume, L"l", 0.002, "2.000 l"},
    {kind_heat_transfer_coefficient, nullptr, 25.0, "25.000 W/(m²·K)"},
    {kind_density, L"g/cm³", 1000.0, "1.000 g/cm³"},
    {kind_dynamic_viscosity, L"cP", 1.8e-5, "0.018000 mPa·s"},
    {kind_mass, L"lb", 0.45359237, "1.000 lb"},
    {kind_calculator_mass_flow, L"kg/h", 1.0, "3600.000 kg/h"},
    {kind_molar_mass, L"g/mol", 0.029, "29.0000 g/mol"},
    {kind_calculator_pressure, L"bar", 1e5, "1.000 bar"},
    {kind_specific_heat, L"kJ/(kg·K)", 1005.0, "1.005 kJ/(kg·K)"},
    {kind_heat_flux, L"kW/m²", 2500.0, "2.500 kW/m²"},
    {kind_calculator_velocity, L"km/h", 10.0, "36.000 km/h"},
    {kind_thermal_conductivity, nullptr, 0.026, "0.0260 W/(m·K)"},
    {kind_calculator_volume, L"l", 0.002, "2.0000 l"},
    {kind_expansion_coefficient, L"1/°F", 0.0036, "0.002000 1/°F"},
    {kind_adiabatic_index, nullptr, 1.4, "1.4000"},
    {kind_mach, nullptr, 2.0, "2.0000"},
    {kind_volume_flow, L"l/s", 0.001, "1.0000 l/s"},
    {kind_calculator_heat_transfer_coefficient, nullptr, 25.0, "25.000 W/(m²·K)"},
    {kind_radiative_temperature, nullptr, 1000.0, "1000.00 K"},
    {kind_emissivity, nullptr, 0.8, "0.800"},
    {kind_temperature_difference, L"°F", 10.0, "18.00 °F"},
    {kind_gas_constant, nullptr, 8.314462618, "8.3145 J/(mol·K)"},
    {kind_per_mole, nullptr, 6.02214076e23, "6.0221e+23 1/mol"},
    {kind_boltzmann, nullptr, 1.380649e-23, "1.3806e-23 J/K"},
    {kind_stefan_boltzmann, nullptr, 5.670374419e-8, "5.6704e-08 W/(m²·K⁴)"},
};

TEST(UnitsConverter, EveryKindFormatsParsesAndConvertsBothWays) {
  // Collects the kinds that had a row, for the completeness check after the loop.
  std::set<QJUnitsEnum> covered;
  for (const KindCase& c : kind_cases) {
    SCOPED_TRACE(std::string(c.text));
    // A new converter for each row keeps a unit chosen for one row from changing the next row of
    // the same kind.
    auto conv = MakeUnitsConverter();
    if (c.unit) {
      // With -1 for the digits these rows print the kind's default number of decimals: four for
      // length, so 12.5000 mm.
      ASSERT_EQ(conv->SetUnit(c.kind, c.unit, -1), result_ok);
    }
    covered.insert(c.kind);

    CZNQString text;
    // Starts at a value other than success, so the check below passes only if Format writes the
    // status.
    long status = -1;
    ASSERT_EQ(conv->Format(c.kind, c.base, text, status), result_ok);
    EXPECT_EQ(status, result_ok);
    EXPECT_EQ(Utf8(text), c.text);

    // The text reads back to the base value within the digits shown.
    int digits = -1;
    ASSERT_EQ(conv->DecimalDigits(c.kind, digits), result_ok);
    double back = 0.0;
    ASSERT_EQ(conv->Parse(text.c_str(), c.kind, back), result_ok);
    // Both the parsed and the original value are taken to display units, because the rounding to
    // compare happened in the shown digits. One goes through the overload with the flag, the other
    // through the shorter one, so the two also have to agree.
    double shownBack = back, shown = c.base;
    bool converted = false;
    ASSERT_EQ(conv->ToDisplay(c.kind, shownBack, converted), result_ok);
    ASSERT_TRUE(conv->ToDisplay(c.kind, shown));
    // Fixed notation keeps `digits` decimals; the exponent form keeps that many significant ones.
    EXPECT_NEAR(shownBack, shown, 0.51 * std::pow(10.0, -digits) * std::max(1.0, std::fabs(shown)));

    // Display and back is the identity (to rounding), and always "converted".
    double v = c.base;
    // Reset before each call, so that a true left by the previous one cannot satisfy the check.
    converted = false;
    ASSERT_EQ(conv->ToDisplay(c.kind, v, converted), result_ok);
    EXPECT_TRUE(converted);
    converted = false;
    ASSERT_EQ(conv->ToBase(c.kind, v, converted), result_ok);
    EXPECT_TRUE(converted);
    // The limit is relative for values above 1 and absolute below, since the rounding error of a
    // large number grows with it.
    EXPECT_NEAR(v, c.base, 1e-12 * std::max(1.0, std::fabs(c.base)));
  }
  // Makes the table keep pace with the converter: a kind that KnownKinds reports but no row covers
  // fails here with its number.
  for (QJUnitsEnum kind : KnownKinds()) EXPECT_TRUE(covered.count(kind)) << "kind " << kind << " has no row";
}

TEST(UnitsConverter, TemperatureIsAffineBothWays) {
  auto conv = MakeUnitsConverter();
  double base = 0.0;
  // The offset must be applied on the way in as well: 25 + 273.15 = 298.15.
  ASSERT_EQ(conv->Parse(L"25 °C", kind_temperature, base), result_ok);
  EXPECT_DOUBLE_EQ(base, 298.15);
  // The unit written in the text wins over the display unit, which is still °C: (77 − 32) · 5 / 9
  // + 273.15 = 298.15.
  ASSERT_EQ(conv->Parse(L"77 °F", kind_temperature, base), result_ok);
  EXPECT_NEAR(base, 298.15, 1e-12);
  ASSERT_EQ(conv->Parse(L"77 degF", kind_temperature, base), result_ok);
  EXPECT_NEAR(base, 298.15, 1e-12);
  ASSERT_EQ(conv->Parse(L"25", kind_temperature, base), result_ok);  // no unit: the display unit
  EXPECT_DOUBLE_EQ(base, 298.15);
  EXPECT_EQ(Utf8(conv->FormatValue(298.15, kind_temperature, true, false)), "25.00 °C");
  // The last argument says that the value is in display units already, so 25.0 is printed as it
  // stands, while 298.15 with false is converted first. The argument before it turns the unit text
  // on or off.
  EXPECT_EQ(Utf8(conv->FormatValue(25.0, kind_temperature, true, true)), "25.00 °C");
  EXPECT_EQ(Utf8(conv->FormatValue(298.15, kind_temperature, false, false)), "25.00");

  // b0, the base value of display zero, is what callers subtract for differences.
  double zero = 0.0;
  // Zero is a meaningful input here: for a kind with an offset it does not map to zero, so a
  // difference of two temperatures cannot be converted like a temperature.
  ASSERT_TRUE(conv->FromDisplay(kind_temperature, zero));
  EXPECT_DOUBLE_EQ(zero, 273.15);
  ASSERT_EQ(conv->SetUnit(kind_temperature, L"°F", -1), result_ok);
  double d = 298.15;
  // The same base value goes through the other offset pair after the switch: 25 · 9 / 5 + 32 = 77.
  ASSERT_TRUE(conv->ToDisplay(kind_temperature, d));
  EXPECT_NEAR(d, 77.0, 1e-12);
}

// The choice of notation depends on the displayed value and the kind's digits. With three digits
// 0.001 W is still fixed and 0.000999 W is not; with two, 0.004 °C already needs an exponent,
// although its base value is 273.154. At the upper end 999999999 stays fixed and 1e9 does not.
// Negative zero prints without a sign.
TEST(UnitsConverter, FormatSwitchesToScientificOutsideTheShownRange) {
  auto conv = MakeUnitsConverter();
  struct Row {
    QJUnitsEnum kind;
    double base;
    const char* text;
  } rows[] = {
      {kind_temperature, 273.15 + 0.004, "4.00e-03 °C"},
      {kind_temperature, 273.15 - 0.004, "-4.00e-03 °C"},
      {kind_temperature, 273.15, "0.00 °C"},  // zero stays fixed
      {kind_power, 0.0, "0.000 W"},
      {kind_power, -0.0, "0.000 W"},
      {kind_power, 1e9, "1.000e+09 W"},
      {kind_power, 999999999.0, "999999999.000 W"},
      {kind_power, 0.001, "0.001 W"},
      {kind_power, 0.000999, "9.990e-04 W"},
      {kind_count, 0.5, "5e-01"},
      {kind_number, 2.5e-7, "2.5e-07"},
      {kind_number, 1.25e10, "1.25e+10"},
  };
  for (const Row& r : rows) {
    CZNQString text;
    long status = -1;
    ASSERT_EQ(conv->Format(r.kind, r.base, text, status), result_ok) << r.text;
    EXPECT_EQ(Utf8(text), r.text);
    EXPECT_EQ(Utf8(text).find(' '), std::string(r.text).find(' ')) << "no blank inside the number";
  }
  // The text is filled beforehand to show that a failing Format leaves it alone, while the status
  // does receive the error code.
  CZNQString text = L"kept";
  long status = 0;
  EXPECT_EQ(conv->Format(kind_power, std::numeric_limits<double>::infinity(), text, status),
            result_bad_argument);
  EXPECT_EQ(status, result_bad_argument);
  EXPECT_EQ(conv->Format(9999, 1.0, text, status), result_unknown_kind);
  EXPECT_EQ(Utf8(text), "kept");
}

// Plain numbers and CPU seconds are shown without the zeros that would pad their digits; the
// kinds with a unit and digits of their own keep them. Every way of writing a value agrees.
TEST(UnitsConverter, PlainNumbersAndCpuSecondsDropTheZerosThatPadTheirDigits) {
  // No unit is changed before the loop, so the rows are shown in their base units and one number
  // can stand for both the base and the display value in the calls below.
  auto conv = MakeUnitsConverter();
  // The rows cover both sides of trimming: 100 keeps the zeros before the decimal point, 36 loses
  // the point together with its decimals, and 0.1234564 is rounded to six digits first. The
  // exponent form is trimmed too, so 2.5e9 is "2.5e+09".
  struct Row {
    QJUnitsEnum kind;
    double base;
    const char* text;  // with its unit
    const char* bare;  // the number alone
  } rows[] = {
      {kind_number, 1.5, "1.5", "1.5"},
      {kind_number, 36.0, "36", "36"},
      {kind_number, 0.0, "0", "0"},
      {kind_number, -2.25, "-2.25", "-2.25"},
      {kind_number, 100.0, "100", "100"},
      {kind_number, 0.1234564, "0.123456", "0.123456"},
      {kind_number, 1e-6, "0.000001", "0.000001"},
      {kind_number, 3e-7, "3e-07", "3e-07"},
      {kind_cpu_time, 36.0, "36 s", "36"},
      {kind_cpu_time, 0.0, "0 s", "0"},
      {kind_cpu_time, 1.25, "1.25 s", "1.25"},
      {kind_cpu_time, 2.5e9, "2.5e+09 s", "2.5e+09"},
      {kind_time, 36.0, "36.000 s", "36.000"},  // not a trimmed kind
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    CZNQString text;
    long status = -1;
    ASSERT_EQ(conv->Format(r.kind, r.base, text, status), result_ok);
    EXPECT_EQ(Utf8(text), r.text);
    // The remaining calls are separate ways to the same text. Each is compared with the row, so a
    // route that forgot the trimming would show up by itself.
    bool produced = false;
    CZNQString written;
    EXPECT_TRUE(conv->FormatValue(r.kind, r.base, written, produced));
    EXPECT_EQ(Utf8(written), r.text);
    EXPECT_EQ(Utf8(conv->FormatValue(r.base, r.kind, true, false)), r.text);
    EXPECT_EQ(Utf8(conv->FormatValue(r.base, r.kind, false, false)), r.bare);
    CZNQString display;
    ASSERT_EQ(conv->FormatDisplay(r.kind, r.base, display), result_ok);
    EXPECT_EQ(Utf8(display), r.text);
  }
  // The unit of CPU seconds is the one its row labels carry.
  EXPECT_EQ(Utf8(conv->GetUnitText(kind_cpu_time)), "s");
  // Trimming belongs to the kind and survives a change of unit and digits: 30 s are 0.50 min,
  // shown as 0.5, while 20 s round to 0.33 and have nothing to drop.
  ASSERT_EQ(conv->SetUnit(kind_cpu_time, L"min", 2), result_ok);
  EXPECT_EQ(Utf8(conv->GetUnitText(kind_cpu_time)), "min");
  EXPECT_EQ(Utf8(conv->FormatValue(30.0, kind_cpu_time, true, false)), "0.5 min");
  EXPECT_EQ(Utf8(conv->FormatValue(20.0, kind_cpu_time, true, false)), "0.33 min");
}

TEST(UnitsConverter, ParseReadsNumberAndUnitAndRefusesEverythingElse) {
  auto conv = MakeUnitsConverter();
  // Choosing mm makes a missing unit visible: "12.5" must mean 12.5 mm, or 0.0125 m, and would be
  // 12.5 if the base unit were assumed.
  ASSERT_EQ(conv->SetUnit(kind_length, L"mm", -1), result_ok);
  struct Good {
    const wchar_t* text;
    double base;
  } good[] = {
      {L"1.5e-3 m", 0.0015}, {L"12.5", 0.0125},  {L"  12.5 mm  ", 0.0125}, {L"12.5mm", 0.0125},
      {L"+3 mm", 0.003},     {L".5 mm", 0.0005}, {L"5. mm", 0.005},        {L"1 um", 1e-6},
      {L"1 µm", 1e-6},       {L"2 in", 0.0508},  {L"-2 cm", -0.02},        {L"1E3\tmm", 1.0},
      {L"0", 0.0},
  };
  for (const Good& g : good) {
    // No row expects -1, so a Parse that reported success without storing a value would fail, also
    // for the row "0".
    double v = -1.0;
    EXPECT_EQ(conv->Parse(g.text, kind_length, v), result_ok) << platform::ToUtf8(g.text);
    EXPECT_NEAR(v, g.base, 1e-15) << platform::ToUtf8(g.text);
  }
  // Covers decimal commas, foreign digits and blanks, hexadecimal, inf and nan, doubled signs,
  // incomplete exponents, overflow and underflow, units of another kind or case, and text after
  // the unit. Exact codes are not compared for these, just that the call fails.
  const wchar_t* bad[] = {
      L"",    L"   ",    L"abc",          L"12,5",    L"12.5 mm x", L"12.5 MM",   L"inf",
      L"nan", L"1e999",  L"0x10",         L"12.5 kg", L"--1",       L"1 2",       L"12.5 m m",
      L"mm",  L"\u0663", L"12.5\u00a0mm", L"+-1",     L"1e",        L"12.5 degC", L"1.5.2",
      L"e5",  L"- 1",    L"1e-400 m",  // too small to hold: refused, not rounded to zero
      L"12.5  mm", L"12.5 \tmm", L"12.5\t\tmm"};  // one blank at most between number and unit
  for (const wchar_t* b : bad) {
    // A caller may pass a variable that holds its current value, so a refused text must not alter
    // it; both parsing calls are tried on the same variable.
    double v = 42.0;
    EXPECT_NE(conv->Parse(b, kind_length, v), result_ok) << platform::ToUtf8(b);
    EXPECT_EQ(v, 42.0) << "untouched on failure";
    EXPECT_FALSE(conv->ParseValue(b, kind_length, v));
  }
  double v = 42.0;
  EXPECT_EQ(conv->Parse(nullptr, kind_length, v), result_bad_argument);
  EXPECT_EQ(conv->Parse(L"1", 9999, v), result_unknown_kind);
  EXPECT_EQ(conv->Parse(L"1 m", kind_number, v), result_unknown_unit);  // kinds without unit take none
  EXPECT_EQ(v, 42.0);

  // A text ends at its NUL: nothing past it is read.
  const wchar_t buffer[] = {L'7', L'\0', L'x', L'y', L'z'};
  ASSERT_EQ(conv->Parse(buffer, kind_length, v), result_ok);
  EXPECT_DOUBLE_EQ(v, 0.007);
}

TEST(UnitsConverter, NothingDependsOnTheProcessLocale) {
  // Copied into a string because the pointer that setlocale returns may be overwritten by the next
  // call.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // The same locale is spelled differently from system to system, so the second name is tried if
  // the first fails. The German one is chosen for its decimal comma, which locale-dependent number
  // functions would write and accept.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
    GTEST_SKIP() << "no German locale installed";
  auto conv = MakeUnitsConverter();
  CZNQString text;
  long status = 0;
  // The results are only collected while the locale is changed; the checks wait until it has been
  // restored.
  conv->Format(kind_temperature, 298.15, text, status);
  double v = 0.0;
  const long rc = conv->Parse(L"1.5 kW", kind_power, v);
  const long rcComma = conv->Parse(L"1,5 kW", kind_power, v);
  // The locale belongs to the whole process, so it is put back before anything is checked, and
  // later tests start from the one they expect.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(Utf8(text), "25.00 °C");
  EXPECT_EQ(rc, result_ok);
  EXPECT_NE(rcComma, result_ok);
}

TEST(UnitsConverter, UnknownKindsAndUnitsAreRefused) {
  auto conv = MakeUnitsConverter();
  double v = 1.0;
  bool converted = false;
  // 9999 and, further down, -1 lie outside the known kinds on either side, which tries both ends
  // of the lookup.
  EXPECT_EQ(conv->ToDisplay(9999, v, converted), result_unknown_kind);
  EXPECT_FALSE(converted);
  EXPECT_EQ(conv->ToBase(-1, v, converted), result_unknown_kind);
  EXPECT_FALSE(conv->ToDisplay(9999, v));
  EXPECT_EQ(conv->SetUnit(kind_length, L"furlong", -1), result_unknown_unit);
  EXPECT_EQ(conv->SetUnit(kind_length, L"M", -1), result_unknown_unit);  // symbols are case-sensitive
  EXPECT_EQ(conv->SetUnit(kind_length, nullptr, -1), result_bad_argument);
  EXPECT_EQ(conv->SetUnit(9999, L"m", -1), result_unknown_kind);
  EXPECT_EQ(conv->SetUnitSystem(L"Martian"), result_unknown_unit);
  // An unlikely start value shows that a refused query does not write to its output.
  int digits = -5;
  EXPECT_EQ(conv->DecimalDigits(9999, digits), result_unknown_kind);
  EXPECT_EQ(digits, -5);
  EXPECT_TRUE(conv->GetUnitsName(9999).empty());
  // Here an unknown kind does not lead to an empty text: the number is written with six decimals
  // and without a unit, although a unit was asked for.
  EXPECT_EQ(Utf8(conv->FormatValue(2.5, 9999, true, false)), "2.500000");  // bare number

  CZNQString unitText;
  ASSERT_EQ(conv->UnitsText(kind_count, unitText), result_ok);
  EXPECT_TRUE(unitText.empty());
  SZNQBaseUnit base;
  // The array's order is kg, m, s, A, K, mol, cd, rad, so indices 0, 2 and 4 are the kilogram, the
  // second and the kelvin.
  ASSERT_EQ(conv->GetBaseUnit(base, kind_thermal_resistance), result_ok);
  EXPECT_EQ(base.exponents[0], -1);  // K/W = kg^-1 m^-2 s^3 K
  EXPECT_EQ(base.exponents[2], 3);
  EXPECT_EQ(base.exponents[4], 1);
}

TEST(UnitsConverter, DigitsAndSystemsChangeTheTexts) {
  auto conv = MakeUnitsConverter();
  // Chooses unit and digits in one call: 1530 W are 1.53 kW, shown with one decimal as 1.5 kW.
  ASSERT_EQ(conv->SetUnit(kind_power, L"kW", 1), result_ok);
  EXPECT_EQ(Utf8(conv->FormatValue(1530.0, kind_power, true, false)), "1.5 kW");
  double step = 0;
  int digits = 0;
  ASSERT_EQ(conv->DecimalDigits(kind_power, digits), result_ok);
  // The step of the last shown digit follows from the digits: 10 to the power of -1 is 0.1.
  step = std::pow(10.0, -digits);
  EXPECT_DOUBLE_EQ(step, 0.1);
  // Switching the system drops the unit chosen for power: US has no entry for it, so kW gives way
  // to the base unit W. The chosen single decimal stays, hence 1530.0 W.
  ASSERT_EQ(conv->SetUnitSystem(L"US"), result_ok);
  EXPECT_EQ(Utf8(conv->GetUnitText(kind_temperature)), "°F");
  EXPECT_EQ(Utf8(conv->GetUnitText(kind_length)), "in");
  EXPECT_EQ(Utf8(conv->FormatValue(1530.0, kind_power, true, false)), "1530.0 W");  // digits kept
}

// Base64 as the study stores the state, written here so the decoder is a real base64 -d.
std::string Base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Handles whole groups of three bytes. Written as i + 2 < size because size - 2 would wrap
  // around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts prevent sign extension: the bytes of "°" and "µ" are above 127, and as negative
    // values they would overwrite the bits of their neighbours.
    const unsigned n =
        (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    // Cuts the 24 bits into four groups of six, highest first, with shifts of 18, 12, 6 and 0.
    for (int k = 18; k >= 0; k -= 6) out += alphabet[(n >> k) & 63];
  }
  // One or two bytes are left over. Two give three characters and one "=", one gives two
  // characters and "==": the single byte "M" (0x4D) has the groups 19 and 16 and becomes "TQ==".
  if (i < bytes.size()) {
    unsigned n = (unsigned char)bytes[i] << 16;
    if (i + 1 < bytes.size()) n |= (unsigned char)bytes[i + 1] << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

TEST(UnitsConverterState, BytesAreCanonicalSortedJson) {
  auto a = MakeUnitsConverter();
  // A new converter is not empty in this form: the temperature, kind 20, is shown in °C, while SI
  // alone would give kelvin, so that choice is recorded.
  EXPECT_EQ(StateOf(*a), "{\"d\":{},\"s\":\"SI\",\"u\":{\"20\":\"°C\"},\"v\":1}");

  // The same choices reached by different paths give the same bytes.
  auto b = MakeUnitsConverter();
  // The detour through mm and six digits has to leave no trace: m and four digits are what length
  // has by default, so neither is written. The alias degC is stored under the unit's main symbol.
  ASSERT_EQ(b->SetUnit(kind_length, L"mm", 6), result_ok);
  ASSERT_EQ(b->SetUnit(kind_length, L"m", 4), result_ok);
  ASSERT_EQ(b->SetUnit(kind_temperature, L"degC", -1), result_ok);
  EXPECT_EQ(StateOf(*b), StateOf(*a));

  ASSERT_EQ(a->SetUnit(kind_power, L"kW", 2), result_ok);
  ASSERT_EQ(a->SetUnit(kind_length, L"µm", -1), result_ok);
  // Keys are sorted as text and not as numbers, so "10" and "20" come before "8".
  EXPECT_EQ(StateOf(*a),
            "{\"d\":{\"8\":2},\"s\":\"SI\",\"u\":{\"10\":\"µm\",\"20\":\"°C\",\"8\":\"kW\"},\"v\":1}");
  // A state that spells out a default reads to the same canonical bytes.
  auto c = MakeUnitsConverter();
  ASSERT_EQ(SetStateText(*c, "{\"d\":{\"20\":2},\"s\":\"SI\",\"u\":{\"20\":\"°C\"},\"v\":1}"), result_ok);
  EXPECT_EQ(StateOf(*c), StateOf(*b));

  // Makes the choices of the first converter in the opposite order and with the alias um; neither
  // the order nor the spelling may show in the bytes.
  ASSERT_EQ(b->SetUnit(kind_length, L"um", -1), result_ok);
  ASSERT_EQ(b->SetUnit(kind_power, L"kW", 2), result_ok);
  EXPECT_EQ(StateOf(*b), StateOf(*a));
}

TEST(UnitsConverterState, SurvivesBase64ThroughARealDecoder) {
  auto a = MakeUnitsConverter();
  ASSERT_EQ(a->SetUnit(kind_temperature, L"°F", 1), result_ok);
  ASSERT_EQ(a->SetUnit(kind_length, L"µm", -1), result_ok);
  const std::string state = StateOf(*a);

  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const auto dir = std::filesystem::temp_directory_path() / ("units-b64-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto encoded = dir / "state.b64";
  // The stream is a temporary that is destroyed at the end of the statement, so the file is
  // written and closed before the decoder opens it.
  std::ofstream(encoded) << Base64(state) << "\n";
  const auto decoded = test_process::Run({"base64", "-d"}, {}, encoded.string());
  // The output is already in memory, so the folder can go before the first assertion that might
  // end the test.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(decoded.exitCode, 0);
  // Compares bytes, not meaning: the state holds non-ASCII symbols in UTF-8, and each of their
  // bytes has to survive.
  EXPECT_EQ(decoded.out, state);

  auto b = MakeUnitsConverter();
  ASSERT_EQ(SetStateText(*b, decoded.out), result_ok);
  EXPECT_EQ(StateOf(*b), state);
  EXPECT_EQ(Utf8(b->FormatValue(298.15, kind_temperature, true, false)), "77.0 °F");
}

TEST(UnitsConverterState, BadStatesFailAndLeaveTheStateAsItWas) {
  auto conv = MakeUnitsConverter();
  // A choice that differs from the default makes a partial change visible: a refused state that
  // first reset the converter would lose the kW.
  ASSERT_EQ(conv->SetUnit(kind_power, L"kW", -1), result_ok);
  const std::string before = StateOf(*conv);
  const char* bad[] = {
      "{\"s\":\"SI\",\"u\":{\"10\":\"furlong\"},\"v\":1}",  // unknown unit
      "{\"s\":\"SI\",\"u\":{\"999\":\"m\"},\"v\":1}",       // unknown kind
      "{\"s\":\"SI\",\"u\":{\"010\":\"mm\"},\"v\":1}",      // a kind not written canonically
      "{\"s\":\"SI\",\"u\":{\"10\":\"MM\"},\"v\":1}",       // symbols are case-sensitive
      "{\"s\":\"SI\",\"u\":{\"10\":5},\"v\":1}",
      "{\"s\":\"Martian\",\"v\":1}",
      "{\"s\":\"SI\",\"v\":2}",
      "{\"s\":\"SI\"}",
      "{\"d\":{\"8\":99},\"s\":\"SI\",\"v\":1}",
      "{\"d\":{\"8\":-1},\"s\":\"SI\",\"v\":1}",
      "{\"s\":\"SI\",\"v\":1,\"x\":0}",
      "{\"s\":\"SI\",\"v\":1} trailing",
      "[1,2]",
      "",
      "\xff\xfe{",
  };
  // The one converter is used for the whole list and compared after each attempt, so the first
  // text that damages the state is named in the message.
  for (const char* text : bad) {
    EXPECT_NE(SetStateText(*conv, text), result_ok) << text;
    EXPECT_EQ(StateOf(*conv), before) << text;
  }
  // A state without changes is valid and takes everything back to the system's units.
  ASSERT_EQ(SetStateText(*conv, "{\"s\":\"SI\",\"v\":1}"), result_ok);
  // Gives K and not the °C of a new converter: a state without unit choices means the plain
  // system, and SI uses the base unit.
  EXPECT_EQ(Utf8(conv->GetUnitText(kind_temperature)), "K");
}

TEST(UnitsConverter, AnswersQueriesForItsInterfaces) {
  // Held through the most basic interface, so that the queries below have to find the others from
  // the object itself.
  boost::shared_ptr<IZNQUnknown> object = MakeUnitsConverter();
  EXPECT_TRUE(QueryZNQInterface<IZNQUIUnitsConverterExt>(object));
  EXPECT_TRUE(QueryZNQInterface<IZNQUIUnitsConverter>(object));
  EXPECT_TRUE(ZNQUNVEXA::Instance(L"/opt/Tarnwell/res"));
  EXPECT_TRUE(ZNQUNITSCONV::Instance());
}

TEST(UnitsConverter, ReadersSeeWholeStatesWhileTheUiThreadSwitches) {
  auto conv = MakeUnitsConverter();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        // Unit and digits must come from the same state within this single call, even if a switch
        // happens in the middle of it.
        const std::string text = Utf8(conv->FormatValue(298.15, kind_temperature, true, false));
        // Just two texts are possible: °C goes with two digits, °F with one. A mixture such as
        // "77.00 °F" or "25.0 °C" would show that a reader saw half a change.
        if (text != "25.00 °C" && text != "77.0 °F") bad.fetch_add(1);
        double v = 0.0;
        // The unit stands in the text, so the result must be 298.15 whichever display unit is
        // active at that moment.
        if (conv->Parse(L"25 °C", kind_temperature, v) != result_ok || std::fabs(v - 298.15) > 1e-9)
          bad.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    // Alternates between the two ways of changing the state, a single choice and a complete stored
    // state. Each sets unit and digits in one call, so there is no valid state in between that a
    // reader might rightly see.
    if (i % 2)
      ASSERT_EQ(conv->SetUnit(kind_temperature, L"°C", 2), result_ok);
    else
      ASSERT_EQ(SetStateText(*conv, "{\"d\":{\"20\":1},\"s\":\"SI\",\"u\":{\"20\":\"°F\"},\"v\":1}"),
                result_ok);
  }
  // Ends the readers' loops; they are joined before the count is read, because they hold
  // references to the converter and the counters on this stack.
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
