// Locale-independent number texts of the settings tree (std::to_chars and
// std::from_chars never consult the process's locale).
#include "fileio/project_settings_text_forms.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace settings_text {
namespace {

std::wstring Widen(const char* first, const char* last) { return std::wstring(first, last); }

template <class I>
std::wstring FormatInteger(I value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return Widen(buf, r.ptr);
}

// The text as ASCII, kept inline when short (a number's text always is): a load parses
// numbers by the hundred thousand, and a heap copy of each cost more than the parse.
class Narrow {
 public:
  explicit Narrow(std::wstring_view text) {
    char* out = m_inline;
    if (text.size() > sizeof m_inline) {
      m_long.resize(text.size());
      out = m_long.data();
    }
    for (const wchar_t c : text) {
      if (c <= 0 || c >= 0x80) return;
      *out++ = static_cast<char>(c);
    }
    m_text = std::string_view(text.size() > sizeof m_inline ? m_long.data() : m_inline, text.size());
    m_ascii = true;
  }
  Narrow(const Narrow&) = delete;
  Narrow& operator=(const Narrow&) = delete;
  /// False when the text held a character outside ASCII (or a null).
  explicit operator bool() const { return m_ascii; }
  std::string_view operator*() const { return m_text; }
  const std::string_view* operator->() const { return &m_text; }

 private:
  char m_inline[48];
  std::string m_long;
  std::string_view m_text;
  bool m_ascii = false;
};

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Splits an optional leading sign off; true when it was "-".
bool TakeSign(std::string_view& s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    const bool negative = s[0] == '-';
    s.remove_prefix(1);
    return negative;
  }
  return false;
}

// Magnitude of a run of decimal digits; nullopt when past 2^64-1.
std::optional<std::uint64_t> Magnitude(std::string_view digits) {
  if (!IsDigits(digits)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

struct Integer {
  bool negative;
  std::uint64_t magnitude;
};

// An optional sign, then decimal digits and nothing else; nullopt past 2^64-1.
std::optional<Integer> ReadInteger(std::wstring_view text) {
  const Narrow narrow(text);
  if (!narrow) return std::nullopt;
  std::string_view s = *narrow;
  const bool negative = TakeSign(s);
  const auto magnitude = Magnitude(s);
  if (!magnitude) return std::nullopt;
  return Integer{negative, *magnitude};
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::wstring FormatBool(bool value) { return value ? L"1" : L"0"; }

std::wstring FormatInt64(std::int64_t value) { return FormatInteger(value); }

std::wstring FormatUInt64(std::uint64_t value) { return FormatInteger(value); }

std::wstring FormatDouble(double value) {
  if (std::isnan(value)) return std::signbit(value) ? L"-nan" : L"nan";
  if (std::isinf(value)) return std::signbit(value) ? L"-inf" : L"inf";
  char buf[64];
  // Same text as printf("%.17g") under the "C" convention, whatever the locale.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
  return Widen(buf, r.ptr);
}

std::optional<int> ParseInt(std::wstring_view text) {
  const auto v = ParseInt64(text);
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<std::int64_t> ParseInt64(std::wstring_view text) {
  const auto v = ReadInteger(text);
  if (!v) return std::nullopt;
  constexpr std::uint64_t limit = std::uint64_t{1} << 63;
  if (v->negative) {
    if (v->magnitude > limit) return std::nullopt;
    return static_cast<std::int64_t>(~v->magnitude + 1);  // two's complement, exact for -2^63
  }
  if (v->magnitude >= limit) return std::nullopt;
  return static_cast<std::int64_t>(v->magnitude);
}

std::optional<std::uint64_t> ParseUInt64(std::wstring_view text) {
  const auto v = ReadInteger(text);
  if (!v) return std::nullopt;
  return v->negative ? std::uint64_t{0} - v->magnitude : v->magnitude;
}

std::optional<double> ParseDouble(std::wstring_view text) {
  const Narrow narrow(text);
  if (!narrow || narrow->empty()) return std::nullopt;
  std::string_view s = *narrow;
  const bool negative = TakeSign(s);
  const double sign = negative ? -1.0 : 1.0;

  if (s.size() >= 3 && EqualsNoCase(s.substr(0, 3), "nan")) {
    const std::string_view rest = s.substr(3);
    if (rest.empty() || (rest.front() == '(' && rest.back() == ')' && rest.size() >= 2))
      return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    return std::nullopt;
  }
  if (EqualsNoCase(s, "inf") || EqualsNoCase(s, "infinity"))
    return sign * std::numeric_limits<double>::infinity();

  // A decimal number: it must start with a digit or "." (no second sign, no blank).
  if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '.')) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace settings_text
