// Any text as pasted into a grid: the first byte picks the row delimiter the caller passes (line
// feed, or CR as the list editors pass it), the rest is the clipboard's text. The table read
// holds no cell with a tab or a row delimiter, and written back as a grid copies it (cells
// joined by tabs, rows by the delimiter) it reads to the very same table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/services/text_helpers.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_table.h"
#include "platform/base/text.h"

namespace {

using fuzz_support::Check;
using fuzz_support::SameTable;

std::wstring Copied(const services::TextTable& table, wchar_t delimiter) {
  std::wstring text;
  for (std::size_t r = 0; r < table.shape()[0]; ++r) {
    for (std::size_t c = 0; c < table.shape()[1]; ++c) text += (c ? L"\t" : L"") + table[r][c].str();
    text += delimiter == L'\n' ? L"\r\n" : L"\r";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const wchar_t delimiter = data[0] & 1 ? L'\r' : L'\n';
  const std::wstring text =
      platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  services::TextTable table;
  if (!services::ParseTabSeparatedText(text.c_str(), table, delimiter == L'\n' ? 0 : delimiter)) return 0;
  for (std::size_t r = 0; r < table.shape()[0]; ++r)
    for (std::size_t c = 0; c < table.shape()[1]; ++c)
      Check(table[r][c].str().find_first_of(std::wstring(L"\t") + delimiter) == std::wstring::npos);
  services::TextTable again;
  Check(services::ParseTabSeparatedText(Copied(table, delimiter).c_str(), again, delimiter == L'\n' ? 0 : delimiter));
  Check(SameTable(again, table));
  return 0;
}
