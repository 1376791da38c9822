// The material choices of a PCB layer cell and the lengths the tables show.
#include "panels/engineering/lintra/layer_choices.h"

#include <cstdio>

namespace engineering::lintra {

// Builds the rows of a drop-down together with the index each row stands for, so that PickOf can
// turn a picked row back into a name; two small helpers format and scale lengths. A default with
// the names "A", "", "B" gives the entries -1, 0, 2.
ChoiceList BuildChoiceList(const std::optional<std::wstring>& defaultName, const std::wstring& defaultSuffix,
                           const std::vector<std::wstring>& names) {
  ChoiceList list;
  auto add = [&](const std::wstring& text, int entry) {
    if (!list.entries.empty()) list.comboList += L"|";
    list.comboList += text;
    list.entries.push_back(entry);
  };
  if (defaultName) add(*defaultName + L" " + defaultSuffix, -1);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) add(names[i], static_cast<int>(i));
  return list;
}

ChoicePick PickOf(const ChoiceList& list, int index) {
  // A row outside the list, such as -1 for no choice, picks nothing.
  if (index < 0 || index >= static_cast<int>(list.entries.size())) return {};
  const int entry = list.entries[static_cast<std::size_t>(index)];
  if (entry < 0) return {ChoicePick::kDefault, -1};
  return {ChoicePick::kEntry, entry};
}

std::wstring Micrometres(double metres) {
  char buffer[64];
  // 0.000035 m reads "35"; from 1000 on the format turns to an exponent, so 0.0016 m reads
  // "1.6e+03".
  std::snprintf(buffer, sizeof buffer, "%.3g", metres * 1000000.0);
  return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

double LengthFactor(int unit) {
  if (unit == 0) return 1000.0;
  if (unit == 1) return 39370.0;  // the board's fixed factor: 0.2 mm reads 7.874000 mil
  return 1.0;
}

}  // namespace engineering::lintra
