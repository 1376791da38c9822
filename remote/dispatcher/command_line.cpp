// Solver command line rewrite.
#include "remote/dispatcher/command_line.h"

#include <cwctype>

namespace {
bool blank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
}  // namespace

std::wstring rewrite_solver_command_line(const std::wstring& command_line, const std::wstring& name,
                                         const std::wstring& proxy) {
  std::wstring line = command_line;
  if (!proxy.empty()) {
    // First run of blanks followed by "/host:" and at least one non-blank character.
    bool replaced = false;
    for (std::size_t i = 0; i < line.size() && !replaced; ++i) {
      if (!blank(line[i]) || (i > 0 && blank(line[i - 1]))) continue;
      std::size_t j = i;
      while (j < line.size() && blank(line[j])) ++j;
      // Here i is the first blank of a run, so an option at the very start of the line, with no
      // blank before it, is not found.
      if (line.compare(j, 6, L"/host:") != 0) continue;
      std::size_t k = j + 6;
      while (k < line.size() && !blank(line[k])) ++k;
      if (k == j + 6) continue;
      // The run of blanks goes together with the option: "s  /host:a /x" with proxy p becomes "s
      // /host:p /x". A host that already equals the proxy keeps its spacing.
      if (line.substr(j + 6, k - j - 6) != proxy) line.replace(i, k - i, L" /host:" + proxy);
      replaced = true;
    }
    if (!replaced) line += L" /host:" + proxy;
  }
  line += L" /user:'" + name + L"'";
  return line;
}

int processor_count(const std::wstring& command_line, int max_cores) {
  const auto at = command_line.find(L"/processors:");
  if (at == std::wstring::npos) return max_cores;
  long long n = 0;
  std::size_t i = at + 12;
  bool digits = false;
  // Reading ends once n passes max_cores, so a long row of digits cannot overflow: with 16
  // allowed, "12800" is read as 1, 12, 128 and the result is 16.
  while (i < command_line.size() && command_line[i] >= L'0' && command_line[i] <= L'9' && n <= max_cores) {
    n = n * 10 + (command_line[i++] - L'0');
    digits = true;
  }
  if (!digits || n < 1 || n > max_cores) return max_cores;
  return static_cast<int>(n);
}
