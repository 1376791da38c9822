// The unit tables of the converter: kinds, units and unit systems.
#include "platform/units/internal/unit_tables.h"

#include <algorithm>
#include <numbers>

namespace znq_units::internal {
namespace {

// Builds the converter's fixed tables on first use and answers lookups in them. Small helpers
// assemble units and kinds, MakeKinds joins its own list with the calculator's and sorts the whole
// by kind number, and FindKind relies on that order for its binary search. AllKinds and FindSystem
// keep their tables in function-local statics, so the pointers handed out stay valid while the
// program runs. The unit systems refer to units by position, so the order of units within a kind
// and the indices in FindSystem have to change together.
UnitDef Unit(std::wstring symbol, double num = 1.0, double den = 1.0,
             std::vector<std::wstring> aliases = {}) {
  UnitDef u;
  u.symbol = std::move(symbol);
  u.aliases = std::move(aliases);
  u.num = num;
  u.den = den;
  return u;
}

// The offsets are in different scales: baseZero is in kelvin and is subtracted before scaling,
// displayZero is in the display unit and is added after it. With 9, 5, 273.15 and 32, a base value
// of 298.15 gives 25 · 9 / 5 + 32 = 77 °F.
UnitDef Affine(std::wstring symbol, double num, double den, double baseZero, double displayZero,
               std::vector<std::wstring> aliases) {
  UnitDef u = Unit(std::move(symbol), num, den, std::move(aliases));
  u.baseZero = baseZero;
  u.displayZero = displayZero;
  return u;
}

// The first unit given must be the base unit with factor 1 and no offset, because index 0 is what
// SystemUnit answers for a kind that a system does not mention.
KindDef Kind(QJUnitsEnum kind, std::wstring name, int digits, std::initializer_list<std::int32_t> exps,
             std::vector<UnitDef> units) {
  KindDef k;
  k.kind = kind;
  k.name = std::move(name);
  k.digits = digits;
  // The target holds eight exponents and the copy does not check that, so a list may have at most
  // eight entries. A shorter list leaves the rest at the zeros KindDef starts with, which is how
  // {} describes a quantity without dimension.
  std::copy(exps.begin(), exps.end(), k.exponents);
  k.units = std::move(units);
  return k;
}


// Pound, foot and the international-table BTU in SI.
constexpr double pound = 0.45359237;
constexpr double foot = 0.3048;
// Used as a denominator together with the others: btu / pound is 2326 J/kg, the same number
// MakeKinds writes out for BTU/lb.
constexpr double btu = 1055.05585262;
// Turns a rate per hour into one per second, so btu / hour is about 0.293 W.
constexpr double hour = 3600.0;

// Shared by the two absolute temperature kinds, so both take the same index for the same unit; the
// US system picks °F with index 2 in each.
std::vector<UnitDef> TemperatureUnits() {
  // Kelvin and °R both start at absolute zero and need a factor alone: 300 K is 300 · 9 / 5 = 540
  // °R.
  return {Unit(L"K"), Affine(L"°C", 1.0, 1.0, 273.15, 0.0, {L"degC"}),
          Affine(L"°F", 9.0, 5.0, 273.15, 32.0, {L"degF"}), Unit(L"°R", 9.0, 5.0, {L"degR"})};
}

// The calculator's quantities. Ratios (Mach number, velocity coefficient,
// adiabatic index, emissivity) have kinds of their own without unit, so that no
// unit system scales them; a temperature difference has kelvin-sized units and
// no offset, unlike a temperature.
void AddCalculatorKinds(std::vector<KindDef>& kinds) {
  // A unit larger than the base carries its SI size in den instead of a rounded reciprocal in num:
  // 101325 Pa / 101325 is exactly 1 atm. psi must stay at index 4 for the US system.
  const std::vector<UnitDef> pressure = {Unit(L"Pa"), Unit(L"kPa", 1.0, 1e3), Unit(L"MPa", 1.0, 1e6),
                                         Unit(L"bar", 1.0, 1e5), Unit(L"psi", 1.0, 6894.757293168361),
                                         Unit(L"atm", 1.0, 101325.0)};
  // The cubic foot is divided by 0.3048³, about 0.0283168 m³, so 1 m³ shows as about 35.31 ft³.
  const std::vector<UnitDef> volume = {Unit(L"m³", 1.0, 1.0, {L"m3"}), Unit(L"l", 1e3, 1.0, {L"L"}),
                                       Unit(L"cm³", 1e6, 1.0, {L"cm3"}),
                                       Unit(L"ft³", 1.0, foot * foot * foot, {L"ft3"})};
  // One unit of factor 1 and no exponents; since FindSystem has no entry for these kinds,
  // SystemUnit gives index 0 under both systems.
  auto ratio = [](QJUnitsEnum kind, std::wstring name, int digits) {
    return Kind(kind, std::move(name), digits, {}, {Unit(L"")});
  };
  // Each denominator is the size of one display unit in SI. Where the unit is per °F it carries a
  // factor 1.8, because a kelvin spans 1.8 °F: BTU/(lb·°F) is 2326 · 1.8 = 4186.8 J/(kg·K), and
  // 0.0036 1/K becomes 0.0036 / 1.8 = 0.002 1/°F.
  const std::initializer_list<KindDef> added = {
      Kind(kind_density, L"Density", 3, {1, -3, 0, 0, 0, 0, 0, 0},
           {Unit(L"kg/m³", 1.0, 1.0, {L"kg/m3"}), Unit(L"g/cm³", 1.0, 1e3, {L"g/cm3"}),
            Unit(L"lb/ft³", 1.0, pound / (foot * foot * foot), {L"lb/ft3"})}),
      Kind(kind_dynamic_viscosity, L"Dynamic viscosity", 6, {1, -1, -1, 0, 0, 0, 0, 0},
           {Unit(L"Pa·s", 1.0, 1.0, {L"Pa*s"}), Unit(L"mPa·s", 1e3, 1.0, {L"mPa*s", L"cP"}),
            Unit(L"P", 10.0, 1.0), Unit(L"lb/(ft·s)", 1.0, pound / foot, {L"lb/ft/s"})}),
      Kind(kind_mass, L"Mass", 3, {1, 0, 0, 0, 0, 0, 0, 0},
           {Unit(L"kg"), Unit(L"g", 1e3), Unit(L"t", 1.0, 1e3), Unit(L"lb", 1.0, pound)}),
      Kind(kind_calculator_mass_flow, L"Mass flow", 3, {1, 0, -1, 0, 0, 0, 0, 0},
           {Unit(L"kg/s"), Unit(L"g/s", 1000.0), Unit(L"kg/h", 3600.0), Unit(L"lb/s", 1.0, pound)}),
      Kind(kind_molar_mass, L"Molar mass", 4, {1, 0, 0, 0, 0, -1, 0, 0},
           {Unit(L"kg/mol"), Unit(L"g/mol", 1e3, 1.0, {L"kg/kmol"})}),
      Kind(kind_calculator_pressure, L"Pressure", 3, {1, -1, -2, 0, 0, 0, 0, 0}, pressure),
      Kind(kind_specific_heat, L"Specific heat", 3, {0, 2, -2, 0, -1, 0, 0, 0},
           {Unit(L"J/(kg·K)", 1.0, 1.0, {L"J/kgK"}), Unit(L"kJ/(kg·K)", 1.0, 1e3, {L"kJ/kgK"}),
            Unit(L"BTU/(lb·°F)", 1.0, btu / pound * 1.8, {L"BTU/lbF"})}),
      Kind(kind_heat_flux, L"Heat flux", 3, {1, 0, -3, 0, 0, 0, 0, 0},
           {Unit(L"W/m²", 1.0, 1.0, {L"W/m2"}), Unit(L"kW/m²", 1.0, 1e3, {L"kW/m2"}),
            Unit(L"BTU/(h·ft²)", 1.0, btu / hour / (foot * foot), {L"BTU/hft2"})}),
      Kind(kind_calculator_velocity, L"Velocity", 3, {0, 1, -1, 0, 0, 0, 0, 0},
           {Unit(L"m/s"), Unit(L"km/h", 3.6), Unit(L"ft/s", 1.0, foot)}),
      Kind(kind_thermal_conductivity, L"Thermal conductivity", 4, {1, 1, -3, 0, -1, 0, 0, 0},
           {Unit(L"W/(m·K)", 1.0, 1.0, {L"W/mK"}), Unit(L"BTU/(h·ft·°F)", 1.0, btu / hour / foot * 1.8, {L"BTU/hftF"})}),
      Kind(kind_calculator_volume, L"Volume", 4, {0, 3, 0, 0, 0, 0, 0, 0}, volume),
      Kind(kind_expansion_coefficient, L"Expansion coefficient", 6, {0, 0, 0, 0, -1, 0, 0, 0},
           {Unit(L"1/K"), Unit(L"1/°F", 1.0, 1.8, {L"1/degF"})}),
      ratio(kind_adiabatic_index, L"Adiabatic index", 4),
      ratio(kind_mach, L"Mach number", 4),
      Kind(kind_volume_flow, L"Volume flow", 4, {0, 3, -1, 0, 0, 0, 0, 0},
           {Unit(L"m³/s", 1.0, 1.0, {L"m3/s"}), Unit(L"l/s", 1e3, 1.0, {L"L/s"}),
            Unit(L"m³/h", 3600.0, 1.0, {L"m3/h"}), Unit(L"ft³/min", 60.0, foot * foot * foot, {L"cfm"})}),
      Kind(kind_calculator_heat_transfer_coefficient, L"Heat transfer coefficient", 3, {1, 0, -3, 0, -1, 0, 0, 0},
           {Unit(L"W/(m²·K)", 1.0, 1.0, {L"W/m2K"}), Unit(L"kW/(m²·K)", 1.0, 1e3, {L"kW/m2K"}),
            Unit(L"BTU/(h·ft²·°F)", 1.0, btu / hour / (foot * foot) * 1.8, {L"BTU/hft2F"})}),
      Kind(kind_radiative_temperature, L"Temperature", 2, {0, 0, 0, 0, 1, 0, 0, 0}, TemperatureUnits()),
      ratio(kind_emissivity, L"Emissivity", 3),
      Kind(kind_temperature_difference, L"Temperature difference", 2, {0, 0, 0, 0, 1, 0, 0, 0},
           {Unit(L"K"), Unit(L"°C", 1.0, 1.0, {L"degC"}), Unit(L"°F", 1.8, 1.0, {L"degF", L"°R"})}),
      Kind(kind_gas_constant, L"Universal gas constant", 4, {1, 2, -2, 0, -1, -1, 0, 0},
           {Unit(L"J/(mol·K)", 1.0, 1.0, {L"J/molK"})}),
      Kind(kind_per_mole, L"Avogadro constant", 4, {0, 0, 0, 0, 0, -1, 0, 0}, {Unit(L"1/mol")}),
      Kind(kind_boltzmann, L"Boltzmann constant", 4, {1, 2, -2, 0, -1, 0, 0, 0}, {Unit(L"J/K")}),
      Kind(kind_stefan_boltzmann, L"Stefan-Boltzmann constant", 4, {1, 0, -3, 0, -4, 0, 0, 0},
           {Unit(L"W/(m²·K⁴)", 1.0, 1.0, {L"W/m2K4"})}),
  };
  // The elements of an initializer list are const, so they are copied. Their place does not matter
  // here, since the caller sorts afterwards.
  kinds.insert(kinds.end(), added.begin(), added.end());
}

// Takes and returns the definition by value, so that a table entry can be wrapped in place while
// the helpers that build it stay the same for untrimmed kinds.
KindDef Trimmed(KindDef k) {
  k.trimmed = true;
  return k;
}

// A kind number may occur once only: the sort is not stable, so with two definitions of the same
// number it would be open which one FindKind returns.
std::vector<KindDef> MakeKinds() {
  constexpr double pi = std::numbers::pi;
  // Exponents: kg, m, s, A, K, mol, cd, rad.
  auto angle = [&](QJUnitsEnum kind) {
    // Keeping 180 and pi apart as num and den avoids a rounded factor: pi / 2 · 180 / pi gives
    // 90°.
    return Kind(kind, L"Angle", 3, {0, 0, 0, 0, 0, 0, 0, 1}, {Unit(L"rad"), Unit(L"°", 180.0, pi, {L"deg"})});
  };
  // The name is a parameter because three kinds share these units under different labels; minutes
  // divide by 60, so 90 s show as 1.5 min.
  auto time = [&](QJUnitsEnum kind, std::wstring name) {
    return Kind(kind, std::move(name), 3, {0, 0, 1, 0, 0, 0, 0, 0},
                {Unit(L"s"), Unit(L"ms", 1000.0), Unit(L"min", 1.0, 60.0), Unit(L"h", 1.0, 3600.0)});
  };
  auto area = [&](QJUnitsEnum kind) {
    // The square inch is 0.0254² = 0.00064516 m². It sits at index 3, which the US system names
    // for both area kinds.
    return Kind(kind, L"Area", 3, {0, 2, 0, 0, 0, 0, 0, 0},
                {Unit(L"m²", 1.0, 1.0, {L"m2"}), Unit(L"cm²", 1e4, 1.0, {L"cm2"}),
                 Unit(L"mm²", 1e6, 1.0, {L"mm2"}), Unit(L"in²", 1.0, 0.00064516, {L"in2"})});
  };
  // The entries are grouped for reading, not ordered by number. Within an entry the unit order is
  // fixed by FindSystem, so a new unit belongs at the end of its list.
  std::vector<KindDef> kinds = {
      Kind(kind_none, L"None", 6, {}, {Unit(L"")}),
      Kind(kind_acceleration, L"Acceleration", 3, {0, 1, -2, 0, 0, 0, 0, 0},
           {Unit(L"m/s²", 1.0, 1.0, {L"m/s2"}), Unit(L"ft/s²", 1.0, 0.3048, {L"ft/s2"})}),
      angle(kind_angle_calculator),
      area(kind_area_host),
      Kind(kind_energy, L"Energy", 3, {1, 2, -2, 0, 0, 0, 0, 0},
           {Unit(L"J"), Unit(L"kJ", 1.0, 1e3), Unit(L"Wh", 1.0, 3600.0), Unit(L"BTU", 1.0, 1055.05585262)}),
      Kind(kind_power, L"Power", 3, {1, 2, -3, 0, 0, 0, 0, 0},
           {Unit(L"W"), Unit(L"mW", 1000.0), Unit(L"kW", 1.0, 1000.0)}),
      Kind(kind_length, L"Length", 4, {0, 1, 0, 0, 0, 0, 0, 0},
           {Unit(L"m"), Unit(L"cm", 100.0), Unit(L"mm", 1000.0), Unit(L"µm", 1e6, 1.0, {L"um"}),
            Unit(L"in", 1.0, 0.0254), Unit(L"ft", 1.0, 0.3048)}),
      Kind(kind_temperature, L"Temperature", 2, {0, 0, 0, 0, 1, 0, 0, 0}, TemperatureUnits()),
      time(kind_time, L"Time"),
      Kind(kind_specific_enthalpy, L"Specific enthalpy", 3, {0, 2, -2, 0, 0, 0, 0, 0},
           {Unit(L"J/kg"), Unit(L"kJ/kg", 1.0, 1000.0), Unit(L"BTU/lb", 1.0, 2326.0)}),
      Trimmed(time(kind_cpu_time, L"CPU time")),
      angle(kind_angle),
      Trimmed(Kind(kind_number, L"Number", 6, {}, {Unit(L"")})),
      Kind(kind_thermal_resistance, L"Thermal resistance", 4, {-1, -2, 3, 0, 1, 0, 0, 0}, {Unit(L"K/W")}),
      time(kind_duration, L"Duration"),
      Kind(kind_count, L"Count", 0, {}, {Unit(L"")}),
      Kind(kind_percent, L"Percent", 1, {}, {Unit(L"%")}),
      Kind(kind_thermal_capacitance, L"Thermal capacitance", 4, {1, 2, -2, 0, -1, 0, 0, 0},
           {Unit(L"J/K"), Unit(L"kJ/K", 1.0, 1000.0)}),
      Kind(kind_pressure, L"Pressure", 3, {1, -1, -2, 0, 0, 0, 0, 0},
           {Unit(L"Pa"), Unit(L"kPa", 1.0, 1e3), Unit(L"MPa", 1.0, 1e6), Unit(L"bar", 1.0, 1e5),
            Unit(L"psi", 1.0, 6894.757293168361)}),
      Kind(kind_mass_flow, L"Mass flow", 3, {1, 0, -1, 0, 0, 0, 0, 0},
           {Unit(L"kg/s"), Unit(L"g/s", 1000.0), Unit(L"kg/h", 3600.0), Unit(L"lb/s", 1.0, 0.45359237)}),
      Kind(kind_velocity, L"Velocity", 3, {0, 1, -1, 0, 0, 0, 0, 0},
           {Unit(L"m/s"), Unit(L"km/h", 3.6), Unit(L"ft/s", 1.0, 0.3048)}),
      area(kind_area),
      Kind(kind_volume, L"Volume", 3, {0, 3, 0, 0, 0, 0, 0, 0},
           {Unit(L"m³", 1.0, 1.0, {L"m3"}), Unit(L"l", 1e3, 1.0, {L"L"}), Unit(L"cm³", 1e6, 1.0, {L"cm3"}),
            Unit(L"in³", 1.0, 1.6387064e-5, {L"in3"})}),
      Kind(kind_heat_transfer_coefficient, L"Heat transfer coefficient", 3, {1, 0, -3, 0, -1, 0, 0, 0},
           {Unit(L"W/(m²·K)", 1.0, 1.0, {L"W/m2K"}), Unit(L"kW/(m²·K)", 1.0, 1e3, {L"kW/m2K"})}),
  };
  // Has to come before the sort, or the calculator's kinds would stand out of order and the binary
  // search could miss them.
  AddCalculatorKinds(kinds);
  std::sort(kinds.begin(), kinds.end(), [](const KindDef& a, const KindDef& b) { return a.kind < b.kind; });
  return kinds;
}

}  // namespace

const std::vector<KindDef>& AllKinds() {
  // The language runs this initialization once even when several threads arrive together, and the
  // table is const afterwards, so readers need no lock.
  static const std::vector<KindDef> kinds = MakeKinds();
  return kinds;
}

const KindDef* FindKind(QJUnitsEnum kind) {
  const auto& kinds = AllKinds();
  // Finds the first kind that is not smaller than the one asked for. For an unknown number that is
  // the next larger kind or the end, hence the equality test before a pointer is returned.
  auto it = std::lower_bound(kinds.begin(), kinds.end(), kind,
                             [](const KindDef& def, QJUnitsEnum k) { return def.kind < k; });
  return it != kinds.end() && it->kind == kind ? &*it : nullptr;
}

// Compares exactly, so case matters: "mm" is found and "MM" is not. Aliases lead to the index of
// their unit, as "cP" does to mPa·s at index 1.
int FindUnit(const KindDef& def, std::wstring_view symbol) {
  for (std::size_t i = 0; i < def.units.size(); ++i) {
    const UnitDef& u = def.units[i];
    // Units are tried in order, each with its symbol and then its aliases, so an alias of an
    // earlier unit would win over the same symbol further down. Spellings should be unique within
    // a kind.
    if (u.symbol == symbol) return static_cast<int>(i);
    for (const auto& alias : u.aliases)
      if (alias == symbol) return static_cast<int>(i);
  }
  return -1;
}

const SystemDef* FindSystem(std::wstring_view name) {
  // Each number is a position in the kind's unit list: for length, m, cm, mm, µm, in makes index 4
  // the inch. SI lists nothing and so uses base units throughout, kelvin included. A kind absent
  // from US, such as power, stays in its base unit.
  static const std::vector<SystemDef> systems = {
      {L"SI", {}},
      {L"US",
       {{kind_acceleration, 1},
        {kind_area_host, 3},
        {kind_energy, 3},
        {kind_length, 4},
        {kind_temperature, 2},
        {kind_pressure, 4},
        {kind_mass_flow, 3},
        {kind_velocity, 2},
        {kind_area, 3},
        {kind_volume, 3},
        {kind_density, 2},
        {kind_dynamic_viscosity, 3},
        {kind_mass, 3},
        {kind_calculator_mass_flow, 3},
        {kind_calculator_pressure, 4},
        {kind_specific_heat, 2},
        {kind_heat_flux, 2},
        {kind_calculator_velocity, 2},
        {kind_thermal_conductivity, 1},
        {kind_calculator_volume, 3},
        {kind_expansion_coefficient, 1},
        {kind_volume_flow, 3},
        {kind_calculator_heat_transfer_coefficient, 2},
        {kind_radiative_temperature, 2},
        {kind_temperature_difference, 2}}},
  };
  // The names are compared exactly; the returned pointer leads into the static table and is not
  // the caller's to free.
  for (const auto& s : systems)
    if (s.name == name) return &s;
  return nullptr;
}

int SystemUnit(const SystemDef& system, QJUnitsEnum kind) {
  for (const auto& [k, index] : system.units)
    if (k == kind) return index;
  // A kind without an entry uses its base unit. The same answer comes for an unknown kind, so this
  // function cannot tell whether a kind exists.
  return 0;
}

}  // namespace znq_units::internal
