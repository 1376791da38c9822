// The settings of one chart as the chart view shows it, handed to the comparer before it writes
// a comparison out, so that what it writes looks as the charts on screen do.
#pragma once

#include <array>
#include <string>

namespace znq_rpr {

struct ChartInfo {
  /// A value the chart may take from its data (automatic) or keep as set.
  struct Limit {
    double value = 0;
    bool automatic = true;
    bool operator==(const Limit&) const = default;
  };
  std::wstring name;
  /// The abscissa's and the ordinate's ends: x from, x to, y from, y to.
  std::array<Limit, 4> limits{};
  /// Kept for the comparer; the chart view leaves them 0.
  std::array<double, 2> values{};
  std::array<int, 4> options{};
  bool operator==(const ChartInfo&) const = default;
};

}  // namespace znq_rpr
