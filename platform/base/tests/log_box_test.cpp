/*
 * Exercises the product log and the message boxes through their public functions. Log path,
 * observer and sink are process-wide, so each test that replaces one puts it back before it ends,
 * and the environment switch is set only for the stretch that needs it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

#include "platform/base/message_box.h"
#include "platform/base/product_log.h"

namespace {
// A folder of the test's own, removed with what the test wrote into it.
struct TempDir {
  // The process id keeps test programs running at the same time out of each other's folders.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tw_base_" + std::to_string(::getpid()));
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
}  // namespace

TEST(ProductLog, WritesTimestampedLevelledLinesAndCreatesFolders) {
  const TempDir dir;
  const auto file = dir.path / "sub" / "dir" / "product.log";
  platform::SetProductLogFile(file.string());
  platform::WriteProductLog(platform::kLogProblem, std::wstring_view(L"disk \u00e9 full"));
  platform::WriteProductLog(platform::kLogFailure, std::string_view("second"));
  // Returns to the default path, so that later lines do not recreate this folder after its
  // removal.
  platform::SetProductLogFile("");
  // The lines can be read although the log keeps its file open, because each goes out by a direct
  // write with no buffer of its own.
  std::ifstream in(file);
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(\d)\] (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(l1, m, line)) << l1;
  EXPECT_EQ(m[1], "1");
  // The accented letter arrives as its two UTF-8 bytes, C3 A9.
  EXPECT_EQ(m[2], "disk \xC3\xA9 full");
  ASSERT_TRUE(std::regex_match(l2, m, line)) << l2;
  EXPECT_EQ(m[1], "2");
}

TEST(ProductLog, DisableSwitchStopsTheFileButNotObservers) {
  ::setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);
  EXPECT_EQ(platform::ProductLogFile(), "");
  std::wstring seen;
  // The observer refers to a local variable, so it has to be uninstalled before the test returns.
  auto previous = platform::SetProductLogObserver([&](int, const std::wstring& t) { seen = t; });
  platform::WriteProductLog(0, std::wstring_view(L"quiet"));
  platform::SetProductLogObserver(previous);
  ::unsetenv("QVD_DISABLE_ZNQ_LOG");
  EXPECT_EQ(seen, L"quiet");
}

TEST(MessageBox, SinkReceivesRequestAndAnswers) {
  platform::MessageBoxRequest got;
  auto prev = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    got = r;
    return IDNO;
  });
  // IDNO proves that the sink answered, since the default gives only IDYES or IDOK.
  EXPECT_EQ(MessageBoxW(nullptr, L"3 files", L"Tarnwell 2026", MB_TOPMOST), IDNO);
  EXPECT_EQ(got.text, L"3 files");
  EXPECT_EQ(got.caption, L"Tarnwell 2026");
  EXPECT_EQ(got.style, MB_TOPMOST);
  // The narrow form reaches the same sink with its UTF-8 text already widened.
  EXPECT_EQ(MessageBoxA(nullptr, "caf\xC3\xA9", "c", MB_OK), IDNO);
  EXPECT_EQ(got.text, L"caf\u00e9");
  platform::SetMessageBoxSink(prev);
}

// The switch keeps the default sink's line out of the log file; the one on standard error still
// appears.
TEST(MessageBox, DefaultSinkAnswersWithoutBlocking) {
  ::setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);
  EXPECT_EQ(MessageBoxW(nullptr, L"unattended", L"cap", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, L"unattended", L"cap", MB_OK), IDOK);
  ::unsetenv("QVD_DISABLE_ZNQ_LOG");
}
