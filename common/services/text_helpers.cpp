/*
 * Turns text that a user pasted or typed into checked values. Pasted text is split into rows and
 * then cells, with the table sized only once its shape is known. A computer name is compared with
 * two local names, which are shared by all threads behind a mutex and loaded on first use unless
 * set earlier; only other names reach the product core. Typed numbers are parsed without shared
 * state of this code.
 */
#include "common/services/text_helpers.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <utility>
#include <vector>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/core/core_interfaces.h"

namespace services {
namespace {

// Gives one part more than there are delimiters, so empty parts are kept and an empty text yields
// one empty part.
std::vector<std::wstring> SplitOn(const std::wstring& text, wchar_t at) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(at, start);
    if (end == std::wstring::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Guards the two names and the flag below. It is not recursive, so nothing called while it is held
// may come back here for the names.
std::mutex g_local_names_mu;
std::wstring g_local_names[2];
bool g_local_names_set = false;

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// Replaces only the first %s and interprets no other format character, so a percent sign in the
// name is plain text.
std::wstring FormatWithName(const std::wstring& format, const std::wstring& name) {
  std::wstring out = format;
  const std::size_t at = out.find(L"%s");
  if (at != std::wstring::npos) out.replace(at, 2, name);
  return out;
}

}  // namespace

bool ParseTabSeparatedText(const wchar_t* text, TextTable& table, wchar_t rowDelimiter) {
  table.resize(boost::extents[0][0]);
  if (!text) return true;
  const wchar_t delimiter = rowDelimiter == 0 ? L'\n' : rowDelimiter;
  // The rows are gathered first and the table sized once: growing it a row at a time copies
  // every row read before, which a paste of some thousand lines pays for in seconds.
  std::vector<std::vector<std::wstring>> rows;
  bool same_shape = true;
  for (std::wstring row : SplitOn(text, delimiter)) {
    // Tested before the split, or a row of only tabs would become a row of empty cells.
    if (row.find_first_not_of(L"\t\r\n ") == std::wstring::npos) continue;
    while (!row.empty() && (row.back() == L'\r' || row.back() == L'\n')) row.pop_back();
    std::vector<std::wstring> cells = SplitOn(row, L'\t');
    if (!rows.empty() && cells.size() != rows.front().size()) {
      same_shape = false;
      break;
    }
    rows.push_back(std::move(cells));
  }
  if (rows.empty()) return same_shape;
  const std::size_t columns = rows.front().size();
  table.resize(boost::extents[rows.size()][columns]);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < columns; ++c) table[r][c] = CZNQString(std::move(rows[r][c]));
  return same_shape;
}

void SetLocalComputerNames(std::wstring first, std::wstring second) {
  std::lock_guard lock(g_local_names_mu);
  g_local_names[0] = std::move(first);
  g_local_names[1] = std::move(second);
  g_local_names_set = true;
}

bool ValidateComputerName(const wchar_t* name, int port) {
  const std::wstring wanted = name ? name : L"";
  {
    // Held only for the comparison: connecting and showing a box can take long and must not block
    // other threads.
    std::lock_guard lock(g_local_names_mu);
    if (!g_local_names_set) {
      g_local_names[0] = LoadUIString(14012);
      g_local_names[1] = LoadUIString(6380);
      g_local_names_set = true;
    }
    // An empty local name is skipped, so an empty input cannot match a UI string that failed to
    // load.
    for (const auto& local : g_local_names)
      if (!local.empty() && SameNoCase(local, wanted)) return true;
  }
  auto* core = platform::core::ZNQInstance();
  if (!core) return false;
  const std::wstring product = ProductNameWithYear();
  auto refuse = [&](unsigned id) {
    platform::ShowMessageBox(
        {platform::GetActiveWindow(), FormatWithName(LoadUIString(id), product), product, MB_OK});
    return false;
  };
  auto computer = core->ConnectDispatcher(platform::ToUtf8(wanted), port);
  if (!computer) return refuse(7075);
  std::wstring reason;
  if (computer->GetError(reason)) return refuse(7076);
  return true;
}

std::optional<double> ParseTypedNumber(const std::wstring& text) {
  const wchar_t* begin = text.c_str();
  while (*begin == L' ') ++begin;
  // Without this, an empty text would pass the test below as 0.
  if (!*begin) return std::nullopt;
  wchar_t* end = nullptr;
  const double v = std::wcstod(begin, &end);
  while (end && *end == L' ') ++end;
  // For "1.5 mm" the conversion stops before the blank and the m remains, so the text is refused.
  if (!end || *end || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace services
