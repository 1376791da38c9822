// Text forms of the values of the project settings tree: how numbers are
// written and which texts read back as numbers. Independent of the process's
// locale: "." is always the decimal point and there is no digit grouping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace settings_text {

/// "0" or "1".
std::wstring FormatBool(bool value);
/// Decimal digits, "-" before a negative value.
std::wstring FormatInt64(std::int64_t value);
std::wstring FormatUInt64(std::uint64_t value);
/// The C library's "%.17g" with "." as decimal point; "nan", "inf", with "-" when the sign bit is set.
std::wstring FormatDouble(double value);

/// An optional "+" or "-", then decimal digits, nothing else, inside the int range.
std::optional<int> ParseInt(std::wstring_view text);
/// The same inside the signed 64-bit range.
std::optional<std::int64_t> ParseInt64(std::wstring_view text);
/// An optional sign and decimal digits up to 2^64-1; "-" gives the negation modulo 2^64.
std::optional<std::uint64_t> ParseUInt64(std::wstring_view text);
/// The whole text as a double: optional sign, then "nan" (optionally followed by
/// "(...)"), "inf" or "infinity" in any case, or a decimal number with "." and an
/// optional exponent. No blanks, no digit grouping; out-of-range numbers fail.
std::optional<double> ParseDouble(std::wstring_view text);

}  // namespace settings_text
