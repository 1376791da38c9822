// The stencil's per-pixel judgement against ImageMagick's. `compare -metric AE -fuzz F%` counts
// the pixels in which some channel differs by more than F% of its range; the stencil marks a
// pixel when the mean of the three squared channel differences (each over its range) is above
// the tolerance. Where a pixel differs in one channel only the two judge alike at
// F = 100·sqrt(3·tolerance), so the images here differ in one channel a pixel. Images four rows
// high keep the majority filter out: the stencil's white pixels are exactly the first pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/gdiplus.h"
#include "plottest/plot_test.h"

namespace {

namespace fs = std::filesystem;
namespace rt = regression_tests;

struct MagickFolder {
  fs::path path;
  MagickFolder() {
    path = fs::temp_directory_path() / ("imgauge-magick-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~MagickFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

/// The pixels whose difference is above the tolerance, as ImageMagick counts them; -1 when the
/// tool did not answer with a number.
double MagickCount(const QString& compare, const fs::path& a, const fs::path& b, double fuzz_percent) {
  QProcess p;
  p.start(compare, {"-metric", "AE", "-fuzz", QString::number(fuzz_percent, 'f', 6) + "%",
                    QString::fromStdString(a.string()), QString::fromStdString(b.string()), "null:"});
  if (!p.waitForFinished(60000)) return -1;
  bool ok = false;
  const double n = QString::fromUtf8(p.readAllStandardError()).trimmed().toDouble(&ok);
  return ok ? n : -1;
}

TEST(StencilAgainstImageMagick, CountsAgreeWithTheAbsoluteErrorUnderFuzz) {
  const QString compare = QStandardPaths::findExecutable("compare");
  if (compare.isEmpty()) GTEST_SKIP() << "ImageMagick's compare is not installed (Debian package imagemagick)";
  MagickFolder folder;
  const std::vector<float> tolerances = {0.0f, 0.0005f, 0.004f, 0.02f, 0.06f, 0.15f};
  // Random pixel pairs, some equal, some close, some far; none within reach of a threshold,
  // where float and double rounding could judge differently.
  constexpr int kW = 1201, kH = 4;
  QImage a(kW, kH, QImage::Format_RGB32), b(kW, kH, QImage::Format_RGB32);
  std::mt19937 rng(1729);
  auto near_threshold = [&](int dr, int dg, int db) {
    const double mean = (double(dr) * dr + double(dg) * dg + double(db) * db) / (3.0 * 255.0 * 255.0);
    for (float t : tolerances)
      if (t > 0 && std::abs(mean - t) < 1e-4 * std::max(double(t), 1e-3)) return true;
    return false;
  };
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int r = int(rng() % 256), g = int(rng() % 256), bl = int(rng() % 256);
      int dr = 0, dg = 0, db = 0;
      do {
        const int spread = std::array<int, 4>{0, 6, 40, 255}[rng() % 4];
        auto step = [&](int v) { return spread ? std::clamp(v + int(rng() % (2 * spread + 1)) - spread, 0, 255) - v : 0; };
        const unsigned channel = rng() % 3;
        dr = channel == 0 ? step(r) : 0;
        dg = channel == 1 ? step(g) : 0;
        db = channel == 2 ? step(bl) : 0;
      } while (near_threshold(dr, dg, db));
      a.setPixel(x, y, qRgb(r, g, bl));
      b.setPixel(x, y, qRgb(r + dr, g + dg, bl + db));
    }
  }
  const fs::path pa = folder.path / "rendered.png", pb = folder.path / "reference.png";
  ASSERT_TRUE(a.save(QString::fromStdString(pa.string()), "PNG"));
  ASSERT_TRUE(b.save(QString::fromStdString(pb.string()), "PNG"));
  Gdiplus::Bitmap image(pa.wstring().c_str()), reference(pb.wstring().c_str());
  ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
  ASSERT_EQ(reference.GetLastStatus(), Gdiplus::Ok);
  for (float t : tolerances) {
    Gdiplus::Bitmap stencil(kW, kH);
    std::vector<rt::test_info_t> info;
    rt::CGraphicalPlotTest::CompareImages(&image, &reference, &stencil, info, t, 0, 0);
    long white = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Gdiplus::Color c;
        stencil.GetPixel(x, y, &c);
        white += c.GetValue() == 0xFFFFFFFFu;
      }
    const double fuzz = 100.0 * std::sqrt(3.0 * t);
    EXPECT_EQ(double(white), MagickCount(compare, pa, pb, fuzz)) << "tolerance " << t << ", fuzz " << fuzz << "%";
    EXPECT_GT(white, 0) << "every tolerance of the table leaves some pixels different";
  }
}

}  // namespace
