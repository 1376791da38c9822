/*
 * Runs the config block reader over short texts, in memory and from disk, and checks its result,
 * the values it stored, its handler calls and its messages word for word. Each case gets a fresh
 * Table, so the reader writes through the row into arrays nobody else has touched. LogCapture and
 * ReportCapture have to exist before the read, since they collect what is told while it runs. The
 * last test puts Recorder objects in place of a Table to see the rows that the manager's and the
 * tests' own read functions build.
 */
#include "plottest/block_config.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fileio/report_printf.h"
#include "plottest/plot_test.h"
#include "plottest/tests/log_capture.h"

namespace rt = regression_tests;

namespace {

// The row points into this same object and its handler captures this, so a Table has to stay where
// it was built. A copy would write into the original's arrays and free the same strings again.
struct Table {
  std::int32_t ints[8] = {};
  char* strings[2] = {nullptr, nullptr};
  int handled = 0;
  rt::ConfigBlockRow row;
  Table() {
    row.name = "plot_a";
    row.ints = ints;
    row.int_count = 8;
    row.strings = strings;
    row.string_count = 2;
    row.handler = [this](const rt::ConfigBlockRow&) { ++handled; };
  }
  ~Table() {
    // Strings stored by the reader belong to the table's owner and are released with free, not
    // delete. Slots that were not filled are still null, which free accepts.
    for (char* s : strings) std::free(s);
  }
};

}  // namespace

TEST(BlockConfig, ReaderTable) {
  // Numbers follow C prefixes, so 010 is stored as 8 and 0x10 as 16. The text may end inside a
  // block only after a comment: that reads as success, yet the handler is not run because
  // Block_end was not seen.
  struct Case {
    std::string text;
    bool ok;
    int handled;
    // Checked for refused texts too: entries are stored as they are read, so I[0] = 1 without a
    // Block_end fails but leaves the 1 behind.
    std::int32_t i0;
    std::string s1;
    std::string log;
  } cases[] = {
      {"# only\n; comments\n: here", true, 0, 0, "", ""},
      {"BLOCK_BEGIN Plot_A I[0] = 010 block_end", true, 1, 8, "", ""},
      {"Block_begin plot_a\n Int[0]=0x10 S[1] = \"my refs\"\nBlock_end\n", true, 1, 16, "my refs", ""},
      {"Block_begin other I[0] = 5 Block_end Block_begin plot_a I 0 = -3 Block_end", true, 1, -3, "", ""},
      {"Block_begin plot_a I[0] = 5\n# end inside", true, 0, 5, "", ""},
      {"Block_begin plot_a D[0] = 1.5 Block_end", false, 0, 0, "", "2 f: Too big index. Can not process further."},
      {"Block_begin plot_a S[2] = \"x\" Block_end", false, 0, 0, "", "2 f: Too big index. Can not process further."},
      {"Block_begin plot_a I[8] = 1 Block_end", false, 0, 0, "", "2 f: Too big index. Can not process further."},
      {"Block_begin plot_a I[-1] = 1 Block_end", false, 0, 0, "", "2 f: Bad format. Can not process further."},
      {"Block_begin plot_a I[0] = 99999999999 Block_end", false, 0, 0, "",
       "2 f: Bad format. Can not process further."},
      {"Block_begin plot_a X[0] = 1 Block_end", false, 0, 0, "", "2 f: Unknown data type. Can not process further."},
      {"Block_begin plot_a I[0] = 1", false, 0, 1, "", "2 f: Unknown format. Can not process further."},
      {"Block_begin other I[0] = 1", false, 0, 0, "", "2 f: Unknown format. Can not process further."},
      {"stray", false, 0, 0, "", "2 f: Unknown token found. Can not process further."},
      {"Block_begin", false, 0, 0, "", "2 f: Bad format. Can not process further."},
      {"Block_begin plot_a S[0] = \"unterminated", false, 0, 0, "", "2 f: Bad format. Can not process further."},
  };
  for (const Case& c : cases) {
    Table t;
    LogCapture log;
    EXPECT_EQ(rt::ReadConfigBlockText(&t.row, 1, c.text, L"f", true), c.ok) << c.text;
    EXPECT_EQ(t.handled, c.handled) << c.text;
    EXPECT_EQ(t.ints[0], c.i0) << c.text;
    EXPECT_EQ(t.strings[1] ? std::string(t.strings[1]) : std::string(), c.s1) << c.text;
    // An empty expected text stands for no line at all, so an extra message fails the case as
    // well.
    EXPECT_EQ(log.lines, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log}) << c.text;
  }
}

TEST(BlockConfig, LongWordsStayInTheirBuffer) {
  Table t;
  const std::string text = "Block_begin plot_a S[0] = \"" + std::string(5000, 'x') + "\" Block_end " +
                           std::string(3000, '#');
  // The word is cut to 1024 characters and its other 3976 are swallowed. Were they left in the
  // input, they would come up as stray tokens before Block_end and the read would fail.
  EXPECT_TRUE(rt::ReadConfigBlockText(&t.row, 1, text, L"f", true));
  ASSERT_NE(t.strings[0], nullptr);
  EXPECT_EQ(std::string(t.strings[0]).size(), 1024u);
}

namespace {

// Everything the reader reports, as one text.
struct ReportCapture : report::IReportSink {
  std::string text;
  ReportCapture() { report::SetReportSink(this); }
  // Passes null, not the sink that was set before, so captures are used one after another and not
  // nested. The one for the missing file is made after the loop's captures are gone.
  ~ReportCapture() override { report::SetReportSink(nullptr); }
  void Print(const std::string& t) override { text += t; }
};

}  // namespace

// The reader's progress and error lines, word for word, for a file read from disk.
TEST(BlockConfig, ReportsEachStepInItsOwnWords) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("blocks-" + std::to_string(::getpid()) + ".txt");
  struct Case {
    std::string text;
    // Picks the word put before an unknown block's message, NOTE when true and ERROR when false.
    // The block is skipped and the read succeeds either way.
    bool note;
    bool ok;
    std::string report;
  } cases[] = {
      {"# only a comment\nBlock_begin plot_a\n I[0] = 010 I[1]=0x10 S[1] = \"refs\"\nBLOCK_END\n"
       "block_begin other I[0] = 1 Block_end\n",
       true, true,
       "Reading additional config file...\n\tReading block plot_a...\n\tI[0]=8\n\tI[1]=16\n\tS[1]=refs\n\tOK\n"
       "\tNOTE: Unknown block: other. This block will be skipped\nConfig file successfully loaded.\n"},
      {"Block_begin other Block_end", false, true,
       "Reading additional config file...\n\tERROR: Unknown block: other. This block will be skipped\n"
       "Config file successfully loaded.\n"},
      {"Block_begin plot_a D[0] = 0.25 Block_end", true, false,
       "Reading additional config file...\n\tReading block plot_a...\n\tERROR: Too big index. Can not process further.\n"},
      {"Block_begin plot_a I[0] = 1\n; the end inside the block", true, true,
       "Reading additional config file...\n\tReading block plot_a...\n\tI[0]=1\nConfig file successfully loaded.\n"},
      {"Begin plot_a", true, false,
       "Reading additional config file...\n\tERROR: Unknown token found. Can not process further.\n"},
      {"Block_begin plot_a Q[0] = 1", true, false,
       "Reading additional config file...\n\tReading block plot_a...\n\tERROR: Unknown data type. Can not process further.\n"},
  };
  for (const Case& c : cases) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(file, std::ios::trunc) << c.text;
    Table t;
    LogCapture log;
    ReportCapture report;
    EXPECT_EQ(rt::ReadConfigBlocks(&t.row, 1, file.wstring(), c.note), c.ok) << c.text;
    EXPECT_EQ(report.text, c.report) << c.text;
  }
  // A file that cannot be opened: false, and not a word.
  ReportCapture report;
  Table t;
  EXPECT_FALSE(rt::ReadConfigBlocks(&t.row, 1, (file.wstring() + L".none"), true));
  EXPECT_EQ(report.text, "");
  std::filesystem::remove(file);
}

// With a table of doubles a D entry is reported in %g form.
TEST(BlockConfig, ReportsDoublesInShortForm) {
  Table t;
  double d[2] = {0, 0};
  t.row.doubles = d;
  t.row.double_count = 2;
  ReportCapture report;
  // The %g form turns to an exponent below 0.0001, so 0.000025 is told as 2.5e-05.
  EXPECT_TRUE(rt::ReadConfigBlockText(&t.row, 1, "Block_begin plot_a D[1] = 0.000025 Block_end", L"f", true));
  // Text from memory has no "Reading additional config file..." line; the closing line is the same
  // as for a file.
  EXPECT_EQ(report.text, "\tReading block plot_a...\n\tD[1]=2.5e-05\n\tOK\nConfig file successfully loaded.\n");
}

namespace {

// A block object that keeps what its handler was given.
struct Recorder : rt::IRTBase {
  std::string name;
  bool IsReady() const override { return true; }
  bool Execute() override { return true; }
  // Starting at -1 keeps a capacity of 0 apart from a handler that was not called.
  int ints = -1, doubles = -1, strings = -1, calls = 0;
  explicit Recorder(std::string n) : name(std::move(n)) {}
  const char* GetName() const override { return name.c_str(); }
  void ReadBlock(const rt::ConfigBlockRow& row) override {
    ints = row.int_count;
    doubles = row.double_count;
    strings = row.string_count;
    ++calls;
  }
};

}  // namespace

// The two tables the run manager reads with: their capacities, and a D entry refused in both.
TEST(BlockConfig, TheManagerAndTestTablesHoldNoDoubles) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("tables-" + std::to_string(::getpid()) + ".txt");
  struct Case {
    // Both functions return nothing, so a refusal shows only in the report and in the missing
    // handler call.
    void (*read)(const std::wstring&, const std::vector<rt::IRTBase*>&);
    int ints, strings;
  } cases[] = {{rt::ReadManagerConfigBlocks, 1, 1024}, {rt::ReadTestConfigBlocks, 1024, 2}};
  for (const Case& c : cases) {
    Recorder r("plot_a");
    std::ofstream(file, std::ios::trunc) << "Block_begin plot_a I[0] = 1 Block_end";
    c.read(file.wstring(), {&r});
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.ints, c.ints);
    EXPECT_EQ(r.doubles, 0);
    EXPECT_EQ(r.strings, c.strings);

    Recorder d("plot_a");
    std::ofstream(file, std::ios::trunc) << "Block_begin plot_a D[0] = 1.5 Block_end";
    LogCapture log;
    ReportCapture report;
    c.read(file.wstring(), {&d});
    // The block's name matched, but the handler waits for a block read to its end, and the D entry
    // stopped this one.
    EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(report.text,
              "Reading additional config file...\n\tReading block plot_a...\n\tERROR: Too big index. Can not process further.\n");
  }
  std::filesystem::remove(file);
}
