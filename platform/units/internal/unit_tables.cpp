// The unit tables of the converter: kinds, units and unit systems.
#include "platform/units/internal/unit_tables.h"

#include <algorithm>
#include <numbers>

namespace znq_units::internal {
namespace {

UnitDef Unit(std::wstring symbol, double num = 1.0, double den = 1.0,
             std::vector<std::wstring> aliases = {}) {
  UnitDef u;
  u.symbol = std::move(symbol);
  u.aliases = std::move(aliases);
  u.num = num;
  u.den = den;
  return u;
}

UnitDef Affine(std::wstring symbol, double num, double den, double baseZero, double displayZero,
               std::vector<std::wstring> aliases) {
  UnitDef u = Unit(std::move(symbol), num, den, std::move(aliases));
  u.baseZero = baseZero;
  u.displayZero = displayZero;
  return u;
}

KindDef Kind(QJUnitsEnum kind, std::wstring name, int digits, std::initializer_list<std::int32_t> exps,
             std::vector<UnitDef> units) {
  KindDef k;
  k.kind = kind;
  k.name = std::move(name);
  k.digits = digits;
  std::copy(exps.begin(), exps.end(), k.exponents);
  k.units = std::move(units);
  return k;
}

std::vector<KindDef> MakeKinds() {
  constexpr double pi = std::numbers::pi;
  // Exponents: kg, m, s, A, K, mol, cd, rad.
  auto angle = [&](QJUnitsEnum kind) {
    return Kind(kind, L"Angle", 3, {0, 0, 0, 0, 0, 0, 0, 1}, {Unit(L"rad"), Unit(L"°", 180.0, pi, {L"deg"})});
  };
  auto time = [&](QJUnitsEnum kind, std::wstring name) {
    return Kind(kind, std::move(name), 3, {0, 0, 1, 0, 0, 0, 0, 0},
                {Unit(L"s"), Unit(L"ms", 1000.0), Unit(L"min", 1.0, 60.0), Unit(L"h", 1.0, 3600.0)});
  };
  auto area = [&](QJUnitsEnum kind) {
    return Kind(kind, L"Area", 3, {0, 2, 0, 0, 0, 0, 0, 0},
                {Unit(L"m²", 1.0, 1.0, {L"m2"}), Unit(L"cm²", 1e4, 1.0, {L"cm2"}),
                 Unit(L"mm²", 1e6, 1.0, {L"mm2"}), Unit(L"in²", 1.0, 0.00064516, {L"in2"})});
  };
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
            Unit(L"in", 1.0, 0.0254)}),
      Kind(kind_temperature, L"Temperature", 2, {0, 0, 0, 0, 1, 0, 0, 0},
           {Unit(L"K"), Affine(L"°C", 1.0, 1.0, 273.15, 0.0, {L"degC"}),
            Affine(L"°F", 9.0, 5.0, 273.15, 32.0, {L"degF"})}),
      time(kind_time, L"Time"),
      Kind(kind_specific_enthalpy, L"Specific enthalpy", 3, {0, 2, -2, 0, 0, 0, 0, 0},
           {Unit(L"J/kg"), Unit(L"kJ/kg", 1.0, 1000.0)}),
      angle(kind_angle),
      Kind(kind_number, L"Number", 6, {}, {Unit(L"")}),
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
  std::sort(kinds.begin(), kinds.end(), [](const KindDef& a, const KindDef& b) { return a.kind < b.kind; });
  return kinds;
}

}  // namespace

const std::vector<KindDef>& AllKinds() {
  static const std::vector<KindDef> kinds = MakeKinds();
  return kinds;
}

const KindDef* FindKind(QJUnitsEnum kind) {
  const auto& kinds = AllKinds();
  auto it = std::lower_bound(kinds.begin(), kinds.end(), kind,
                             [](const KindDef& def, QJUnitsEnum k) { return def.kind < k; });
  return it != kinds.end() && it->kind == kind ? &*it : nullptr;
}

int FindUnit(const KindDef& def, std::wstring_view symbol) {
  for (std::size_t i = 0; i < def.units.size(); ++i) {
    const UnitDef& u = def.units[i];
    if (u.symbol == symbol) return static_cast<int>(i);
    for (const auto& alias : u.aliases)
      if (alias == symbol) return static_cast<int>(i);
  }
  return -1;
}

const SystemDef* FindSystem(std::wstring_view name) {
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
        {kind_volume, 3}}},
  };
  for (const auto& s : systems)
    if (s.name == name) return &s;
  return nullptr;
}

int SystemUnit(const SystemDef& system, QJUnitsEnum kind) {
  for (const auto& [k, index] : system.units)
    if (k == kind) return index;
  return 0;
}

}  // namespace znq_units::internal
