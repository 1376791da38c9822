// The explorer's table as text and as workbook: writing tab-separated text, reading delimited
// text (TAB or comma, with quotes), and reading the first sheet of a workbook package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace component_explorer_logic {

using TextTable = std::vector<std::vector<std::wstring>>;

/// Cells joined by TAB, rows by "\n", no final break; a cell holding a TAB, a comma, a quote
/// or a line break is quoted (quotes doubled). Standard UTF-8 (surrogate pairs joined), no byte-order mark.
std::string WriteTabText(const TextTable& table);
/// The same text as WriteTabText, written a cell at a time, for a table never held whole.
class TabTextWriter {
 public:
  /// Starts the next row (a line break before every row but the first).
  void BeginRow();
  /// The row's next cell (a TAB before every cell but the row's first).
  void Cell(std::wstring_view cell);
  std::string Take() { return std::move(out_); }

 private:
  void Encode(std::wstring_view text);
  std::string out_;
  std::size_t rows_ = 0, cells_ = 0;
};
/// Reads UTF-8 delimited text (a byte-order mark is skipped). The separator is TAB when the
/// first line holds one, else a comma; quoted cells may hold separators, quotes and breaks.
/// False for text that is no UTF-8 or ends inside a quoted cell.
bool ReadDelimitedText(std::string_view bytes, TextTable& table);
/// Reads the first worksheet of a workbook package in memory: cell texts by position (numbers
/// as written, shared and inline strings), rows from the first to the last used one, columns
/// likewise; empty cells give empty texts. False when the package or its parts do not read.
bool ReadWorkbookTable(std::string_view package, TextTable& table);

}  // namespace component_explorer_logic
