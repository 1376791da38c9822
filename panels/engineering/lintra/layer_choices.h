// The material choices of a PCB layer cell and the lengths the layer and via tables show.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engineering::lintra {

/// The drop-down of a material cell: the default entry first when the kind has a default name,
/// then every non-empty name; `entries[i]` is the index in the names of drop-down row i (-1 for
/// the default entry).
struct ChoiceList {
  std::wstring comboList;  ///< rows joined by "|"
  std::vector<int> entries;
};
ChoiceList BuildChoiceList(const std::optional<std::wstring>& defaultName, const std::wstring& defaultSuffix,
                           const std::vector<std::wstring>& names);

/// What a picked drop-down row means.
struct ChoicePick {
  enum Kind { kNothing, kDefault, kEntry } kind = kNothing;
  int entry = -1;  ///< index in the names for kEntry
};
/// The pick of drop-down row `index`, read through the list actually shown: without a default
/// entry row 0 is the first name, and names left out (empty ones) are skipped, never shifted.
ChoicePick PickOf(const ChoiceList& list, int index);

/// A thickness in metres as the layer table shows it: micrometres, "%.3g".
std::wstring Micrometres(double metres);
/// Metres to the table's length unit: 0 millimetres (1000), 1 mils (the board's 39370), anything
/// else metres.
double LengthFactor(int unit);

}  // namespace engineering::lintra
