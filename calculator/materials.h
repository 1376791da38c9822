// What the calculator needs of the engineering database's materials: which item
// kind answers which property and how, read through the database's typed item
// interfaces, the temperature-table text and its interpolation, and the unit kind
// each property's value has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "calculator/catalogue.h"
#include "platform/edb/edb.h"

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

/// Reads "t1\y1\t2\y2…". Each token is a number with or without a unit: temperatures of
/// the temperature kind, values of `value_kind`; a bare number is in the database's units
/// (kelvin for temperatures). False when a temperature has no value after it, or when a
/// token is no value of its kind (the pairs before it are kept).
bool ParseTableText(std::string_view text, std::vector<double>& xs, std::vector<double>& ys,
                    std::int32_t value_kind = kind::number);
/// The value at temperature t, linear between pairs, held at either end; 0 without pairs.
double InterpolateTable(double t, std::string_view text, std::int32_t value_kind = kind::number);
/// The i with values[i] ≤ x < values[i+1] by bisection (equal moves right).
int FindTableInterval(double x, const double* values, int n);

/// The sources the calculator lists.
inline constexpr const char* source_product = "QJ Defined";
inline constexpr const char* source_user = "User Defined";
inline constexpr const char* source_external = "EXTERNAL DATABASE";

/// The typed handle of a database item: empty when the item is empty or of another kind.
template <class Typed>
boost::shared_ptr<Typed> CastItem(const boost::shared_ptr<EDB::IUIItemObject>& item) {
  boost::shared_ptr<Typed> typed;
  boost::any target = &typed;
  if (item) item->Cast(target);
  return typed;
}

/// An item's texts, read through the typed interface of its kind; nothing when the item
/// is not of that kind.
struct ItemTexts {
  std::string name, folder, key, source;
};
std::optional<ItemTexts> ReadItemTexts(const boost::shared_ptr<EDB::IUIItemObject>& item, ItemKind kind);

/// How an item answers a property: not at all, with its constant, or with its table (the
/// item's flag for the property is asked first, then only the call it chooses is made).
struct PropertyReading {
  bool offered = false;
  bool table = false;
  double constant = 0.0;
  std::string table_text;
};
PropertyReading ReadProperty(const boost::shared_ptr<EDB::IUIItemObject>& item, ItemKind kind,
                             std::int32_t property);
/// The reading's value at temperature t (kelvin); nothing when the property is not offered.
std::optional<double> PropertyValue(const PropertyReading& reading, std::int32_t property, double t);
/// The table that a typed temperature recomputes a row from: by kind and property, a
/// radiative surface's emissivity table whatever the property; the item's flag is not
/// asked. Nothing for a pair without a table, or an item of another kind.
std::optional<std::string> TemperatureTable(const boost::shared_ptr<EDB::IUIItemObject>& item, ItemKind kind,
                                            std::int32_t property);
/// A temperature as written in the material dialog: a number in kelvin, or with a unit.
std::optional<double> ReadTemperature(std::string_view text);

}  // namespace numaro
