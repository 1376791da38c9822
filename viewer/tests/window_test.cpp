// The viewer in a real window under Xvfb (Mesa's software OpenGL): it opens an example
// model, writes its window to a PNG kept in the build folder, and the picture shows what
// a person would see: the title, one plot per response titled with its error, and
// coloured surfaces where the projected surface lies.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "viewer/core/compact_model.h"
#include "viewer/core/plot_math.h"
#include "viewer/tests/model_text.h"

namespace plenaro {
namespace {

struct PlotPlace {
  int x, y, w, h;
  std::string title;
};

struct Shown {
  std::string title;
  std::vector<PlotPlace> plots;
};

bool colourful(QRgb p) {
  const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
  return hi - lo > 80;
}

bool haveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// Runs a command on an X server of its own: the server picks its display number itself, and the
// command's status is what comes back (a shared wrapper under load once answered with its own
// failure to clean up instead of the viewer's status).
std::string onPrivateDisplay() {
  return "'" + std::string(TARNWELL_SOURCE_DIR) + "/tools/display/private-xvfb.sh' -s '-screen 0 1280x1024x24'";
}

// Runs the viewer on a copy of the model and returns what it reports of its window.
Shown runViewer(const std::filesystem::path& source, const std::string& png) {
  const auto dir = testing::freshFolder("xvfb_" + source.stem().string());
  const auto model = dir / "rsmresults.dat";
  std::filesystem::copy_file(source, model);
  std::filesystem::remove(png);
  const std::string command =
      "cd '" + dir.string() +
      "' && env -u QT_QPA_PLATFORM timeout 120 " + onPrivateDisplay() + " '" +
      std::string(TARNWELL_BINARY_DIR) + "/bin/Plenaro' 3D '" + model.string() + "' --screenshot '" + png +
      "' 2>/dev/null";
  Shown shown;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start " << command;
    return shown;
  }
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  EXPECT_EQ(pclose(pipe), 0) << output;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("window: ", 0) == 0) shown.title = line.substr(8);
    if (line.rfind("plot: ", 0) == 0) {
      PlotPlace p;
      std::istringstream fields(line.substr(6));
      fields >> p.x >> p.y >> p.w >> p.h;
      std::getline(fields >> std::ws, p.title);
      shown.plots.push_back(p);
    }
  }
  return shown;
}

// The whole box is in view, the floor map lies where the start camera projects it (axis
// texts and the mesh cross it here and there), and above the box the plot is white.
void expectColouredSurfaces(const std::string& png, const std::vector<PlotPlace>& plots) {
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png))) << png;
  for (const PlotPlace& p : plots) {
    SCOPED_TRACE(p.title);
    PlotCamera camera;
    camera.placeInitially();
    const auto v = camera.viewMatrix();
    std::array<double, 16> view;
    std::copy(v.begin(), v.end(), view.begin());
    const double aspect = static_cast<double>(p.w) / p.h;
    const auto projection = perspectiveMatrix(kPlotFieldOfView, aspect, 0.01, 2000);
    // A window taller than wide cuts the box at its sides (the field of view is 45 degrees high).
    for (double corner = 0; aspect >= 1.0 && corner < 8; ++corner) {
      double wx, wy, wz;
      const int c = static_cast<int>(corner);
      ASSERT_TRUE(projectPoint(view, projection, {0, 0, p.w, p.h}, c & 1, (c >> 1) & 1, (c & 4) ? 0.75 : 0.0,
                               wx, wy, wz));
      EXPECT_TRUE(wx >= 0 && wx <= p.w && wy >= 0 && wy <= p.h) << "box corner " << c << " out of the plot";
    }
    int inside = 0, coloured = 0;
    for (double u = 0.05; u < 1.0; u += 0.1) {
      for (double w = 0.05; w < 1.0; w += 0.1) {
        double wx, wy, wz;
        ASSERT_TRUE(projectPoint(view, projection, {0, 0, p.w, p.h}, u, w, -0.1, wx, wy, wz));
        if (wx < 2 || wx > p.w - 3 || wy < 2 || wy > p.h - 3) continue;
        ++inside;
        if (colourful(image.pixel(p.x + static_cast<int>(wx), p.y + p.h - 1 - static_cast<int>(wy))))
          ++coloured;
      }
    }
    EXPECT_GE(inside, 20);
    EXPECT_GE(coloured, inside * 4 / 5) << coloured << " of " << inside;
    EXPECT_EQ(QColor(image.pixel(p.x + 5, p.y + 5)), QColor(Qt::white));
  }
}

std::vector<std::string> sortedTitles(const std::vector<PlotPlace>& plots) {
  std::vector<std::string> titles;
  for (const PlotPlace& p : plots) titles.push_back(p.title);
  std::sort(titles.begin(), titles.end());
  return titles;
}

TEST(ViewerWindowUnderXvfb, ShowsOneColouredSurfacePerResponse) {
  if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const std::string png = std::string(TARNWELL_BINARY_DIR) + "/viewer_window_test.png";
  const Shown shown =
      runViewer(std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/models/viewer_demo.dat", png);
  EXPECT_EQ(shown.title, "Response Surface Viewer");
  EXPECT_EQ(sortedTitles(shown.plots),
            (std::vector<std::string>{"Heat flow (W) (+/- 3.1%)", "Pressure drop (Pa) (+/- 1.2%)"}));
  expectColouredSurfaces(png, shown.plots);
}

// The model file that the numerics write, once it is kept under examples/.
TEST(ViewerWindowUnderXvfb, ShowsTheNumericsModelFile) {
  const auto source = std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/models/surface.dat";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no model file of the numerics under examples/models";
  if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  CompactModel model;
  if (!model.load(source.wstring())) GTEST_SKIP() << "surface.dat is not a complete viewer model file";
  std::vector<std::string> expected;
  for (ResponseParameter* r : model.responseParameters()) {
    if (r->name() != "Cost Function") expected.push_back(r->labelText(1).toStdString());
  }
  std::sort(expected.begin(), expected.end());
  const std::string png = std::string(TARNWELL_BINARY_DIR) + "/viewer_window_test_numerics.png";
  const Shown shown = runViewer(source, png);
  EXPECT_EQ(shown.title, "Response Surface Viewer");
  if (model.designParameters().size() < 2) {
    EXPECT_TRUE(shown.plots.empty());
    return;
  }
  EXPECT_EQ(sortedTitles(shown.plots), expected);
  expectColouredSurfaces(png, shown.plots);
}

// A screenshot is of the plots or of nothing: without a display (and so, here, without
// OpenGL) the viewer either draws them off screen or writes no picture and says why (exit 1);
// a picture that cannot be written says why too.
TEST(ViewerScreenshot, APictureWithoutItsPlotsOrOneThatCannotBeWrittenFailsWithTheReason) {
  const auto dir = testing::freshFolder("screenshot_faults");
  const auto model = dir / "rsmresults.dat";
  std::filesystem::copy_file(std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/models/viewer_demo.dat", model);
  const std::string program = std::string(TARNWELL_BINARY_DIR) + "/bin/Plenaro";
  auto run = [&](const std::string& wrap, const std::string& png, std::string& said) {
    const std::string err = (dir / "err.txt").string();
    const std::string command = "cd '" + dir.string() + "' && env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " +
                                wrap + " timeout 120 '" + program + "' 3D '" + model.string() + "' --screenshot '" +
                                png + "' >'" + (dir / "out.txt").string() + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(err);
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string said;
  const std::string offscreen = (dir / "offscreen.png").string();
  const int code = run("", offscreen, said);
  if (code == 0) {
    // Drawn off screen after all: then the plots are in it.
    std::ifstream out(dir / "out.txt");
    Shown shown;
    for (std::string line; std::getline(out, line);)
      if (line.rfind("plot: ", 0) == 0) {
        PlotPlace p;
        std::istringstream fields(line.substr(6));
        fields >> p.x >> p.y >> p.w >> p.h;
        shown.plots.push_back(p);
      }
    EXPECT_EQ(shown.plots.size(), 2u);
    expectColouredSurfaces(offscreen, shown.plots);
  } else {
    EXPECT_EQ(code, 1) << said;
    EXPECT_NE(said.find("Plenaro: the screenshot " + offscreen + " was not written: OpenGL is not available"),
              std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists(offscreen)) << "no picture of plots that say they cannot be drawn";
  }
  if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const std::string missing = (dir / "no-such-folder" / "shot.png").string();
  EXPECT_EQ(run(onPrivateDisplay(), missing, said), 1) << said;
  EXPECT_NE(said.find("Plenaro: the screenshot " + missing + " was not written: No such file or directory"),
            std::string::npos)
      << said;
}

}  // namespace
}  // namespace plenaro
