#include "plottest/run_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "plottest/example_images.h"
#include "plottest/tests/log_capture.h"

namespace rt = regression_tests;
namespace fs = std::filesystem;

namespace {

// Starts empty and is deleted with the object. The counter belongs to this class alone, so the
// name prefix is what keeps these folders apart from those of other tests in the same process.
class WorkFolder {
 public:
  WorkFolder() {
    path = fs::temp_directory_path() / ("imgauge-run-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~WorkFolder() { fs::remove_all(path); }
  std::wstring Wide() const { return platform::WidePath(path); }
  void Write(const std::string& name, const std::string& text) const {
    // An output stream creates a file but no folders, so the parent has to exist first.
    fs::create_directories((path / name).parent_path());
    std::ofstream(path / name, std::ios::binary) << text;
  }
  fs::path path;

 private:
  static inline int n_ = 0;
};


}  // namespace

TEST(RunManager, BuilderKeepsOneManagerPerFolderAndRefusesEmpty) {
  WorkFolder f;
  // Planted before the manager exists, to show that creating one empties the results folder.
  f.Write("gp_test_results_points/old.txt", "x");
  auto builder = rt::CGraphicalPlotRtManagerBuilder::Instance();
  EXPECT_EQ(builder, rt::CGraphicalPlotRtManagerBuilder::Instance());
  auto first = builder->GetGraphicalPlotRTManager(f.Wide());
  ASSERT_TRUE(first);
  EXPECT_TRUE(FolderFiles(f.path / "gp_test_results_points").empty());
  EXPECT_TRUE(fs::is_directory(f.path / "gp_test_results_stencil"));
  // Written after the first request: if the second one prepared the folder again, this file would
  // be gone too.
  f.Write("gp_test_results_points/new.txt", "x");
  EXPECT_EQ(builder->GetGraphicalPlotRTManager(f.Wide()), first);
  EXPECT_EQ(FolderFiles(f.path / "gp_test_results_points"), std::vector<std::string>{"new.txt"});

  LogCapture log;
  EXPECT_FALSE(builder->GetGraphicalPlotRTManager(CZNQString(L"")));
  EXPECT_EQ(log.lines, std::vector<std::string>{"2 The working folder of the plot tests is empty"});
  EXPECT_EQ(rt::CGraphicalPlotRtManagerBuilder::dummy_func(), 0);
}

TEST(RunManager, NoConfigurationFile) {
  WorkFolder f;
  rt::CZNQGraphicalPlotRTManager m(f.Wide());
  LogCapture log;
  m.LoadTests();
  m.RunTests();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"2 There are no config file in working directory",
                                                 "2 There are no tests"}));
}

TEST(RunManager, ExampleFolderEndToEnd) {
  const fs::path example = fs::path(TARNWELL_SOURCE_DIR) / "examples/plottest";
  if (!fs::exists(example / "znq_post_config.txt")) GTEST_SKIP() << "the example folder is not in this tree";
  WorkFolder f;
  // The run writes images and results, so it works on a copy and leaves the source tree alone.
  fs::copy(example, f.path, fs::copy_options::recursive);
  ASSERT_TRUE(rt::WriteExampleImages(f.path.string()));
  rt::CZNQGraphicalPlotRTManager m(f.Wide());
  LogCapture log;
  m.LoadTests();
  m.RunTests();
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back(), "0 Was launched : 5 tests. OK:3 FAIL:2");
  // Keeps the verdict of each test and drops the point lines and the summary, whose "OK:3" does
  // not contain ": OK".
  std::vector<std::string> firsts;
  for (const auto& l : log.lines)
    if (l.rfind("2 ", 0) == 0 || l.find(": OK") != std::string::npos) firsts.push_back(l);
  EXPECT_EQ(firsts, (std::vector<std::string>{
                        "0 curve.png: OK",
                        "0 curve.png: OK",
                        "0 curve.png: OK",
                        "2 bars.png: ERROR : Images are different : Different values in testing points:",
                        "2 bars.png: ERROR : Images are different : Different values while comparing entire images:",
                    }));
  // The names carry each set's own tolerance, 0.01 for points and 0.05 for the stencil below; the
  // passing curve leaves no files.
  EXPECT_EQ(FolderFiles(f.path / "gp_test_results_points"),
            (std::vector<std::string>{"bars.log", "bars.png", "bars_config.txt", "bars_err_points_0.010000.png"}));
  EXPECT_EQ(FolderFiles(f.path / "gp_test_results_stencil"),
            (std::vector<std::string>{"bars.log", "bars.png", "bars_err_stencil_0.050000.png",
                                      "bars_stencil0.050000.jpg"}));
  // A second run counts the same tests: the curve's own settings, not the last set's.
  log.lines.clear();
  m.RunTests();
  EXPECT_EQ(log.lines.back(), "0 Was launched : 5 tests. OK:3 FAIL:2");
}

TEST(RunManager, BlockForm) {
  WorkFolder f;
  ASSERT_TRUE(fs::create_directories(f.path / "refs"));
  // In the curve block I[2] = 0 selects points, I[3] = 1 announces one of them, and I[4] and I[5]
  // place it at (20, 20). The keyword is accepted as block_begin and as Block_begin.
  f.Write("znq_post_config.txt",
          "block_begin CZNQGraphicalPlotRTManager_test\n I[0] = 2\n S[0] = \"curve\"\nBlock_end\n"
          "Block_begin curve\n I[0] = 10 I[1] = 1 I[2] = 0 I[3] = 1 I[4] = 20 I[5] = 20\n"
          " S[0] = \"curve.png\" S[1] = \"refs\"\nBlock_end\n");
  ASSERT_TRUE(rt::WriteExampleImages(f.path.string()));
  rt::CZNQGraphicalPlotRTManager m(f.Wide());
  LogCapture log;
  m.LoadTests();
  ASSERT_EQ(m.Tests().size(), 1u);
  EXPECT_TRUE(m.Tests()[0]->IsReady());
  m.RunTests();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 curve: OK", "0 Was launched : 1 test. OK:1 FAIL:0"}));

  // A stencil block: the whole tolerance of I[0], and no second tolerance means no differing
  // pixel is allowed, so identical images pass and the changed bar fails.
  WorkFolder h;
  ASSERT_TRUE(fs::create_directories(h.path / "refs"));
  // The second block names only its image. The form, tolerance and reference folder it omits stay
  // as the block before set them, so the order of the blocks matters.
  h.Write("znq_post_config.txt",
          "block_begin CZNQGraphicalPlotRTManager_test\n I[0] = 2\n S[0] = \"same\" S[1] = \"changed\"\nBlock_end\n"
          "Block_begin same\n I[0] = 0 I[1] = 0 I[2] = 2\n S[0] = \"curve.png\" S[1] = \"refs\"\nBlock_end\n"
          "Block_begin changed\n S[0] = \"bars.png\"\nBlock_end\n");
  ASSERT_TRUE(rt::WriteExampleImages(h.path.string()));
  rt::CZNQGraphicalPlotRTManager stencils(h.Wide());
  log.lines.clear();
  stencils.LoadTests();
  ASSERT_EQ(stencils.Tests().size(), 2u);
  EXPECT_DOUBLE_EQ(stencils.Tests()[0]->Config().tolerance, 0.0);
  EXPECT_DOUBLE_EQ(stencils.Tests()[1]->Config().tolerance, 0.0);  // the shared entry
  stencils.RunTests();
  EXPECT_EQ(log.lines.front(), "0 same: OK");
  EXPECT_EQ(log.lines.back(), "0 Was launched : 2 tests. OK:1 FAIL:1");

  WorkFolder g;
  g.Write("znq_post_config.txt", "block_begin CZNQGraphicalPlotRTManager_test\n I[0] = 1025\nBlock_end\n");
  rt::CZNQGraphicalPlotRTManager bad(g.Wide());
  log.lines.clear();
  bad.LoadTests();
  bad.RunTests();
  // A refused manager block leaves no tests at all, and the run then ends without a summary line.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"2 CZNQGraphicalPlotRTManager_test: Incorrect data in block",
                                                 "2 CZNQGraphicalPlotRTManager_test: The config was not processed correctly",
                                                 "2 There are no tests"}));
}

TEST(RunManager, ReferenceFolderOutsideTheWorkingFolderIsRefused) {
  WorkFolder f;
  f.Write("znq_post_config.txt", "[GENERAL]\nRefDirPath=../refs\n[IMAGES]\ncurve.png\n[TEST_POINTS]\nTolerance=0.1\nBlurRadius=1\n");
  rt::CZNQGraphicalPlotRTManager m(f.Wide());
  LogCapture log;
  m.LoadTests();
  ASSERT_EQ(m.Tests().size(), 1u);
  EXPECT_FALSE(m.Tests()[0]->IsReady());
  m.RunTests();
  // The refused test stays in the list but is neither launched nor counted as a failure, so FAIL:0
  // alone does not show that every configured test ran.
  EXPECT_EQ(log.lines.back(), "0 Was launched : 0 tests. OK:0 FAIL:0");
}
