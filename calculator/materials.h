// What the calculator needs of the engineering database's materials: which item
// kind answers which property and how, the temperature-table text and its
// interpolation, and the unit kind each property's value has.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace numaro {

/// Item kinds, by the code the database's item lists are asked with.
enum class ItemKind : int { gas = 0, liquid = 1, non_newtonian = 2, solid = 3, radiative = 7 };

/// How an item kind answers a property: not at all, with a constant, or with a
/// constant or a temperature table as the item's flag says.
enum class Answer { none, constant, constant_or_table };
Answer PropertyAnswer(ItemKind kind, std::int32_t property);

/// The unit kind of a property's value: the ratio of specific heats is the
/// adiabatic index's kind, never thermal conductivity's.
std::int32_t PropertyUnitKind(std::int32_t property);

/// Reads "t1\y1\t2\y2…"; false when a temperature has no value after it.
bool ParseTableText(std::string_view text, std::vector<double>& xs, std::vector<double>& ys);
/// The value at temperature t, linear between pairs, held at either end; 0 without pairs.
double InterpolateTable(double t, std::string_view text);
/// The i with values[i] ≤ x < values[i+1] by bisection (equal moves right).
int FindTableInterval(double x, const double* values, int n);

/// One item of the engineering database: values in the database's own units
/// (the calculator's base units), each a constant or a temperature table.
struct MaterialItem {
  struct Property {
    double constant = 0.0;
    bool table = false;        // the table answers instead of the constant
    std::string table_text;    // "t1\y1\t2\y2…"
  };
  ItemKind kind = ItemKind::gas;
  std::string name, folder, key, source;
  std::map<std::int32_t, Property> properties;  // by material property code
};

/// The sources the calculator lists.
inline constexpr const char* source_product = "QJ Defined";
inline constexpr const char* source_user = "User Defined";
inline constexpr const char* source_external = "EXTERNAL DATABASE";

/// The database the calculator reads materials from: the items of every kind.
struct MaterialDatabase {
  std::vector<MaterialItem> items;
  const MaterialItem* Find(ItemKind kind, std::string_view key) const;
};
/// The database shipped with the calculator.
const MaterialDatabase& BuiltInMaterials();
/// The database the command line's selector chooses: 1 the process-plant database
/// (refrigerants, oils and light alloys), any other number the shipped one.
const MaterialDatabase& BuiltInMaterials(std::int32_t selector);

/// The value of a property for an item at temperature t (kelvin): the constant, or
/// the table's value when the item's flag for that property says so; nothing when
/// the item's kind does not offer the property. Each property's own flag decides.
std::optional<double> PropertyValue(const MaterialItem& item, std::int32_t property, double t);

}  // namespace numaro
