/*
 * Reduces an options record to a view where a limit that is switched off or out of range is simply
 * absent. The byte overload loads a whole record, then hands it to the record overload. That one
 * normalises each goal identifier, so braces and letter case cannot spoil a comparison.
 */
#include "options/record/finishing_view.h"

#include <algorithm>
#include <cctype>

#include "options/record/convergence_options.h"
#include "platform/base/text.h"

namespace stabivo {

std::string NormalisedGoalId(const std::wstring& raw) {
  std::wstring id = raw;
  if (id.size() >= 2 && id.front() == L'{' && id.back() == L'}') id = id.substr(1, id.size() - 2);
  std::string s = platform::ToUtf8(id);
  // The unsigned char parameter matters: UTF-8 bytes above 127 may be negative as char, and
  // toupper is undefined for those.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

FinishingView ReadFinishingView(const SConvergenceOptions& record) {
  FinishingView v;
  const auto& n = record.numerics;
  if (n.p003 != 0 && n.p008 >= 1) v.iterationLimit = n.p008;
  if (n.p005 != 0 && n.p011 > 0) v.physTimeLimit = n.p011;
  if (n.p004 != 0 && n.p010 >= 0) v.wallLimit = n.p010;
  v.goals = n.p002 != 0;
  if (n.p016 > 0) v.intervalSize = n.p016;  // 0 or less: the default interval
  // Any code but 2 and 0, such as 1, leaves both flags false: the size counts iterations.
  v.intervalInPhysTime = n.p017 == 2;
  v.intervalInTravels = n.p017 == 0;
  const auto& rows = record.goals.rows;
  const auto& ids = record.goals.ids;
  const auto& names = record.goals.names;
  for (std::size_t i = 0; i < rows.size() && i < ids.size(); ++i) {
    FinishingGoal g;
    g.id = NormalisedGoalId(ids[i].str());
    if (i < names.size()) g.name = names[i].str();
    g.checked = rows[i].checked;
    // With 0.0 as first argument a NaN spread also becomes 0, as -0.5 does.
    g.spread = std::max(0.0, rows[i].valueA);
    v.goalRows.push_back(std::move(g));
  }
  return v;
}

std::optional<FinishingView> ReadFinishingView(const char* data, std::size_t size) {
  SConvergenceOptions record;
  if (!LoadConvergenceOptions(data, size, record)) return std::nullopt;
  return ReadFinishingView(record);
}

}  // namespace stabivo
