#include "calculator/materials.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "calculator/catalogue.h"

namespace numaro {

Answer PropertyAnswer(ItemKind kind, std::int32_t property) {
  switch (property) {
    case material::adiabatic_index:
    case material::molar_mass: return kind == ItemKind::gas ? Answer::constant : Answer::none;
    case material::viscosity:
      return kind == ItemKind::gas || kind == ItemKind::liquid ? Answer::constant_or_table : Answer::none;
    case material::specific_heat:
    case material::conductivity: return kind == ItemKind::radiative ? Answer::none : Answer::constant_or_table;
    case material::emissivity: return kind == ItemKind::radiative ? Answer::constant : Answer::none;
    case material::density:
      if (kind == ItemKind::solid) return Answer::constant;
      return kind == ItemKind::liquid || kind == ItemKind::non_newtonian ? Answer::constant_or_table : Answer::none;
    default: return Answer::none;
  }
}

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
double Convert(std::string_view token) {
  // A token that does not convert gives 0, as the database's own texts never do.
  double value = 0.0;
  std::from_chars(token.data(), token.data() + token.size(), value);
  return value;
}
}  // namespace

bool ParseTableText(std::string_view text, std::vector<double>& xs, std::vector<double>& ys) {
  xs.clear();
  ys.clear();
  std::vector<std::string_view> tokens;
  for (std::size_t start = 0;;) {
    const std::size_t sep = text.find('\\', start);
    tokens.push_back(text.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  if (tokens.size() < 2) return true;
  xs.reserve(tokens.size() / 2);
  ys.reserve(tokens.size() / 2);
  for (std::size_t i = 0; i < tokens.size(); i += 2) {
    if (tokens[i].empty()) return true;
    if (i + 1 >= tokens.size() || tokens[i + 1].empty()) return false;
    xs.push_back(Convert(tokens[i]));
    ys.push_back(Convert(tokens[i + 1]));
  }
  return true;
}

int FindTableInterval(double x, const double* values, int n) {
  int lo = 0, hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x < values[mid]) hi = mid;
    else lo = mid;
  }
  return lo;
}

double InterpolateTable(double t, std::string_view text) {
  std::vector<double> x, y;
  ParseTableText(text, x, y);
  const int n = static_cast<int>(x.size());
  if (n == 0) return 0.0;
  if (t <= x[0]) return y[0];
  if (t >= x[static_cast<std::size_t>(n - 1)]) return y[static_cast<std::size_t>(n - 1)];
  const auto i = static_cast<std::size_t>(FindTableInterval(t, x.data(), n));
  return (y[i + 1] - y[i]) / (x[i + 1] - x[i]) * (t - x[i]) + y[i];
}

const MaterialItem* MaterialDatabase::Find(ItemKind kind, std::string_view key) const {
  for (const MaterialItem& item : items)
    if (item.kind == kind && item.key == key) return &item;
  return nullptr;
}

const MaterialDatabase& BuiltInMaterials() {
  using M = MaterialItem;
  auto c = [](double v) { return M::Property{v, false, {}}; };
  auto t = [](double v, std::string table) { return M::Property{v, true, std::move(table)}; };
  static const MaterialDatabase db{{
      {ItemKind::gas, "Air", "Gases", "gas-air", source_product,
       {{material::adiabatic_index, c(1.4)},
        {material::molar_mass, c(0.028965)},
        {material::viscosity, t(1.81e-5, "250\\1.599e-5\\300\\1.846e-5\\400\\2.286e-5\\600\\3.058e-5")},
        {material::specific_heat, t(1005.0, "250\\1003.0\\300\\1005.0\\400\\1013.0\\600\\1051.0")},
        {material::conductivity, t(0.0257, "250\\0.0223\\300\\0.0263\\400\\0.0338\\600\\0.0469")}}},
      {ItemKind::gas, "Nitrogen", "Gases", "gas-n2", source_product,
       {{material::adiabatic_index, c(1.4)},
        {material::molar_mass, c(0.0280134)},
        {material::viscosity, c(1.76e-5)},
        {material::specific_heat, c(1040.0)},
        {material::conductivity, c(0.0259)}}},
      {ItemKind::gas, "Test gas", "Gases\\Mine", "gas-user", source_user,
       {{material::adiabatic_index, c(1.3)}, {material::molar_mass, c(0.044)}}},
      {ItemKind::liquid, "Water", "Liquids", "liquid-water", source_product,
       {{material::viscosity, t(1.0e-3, "275\\1.652e-3\\300\\0.855e-3\\350\\0.365e-3\\370\\0.289e-3")},
        {material::specific_heat, c(4180.0)},
        {material::conductivity, t(0.6, "275\\0.574\\300\\0.613\\350\\0.668")},
        {material::density, t(998.0, "275\\999.9\\300\\996.5\\350\\973.7")}}},
      {ItemKind::solid, "Steel", "Solids", "solid-steel", source_product,
       {{material::specific_heat, c(477.0)},
        {material::conductivity, t(14.9, "300\\14.9\\400\\16.6\\600\\19.8")},
        {material::density, c(7900.0)}}},
      {ItemKind::non_newtonian, "Drilling mud", "Non-Newtonian", "nn-mud", source_external,
       {{material::specific_heat, c(3300.0)}, {material::conductivity, c(0.8)}, {material::density, c(1400.0)}}},
      {ItemKind::radiative, "Oxidised steel", "Surfaces", "rad-steel", source_product,
       {{material::emissivity, t(0.79, "300\\0.79\\800\\0.82")}}},
  }};
  return db;
}

const MaterialDatabase& BuiltInMaterials(std::int32_t selector) {
  if (selector != 1) return BuiltInMaterials();
  using M = MaterialItem;
  auto c = [](double v) { return M::Property{v, false, {}}; };
  auto t = [](double v, std::string table) { return M::Property{v, true, std::move(table)}; };
  static const MaterialDatabase db{{
      {ItemKind::gas, "Carbon dioxide", "Gases", "gas-co2", source_product,
       {{material::adiabatic_index, c(1.289)},
        {material::molar_mass, c(0.04401)},
        {material::viscosity, t(1.49e-5, "250\\1.26e-5\\300\\1.50e-5\\400\\1.94e-5")},
        {material::specific_heat, c(846.0)},
        {material::conductivity, c(0.0166)}}},
      {ItemKind::gas, "Helium", "Gases", "gas-he", source_product,
       {{material::adiabatic_index, c(1.667)},
        {material::molar_mass, c(0.0040026)},
        {material::viscosity, c(1.99e-5)},
        {material::specific_heat, c(5193.0)},
        {material::conductivity, c(0.1513)}}},
      {ItemKind::liquid, "Light oil", "Liquids", "liquid-oil", source_product,
       {{material::viscosity, t(0.03, "280\\0.08\\300\\0.03\\350\\0.008")},
        {material::specific_heat, c(1880.0)},
        {material::conductivity, c(0.145)},
        {material::density, c(870.0)}}},
      {ItemKind::solid, "Aluminium", "Solids", "solid-al", source_product,
       {{material::specific_heat, c(897.0)},
        {material::conductivity, t(237.0, "300\\237.0\\400\\240.0\\600\\231.0")},
        {material::density, c(2700.0)}}},
      {ItemKind::solid, "Copper", "Solids", "solid-cu", source_product,
       {{material::specific_heat, c(385.0)}, {material::conductivity, c(401.0)}, {material::density, c(8960.0)}}},
  }};
  return db;
}

std::optional<double> PropertyValue(const MaterialItem& item, std::int32_t property, double t) {
  const Answer answer = PropertyAnswer(item.kind, property);
  if (answer == Answer::none) return std::nullopt;
  const auto it = item.properties.find(property);
  if (it == item.properties.end()) return std::nullopt;
  if (answer == Answer::constant_or_table && it->second.table) return InterpolateTable(t, it->second.table_text);
  return it->second.constant;
}

}  // namespace numaro
