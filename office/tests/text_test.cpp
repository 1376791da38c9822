// The text helpers: UTF-8 both ways, the control-character escape, numbers, cell references and
// sheet names, as tables.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "office/xml_text.h"

using namespace tabulon;

// Runs the text helpers over tables of inputs and expected results, without files or state carried
// between tests. Where a helper has an inverse, a row is checked in both directions, so the two
// sides have to change together. Rows with broken input state what the helpers return for it: a
// replacement character, an empty optional or a non-empty problem text. Code points above 0xFFFF
// sit in one wchar_t here, so the tables count on a 32-bit wchar_t.
TEST(OfficeText, Utf8FromCodePoints) {
  struct Case {
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {L"a\u00e9\u20ac", "a\xC3\xA9\xE2\x82\xAC"},
      {std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xF0\x9F\x98\x80"},
      {std::wstring(1, static_cast<wchar_t>(0xD83D)), "\xEF\xBF\xBD"},  // a lone surrogate
      {std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeUtf8(c.text), c.bytes);
    // A replaced character cannot come back: these bytes decode to U+FFFD, not to the surrogate or
    // the 0x110000 that went in.
    if (c.bytes != "\xEF\xBF\xBD") {
      EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
    }
  }
}

TEST(OfficeText, BrokenUtf8GivesReplacementsAndStopsAtTheEnd) {
  struct Case {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"\x80" "a", L"\xFFFD" L"a"},            // a follower without a lead
      {"a\xE2\x82", L"a\xFFFD"},               // cut off at the end
      {"\xC0\xAF", L"\xFFFD"},                 // overlong
      {"\xED\xA0\x80", L"\xFFFD"},             // an encoded surrogate
  };
  // A broken sequence gives one replacement, not one per byte: the three bytes ED A0 80 become a
  // single U+FFFD.
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.text) << c.bytes.size();
}

TEST(OfficeText, ControlCharactersAreEscapedAndComeBack) {
  struct Case {
    std::wstring text;
    std::string written;
  } cases[] = {
      {L"a\x01" L"b", "a_x0001_b"},
      {L"tab\tand\nline", "tab\tand\nline"},
      {L"_x0041_", "_x005F_x0041_"},  // a literal that would read as an escape
      {L"snake_case", "snake_case"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellText(c.text), c.written);
    // The escaped underscore must not be scanned again: _x005F_x0041_ gives "_" followed by the
    // plain text x0041_, not the letter A.
    EXPECT_EQ(UnescapeCellText(c.written), c.text);
  }
  EXPECT_TRUE(NeedsPreserve(L" lead"));
  EXPECT_TRUE(NeedsPreserve(L"trail "));
  EXPECT_FALSE(NeedsPreserve(L"in side"));
}

TEST(OfficeText, NumbersReadBackExactly) {
  for (const double v : {0.1 + 0.2, 1.0 / 3.0, 1e-300, DBL_MAX, -DBL_MIN, 123456789012345678.0, 2.5}) {
    const std::string text = NumberText(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
  // Exact reading back does not mean a fixed 17 digits: a short number stays short.
  EXPECT_EQ(NumberText(2.5), "2.5");
}

TEST(OfficeText, CellReferences) {
  struct Case {
    int column;
    const char* name;
  } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  // The letters count in base 26 without a zero: 703 = 1*676 + 1*26 + 1 is AAA, and 16384 = 24*676
  // + 6*26 + 4 is XFD.
  for (const auto& c : columns) EXPECT_EQ(ColumnName(c.column), c.name);
  // The row comes first in this call, the column second.
  EXPECT_EQ(CellReference(7, 2), "B7");
  EXPECT_EQ(CellReference(7, 2, true), "$B$7");

  struct Parsed {
    const wchar_t* text;
    bool ok;
    const wchar_t* sheet;
    int row, column;
  } refs[] = {
      {L"B7", true, L"", 7, 2},
      {L"$AA$10", true, L"", 10, 27},
      {L"Sheet1!$B$7", true, L"Sheet1", 7, 2},
      {L"'It''s here'!C3", true, L"It's here", 3, 3},
      {L"Data!A1:B2", true, L"Data", 1, 1},
      {L"XFD1048576", true, L"", 1048576, 16384},
      {L"XFE1", false, L"", 0, 0},
      {L"A1048577", false, L"", 0, 0},
      {L"A0", false, L"", 0, 0},
      {L"1A", false, L"", 0, 0},
      {L"B7x", false, L"", 0, 0},
      {L"'broken!A1", false, L"", 0, 0},
  };
  for (const auto& r : refs) {
    const auto cell = ParseCellReference(r.text);
    ASSERT_EQ(cell.has_value(), r.ok) << r.text;
    // A refused text has no cell to compare; the zeros in its table row are fillers.
    if (!cell) continue;
    EXPECT_EQ(cell->sheet, r.sheet);
    EXPECT_EQ(cell->row, r.row) << r.text;
    EXPECT_EQ(cell->column, r.column) << r.text;
  }
}

TEST(OfficeText, SheetNames) {
  struct Case {
    std::wstring name;
    bool ok;
  } cases[] = {{L"Results", true},   {std::wstring(31, L'x'), true}, {std::wstring(32, L'x'), true},
               {L"", false},         {L"a/b", false},                {L"a[1]", false},
               {L"what?", false},    {L"x:y", false},                {L"star*", false},
               {L"back\\", false},   {L"'quoted'", true},           {L"It's", true}};
  // An empty problem text means the name is accepted. 32 characters pass, so length alone is no
  // problem here.
  for (const auto& c : cases) EXPECT_EQ(SheetNameProblem(c.name).empty(), c.ok) << c.name.size();
}

