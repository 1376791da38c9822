/*
 * Keeps a settings record as two flat arrays, doubles and ints, and derives a typed settings
 * object from fixed positions in them. The derived values change only when
 * UpdateCalculationSettings runs, so call it after editing the arrays.
 */
#include "fileio/config_data.h"

#include <cmath>
#include <limits>

namespace PRE {

// Saturates because casting an out-of-range double is undefined: 3e9 gives 2147483647, -2.9 gives
// -2, NaN gives 0.
std::int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

CConfigData::CConfigData()
    : m_calculation(std::make_unique<CalculationSettings>()),
      m_support(std::make_unique<SupportConfigSettings>()),
      doubles(kDoubleCount, 0.0),
      ints(kIntCount, 0) {}

CConfigData::CConfigData(const CConfigData& other)
    : IMemoryCapacityEstimatable(),
      m_calculation(std::make_unique<CalculationSettings>(*other.m_calculation)),
      m_support(std::make_unique<SupportConfigSettings>(*other.m_support)),
      doubles(other.doubles),
      ints(other.ints) {}

CConfigData& CConfigData::operator=(const CConfigData& other) {
  if (this != &other) {
    // Assigns into the existing settings objects, so pointers to them stay valid.
    m_calculation->CopyFrom(*other.m_calculation);
    *m_support = *other.m_support;
    doubles = other.doubles;
    ints = other.ints;
  }
  return *this;
}

std::uint64_t CConfigData::EstimateCapacity() const { return 208 + 8 * doubles.size() + 4 * ints.size(); }

void CConfigData::UpdateCalculationSettings() {
  // Short arrays (never made by this record itself) are read as zeros.
  auto d = [this](std::size_t i) { return i < doubles.size() ? doubles[i] : 0.0; };
  auto n = [this](std::size_t i) { return i < ints.size() ? ints[i] : 0; };
  // Also stores the truncated value back, so this update changes the array; an index past the end
  // yields 0 and stores nothing.
  auto truncate_back = [this](std::size_t i) {
    const std::int32_t t = TruncToInt32(i < doubles.size() ? doubles[i] : 0.0);
    if (i < doubles.size()) doubles[i] = static_cast<double>(t);
    return t;
  };
  CalculationSettings& c = *m_calculation;
  c.s15 = TruncToInt32(d(111));
  c.s19 = n(92) != 0;
  CObsoleteConfig(*this).SetCalculationFlag(c.s19);
  c.s23 = n(52);
  c.s18 = n(60) != 0;
  c.s14 = n(74);
  // Truncation comes first, so 0.5 counts as false here, while the d(117) > 0 tests accept it.
  c.s10 = TruncToInt32(d(116)) != 0;
  c.s01 = d(117) > 0 ? 1 : 0;
  c.s08 = TruncToInt32(d(115));
  c.s09 = n(77);
  c.s22 = n(62) != 0;
  c.s16 = n(59) != 0;
  c.s02 = TruncToInt32(d(252)) == 1;
  c.s04 = d(117) > 0;
  c.s39 = truncate_back(119);
  const std::int32_t t100 = truncate_back(100);
  // Zero selects the default: 0.7 in doubles[100] becomes 0.0 there, yet s40 is 6.
  c.s40 = t100 != 0 ? t100 : 6;
  const std::int32_t t101 = truncate_back(101);
  c.s41 = t101 != 0 ? t101 : 2;
  const std::int32_t t103 = truncate_back(103);
  c.s42 = t103 != 0 ? t103 : 1;
}

}  // namespace PRE
