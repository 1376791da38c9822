// Where the solver keeps a goal's history: "Goals.DAT/<stem>.txt" in the project folder. The
// stem is the goal's name made safe for a file name; readers of the history find it by the same
// rule, so it lives here once.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace platform::core {

/// Letters, digits, blanks, '-', '_', '(' and ')' and every non-ASCII byte of the UTF-8 name are
/// kept, anything else becomes '_'; an empty stem or one holding ".." is prefixed with "goal_".
inline std::string GoalHistoryFileStem(std::string_view utf8Name) {
  std::string out;
  out.reserve(utf8Name.size());
  for (unsigned char c : utf8Name)
    out += (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '(' || c == ')' || c >= 0x80)
               ? static_cast<char>(c)
               : '_';
  if (out.empty() || out.find("..") != std::string::npos) out = "goal_" + out;
  return out;
}

}  // namespace platform::core
