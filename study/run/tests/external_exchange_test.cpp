// The exchange files of the external optimiser on their own: numbers as the optimiser writes
// them, the verdict table, damaged and oversized files, links, and writes that replace.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/base/text.h"
#include "platform/runtime/clock.h"
#include "run_test_support.h"
#include "study/run/external_exchange.h"

using run_test::ReadFile;
using run_test::TempDir;
using run_test::WriteFile;
namespace fs = std::filesystem;

// The whole text must be the number: surrounding blanks, trailing characters and unfinished
// exponents are refused instead of being cut off.
TEST(ExchangeNumbers, ParseNumberTakesOnlyCompleteFiniteNumbers) {
  struct Case {
    const wchar_t* text;
    bool ok;
    double value;
  };
  // Comma and point both serve as the decimal separator, but only once, so 1,5,0 fails. 1e400 is
  // well formed but too large for a double and is refused, not turned into infinity. The last two
  // cases hold a non-ASCII digit and a trailing no-break space, which a locale-aware or
  // Unicode-aware check might let through.
  const Case cases[] = {
      {L"1,5", true, 1.5},   {L"1.5", true, 1.5},    {L"-2e-3", true, -2e-3}, {L"+3", true, 3},
      {L".25", true, 0.25},  {L"1E2", true, 100},    {L"1.5 ", false, 0},     {L" 1.5", false, 0},
      {L"1e", false, 0},     {L"1e-", false, 0},     {L"1-", false, 0},       {L"+-3", false, 0},
      {L"-", false, 0},      {L"", false, 0},        {L"nan", false, 0},      {L"inf", false, 0},
      {L"1e400", false, 0},  {L"0x10", false, 0},    {L"1.5x", false, 0},     {L"1,5,0", false, 0},
      {L"\x0661", false, 0}, {L"2\u00a0", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    // The preset -7 appears in no case, so finding it afterwards shows that a refused text leaves
    // the caller's value untouched.
    double value = -7;
    EXPECT_EQ(exchange::ParseNumber(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -7);
  }
}

TEST(ExchangeNumbers, ParseIntTakesOnlyWhole32BitIntegers) {
  // 2147483647 is the largest 32-bit value; one more is refused instead of wrapping to a negative
  // number. 1.0 is refused although its value is whole, because only digits after an optional
  // single sign are taken.
  const std::pair<const wchar_t*, std::optional<int>> cases[] = {
      {L"12", 12},
      {L"-1", -1},
      {L"+7", 7},
      {L"2147483647", 2147483647},
      {L"2147483648", std::nullopt},
      {L"1.0", std::nullopt},
      {L"", std::nullopt},
      {L" 1", std::nullopt},
      {L"1 ", std::nullopt},
      {L"--1", std::nullopt},
      {L"+-1", std::nullopt},
      {L"x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(platform::ToUtf8(text));
    int value = -99;
    EXPECT_EQ(exchange::ParseInt(text, value), expected.has_value());
    // A refused text must leave the preset -99 in place.
    EXPECT_EQ(value, expected.value_or(-99));
  }
}

TEST(ExchangeNumbers, FormatNumberUsesFifteenSignificantDigits) {
  // Fifteen digits hide the binary rounding error of 0.1, but they do not keep every double
  // exactly: 123456789012345678 comes out as 1.23456789012346e+17. Trailing zeros are dropped, and
  // 1e15, which would need sixteen digits, switches to the exponent form.
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},     {1.0 / 3, "0.333333333333333"},
      {1e-20, "1e-20"}, {100, "100"},
      {-2.5, "-2.5"},   {123456789012345678.0, "1.23456789012346e+17"},
      {0, "0"},         {1e15, "1e+15"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(exchange::FormatNumber(value), text) << value;
}

TEST(ExchangeResult, VerdictTable) {
  struct Case {
    const char* text;
    exchange::ResultParse parse;
    bool stop;
  };
  // Of the numbers tried, 1, 5 and 100 stop, while 0, 6 and 7 go on. Words are compared with their
  // case, so STOP does not stop, and a missing status goes on as well. An XML declaration before
  // the root is passed over, but a comment there makes the file count as having another root.
  const Case cases[] = {
      {R"(<ResultData status="100"/>)", exchange::ResultParse::kVerdict, true},
      {R"(<ResultData status="7"/>)", exchange::ResultParse::kVerdict, false},
      {R"(<ResultData status="0"/>)", exchange::ResultParse::kVerdict, false},
      {R"(<ResultData status="1"/>)", exchange::ResultParse::kVerdict, true},
      {R"(<ResultData status="5"/>)", exchange::ResultParse::kVerdict, true},
      {R"(<ResultData status="6"/>)", exchange::ResultParse::kVerdict, false},
      {R"(<ResultData status="stop"/>)", exchange::ResultParse::kVerdict, true},
      {R"(<ResultData status="continue"/>)", exchange::ResultParse::kVerdict, false},
      {R"(<ResultData status="CONTINUE"/>)", exchange::ResultParse::kVerdict, false},
      {R"(<ResultData status="STOP"/>)", exchange::ResultParse::kVerdict, false},
      {R"(<ResultData/>)", exchange::ResultParse::kVerdict, false},
      {R"(<?xml version="1.0"?><ResultData status="stop"/>)", exchange::ResultParse::kVerdict, true},
      {R"(<!-- verdict --><ResultData status="stop"/>)", exchange::ResultParse::kOtherRoot, false},
      {R"(<Result status="stop"/>)", exchange::ResultParse::kOtherRoot, false},
      {R"(<ResultData status="stop">)", exchange::ResultParse::kMalformed, false},
      {"", exchange::ResultParse::kMalformed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    exchange::ResultData data;
    EXPECT_EQ(exchange::ParseResultData(c.text, data), c.parse);
    // Files that are damaged or have another root must leave stop false, so the flag alone does
    // not tell them from a verdict to go on; the parse result does.
    EXPECT_EQ(data.stop, c.stop);
  }
}

TEST(ExchangeResult, ParetoPointsInDocumentOrderWithMinusOneForBadNumbers) {
  exchange::ResultData data;
  // The last ParetoPoint lies outside ParetoPoints and must not be collected, so three pairs are
  // expected from four elements.
  ASSERT_EQ(exchange::ParseResultData(R"(<ResultData status="continue"><ParetoPoints>
      <ParetoPoint index="2" pointnum="7"/><ParetoPoint index="x"/><ParetoPoint pointnum="3" index="0"/>
      </ParetoPoints><ParetoPoint index="9" pointnum="9"/></ResultData>)",
                                      data),
            exchange::ResultParse::kVerdict);
  // Each pair is point number first, then index, whatever the order of the attributes: index 2
  // with pointnum 7 gives {7, 2}. An unreadable and a missing number both become -1, and the point
  // keeps its place in the list.
  const std::vector<std::pair<int, int>> expected = {{7, 2}, {-1, -1}, {3, 0}};
  EXPECT_EQ(data.pareto, expected);
}

TEST(ExchangeInput, PointsValuesAndMissingNumbers) {
  std::vector<exchange::InputPoint> points;
  std::string why;
  ASSERT_TRUE(exchange::ParseInputData(R"(<?xml version="1.0" encoding="utf-8"?>
<InputData>
  <Other/>
  <Point pointnum="4"><InputParameters>
    <InputParameter index="0" value="1,5"/>
    <InputParameter index="-2" value="ignored"/>
    <InputParameter value="no index"/>
    <Comment>skipped</Comment>
    <InputParameter index="3" value="Kupfer – Legierung"/>
  </InputParameters></Point>
  <Point index="x" pointnum="5"><InputParameters/></Point>
</InputData>)",
                                       points, why))
      << why;
  ASSERT_EQ(points.size(), 2u);
  // This index is missing and the second point's is the unreadable x; both read as -1 without
  // failing the file.
  EXPECT_EQ(points[0].index, -1);
  EXPECT_EQ(points[0].pointnum, 4);
  // Only the Comment element is skipped. Entries with a negative or missing index are kept, so
  // whoever uses the values has to check the index first.
  ASSERT_EQ(points[0].values.size(), 4u);
  // Values stay text exactly as written, comma included, since a value may also be a name like the
  // last one.
  EXPECT_EQ(points[0].values[0].text, L"1,5");
  EXPECT_EQ(points[0].values[1].index, -2);
  EXPECT_EQ(points[0].values[2].index, -1);
  EXPECT_EQ(points[0].values[3].text, L"Kupfer \u2013 Legierung");
  EXPECT_EQ(points[1].index, -1);
  // An empty InputParameters element is accepted as a point without values; leaving the element
  // out altogether fails the file.
  EXPECT_TRUE(points[1].values.empty());
}

TEST(ExchangeInput, DamagedFilesFailWithAReasonAndNoPoints) {
  std::string many = "<InputData>";
  // The loop runs to kMaxPoints inclusive and so writes one point more than is allowed.
  for (std::size_t i = 0; i <= exchange::kMaxPoints; ++i) many += "<Point><InputParameters/></Point>";
  many += "</InputData>";
  const std::pair<std::string, const char*> cases[] = {
      {"<InputData><Point><InputParameters/></Point>", "not well-formed"},
      {"<Other/>", "no InputData"},
      {"", "not well-formed"},
      {"<InputData><Point index=\"1\"/></InputData>", "no InputParameters"},
      {"<InputData><Point><InputParameters><InputParameter "
       "index=\"0\"/></InputParameters></Point></InputData>",
       "without value"},
      {many, "more than"},
  };
  for (const auto& [text, reason] : cases) {
    // The oversized text would flood a failure message, so only its start is shown.
    SCOPED_TRACE(text.substr(0, 80));
    // The list starts with one point, so finding it empty proves that a failure clears what the
    // caller passed in.
    std::vector<exchange::InputPoint> points(1);
    std::string why;
    EXPECT_FALSE(exchange::ParseInputData(text, points, why));
    EXPECT_TRUE(points.empty());
    // Only a fragment of the reason is compared, which leaves the rest of the wording free to
    // change.
    EXPECT_NE(why.find(reason), std::string::npos) << why;
  }
}

TEST(ExchangeOutput, LayoutLineByLine) {
  std::vector<exchange::OutputPoint> points(2);
  // Inputs carry their own index, here 0 and 2 with a gap, while outputs are numbered by their
  // position in the list.
  points[0] = {3, 7, true, {{0, 0.1}, {2, 1.0 / 3}}, {1e-20, 0}};
  // This point has an output value of 5 but is not normal, so the text expected below has no
  // OutputParameters element for it at all.
  points[1] = {-1, 8, false, {{0, 2}}, {5}};
  // The comparison covers each byte, including the CRLF line ends and the blank before the end of
  // the declaration.
  EXPECT_EQ(exchange::FormatOutputData(points),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
            "<OutputData>\r\n"
            "<Point index=\"3\" pointnum=\"7\" status=\"normal\">\r\n"
            "<InputParameters>\r\n"
            "<InputParameter index=\"0\" value=\"0.1\"/>\r\n"
            "<InputParameter index=\"2\" value=\"0.333333333333333\"/>\r\n"
            "</InputParameters>\r\n"
            "<OutputParameters>\r\n"
            "<OutputParameter index=\"0\" value=\"1e-20\"/>\r\n"
            "<OutputParameter index=\"1\" value=\"0\"/>\r\n"
            "</OutputParameters>\r\n"
            "</Point>\r\n"
            "<Point index=\"-1\" pointnum=\"8\" status=\"abnormal\">\r\n"
            "<InputParameters>\r\n"
            "<InputParameter index=\"0\" value=\"2\"/>\r\n"
            "</InputParameters>\r\n"
            "</Point>\r\n"
            "</OutputData>\r\n");
}

TEST(ExchangeFiles, ReadingIsBoundedAndFollowsNoLink) {
  TempDir dir;
  // The buffer starts filled to show that a missing file empties it, so old content cannot pass
  // for a new answer.
  std::string bytes = "x";
  EXPECT_EQ(exchange::ReadExchangeFile(dir.path() / "in.xml", 2, std::chrono::milliseconds(1), bytes),
            exchange::ReadOutcome::kMissing);
  EXPECT_TRUE(bytes.empty());

  WriteFile(dir.path() / "elsewhere.xml", "<InputData/>");
  // The link points to a readable, well-formed file, so only the refusal to follow links can make
  // this read as missing.
  fs::create_symlink(dir.path() / "elsewhere.xml", dir.path() / "in.xml");
  EXPECT_EQ(exchange::ReadExchangeFile(dir.path() / "in.xml", 1, std::chrono::milliseconds(0), bytes),
            exchange::ReadOutcome::kMissing);
  // This removes the link itself and not its target, which clears the name for a directory. A
  // directory under the expected name counts as missing too.
  fs::remove(dir.path() / "in.xml");
  fs::create_directory(dir.path() / "in.xml");
  EXPECT_EQ(exchange::ReadExchangeFile(dir.path() / "in.xml", 1, std::chrono::milliseconds(0), bytes),
            exchange::ReadOutcome::kMissing);
  fs::remove(dir.path() / "in.xml");

  WriteFile(dir.path() / "in.xml", "<InputData/>");
  EXPECT_EQ(exchange::ReadExchangeFile(dir.path() / "in.xml", 1, std::chrono::milliseconds(0), bytes),
            exchange::ReadOutcome::kRead);
  EXPECT_EQ(bytes, "<InputData/>");
  // Growing the file to one byte over the limit is enough to have it refused, with an outcome of
  // its own instead of a shortened read.
  fs::resize_file(dir.path() / "in.xml", exchange::kMaxFileBytes + 1);
  EXPECT_EQ(exchange::ReadExchangeFile(dir.path() / "in.xml", 1, std::chrono::milliseconds(0), bytes),
            exchange::ReadOutcome::kTooLarge);
}

TEST(ExchangeFiles, AFileThatComesDuringTheAttemptsIsRead) {
  TempDir dir;
  const fs::path file = dir.path() / "result.xml";
  // The optimiser writes the file during the third pause.
  int pauses = 0;
  const auto clock = platform::runtime::ProcessClock();
  // The pauses between attempts go through the process clock, so the hook can act at an exact
  // pause. It refers to local variables and must be taken out before they go; the previous hook is
  // put back right after the read.
  const auto previous = clock->set_sleep_hook([&](platform::runtime::Clock::duration) {
    if (++pauses == 3) exchange::WriteExchangeFile(file, "<ResultData/>");
  });
  std::string bytes;
  EXPECT_EQ(exchange::ReadExchangeFile(file, 50, std::chrono::milliseconds(20), bytes),
            exchange::ReadOutcome::kRead);
  clock->set_sleep_hook(previous);
  // Three attempts find nothing and the fourth reads the file, so the remaining attempts of the 50
  // allowed are not used.
  EXPECT_EQ(pauses, 3);
  EXPECT_EQ(bytes, "<ResultData/>");
}

TEST(ExchangeFiles, WritingReplacesALinkInsteadOfWritingThroughIt) {
  TempDir dir;
  // The link gets a folder of its own, with its target outside, so that counting the entries
  // afterwards can reveal a leftover temporary.
  fs::create_directory(dir.path() / "exchange");
  WriteFile(dir.path() / "precious.txt", "keep");
  fs::create_symlink(dir.path() / "precious.txt", dir.path() / "exchange" / "out.xml");
  ASSERT_TRUE(exchange::WriteExchangeFile(dir.path() / "exchange" / "out.xml", "<OutputData/>"));
  EXPECT_EQ(ReadFile(dir.path() / "precious.txt"), "keep");
  // The name now belongs to a regular file: the link was replaced, and its target kept its
  // content.
  EXPECT_FALSE(fs::is_symlink(dir.path() / "exchange" / "out.xml"));
  EXPECT_EQ(ReadFile(dir.path() / "exchange" / "out.xml"), "<OutputData/>");
  // No temporary is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "exchange"), fs::directory_iterator()), 1);
}

TEST(ExchangeFiles, CreateFolderTreeMakesLongPathsAndRefusesFiles) {
  TempDir dir;
  // Each added level is short, so it is the total length, at least 260 characters, that is put to
  // the test and not a single name.
  fs::path deep = dir.path();
  while (deep.native().size() < 260) deep /= "level-of-a-long-exchange-path";
  ASSERT_GE(deep.native().size(), 250u);
  // One call has to create all the missing levels, since only the temporary folder exists so far.
  EXPECT_TRUE(exchange::CreateFolderTree(platform::WidePath(deep)));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(exchange::CreateFolderTree(platform::WidePath(deep)));  // existing already
  WriteFile(dir.path() / "file", "x");
  // Something existing under the name is not enough: a plain file fails, both as the folder itself
  // and as a parent on the way to it.
  EXPECT_FALSE(exchange::CreateFolderTree(platform::WidePath(dir.path() / "file")));
  EXPECT_FALSE(exchange::CreateFolderTree(platform::WidePath(dir.path() / "file" / "below")));
  EXPECT_FALSE(exchange::CreateFolderTree(L""));
}
