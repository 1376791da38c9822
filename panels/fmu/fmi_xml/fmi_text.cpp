// Enumeration texts and locale-free number texts of the model description.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "panels/fmu/fmi_xml/fmi_model.h"

namespace fmi_xml {
namespace {

// The tables are ASCII: the narrow names serve the writer and reader directly, the wide
// texts are widened copies.
template <class E, std::size_t N>
const char* Name(E v, const char* const (&names)[N]) {
  const auto i = static_cast<std::int64_t>(v);
  return i >= 0 && i < static_cast<std::int64_t>(N) ? names[i] : "";
}
template <class E, std::size_t N>
std::wstring Text(E v, const char* const (&names)[N]) {
  const std::string_view n = Name(v, names);
  return std::wstring(n.begin(), n.end());
}
// The name equals the text exactly: the name's characters up to its terminator, compared in
// place without measuring the name first.
bool SameName(std::string_view text, const char* name) {
  std::size_t i = 0;
  for (; i < text.size(); ++i)
    if (name[i] != text[i] || name[i] == '\0') return false;
  return name[i] == '\0';
}
template <class E, std::size_t N>
void MatchName(std::string_view text, E& v, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameName(text, names[i])) {
      v = static_cast<E>(i);
      return;
    }
}
// The same for a terminated text: the name's characters and then the text's terminator.
bool SameTerminatedName(const char* text, const char* name) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i)
    if (text[i] != name[i]) return false;
  return text[i] == '\0';
}
template <class E, std::size_t N>
void MatchTerminatedName(const char* text, E& v, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameTerminatedName(text, names[i])) {
      v = static_cast<E>(i);
      return;
    }
}
template <class E, std::size_t N>
void Match(const std::wstring& text, E& v, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (std::equal(text.begin(), text.end(), names[i], names[i] + std::strlen(names[i]),
                   [](wchar_t a, char b) { return a == static_cast<unsigned char>(b); })) {
      v = static_cast<E>(i);
      return;
    }
}

const char* const kKinds[] = {"Real", "Integer", "Boolean", "String", "Enumeration"};
const char* const kCausalities[] = {"parameter", "calculatedParameter", "input",
                                       "output",    "local",               "independent"};
const char* const kVariabilities[] = {"constant", "fixed", "tunable", "discrete", "continuous"};
const char* const kInitials[] = {"exact", "approx", "calculated"};
const char* const kConventions[] = {"flat", "structured"};
const char* const kDependencies[] = {"dependent", "constant", "fixed", "tunable", "discrete"};

// The ASCII part of a wide text (numbers hold nothing else), stopping at the first other one.
std::string Narrow(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c <= 0 || c > 0x7F) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Leading blanks, a sign and digits as a 64-bit value clamped to +-2^40 (beyond every 32-bit use).
std::int64_t ParseInteger(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kCap = std::int64_t{1} << 40;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = std::min(kCap, value * 10 + (s[i] - '0'));
  return negative ? -value : value;
}

}  // namespace

std::wstring to_text(TypeKind_t v) { return Text(v, kKinds); }
std::wstring to_text(Causality_t v) { return Text(v, kCausalities); }
std::wstring to_text(Variability_t v) { return Text(v, kVariabilities); }
std::wstring to_text(Initial_t v) { return Text(v, kInitials); }
std::wstring to_text(VariableNamingConvention_t v) { return Text(v, kConventions); }
std::wstring to_text(DependenciesKind_t v) { return Text(v, kDependencies); }
std::wstring to_text(bool v) { return v ? L"true" : L"false"; }

void from_text(const std::wstring& text, Causality_t& v) { Match(text, v, kCausalities); }
void from_text(const std::wstring& text, Variability_t& v) { Match(text, v, kVariabilities); }
void from_text(const std::wstring& text, Initial_t& v) { Match(text, v, kInitials); }
void from_text(const std::wstring& text, VariableNamingConvention_t& v) { Match(text, v, kConventions); }
void from_text(const std::wstring& text, DependenciesKind_t& v) { Match(text, v, kDependencies); }
void from_text(const std::wstring& text, bool& v) { v = text == L"true"; }

const char* name_of(TypeKind_t v) { return Name(v, kKinds); }
const char* name_of(Causality_t v) { return Name(v, kCausalities); }
const char* name_of(Variability_t v) { return Name(v, kVariabilities); }
const char* name_of(Initial_t v) { return Name(v, kInitials); }
const char* name_of(VariableNamingConvention_t v) { return Name(v, kConventions); }
const char* name_of(DependenciesKind_t v) { return Name(v, kDependencies); }
void from_name(std::string_view text, Causality_t& v) { MatchName(text, v, kCausalities); }
void from_name(std::string_view text, Variability_t& v) { MatchName(text, v, kVariabilities); }
void from_name(std::string_view text, Initial_t& v) { MatchName(text, v, kInitials); }
void from_name(std::string_view text, VariableNamingConvention_t& v) { MatchName(text, v, kConventions); }
void from_name(std::string_view text, DependenciesKind_t& v) { MatchName(text, v, kDependencies); }
void from_name(const char* text, Causality_t& v) { MatchTerminatedName(text, v, kCausalities); }
void from_name(const char* text, Variability_t& v) { MatchTerminatedName(text, v, kVariabilities); }
void from_name(const char* text, Initial_t& v) { MatchTerminatedName(text, v, kInitials); }
void from_name(const char* text, VariableNamingConvention_t& v) { MatchTerminatedName(text, v, kConventions); }
void from_name(const char* text, DependenciesKind_t& v) { MatchTerminatedName(text, v, kDependencies); }

std::int32_t parse_int(const std::wstring& text) {
  const std::int64_t v = ParseInteger(Narrow(text));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t parse_unsigned(const std::wstring& text) { return parse_unsigned(Narrow(text).c_str()); }

std::int32_t parse_int(const char* text) {
  const std::int64_t v = ParseInteger(text);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

namespace {
// A whole text of the plain form [-]digits[.digits]. With at most 15 digits: the digits as an
// integer, divided by a power of ten. Both are exact doubles, so the one rounding of the
// division gives the nearest double, as a full conversion would. With more (the shortest text
// of many doubles has 16 or 17): the full conversion of just these characters, whose end the
// scan has found. False for any other form, and for a value out of range.
bool ParsePlainDecimal(const char* text, double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  // The integer and the fractional digits in loops of their own, with nothing else to test
  // per character; past 15 digits the running integer is not used.
  std::uint64_t digits = 0;
  const char* const whole = p;
  for (; *p >= '0' && *p <= '9'; ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  const std::ptrdiff_t count = p - whole;
  if (count == 0) return false;
  std::ptrdiff_t decimals = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    for (; *p >= '0' && *p <= '9'; ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    decimals = p - fraction;
    if (decimals == 0) return false;
  }
  if (*p != '\0') return false;
  if (count + decimals > 15) {
    const auto r = std::from_chars(text, p, value);
    return r.ec == std::errc() && r.ptr == p;
  }
  const double v = static_cast<double>(digits) / kPowers[decimals];
  value = negative ? -v : v;
  return true;
}
}  // namespace

double parse_double(const char* text) {
  double v = 0;
  if (ParsePlainDecimal(text, v)) return v;
  return parse_double_prefix(text, v) ? v : 0.0;
}

std::uint32_t parse_unsigned(const char* text) {
  // The usual form, one to nine digits and nothing else, read in one pass.
  std::uint32_t plain = 0;
  int count = 0;
  for (; count < 10 && text[count] >= '0' && text[count] <= '9'; ++count)
    plain = plain * 10 + static_cast<std::uint32_t>(text[count] - '0');
  if (count > 0 && count < 10 && text[count] == '\0') return plain;
  const std::int64_t v = ParseInteger(text);
  if (v < 0) {
    // A negative text is the signed form of a large reference ("-1" is 4294967295).
    if (v < std::numeric_limits<std::int32_t>::min()) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  }
  return static_cast<std::uint32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

bool parse_double_prefix(std::string_view text, double& value, std::size_t* used) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const bool plus = i < text.size() && text[i] == '+';
  if (plus) ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // A sign after "+" is no number.
  if (plus && first < last && *first == '-') return false;
  double v = 0;
  const auto r = std::from_chars(first, last, v);
  if (r.ec == std::errc::invalid_argument) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too large keeps its sign as an infinity, too small becomes 0.
    const std::string number(first, r.ptr);
    const auto e = number.find_first_of("eE");
    const bool tiny = e != std::string::npos && number.find('-', e) != std::string::npos;
    v = tiny ? 0.0 : (*first == '-' ? -HUGE_VAL : HUGE_VAL);
  }
  value = v;
  if (used) *used = static_cast<std::size_t>(r.ptr - text.data());
  return true;
}

double parse_double(const std::wstring& text) {
  double v = 0;
  return parse_double_prefix(Narrow(text), v) ? v : 0.0;
}

std::wstring format_int(std::int32_t v) { return std::to_wstring(v); }
std::wstring format_unsigned(std::uint32_t v) { return std::to_wstring(v); }

std::string format_double_narrow(double v) {
  // The schema's spellings of the special values.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::wstring format_double(double v) {
  const std::string s = format_double_narrow(v);
  return std::wstring(s.begin(), s.end());
}

}  // namespace fmi_xml
