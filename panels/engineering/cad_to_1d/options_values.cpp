// The values behind the CAD-to-1D options.
#include "panels/engineering/cad_to_1d/options_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include <boost/lexical_cast.hpp>

namespace engineering::cad_to_1d {

// Turns the options column's raw inputs into checked values and back: a control kind into control
// ids, text into a length scale and back, a spin delta into the next scale, a pane proportion into
// a size. The functions keep no state beyond constant tables, and bad input mostly comes back as a
// neutral value such as an empty list or 0. The length functions share IsValidLengthScale, so the
// 0 that ReadLengthScale gives for refused text formats as empty text and cannot be stepped.
const std::vector<int>& ControlsOfKind(int kind) {
  static const std::vector<std::vector<int>> kinds = {
      {kFindBodies},  {kBuildNetwork, kLevelSlider}, {kExport},       {kLengthEdit, kLengthSpin},
      {kOneTolerance}, {kSevenTolerances},           {kEditTolerances}, {kUseCadFaces},
      {kFluidVolumes}, {kFaceList}};
  static const std::vector<int> none;
  return kind >= 0 && kind < static_cast<int>(kinds.size()) ? kinds[static_cast<std::size_t>(kind)] : none;
}

double ReadLengthScale(const std::wstring& text) {
  if (text.empty()) return 0;
  std::string narrow;
  for (wchar_t c : text) {
    // Only the characters a number can hold; anything else refuses the text.
    if (c > 0x7F) return 0;
    narrow.push_back(c == L',' ? '.' : static_cast<char>(c));
  }
  // A number cut off at its sign or exponent mark, such as "1e" or "1e-", is refused here and
  // never reaches the conversion.
  const char last = narrow.back();
  if (last == '+' || last == '-' || last == 'e' || last == 'E') return 0;
  double value = 0;
  if (!boost::conversion::try_lexical_convert(narrow, value)) return 0;
  // "nan" and "inf" convert, but no length is either.
  return std::isfinite(value) ? value : 0;
}

std::wstring FormatLengthScale(double value) {
  if (!IsValidLengthScale(value)) return {};
  // Checked before the cast below, since converting a double outside the float range is undefined.
  if (value > static_cast<double>(std::numeric_limits<float>::max()))
    throw std::range_error("length scale beyond single precision");
  // The fewest digits (at most nine) that read back as the same single-precision value, so a
  // spin step from 2 shows "2.1", not "2.0999999".
  const float single = static_cast<float>(value);
  char buffer[64] = {};
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(single));
    if (std::strtof(buffer, nullptr) == single) break;
  }
  return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

bool IsValidLengthScale(double value) { return std::isfinite(value) && value > 0; }

std::optional<double> StepLengthScale(double value, int delta) {
  if (!IsValidLengthScale(value)) return std::nullopt;
  const double sign = delta < 1 ? 1.0 : -1.0;
  // The step is 5 % of the current value, so up and down do not cancel: 2 goes up to 2.1, then
  // down to 1.995.
  const double next = value + sign * 0.05 * value;
  if (!IsValidLengthScale(next) || next > static_cast<double>(std::numeric_limits<float>::max()))
    return std::nullopt;
  return next;
}

cad_abstraction::ToleranceValues SameLevels(int level) {
  const std::int64_t l = level;
  return {l, l, l, l, l, l, l};
}

int FirstPaneSize(int total, double proportion) {
  if (total <= 0 || !std::isfinite(proportion)) return 0;
  const double p = std::clamp(proportion, 0.0, 1.0);
  return std::clamp(static_cast<int>(total * p), 0, total);
}

double ProportionOf(int first, int second, double fallback) {
  first = std::max(first, 0);
  second = std::max(second, 0);
  // Two empty panes have no proportion, and dividing would give 0/0. Sizes 300 and 100 give 0.75.
  if (first + second == 0) return fallback;
  return static_cast<double>(first) / (first + second);
}

}  // namespace engineering::cad_to_1d
