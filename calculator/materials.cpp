/*
 * Turns a database item into property values at a temperature, in steps that keep no state between
 * calls. ReadProperty takes the item to its typed interface and returns a reading that holds
 * either a number or a table's text. PropertyValue then needs just that reading, the property and
 * a temperature, and parses and interpolates the text on each call. TemperatureTable is a separate
 * way to the table text that passes by the reading. The kind and property switches here describe
 * the same pairs several times over, so a property added to one has to be added to the others.
 */
#include "calculator/materials.h"

#include <string>

#include "calculator/catalogue.h"
#include "platform/base/text.h"

namespace numaro {

// Decides from kind and property alone, without an item, so it can be asked before one is chosen.
// Its cases mirror ReadProperty: constant where that calls Constant, constant_or_table where it
// calls Either. If the two drift apart, a property is announced in one form and read in another.
Answer PropertyAnswer(ItemKind kind, std::int32_t property) {
  switch (property) {
    case material::adiabatic_index:
    case material::molar_mass: return kind == ItemKind::gas ? Answer::constant : Answer::none;
    case material::viscosity:
      return kind == ItemKind::gas || kind == ItemKind::liquid ? Answer::constant_or_table : Answer::none;
    case material::specific_heat:
    // Excludes the radiative kind instead of listing the others, so a kind added to ItemKind is
    // answered constant_or_table here until this line is changed.
    case material::conductivity: return kind == ItemKind::radiative ? Answer::none : Answer::constant_or_table;
    case material::emissivity: return kind == ItemKind::radiative ? Answer::constant : Answer::none;
    case material::density:
      if (kind == ItemKind::solid) return Answer::constant;
      return kind == ItemKind::liquid || kind == ItemKind::non_newtonian ? Answer::constant_or_table : Answer::none;
    default: return Answer::none;
  }
}

// PropertyValue passes this kind on to the table parser, so it decides which units the value
// tokens of a property's table may carry. A property outside the list gets the plain number kind.
std::int32_t PropertyUnitKind(std::int32_t property) {
  switch (property) {
    case material::adiabatic_index: return kind::adiabatic_index;
    case material::molar_mass: return kind::molar_mass;
    case material::viscosity: return kind::dynamic_viscosity;
    case material::specific_heat: return kind::specific_heat;
    case material::conductivity: return kind::thermal_conductivity;
    case material::emissivity: return kind::emissivity;
    case material::density: return kind::density;
    default: return kind::number;
  }
}

namespace {
// A token of a table: a number with or without a unit of its kind.
std::optional<double> Convert(std::string_view token, std::int32_t unit_kind) {
  double value = 0.0;
  if (!EDB::ReadValue(platform::FromUtf8(token), unit_kind, value)) return std::nullopt;
  return value;
}
}  // namespace

// Both vectors are emptied first, so earlier contents never mix with the new pairs, and they have
// equal length at every return. The tokens are views into the text and are used up before the call
// ends.
bool ParseTableText(std::string_view text, std::vector<double>& xs, std::vector<double>& ys,
                    std::int32_t value_kind) {
  xs.clear();
  ys.clear();
  std::vector<std::string_view> tokens;
  // Splits at each backslash and keeps empty pieces: "300\1\" gives "300", "1" and an empty third
  // token. A text without a separator, even an empty one, gives one token.
  for (std::size_t start = 0;;) {
    const std::size_t sep = text.find('\\', start);
    tokens.push_back(text.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  // A single token makes no pair, so it counts as a table without pairs, not as a failure.
  if (tokens.size() < 2) return true;
  xs.reserve(tokens.size() / 2);
  ys.reserve(tokens.size() / 2);
  for (std::size_t i = 0; i < tokens.size(); i += 2) {
    // An empty temperature ends the table normally, which is how a trailing separator is accepted.
    // Tokens after it are not looked at.
    if (tokens[i].empty()) return true;
    // The index test comes first because the token count can be odd: "300\1\400" has no token 3 to
    // look at.
    if (i + 1 >= tokens.size() || tokens[i + 1].empty()) return false;
    // Both halves are converted before either is stored, so a bad value cannot leave a temperature
    // without its partner.
    const auto t = Convert(tokens[i], kind::temperature);
    const auto y = Convert(tokens[i + 1], value_kind);
    if (!t || !y) return false;  // the table ends before a token that is no value
    xs.push_back(*t);
    ys.push_back(*y);
  }
  return true;
}

// Needs ascending values. Position n stands for an end above every x and is never read, since mid
// stays strictly between lo and hi. For {300, 400, 500} and x = 400, mid 1 moves lo to 1, mid 2
// moves hi to 2, and the result is 1. An x below the first value gives 0, one at or above the last
// gives n - 1.
int FindTableInterval(double x, const double* values, int n) {
  int lo = 0, hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x < values[mid]) hi = mid;
    else lo = mid;
  }
  return lo;
}

double InterpolateTable(double t, std::string_view text, std::int32_t value_kind) {
  std::vector<double> x, y;
  // The result is not tested: pairs read before a bad token still serve.
  ParseTableText(text, x, y, value_kind);
  const int n = static_cast<int>(x.size());
  if (n == 0) return 0.0;
  // The two end tests also guard the search below. For t strictly between the ends the interval
  // found is at most n - 2, so i + 1 exists, and x[i] ≤ t < x[i + 1] keeps the divisor above zero
  // even when a temperature is repeated.
  if (t <= x[0]) return y[0];
  if (t >= x[static_cast<std::size_t>(n - 1)]) return y[static_cast<std::size_t>(n - 1)];
  const auto i = static_cast<std::size_t>(FindTableInterval(t, x.data(), n));
  // With pairs (300, 10) and (400, 20), t = 325 gives 10 / 100 · 25 + 10 = 12.5.
  return (y[i + 1] - y[i]) / (x[i + 1] - x[i]) * (t - x[i]) + y[i];
}

std::optional<ItemTexts> ReadItemTexts(const boost::shared_ptr<EDB::IUIItemObject>& item, ItemKind kind) {
  // One generic body serves all the typed interfaces; an empty handle from CastItem, meaning an
  // item of another kind, becomes nothing here.
  auto read = [](const auto& typed) -> std::optional<ItemTexts> {
    if (!typed) return std::nullopt;
    return ItemTexts{platform::ToUtf8(typed->GetName().str()), platform::ToUtf8(typed->GetFolder(0).str()),
                     platform::ToUtf8(typed->GetKey().str()), platform::ToUtf8(typed->GetSource().str())};
  };
  switch (kind) {
    case ItemKind::gas:
      return read(CastItem<EDB::IUIGas>(item));
    case ItemKind::liquid:
      return read(CastItem<EDB::IUILiquid>(item));
    case ItemKind::non_newtonian:
      return read(CastItem<EDB::IUINonNewtonian>(item));
    case ItemKind::solid:
      return read(CastItem<EDB::IUISolid>(item));
    case ItemKind::radiative:
      return read(CastItem<EDB::IUIRadiative>(item));
  }
  return std::nullopt;
}

namespace {
PropertyReading Constant(double value) { return {true, false, value, {}}; }
// The flag first; then the constant or the table, whichever it names.
template <class Item>
PropertyReading Either(Item& item, bool (Item::*flag)(), double (Item::*value)(),
                       CZNQString (Item::*table)()) {
  // The constant's 0.0 is a filler when the table is chosen; readers must look at the table flag
  // first.
  if ((item.*flag)()) return {true, true, 0.0, platform::ToUtf8((item.*table)().str())};
  return Constant((item.*value)());
}
}  // namespace

// The kind picks the interface and the property picks the getter. A failed cast or an unlisted
// property leaves the switch and reaches the empty reading at the end, so both look the same to
// the caller.
PropertyReading ReadProperty(const boost::shared_ptr<EDB::IUIItemObject>& item, ItemKind kind,
                             std::int32_t property) {
  switch (kind) {
    case ItemKind::gas:
      if (auto gas = CastItem<EDB::IUIGas>(item)) {
        switch (property) {
          case material::adiabatic_index:
            return Constant(gas->GetAdiabaticIndex());
          case material::molar_mass:
            return Constant(gas->GetMolarMass());
          case material::viscosity:
            return Either(*gas, &EDB::IUIGas::IsViscosityTable, &EDB::IUIGas::GetViscosity,
                          &EDB::IUIGas::GetViscosityTable);
          case material::specific_heat:
            return Either(*gas, &EDB::IUIGas::IsSpecificHeatTable, &EDB::IUIGas::GetSpecificHeat,
                          &EDB::IUIGas::GetSpecificHeatTable);
          case material::conductivity:
            return Either(*gas, &EDB::IUIGas::IsConductivityTable, &EDB::IUIGas::GetConductivity,
                          &EDB::IUIGas::GetConductivityTable);
          default:
            break;
        }
      }
      break;
    case ItemKind::liquid:
      if (auto liquid = CastItem<EDB::IUILiquid>(item)) {
        switch (property) {
          case material::viscosity:
            return Either(*liquid, &EDB::IUILiquid::IsViscosityTable, &EDB::IUILiquid::GetViscosity,
                          &EDB::IUILiquid::GetViscosityTable);
          case material::specific_heat:
            return Either(*liquid, &EDB::IUILiquid::IsSpecificHeatTable, &EDB::IUILiquid::GetSpecificHeat,
                          &EDB::IUILiquid::GetSpecificHeatTable);
          case material::conductivity:
            return Either(*liquid, &EDB::IUILiquid::IsConductivityTable, &EDB::IUILiquid::GetConductivity,
                          &EDB::IUILiquid::GetConductivityTable);
          case material::density:
            return Either(*liquid, &EDB::IUILiquid::IsDensityTable, &EDB::IUILiquid::GetDensity,
                          &EDB::IUILiquid::GetDensityTable);
          default:
            break;
        }
      }
      break;
    case ItemKind::non_newtonian:
      if (auto nn = CastItem<EDB::IUINonNewtonian>(item)) {
        switch (property) {
          case material::specific_heat:
            return Either(*nn, &EDB::IUINonNewtonian::IsSpecificHeatTable,
                          &EDB::IUINonNewtonian::GetSpecificHeat,
                          &EDB::IUINonNewtonian::GetSpecificHeatTable);
          case material::conductivity:
            return Either(*nn, &EDB::IUINonNewtonian::IsConductivityTable,
                          &EDB::IUINonNewtonian::GetConductivity,
                          &EDB::IUINonNewtonian::GetConductivityTable);
          case material::density:
            return Either(*nn, &EDB::IUINonNewtonian::IsDensityTable, &EDB::IUINonNewtonian::GetDensity,
                          &EDB::IUINonNewtonian::GetDensityTable);
          default:
            break;
        }
      }
      break;
    case ItemKind::solid:
      if (auto solid = CastItem<EDB::IUISolid>(item)) {
        switch (property) {
          // Each property's own flag decides, the specific heat's too.
          case material::specific_heat:
            return Either(*solid, &EDB::IUISolid::IsSpecificHeatTable, &EDB::IUISolid::GetSpecificHeat,
                          &EDB::IUISolid::GetSpecificHeatTable);
          case material::conductivity:
            return Either(*solid, &EDB::IUISolid::IsConductivityTable, &EDB::IUISolid::GetConductivity,
                          &EDB::IUISolid::GetConductivityTable);
          case material::density:
            // No flag is asked for a solid's density, in line with PropertyAnswer, which gives it
            // as a constant.
            return Constant(solid->GetDensity());
          default:
            break;
        }
      }
      break;
    case ItemKind::radiative:
      if (auto surface = CastItem<EDB::IUIRadiative>(item); surface && property == material::emissivity)
        return Constant(surface->GetEmissivity());
      break;
  }
  // A default reading has offered false, which PropertyValue turns into nothing.
  return {};
}

// The property must be the one the reading was made for, since it sets the unit kind of the
// table's values. An offered table without pairs yields 0, not nothing, and a constant ignores t.
std::optional<double> PropertyValue(const PropertyReading& reading, std::int32_t property, double t) {
  if (!reading.offered) return std::nullopt;
  if (reading.table) return InterpolateTable(t, reading.table_text, PropertyUnitKind(property));
  return reading.constant;
}

std::optional<std::string> TemperatureTable(const boost::shared_ptr<EDB::IUIItemObject>& item, ItemKind kind,
                                            std::int32_t property) {
  // Wraps even an empty table text, so an empty optional means that the pair has no table or the
  // cast failed, never that the table is blank.
  auto text = [](const CZNQString& table) {
    return std::optional<std::string>(platform::ToUtf8(table.str()));
  };
  switch (kind) {
    case ItemKind::gas:
      if (auto gas = CastItem<EDB::IUIGas>(item)) {
        if (property == material::viscosity) return text(gas->GetViscosityTable());
        if (property == material::specific_heat) return text(gas->GetSpecificHeatTable());
        if (property == material::conductivity) return text(gas->GetConductivityTable());
      }
      break;
    case ItemKind::liquid:
      if (auto liquid = CastItem<EDB::IUILiquid>(item)) {
        if (property == material::viscosity) return text(liquid->GetViscosityTable());
        if (property == material::specific_heat) return text(liquid->GetSpecificHeatTable());
        if (property == material::conductivity) return text(liquid->GetConductivityTable());
        if (property == material::density) return text(liquid->GetDensityTable());
      }
      break;
    case ItemKind::solid:
      // Density is left out because a solid has it as a constant; asking for it falls through to
      // nothing.
      if (auto solid = CastItem<EDB::IUISolid>(item)) {
        if (property == material::specific_heat) return text(solid->GetSpecificHeatTable());
        if (property == material::conductivity) return text(solid->GetConductivityTable());
      }
      break;
    case ItemKind::non_newtonian:
      if (auto nn = CastItem<EDB::IUINonNewtonian>(item)) {
        if (property == material::specific_heat) return text(nn->GetSpecificHeatTable());
        if (property == material::conductivity) return text(nn->GetConductivityTable());
        if (property == material::density) return text(nn->GetDensityTable());
      }
      break;
    case ItemKind::radiative:
      if (auto surface = CastItem<EDB::IUIRadiative>(item)) return text(surface->GetEmissivityTable());
      break;
  }
  return std::nullopt;
}

// Goes through the same conversion as a table's temperature tokens, so typed text and tables
// accept the same forms and land in the same unit.
std::optional<double> ReadTemperature(std::string_view text) { return Convert(text, kind::temperature); }

}  // namespace numaro
