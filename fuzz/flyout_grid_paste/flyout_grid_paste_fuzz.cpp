// Any text as a flyout grid pastes it: the first byte picks the paste (the list's keyboard
// paste, its menu paste, the table's pastes), the rest is the clipboard's text. A paste that
// offers nothing offers no cell; what is offered holds no tab or line feed (the menu's cells no
// CR either, and no blank at their ends), and copied back (cells joined by tabs, rows ended by
// CR LF) reads to the very same cells. The list pastes agree with the table's reading: the
// keyboard's is a one-column table, the menu's the table's first column trimmed wherever the
// text has no CR. Long pastes read in time proportional to their length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/text_table.h"
#include "panels/flyout/grid_paste.h"
#include "platform/base/text.h"

namespace {

using ParametricStudy::Flyout::GridPaste;
using ParametricStudy::Flyout::ReadGridPaste;
using fuzz_support::Check;
using fuzz_support::SameTable;

std::wstring Copied(const services::TextTable& cells) {
  std::wstring text;
  for (std::size_t r = 0; r < cells.shape()[0]; ++r) {
    for (std::size_t c = 0; c < cells.shape()[1]; ++c) text += (c ? L"\t" : L"") + cells[r][c].str();
    text += L"\r\n";
  }
  return text;
}

bool Blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trimmed(std::wstring text) {
  while (!text.empty() && Blank(text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && Blank(text[first])) ++first;
  return text.substr(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const GridPaste kind = data[0] % 3 == 0 ? GridPaste::kListKeys : data[0] % 3 == 1 ? GridPaste::kListMenu : GridPaste::kTable;
  const std::wstring text =
      platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  services::TextTable cells;
  const bool offered = ReadGridPaste(text, kind, cells);
  if (!offered) Check(cells.shape()[0] == 0 && cells.shape()[1] == 0);

  services::TextTable table;
  const bool table_offered = ReadGridPaste(text, GridPaste::kTable, table);
  if (kind == GridPaste::kListKeys) {
    Check(offered == (table_offered && table.shape()[0] >= 1 && table.shape()[1] == 1));
    if (offered) Check(SameTable(cells, table));
  }
  if (kind == GridPaste::kListMenu && text.find(L'\r') == std::wstring::npos && !text.empty()) {
    Check(offered == (table_offered && table.shape()[0] >= 1));
    if (offered) {
      Check(cells.shape()[0] == table.shape()[0]);
      for (std::size_t r = 0; r < cells.shape()[0]; ++r) {
        Check(cells[r][0].str() == Trimmed(table[r][0].str()));
      }
    }
  }
  if (!offered) return 0;

  bool empty_cell = false;
  for (std::size_t r = 0; r < cells.shape()[0]; ++r)
    for (std::size_t c = 0; c < cells.shape()[1]; ++c) {
      const std::wstring cell = cells[r][c].str();
      Check(cell.find_first_of(L"\t\n") == std::wstring::npos);
      if (kind == GridPaste::kListMenu) {
        Check(cell.find(L'\r') == std::wstring::npos);
        Check(cell.empty() || (!Blank(cell.front()) && !Blank(cell.back())));
      }
      empty_cell = empty_cell || cell.empty();
    }
  if (kind != GridPaste::kTable) Check(cells.shape()[0] >= 1 && cells.shape()[1] == 1);
  // An empty menu cell comes back as an empty line, which the paste skips.
  if (kind == GridPaste::kListMenu && empty_cell) return 0;
  services::TextTable again;
  Check(ReadGridPaste(Copied(cells), kind, again) || cells.shape()[0] == 0);
  Check(SameTable(again, cells));
  return 0;
}
