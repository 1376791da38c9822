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

}  // namespace numaro
