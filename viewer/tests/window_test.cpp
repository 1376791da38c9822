// The viewer in a real window under Xvfb (Mesa's software OpenGL): it opens the example
// model, writes its window to a PNG kept in the build folder, and the picture shows what
// a person would see: the title, one plot per response titled with its error, and
// coloured surfaces where the projected surface lies.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "viewer/core/plot_math.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

struct PlotPlace {
  int x, y, w, h;
  std::string title;
};

bool colourful(QRgb p) {
  const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
  return hi - lo > 80;
}

TEST(ViewerWindowUnderXvfb, ShowsOneColouredSurfacePerResponse) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const auto dir = testing::freshFolder("xvfb_window");
  const auto model = dir / "rsmresults.dat";
  std::filesystem::copy_file(std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/models/viewer_demo.dat",
                             model);
  const std::string png = std::string(TARNWELL_BINARY_DIR) + "/viewer_window_test.png";
  std::filesystem::remove(png);
  const std::string command =
      "cd '" + dir.string() +
      "' && env -u QT_QPA_PLATFORM timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' '" +
      std::string(TARNWELL_BINARY_DIR) + "/bin/Plenaro' 3D '" + model.string() + "' --screenshot '" + png +
      "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  ASSERT_EQ(pclose(pipe), 0) << output;

  std::istringstream lines(output);
  std::string line, title;
  std::vector<PlotPlace> plots;
  while (std::getline(lines, line)) {
    if (line.rfind("window: ", 0) == 0) title = line.substr(8);
    if (line.rfind("plot: ", 0) == 0) {
      PlotPlace p;
      std::istringstream fields(line.substr(6));
      fields >> p.x >> p.y >> p.w >> p.h;
      std::getline(fields >> std::ws, p.title);
      plots.push_back(p);
    }
  }
  EXPECT_EQ(title, "Response Surface Viewer");
  ASSERT_EQ(plots.size(), 2u) << output;
  std::vector<std::string> titles{plots[0].title, plots[1].title};
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Heat flow (W) (+/- 3.1%)", "Pressure drop (Pa) (+/- 1.2%)"}));

  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png))) << png;
  for (const PlotPlace& p : plots) {
    SCOPED_TRACE(p.title);
    PlotCamera camera;
    camera.placeInitially();
    const auto v = camera.viewMatrix();
    std::array<double, 16> view;
    std::copy(v.begin(), v.end(), view.begin());
    const auto projection = perspectiveMatrix(45, static_cast<double>(p.w) / p.h, 0.01, 2000);
    int inside = 0, coloured = 0;
    // Centres of the floor map's cells, just under the box.
    for (double u = 0.05; u < 1.0; u += 0.1) {
      for (double w = 0.05; w < 1.0; w += 0.1) {
        double wx, wy, wz;
        ASSERT_TRUE(projectPoint(view, projection, {0, 0, p.w, p.h}, u, w, -0.1, wx, wy, wz));
        const int px = p.x + static_cast<int>(wx), py = p.y + p.h - 1 - static_cast<int>(wy);
        if (wx < 2 || wx > p.w - 3 || wy < 2 || wy > p.h - 3) continue;
        ++inside;
        if (colourful(image.pixel(px, py))) ++coloured;
      }
    }
    EXPECT_GE(inside, 20);
    EXPECT_GE(coloured, inside * 9 / 10) << coloured << " of " << inside;
    // Outside the box, above it, the plot is white.
    EXPECT_EQ(QColor(image.pixel(p.x + 5, p.y + 5)), QColor(Qt::white));
  }
}

}  // namespace
}  // namespace plenaro
