// Fixed-column number formatting of the model file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "study/numerics/internal/c_locale.h"
#include "study/numerics/model_file.h"

namespace ZOR {

namespace {

// Builds the format first, so width 10, precision 3 and "f" give "%10.3f". Text that overflows the
// buffer is replaced by width + 1 '#' characters, which the caller's width test then rejects.
std::string printed(const char* conversion, int width, int precision, double value) {
  char format[16];
  std::snprintf(format, sizeof format, "%%%d.%d%s", width, precision, conversion);
  char buffer[160];
  const int length = std::snprintf(buffer, sizeof buffer, format, value);
  if (length < 0 || length >= static_cast<int>(sizeof buffer))
    return std::string(static_cast<size_t>(width) + 1, '#');
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

std::string formatFixedColumn(double value, int width, int decimals) {
  width = std::clamp(width, 1, 100);
  decimals = std::clamp(decimals, 0, 60);
  internal::CLocaleScope cLocale;
  if (!std::isfinite(value)) {
    const char* text = std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    std::string s(text);
    return s.size() >= static_cast<size_t>(width) ? s : std::string(width - s.size(), ' ') + s;
  }
  // Fixed notation is only attempted where its text can be short: |value| < 1e100.
  if (std::fabs(value) < 1e100) {
    // Gives up decimals until the text fits: 12345.678 with width 8 and 3 decimals needs 9
    // characters, so it comes out as "12345.68".
    for (int d = decimals; d >= 0; --d) {
      std::string s = printed("f", width, d, value);
      if (static_cast<int>(s.size()) <= width) return s;
    }
  }
  // One digit, the point and a two-digit exponent take 6 characters, so width - 6 is the most
  // precision worth trying; a minus sign costs one more. 1234567 in width 6 ends as " 1e+06".
  for (int p = std::max(width - 6, 0); p >= 0; --p) {
    std::string s = printed("e", width, p, value);
    if (static_cast<int>(s.size()) <= width) return s;
  }
  return std::string(static_cast<size_t>(width), '*');  // no number fits a column this narrow
}

std::string padModelName(const std::string& name) {
  if (name.size() >= 30) return name;
  return std::string(30 - name.size(), ' ') + name;
}

}  // namespace ZOR
