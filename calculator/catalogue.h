// The formula catalogue: every kind's parameters (column, label, symbol,
// expression text, unit kind, material property, preset) and its closed forms.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calculator/formula.h"

namespace numaro {

/// Unit kinds: quantity codes of the units converter. 42 is never converted.
namespace kind {
inline constexpr std::int32_t acceleration = 1;
inline constexpr std::int32_t angle = 2;
inline constexpr std::int32_t area = 3;
inline constexpr std::int32_t density = 4;
inline constexpr std::int32_t dynamic_viscosity = 5;
inline constexpr std::int32_t specific_energy = 24;  // J/kg; the converter's 6 is energy (J)
inline constexpr std::int32_t length = 10;
inline constexpr std::int32_t module_output = 11;  // the discharge table's mass
inline constexpr std::int32_t mass_flow = 12;
inline constexpr std::int32_t molar_mass = 13;
inline constexpr std::int32_t pressure = 14;
inline constexpr std::int32_t specific_heat = 17;
inline constexpr std::int32_t heat_flux = 18;
inline constexpr std::int32_t velocity = 19;
inline constexpr std::int32_t temperature = 20;
inline constexpr std::int32_t thermal_conductivity = 21;
inline constexpr std::int32_t time = 22;
inline constexpr std::int32_t module_volume = 26;
inline constexpr std::int32_t expansion_coefficient = 27;
inline constexpr std::int32_t adiabatic_index = 31;
inline constexpr std::int32_t mach = 33;  // Mach number and velocity coefficient
inline constexpr std::int32_t volume_flow = 35;
inline constexpr std::int32_t heat_transfer_coefficient = 38;
inline constexpr std::int32_t number = 42;
inline constexpr std::int32_t radiative_temperature = 43;
inline constexpr std::int32_t emissivity = 44;
/// A temperature difference: kelvin-sized, converted by scale alone, never by offset.
inline constexpr std::int32_t temperature_difference = 47;
inline constexpr std::int32_t universal_gas_constant = 58;
inline constexpr std::int32_t avogadro = 59;
inline constexpr std::int32_t boltzmann = 60;
inline constexpr std::int32_t stefan_boltzmann = 61;
}  // namespace kind

/// Material property codes a parameter can take from the database.
namespace material {
inline constexpr std::int32_t none = 0;
inline constexpr std::int32_t adiabatic_index = 1;
inline constexpr std::int32_t molar_mass = 2;
inline constexpr std::int32_t viscosity = 3;
inline constexpr std::int32_t specific_heat = 4;
inline constexpr std::int32_t conductivity = 5;
inline constexpr std::int32_t emissivity = 6;
inline constexpr std::int32_t density = 7;
}  // namespace material

/// Computes one parameter (by list index) from the values of all, in list order.
using SolveFn = double (*)(int index, const double* v);

struct ParameterLayout {
  std::int32_t col;
  /// The label's string id in the calculator's resource library.
  std::int32_t label_id;
  /// The label's text in the library as built; stands in when the library cannot be loaded.
  const char* label;
  const char* symbol;
  const char* expression;
  std::int32_t unit_kind;
  std::int32_t material;
  std::optional<double> preset;
};

struct FormulaKind {
  const char* class_name;
  /// The title's string id in the calculator's resource library.
  std::int32_t title_id;
  /// The title's text in the library as built; stands in when the library cannot be loaded.
  const char* title;
  std::span<const ParameterLayout> params;
  SolveFn solve;
  /// Per list index, where the solver's body is plain arithmetic on the values, that body as
  /// text: list indices and the operators + - * /, computed left to right exactly as the solver
  /// computes it ("1*2/3" is v[1]·v[2]/v[3]). Empty or null: the solver computes otherwise.
  std::span<const char* const> folds;
};

/// A solver's body as a left fold of IEEE operations over the values: v[first], then for each
/// step `value = value op v[index]`. The same operations in the same order give the same bits,
/// so code that does them in registers stands in for the call.
struct SolveFold {
  struct Step {
    char op;  // + - * /
    std::uint8_t index;
  };
  std::uint8_t first = 0;
  std::uint8_t count = 0;
  Step steps[16] = {};
};
/// The fold of kind's solver for list index `index`, or nullopt where it has none.
std::optional<SolveFold> FoldOf(const FormulaKind& kind, int index);

/// Every formula kind, in the catalogue's order.
std::span<const FormulaKind* const> AllKinds();
const FormulaKind* FindKindByClass(std::string_view class_name);
/// The kind whose title (KindTitle) is title.
const FormulaKind* FindKindByTitle(std::string_view title);
/// The kind's title from the calculator's resource library, UTF-8 (the built-in text when the
/// library or the string is missing). The picker and the view know a kind by it.
std::string KindTitle(const FormulaKind& kind);
/// A text of the resource library by id, UTF-8; empty when the library or the id is missing.
std::string ResourceText(std::int32_t id);
/// The library's text `id`, or `built_in` when the library or the string is missing.
std::string ResourceTextOr(std::int32_t id, const char* built_in);
/// The calculator's resource library's file name.
inline constexpr const wchar_t* resource_library = L"qjcres.dll";
/// A new formula of a kind at a header row, parameters as the catalogue builds them.
std::unique_ptr<CFormula> MakeFormula(const FormulaKind& kind, std::int32_t row);

/// Module texts.
inline constexpr const char* module_class_name = "CModuleG";
inline constexpr std::int32_t module_title_id = 61655;
inline constexpr const char* module_title = "Vessel discharge";
/// The module kind's title as KindTitle gives a formula's.
std::string ModuleTitle();
std::unique_ptr<CModuleG> MakeModule(std::int32_t row);

}  // namespace numaro
