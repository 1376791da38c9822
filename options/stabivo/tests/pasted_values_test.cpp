// The table editor's paste read as values: where the text is split and what pieces it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/stabivo/pasted_values.h"

namespace stabivo {
namespace {

using Pieces = std::vector<std::wstring>;

TEST(PastedValues, SplitAtEverySeparatorRunsCountingAsOne) {
  const struct {
    const char* name;
    std::wstring text;
    Pieces pieces;
  } cases[] = {
      {"LF lines", L"1\n2\n", {L"1", L"2"}},
      {"CR lines", L"1\r2\r", {L"1", L"2"}},
      {"CR LF lines", L"1\r\n2\r\n", {L"1", L"2"}},
      {"no trailing line end", L"1\n2", {L"1", L"2"}},
      {"tabs and blanks", L"1\t2 3", {L"1", L"2", L"3"}},
      {"semicolons", L"1;2;;3", {L"1", L"2", L"3"}},
      {"a run of every separator", L"1 ;\t\r\n;2", {L"1", L"2"}},
      {"separators at both ends", L";\r\n 1.5 \t;", {L"1.5"}},
      {"empty lines and cells", L"1;2\n\n3 ", {L"1", L"2", L"3"}},
      {"words kept as pieces", L"5 x 4", {L"5", L"x", L"4"}},
      {"a comma splits nothing", L"1,5\t2,5", {L"1,5", L"2,5"}},
      {"empty text", L"", {}},
      {"separators only", L" ;\t\r\n", {}},
      {"one piece", L"2e-3", {L"2e-3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitPastedValues(c.text), c.pieces) << c.name;
}

TEST(PastedValues, LongTextsSplitWhole) {
  // One line of 60,000 characters, and 20,000 lines of a value each.
  const std::wstring line(60000, L'9');
  EXPECT_EQ(SplitPastedValues(L"\r\n" + line + L"\r\n"), Pieces{line});
  std::wstring lines;
  for (int i = 0; i < 20000; ++i) lines += std::to_wstring(i) + L"\r\n";
  const Pieces pieces = SplitPastedValues(lines);
  ASSERT_EQ(pieces.size(), 20000u);
  EXPECT_EQ(pieces.front(), L"0");
  EXPECT_EQ(pieces.back(), L"19999");
}

}  // namespace
}  // namespace stabivo
