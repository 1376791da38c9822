#include "plottest/block_config.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "plottest/tests/log_capture.h"

namespace rt = regression_tests;

namespace {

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
    for (char* s : strings) std::free(s);
  }
};

}  // namespace

TEST(BlockConfig, ReaderTable) {
  struct Case {
    std::string text;
    bool ok;
    int handled;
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
    EXPECT_EQ(log.lines, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log}) << c.text;
  }
}

TEST(BlockConfig, LongWordsStayInTheirBuffer) {
  Table t;
  const std::string text = "Block_begin plot_a S[0] = \"" + std::string(5000, 'x') + "\" Block_end " +
                           std::string(3000, '#');
  EXPECT_TRUE(rt::ReadConfigBlockText(&t.row, 1, text, L"f", true));
  ASSERT_NE(t.strings[0], nullptr);
  EXPECT_EQ(std::string(t.strings[0]).size(), 1024u);
}
