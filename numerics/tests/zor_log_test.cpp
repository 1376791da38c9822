/*
 * Checks how text reaches a log: zorPrint passes a category through the global mask and the sink's
 * mask, then on to the chained log, while zorPrintAlways skips the masks. Sink and mask are
 * process-wide, so the fixture saves and restores them. The formatting, trimming and environment
 * helpers beside the log are tested here too.
 */
#include "numerics/zor_log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/product_log.h"
#include "numerics/zor_log_file.h"

namespace {

class RecordingLog : public ZORLog {
 public:
  // Overriding write() is enough to capture everything, because message, warning and error end in
  // it.
  void write(std::string text) override { texts.push_back(std::move(text)); }
  std::vector<std::string> texts;
};

// Restores the process-wide log state after each test.
class ZorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMask_ = zorLogMask;
    savedSink_ = zorLogSink;
  }
  void TearDown() override {
    zorLogMask = savedMask_;
    zorLogSink = savedSink_;
  }

 private:
  int savedMask_ = 0;
  ZORLog* savedSink_ = nullptr;
};

TEST_F(ZorLogTest, PrefixesOfMessageWarningAndError) {
  RecordingLog log;
  log.error("");
  // Text that is empty or starts with a newline gets no "Error: " prefix.
  log.error("\nx");
  log.error("x");
  log.warning("x");
  log.warning("");
  log.message("x");
  EXPECT_EQ(log.texts, (std::vector<std::string>{"", "\nx", "Error: x", "Warning: x", "", "x"}));
}

TEST_F(ZorLogTest, ZorPrintHonoursGlobalAndSinkMasksAndChainedLog) {
  RecordingLog sink, chained;
  // The logs are linked by a plain pointer to a local object, which must outlive the prints below.
  sink.next = &chained;
  zorLogSink = &sink;

  // Each mask is closed in turn while the other is left alone or open; a single closed mask must
  // stop the text for both logs.
  zorLogMask = 0;
  zorPrint(256, "DesignSpace: destruct\n");
  zorLogMask = 256;
  sink.mask = 0;
  zorPrint(256, "DesignSpace: destruct\n");
  EXPECT_TRUE(sink.texts.empty());
  EXPECT_TRUE(chained.texts.empty());

  sink.mask = 256;
  zorPrint(256, "DesignSpace: destruct\n");
  EXPECT_EQ(sink.texts, std::vector<std::string>{"DesignSpace: destruct\n"});
  EXPECT_EQ(chained.texts, std::vector<std::string>{"DesignSpace: destruct\n"});

  // 512 shares no bit with the mask 256, so nothing is added.
  zorPrint(512, "other category %d\n", 1);
  EXPECT_EQ(sink.texts.size(), 1u);
}

TEST_F(ZorLogTest, PrintAlwaysIgnoresMasksAndToleratesMissingSink) {
  zorLogSink = nullptr;
  zorPrintAlways("no sink %d\n", 3);  // must not fail
  RecordingLog sink;
  zorLogSink = &sink;
  zorLogMask = 0;
  zorPrintAlways("No feasible LHD %d.\n", 5);
  EXPECT_EQ(sink.texts, std::vector<std::string>{"No feasible LHD 5.\n"});
}

TEST_F(ZorLogTest, FormatTextCutsAt255AndIgnoresLocale) {
  std::string long_text = formatText("%300s", "x");
  // The 300 characters asked for are cut to 255 without an error.
  EXPECT_EQ(long_text.size(), 255u);
  // A locale with a decimal comma must not change the numerics' texts.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(formatText("%.2f", 1.5), "1.50");
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(formatText("%ld|%d|%s", 7L, -2, "a"), "7|-2|a");
}

struct TrimCase {
  std::string text;
  int mode;
  std::string expected;
};

TEST_F(ZorLogTest, TrimModes) {
  // Mode 0 trims the front, 1 the end and 2 both; other values, such as 3 and -1, leave the text
  // unchanged.
  const std::vector<TrimCase> cases = {
      {"  a  ", 0, "a  "}, {"  a  ", 1, "  a"},    {"  a  ", 2, "a"}, {"   ", 0, ""},
      {"   ", 1, ""},      {"   ", 2, ""},         {"", 2, ""},       {"  a  ", 3, "  a  "},
      {"   ", 3, "   "},   {"  a  ", -1, "  a  "},
  };
  for (const TrimCase& c : cases) {
    ZORString s(c.text);
    s.trim(c.mode);
    EXPECT_EQ(s.text(), c.expected) << "'" << c.text << "' mode " << c.mode;
  }
}

TEST_F(ZorLogTest, IsBlankAndStringAsFormattingBuffer) {
  EXPECT_TRUE(ZORString("").isBlank());
  EXPECT_TRUE(ZORString("   ").isBlank());
  // Only spaces count as blank; a tab does not.
  EXPECT_FALSE(ZORString(" \t").isBlank());
  EXPECT_FALSE(ZORString(" a").isBlank());
  ZORString buffer;
  buffer.printAlways("%5.2f", 3.14159);
  EXPECT_EQ(buffer.text(), " 3.14");
  buffer.printAlways("%d", 4);
  EXPECT_EQ(buffer.text(), "4");  // replaced, not appended
}

TEST_F(ZorLogTest, LogLevelFromEnvironment) {
  const char* saved = std::getenv("ZOR_LOG_LEVEL");
  // Copied because the calls below may invalidate the pointer from getenv.
  std::string saved_value = saved ? saved : "";
  unsetenv("ZOR_LOG_LEVEL");
  EXPECT_EQ(zorLogLevelFromEnvironment(), 0);
  setenv("ZOR_LOG_LEVEL", "abc", 1);
  EXPECT_EQ(zorLogLevelFromEnvironment(), 0);
  setenv("ZOR_LOG_LEVEL", "2", 1);
  EXPECT_EQ(zorLogLevelFromEnvironment(), 2);
  setenv("ZOR_LOG_LEVEL", "99999999999999", 1);
  // A number too large for an int is clamped to the largest one, while text that is not a number
  // gives 0.
  EXPECT_EQ(zorLogLevelFromEnvironment(), 2147483647);
  if (saved)
    setenv("ZOR_LOG_LEVEL", saved_value.c_str(), 1);
  else
    unsetenv("ZOR_LOG_LEVEL");
}

TEST_F(ZorLogTest, ProductLogSinkForwardsAtLevelZero) {
  std::vector<std::pair<int, std::wstring>> lines;
  auto previous = platform::SetProductLogObserver(
      [&](int level, const std::wstring& text) { lines.emplace_back(level, text); });
  static ZNQZORLogFile sink;  // the study keeps one for the life of the process
  EXPECT_EQ(sink.mask, 0);
  EXPECT_EQ(sink.next, nullptr);
  zorLogMask = 0;
  zorLogSink = &sink;
  zorPrint(256, "dropped\n");
  zorPrintAlways("Exception in LHD20::construct. No feasible LHD.\n");
  // The observer holds a reference to the local lines, so it is removed before the assertion that
  // can leave the test early.
  platform::SetProductLogObserver(previous);
  // Only the unconditional print arrives; zorPrint is stopped by the zero masks.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, 0);
  EXPECT_NE(lines[0].second.find(L"No feasible LHD."), std::wstring::npos);
}

}  // namespace
