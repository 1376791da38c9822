// Whole numbers read from JSON documents. A document may hold any number where a reader wants an
// integer; converting one that is fractional or out of range would be undefined, so readers go
// through these checks and refuse such a value instead. Works with any nlohmann JSON type.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

/// The value as an `Int` when it is a number with an integral value that `Int` holds (1000, 1e3
/// and 1000.0 alike); nothing for a fraction, an overflowing number, or a value of another type.
template <class Int, class Json>
std::optional<Int> JsonInteger(const Json& value) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  if (value.is_number_unsigned()) {
    const auto u = value.template get<std::uint64_t>();
    if (!std::in_range<Int>(u)) return std::nullopt;
    return static_cast<Int>(u);
  }
  if (value.is_number_integer()) {
    const auto i = value.template get<std::int64_t>();
    if (!std::in_range<Int>(i)) return std::nullopt;
    return static_cast<Int>(i);
  }
  if (!value.is_number_float()) return std::nullopt;
  const double d = value.template get<double>();
  // Int's lowest value and its highest plus one are powers of two (or zero): exact as doubles.
  const double below = static_cast<double>(std::numeric_limits<Int>::min());
  const double above = std::ldexp(1.0, std::numeric_limits<Int>::digits);
  if (!(d >= below && d < above) || std::trunc(d) != d) return std::nullopt;
  return static_cast<Int>(d);
}

/// The value as an `Int` the way the JSON library's own integer conversion reads it: a fraction
/// is truncated toward zero (2.9 reads 2) and a Boolean reads 1 or 0. Nothing for a number whose
/// truncation `Int` cannot hold (converting it would be undefined) or a value of another type.
template <class Int, class Json>
std::optional<Int> JsonIntegerTruncated(const Json& value) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  if (value.is_boolean()) return static_cast<Int>(value.template get<bool>() ? 1 : 0);
  if (!value.is_number_float()) return JsonInteger<Int>(value);
  const double d = std::trunc(value.template get<double>());
  const double below = static_cast<double>(std::numeric_limits<Int>::min());
  const double above = std::ldexp(1.0, std::numeric_limits<Int>::digits);
  if (!(d >= below && d < above)) return std::nullopt;
  return static_cast<Int>(d);
}

/// The member `key` of `object` read by JsonInteger; `fallback` when the member is missing (or
/// `object` is no object); nothing when it is present but not such an integer.
template <class Int, class Json>
std::optional<Int> JsonInteger(const Json& object, const char* key, Int fallback) {
  if (!object.is_object()) return fallback;
  const auto it = object.find(key);
  if (it == object.end()) return fallback;
  return JsonInteger<Int>(*it);
}

}  // namespace platform
