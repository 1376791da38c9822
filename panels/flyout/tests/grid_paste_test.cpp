// The flyout grids' pastes read as tables: each paste's line ends, column rule and trimming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/flyout/grid_paste.h"

namespace ParametricStudy::Flyout {
namespace {

using Rows = std::vector<std::vector<std::wstring>>;

Rows Cells(const services::TextTable& table) {
  Rows rows;
  for (std::size_t r = 0; r < table.shape()[0]; ++r) {
    rows.emplace_back();
    for (std::size_t c = 0; c < table.shape()[1]; ++c) rows.back().push_back(table[r][c].str());
  }
  return rows;
}

struct Case {
  const char* name;
  GridPaste kind;
  std::wstring text;
  bool offered;
  Rows rows;
};

TEST(GridPaste, EachPasteReadsItsLineEndsColumnsAndBlanks) {
  const Case cases[] = {
      // The list's keyboard paste: LF ends a line, a CR before it is cut, one column only.
      {"keys: LF lines", GridPaste::kListKeys, L"5\n6\n", true, {{L"5"}, {L"6"}}},
      {"keys: CR LF lines", GridPaste::kListKeys, L"5\r\n6\r\n", true, {{L"5"}, {L"6"}}},
      {"keys: no trailing line end", GridPaste::kListKeys, L"5\n6", true, {{L"5"}, {L"6"}}},
      {"keys: a lone CR ends no line", GridPaste::kListKeys, L"5\r6", true, {{L"5\r6"}}},
      {"keys: blank lines skipped", GridPaste::kListKeys, L"a\n\n \n\t\nb", true, {{L"a"}, {L"b"}}},
      {"keys: blanks kept", GridPaste::kListKeys, L" x \n", true, {{L" x "}}},
      {"keys: two columns", GridPaste::kListKeys, L"1\t2\n3\t4\n", false, {}},
      {"keys: ragged rows", GridPaste::kListKeys, L"a\n\tb\n", false, {}},
      {"keys: empty text", GridPaste::kListKeys, L"", false, {}},
      {"keys: blanks only", GridPaste::kListKeys, L"\n \r\n\t\n", false, {}},
      // The list's menu paste: CR, LF and CR LF all end a line; the first column, trimmed.
      {"menu: CR lines", GridPaste::kListMenu, L"10\r20\r", true, {{L"10"}, {L"20"}}},
      {"menu: LF lines", GridPaste::kListMenu, L"10\n20", true, {{L"10"}, {L"20"}}},
      {"menu: CR LF lines", GridPaste::kListMenu, L"10\r\n20\r\n", true, {{L"10"}, {L"20"}}},
      {"menu: mixed line ends", GridPaste::kListMenu, L"1\r2\n3\r\n4", true, {{L"1"}, {L"2"}, {L"3"}, {L"4"}}},
      {"menu: a trailing tab makes a second column", GridPaste::kListMenu, L" 10 \r\n  20\t", false, {}},
      {"menu: blanks around trimmed", GridPaste::kListMenu, L" 10 \r\n  20  ", true, {{L"10"}, {L"20"}}},
      {"menu: first column of a table", GridPaste::kListMenu, L"a\tb\rc\td", true, {{L"a"}, {L"c"}}},
      {"menu: empty first cells", GridPaste::kListMenu, L"\tx\n\ty\n", true, {{L""}, {L""}}},
      {"menu: blank lines skipped", GridPaste::kListMenu, L"a\r\r\n\nb", true, {{L"a"}, {L"b"}}},
      {"menu: ragged rows", GridPaste::kListMenu, L"a\tb\rc", false, {}},
      {"menu: empty text", GridPaste::kListMenu, L"", false, {}},
      {"menu: line ends only", GridPaste::kListMenu, L"\r\n\r\n", false, {}},
      // The table's pastes: LF ends a line, the table as read, empty cells kept.
      {"table: LF lines", GridPaste::kTable, L"1\t2\n3\t4\n", true, {{L"1", L"2"}, {L"3", L"4"}}},
      {"table: CR LF lines", GridPaste::kTable, L"1\t2\r\n3\t4\r\n", true, {{L"1", L"2"}, {L"3", L"4"}}},
      {"table: no trailing line end", GridPaste::kTable, L"1\t2\n3\t4", true, {{L"1", L"2"}, {L"3", L"4"}}},
      {"table: empty cells", GridPaste::kTable, L"1\t\t3\n\t\t\n", true, {{L"1", L"", L"3"}}},
      {"table: trailing tab", GridPaste::kTable, L"1\t2\t\n", true, {{L"1", L"2", L""}}},
      {"table: a lone CR stays in its cell", GridPaste::kTable, L"1\t2\r3\t4", true, {{L"1", L"2\r3", L"4"}}},
      {"table: ragged rows", GridPaste::kTable, L"1\t2\n3\n", false, {}},
      {"table: empty text", GridPaste::kTable, L"", false, {}},
      {"table: line ends only offer no row", GridPaste::kTable, L"\n\r\n", true, {}},
  };
  for (const auto& c : cases) {
    services::TextTable cells;
    EXPECT_EQ(ReadGridPaste(c.text, c.kind, cells), c.offered) << c.name;
    EXPECT_EQ(Cells(cells), c.rows) << c.name;
  }
}

TEST(GridPaste, LongLinesReadWhole) {
  // One value of 60,000 characters, and a row of 4,000 cells over 40 KB.
  const std::wstring value(60000, L'7');
  std::wstring row;
  for (int c = 0; c < 4000; ++c) row += (c ? L"\t" : L"") + std::to_wstring(1000000 + c);
  struct Long {
    GridPaste kind;
    std::wstring text;
    std::size_t columns;
  } const cases[] = {{GridPaste::kListKeys, value + L"\r\n", 1},
                     {GridPaste::kListMenu, L"  " + value + L"  \r", 1},
                     {GridPaste::kTable, row + L"\n" + row, 4000}};
  for (const auto& c : cases) {
    services::TextTable cells;
    ASSERT_TRUE(ReadGridPaste(c.text, c.kind, cells));
    ASSERT_EQ(cells.shape()[1], c.columns);
    if (c.columns == 1) {
      ASSERT_EQ(cells.shape()[0], 1u);
      EXPECT_EQ(cells[0][0].str(), value);
    } else {
      ASSERT_EQ(cells.shape()[0], 2u);
      EXPECT_EQ(cells[1][0].str(), L"1000000");
      EXPECT_EQ(cells[1][3999].str(), L"1003999");
    }
  }
}

TEST(GridPaste, AReadThatOffersNothingLeavesNoCells) {
  // The rows before a ragged one were read, but a refused paste offers none of them; the
  // cells of an earlier read are not kept either.
  services::TextTable cells;
  ASSERT_TRUE(ReadGridPaste(L"a\tb\n", GridPaste::kTable, cells));
  EXPECT_FALSE(ReadGridPaste(L"1\t2\n3\t4\n5\n", GridPaste::kTable, cells));
  EXPECT_EQ(cells.shape()[0], 0u);
  EXPECT_FALSE(ReadGridPaste(L"1\n2\t3\n", GridPaste::kListKeys, cells));
  EXPECT_EQ(cells.shape()[0], 0u);
}

}  // namespace
}  // namespace ParametricStudy::Flyout
