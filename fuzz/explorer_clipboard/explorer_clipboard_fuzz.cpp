// Any text as the component explorer pastes it from the clipboard (the user parameters' editor
// reads it the same way): rows end at CR LF, or at LF when no CR LF follows, cells at a tab, empty
// rows are skipped. A row always has a cell, no cell holds a tab, and the table copied back (cells
// joined by tabs, rows ended by CR LF) reads to the very same table. Long LF-only pastes run in
// time proportional to their length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "panels/explorer/explorer_logic.h"
#include "platform/base/text.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto table = component_explorer_logic::ParseClipboardTable(text);
  std::wstring copied;
  for (const auto& row : table) {
    Check(!row.empty());
    for (std::size_t c = 0; c < row.size(); ++c) {
      Check(row[c].find(L'\t') == std::wstring::npos);
      copied += (c ? L"\t" : L"") + row[c];
    }
    copied += L"\r\n";
  }
  // A row of one empty cell is an empty line, which the paste skips: it cannot come back.
  bool blank_row = false;
  for (const auto& row : table) blank_row = blank_row || (row.size() == 1 && row[0].empty());
  Check(!blank_row);
  Check(component_explorer_logic::ParseClipboardTable(copied) == table);
  return 0;
}
