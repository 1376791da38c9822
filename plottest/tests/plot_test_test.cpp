/*
 * Runs single plot tests on small images painted on the spot and checks what an execution leaves
 * behind: its return value, its log lines and the files in a results folder. A temporary folder
 * holds the rendered plot and, under refs, a reference of the same name; MakeTest points a test at
 * that pair and LogCapture records what Execute logs. The last test runs no comparison and feeds
 * configuration rows straight to ReadBlock.
 */
#include "plottest/plot_test.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "plottest/tests/log_capture.h"
#include "plottest/block_config.h"

namespace rt = regression_tests;
namespace fs = std::filesystem;

namespace {

// Working folder that lives as long as the object. Process id and counter keep the names of
// concurrent runs and of several folders in one run apart; a leftover of the same name is deleted
// first, so old results cannot mix in.
class Folder {
 public:
  Folder() {
    path = fs::temp_directory_path() / ("imgauge-plot-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
    fs::remove_all(path);
    fs::create_directories(path / "refs");
  }
  ~Folder() { fs::remove_all(path); }
  std::wstring Wide() const { return platform::WidePath(path); }
  fs::path path;

 private:
  static inline int n_ = 0;
};

// A small plot: white ground, a blue curve, a red dot; `extra` adds a second dot in the upper left.
void Plot(const fs::path& file, bool extra) {
  QImage img(60, 40, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(QPen(QColor(0, 0, 255), 2));
  p.drawLine(0, 30, 59, 5);
  p.fillRect(QRect(48, 28, 8, 8), QColor(255, 0, 0));
  if (extra) p.fillRect(QRect(2, 2, 8, 8), QColor(255, 0, 0));
  p.end();
  // A failed save ends this function alone; the calling test goes on.
  ASSERT_TRUE(img.save(QString::fromStdString(file.string())));
}


std::unique_ptr<rt::CGraphicalPlotTest> MakeTest(const Folder& f, const char* image, int type) {
  auto t = std::make_unique<rt::CGraphicalPlotTest>("plot1", f.Wide());
  rt::image_cfg_t& c = t->Config();
  c.image_name = platform::FromUtf8(image);
  c.ref_dir = L"refs";
  c.test_type = type;
  c.blur_radius = 0;
  c.tolerance = type == 12 ? 0.01 : 0.0;
  c.tolerance2 = 0;
  // One point by the blue curve, one inside the extra dot (x and y from 2 to 9) and one inside the
  // red dot (x 48 to 55, y 28 to 35). The extra dot therefore changes (5, 5) and no other point.
  c.points = {{30, 18}, {5, 5}, {52, 32}};
  // This switch is static, so it outlasts the test object; the types 10 and 12 used here both turn
  // it off.
  rt::CGraphicalPlotTest::HueCheckAvailable = type < 10;
  return t;
}


}  // namespace

TEST(PlotTest, AgreeingPointsWriteOnlyOk) {
  Folder f;
  Plot(f.path / "plot1.png", false);
  Plot(f.path / "refs/plot1.png", false);
  auto t = MakeTest(f, "plot1.png", 10);
  LogCapture log;
  EXPECT_TRUE(t->Execute());
  EXPECT_EQ(log.lines, std::vector<std::string>{"0 plot1: OK"});
  EXPECT_TRUE(FolderFiles(f.path / "gp_test_results_points").empty());
}

TEST(PlotTest, FailingPointsLeaveReportAndMarkedImage) {
  Folder f;
  Plot(f.path / "plot1.png", true);
  Plot(f.path / "refs/plot1.png", false);
  std::ofstream(f.path / "refs/plot1_config.txt") << "[POINTS]\n";
  auto t = MakeTest(f, "plot1.png", 10);
  LogCapture log;
  EXPECT_FALSE(t->Execute());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "2 plot1: ERROR : Images are different : Different values in testing points:");
  // Red against white differs by 0, 1 and 1 of the channel ranges, and the mean is 2/3 = 0.666667.
  // The two points that agree get no line.
  EXPECT_EQ(log.lines[1], "0 \tPoint: (  5   5) R1_G1_B1: (255   0   0) R2_G2_B2: (255 255 255) Status: "
                          "max_rel_dif=0.000000  curr_dif=0.666667");
  EXPECT_EQ(FolderFiles(f.path / "gp_test_results_points"),
            (std::vector<std::string>{"plot1.log", "plot1.png", "plot1_config.txt", "plot1_err_points_0.000000.png"}));
  QImage marked(QString::fromStdString((f.path / "gp_test_results_points/plot1_err_points_0.000000.png").string()));
  EXPECT_EQ(marked.pixel(5, 5), 0xFFFF0000u);    // red: failed
  EXPECT_EQ(marked.pixel(30, 18), 0xFF00FF00u);  // green: passed
  EXPECT_EQ(marked.pixel(52, 32), 0xFF00FF00u);
  // The extra dot ends at x = 9 and the plot is white here, so the black can only come from the
  // mark.
  EXPECT_EQ(marked.pixel(10, 4), 0xFF000000u);   // the black edge of a mark
}

// No configuration text lies beside the reference here, so none appears among the results.
TEST(PlotTest, FailingStencilSavesStencilWithoutConfigCopy) {
  Folder f;
  Plot(f.path / "plot1.png", true);
  Plot(f.path / "refs/plot1.png", false);
  auto t = MakeTest(f, "plot1.png", 12);
  LogCapture log;
  EXPECT_FALSE(t->Execute());
  EXPECT_EQ(log.lines.front(), "2 plot1: ERROR : Images are different : Different values while comparing entire images:");
  EXPECT_EQ(FolderFiles(f.path / "gp_test_results_stencil"),
            (std::vector<std::string>{"plot1.log", "plot1.png", "plot1_err_stencil_0.010000.png",
                                      "plot1_stencil0.010000.jpg"}));
}

TEST(PlotTest, MissingUnreadableAndUnencodable) {
  Folder f;
  LogCapture log;
  auto missing = MakeTest(f, "plot1.png", 10);
  EXPECT_FALSE(missing->Execute());
  EXPECT_EQ(log.lines.back(), "2 plot1: Plot \"plot1.png\" does not exist");

  // Both files exist, so the test gets past the existence check and fails on decoding.
  std::ofstream(f.path / "broken.png") << "not an image";
  std::ofstream(f.path / "refs/broken.png") << "not an image";
  auto broken = MakeTest(f, "broken.png", 10);
  EXPECT_FALSE(broken->Execute());
  EXPECT_EQ(log.lines.back(), "2 plot1: ERROR : Plot image or its reference can not be read");

  Plot(f.path / "plot2.jpeg", true);
  Plot(f.path / "refs/plot2.jpeg", false);
  auto jpeg = MakeTest(f, "plot2.jpeg", 10);
  log.lines.clear();
  EXPECT_FALSE(jpeg->Execute());
  ASSERT_GE(log.lines.size(), 2u);
  EXPECT_NE(log.lines[log.lines.size() - 2].find("Can't save ref image"), std::string::npos);
  EXPECT_NE(log.lines.back().find("Can't save run image"), std::string::npos);
}

TEST(PlotTest, ReadBlockRefusals) {
  Folder f;
  std::int32_t ints[1024] = {};
  std::string image = "plot1.png", refs = "refs", absent = "none";
  char* strings[2] = {image.data(), refs.data()};
  // The row is filled once and the loop changes the arrays behind it, so they must outlive each
  // ReadBlock call.
  rt::ConfigBlockRow row;
  row.ints = ints;
  row.int_count = 1024;
  row.strings = strings;
  row.string_count = 2;
  // In head, index 2 picks the form and index 3 holds the point count or the grid step; x and y
  // pairs follow from index 4. A count of k needs 4 + 2k integers: 511 gives 1026, above the 1024
  // available, while 510 would just fit.
  struct Case {
    std::vector<std::int32_t> head;
    const char* ref;
    bool ready;
    const char* log;
  } cases[] = {
      {{0, 1, 0, 2, 5, 6, 7, 8}, "refs", true, ""},
      {{0, 1, 0, 511}, "refs", false, "2 t: Incorrect data in block"},      // more points than the row holds
      {{0, 1, 0, INT_MAX}, "refs", false, "2 t: Incorrect data in block"},  // 2k + 4 would wrap
      {{0, 1, 0, -1}, "refs", false, "2 t: Incorrect data in block"},
      {{0, 1, 1, 0}, "refs", false, "2 t: Incorrect data in block"},        // a grid step of 0
      {{0, 1, 1, 4}, "refs", true, ""},
      {{0, 1, 11, 4}, "refs", false, "2 t: Incorrect data in block"},
      {{0, 1, 2, 0}, "none", false, "2 t: Test refs dir does not exist"},
      {{0, 1, 2, 0}, "../refs", false, "2 t: Incorrect data in block"},
  };
  for (const Case& c : cases) {
    // Clears what a longer head left behind, which would otherwise show through after a shorter
    // one.
    std::fill(std::begin(ints), std::end(ints), 0);
    std::copy(c.head.begin(), c.head.end(), ints);
    std::string ref = c.ref;
    strings[1] = ref.data();
    rt::CGraphicalPlotTest t("t", f.Wide());
    LogCapture log;
    t.ReadBlock(row);
    // The image file is not created in this test, so being ready does not promise that it exists.
    EXPECT_EQ(t.IsReady(), c.ready) << c.head[2] << " " << c.head[3];
    if (*c.log) {
      ASSERT_FALSE(log.lines.empty());
      EXPECT_EQ(log.lines.back(), c.log) << c.head[2] << " " << c.head[3];
    } else {
      EXPECT_TRUE(log.lines.empty());
    }
    if (c.ready && c.head[2] == 0) {
      ASSERT_EQ(t.Config().points.size(), 2u);
      EXPECT_EQ(t.Config().points[1].y, 8);
    }
  }
}
