// The stencil comparison as a plot test runs it: both PNG files read, the stencil made and
// filtered and its pixels counted, at 1920 x 1080 and 3840 x 2160. Its peer is ImageMagick's
// `compare -metric AE -fuzz` on the same two files (reading both, counting the pixels that
// differ). The rounds alternate; the pair ratios are printed per size, and how the time grows
// from 1080p to 2160p against the pixel count.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <fstream>
#include <sys/wait.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "platform/gdi/gdiplus.h"
#include "plottest/plot_test.h"
#include "platform/base/text.h"

namespace {

namespace fs = std::filesystem;
namespace rt = regression_tests;

constexpr float kTolerance = 0.01f;

// A plot: axes, a grid, three curves and a legend box; `shift` moves one curve a little, as a
// changed renderer would.
QImage PlotPicture(int w, int h, double shift) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = w / 1920.0;
  const QRectF area(120 * s, 60 * s, w - 200 * s, h - 180 * s);
  p.setPen(QPen(QColor(220, 220, 220), 1 * s));
  for (int i = 0; i <= 10; ++i) {
    p.drawLine(QPointF(area.left() + area.width() * i / 10, area.top()),
               QPointF(area.left() + area.width() * i / 10, area.bottom()));
    p.drawLine(QPointF(area.left(), area.top() + area.height() * i / 10),
               QPointF(area.right(), area.top() + area.height() * i / 10));
  }
  p.setPen(QPen(Qt::black, 2 * s));
  p.drawRect(area);
  const QColor colours[3] = {QColor(200, 30, 30), QColor(30, 120, 200), QColor(40, 160, 60)};
  for (int c = 0; c < 3; ++c) {
    QPainterPath path;
    for (int i = 0; i <= 400; ++i) {
      const double t = i / 400.0;
      const double v = 0.5 + 0.35 * std::sin(6.28 * t * (c + 1) + c) * std::exp(-t * (c + 0.5)) +
                       (c == 1 ? shift : 0.0);
      const QPointF pt(area.left() + area.width() * t, area.bottom() - area.height() * v);
      if (i == 0)
        path.moveTo(pt);
      else
        path.lineTo(pt);
    }
    p.setPen(QPen(colours[c], 3 * s));
    p.drawPath(path);
  }
  p.fillRect(QRectF(area.right() - 300 * s, area.top() + 20 * s, 260 * s, 110 * s), QColor(250, 250, 240));
  return img;
}

struct StencilFiles {
  bench::ScratchDir dir{"stencil-bench-"};
  std::map<int, std::pair<fs::path, fs::path>> by_height;
  StencilFiles() {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
      const fs::path a = dir.path() / ("rendered-" + std::to_string(h) + ".png");
      const fs::path b = dir.path() / ("reference-" + std::to_string(h) + ".png");
      PlotPicture(w, h, 0.01).save(QString::fromStdString(a.string()), "PNG");
      PlotPicture(w, h, 0.0).save(QString::fromStdString(b.string()), "PNG");
      by_height[h] = {a, b};
    }
  }
};

StencilFiles& Files() {
  static StencilFiles f;
  return f;
}

// The stencil's first pass, before its majority filter: the pixels whose colour distance (the
// sum of the squared channel differences over 3 x 255^2) passes the tolerance. This is the count
// compare -metric AE makes with the matching fuzz; the filter then clears isolated pixels.
double OverThreshold(const fs::path& a, const fs::path& b) {
  const QImage x = QImage(QString::fromStdString(a.string())).convertToFormat(QImage::Format_RGB32);
  const QImage y = QImage(QString::fromStdString(b.string())).convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size() || x.isNull()) return -1;
  double over = 0;
  for (int r = 0; r < x.height(); ++r) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
    for (int c = 0; c < x.width(); ++c) {
      const float dr = float(qRed(p[c]) - qRed(q[c])), dg = float(qGreen(p[c]) - qGreen(q[c])),
                  db = float(qBlue(p[c]) - qBlue(q[c]));
      over += (dr * dr + dg * dg + db * db) / 195075.0f > kTolerance;
    }
  }
  return over;
}

void BM_Stencil(benchmark::State& state) {
  const auto& [a, b] = Files().by_height.at(int(state.range(0)));
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput in;
  Gdiplus::GdiplusStartup(&token, &in, nullptr);
  long bad = 0;
  for (auto _ : state) {
    Gdiplus::Bitmap image(platform::WidePath(a).c_str()), reference(platform::WidePath(b).c_str());
    Gdiplus::Bitmap stencil(int(image.GetWidth()), int(image.GetHeight()));
    std::vector<rt::test_info_t> info;
    rt::CGraphicalPlotTest::CompareImages(&image, &reference, &stencil, info, kTolerance, 0, 0);
    bad = info.empty() ? -1 : info.front().bad;
    benchmark::DoNotOptimize(bad);
  }
  state.counters["bad"] = double(bad);
  state.counters["over_threshold"] = OverThreshold(a, b);
  Gdiplus::GdiplusShutdown(token);
}
BENCHMARK(BM_Stencil)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

// The comparison alone, both pictures already read: where the stencil's own time goes.
void BM_StencilCompareOnly(benchmark::State& state) {
  const auto& [a, b] = Files().by_height.at(int(state.range(0)));
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput in;
  Gdiplus::GdiplusStartup(&token, &in, nullptr);
  {
    Gdiplus::Bitmap image(platform::WidePath(a).c_str()), reference(platform::WidePath(b).c_str());
    Gdiplus::Bitmap stencil(int(image.GetWidth()), int(image.GetHeight()));
    for (auto _ : state) {
      std::vector<rt::test_info_t> info;
      benchmark::DoNotOptimize(rt::CGraphicalPlotTest::CompareImages(&image, &reference, &stencil, info, kTolerance, 0, 0));
    }
  }
  Gdiplus::GdiplusShutdown(token);
}
BENCHMARK(BM_StencilCompareOnly)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two pictures read alone: where the reading's time goes.
void BM_StencilRead(benchmark::State& state) {
  const auto& [a, b] = Files().by_height.at(int(state.range(0)));
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput in;
  Gdiplus::GdiplusStartup(&token, &in, nullptr);
  for (auto _ : state) {
    Gdiplus::Bitmap image(platform::WidePath(a).c_str()), reference(platform::WidePath(b).c_str());
    benchmark::DoNotOptimize(image.GetWidth() + reference.GetWidth());
  }
  Gdiplus::GdiplusShutdown(token);
}
BENCHMARK(BM_StencilRead)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickCompare(benchmark::State& state) {
  const auto& [a, b] = Files().by_height.at(int(state.range(0)));
  // The same per-pixel threshold for a pixel that differs in one channel.
  char fuzz[32];
  std::snprintf(fuzz, sizeof fuzz, "%.4f%%", 100.0 * std::sqrt(3.0 * kTolerance));
  for (auto _ : state) {
    if (!bench::RunQuiet({"compare", "-metric", "AE", "-fuzz", fuzz, a.string(), b.string(), "null:"})) {
      state.SkipWithError("ImageMagick's compare did not start (Debian package imagemagick)");
      return;
    }
  }
  // The same work as the stencil's: compare's count of differing pixels (on its error stream).
  const bench::ScratchDir dir("stencil-bench-");
  const std::string report = (dir.path() / "ae.txt").string();
  const pid_t pid = bench::SpawnQuiet({"compare", "-metric", "AE", "-fuzz", fuzz, a.string(), b.string(), "null:"}, {},
                                      "/dev/null", report);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  std::ifstream in(report);
  double bad = -1;
  in >> bad;
  state.counters["over_threshold"] = bad;
}
BENCHMARK(BM_MagickCompare)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_Stencil/1080", "BM_MagickCompare/1080", "BM_Stencil/2160", "BM_MagickCompare/2160",
                              "BM_StencilCompareOnly/1080", "BM_StencilCompareOnly/2160", "BM_StencilRead/1080",
                              "BM_StencilRead/2160"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nstencil / ImageMagick compare, time:\n");
  bool same = true;
  for (const char* size : {"1080", "2160"}) {
    const std::string ours = std::string("BM_Stencil/") + size + "/real_time";
    const std::string peer = std::string("BM_MagickCompare/") + size + "/real_time";
    bench::PrintTimeRatio(reporter, std::string("  ") + size + "p", ours, peer, "<= 1");
    // The two PNG readers put a few pixels at the threshold on different sides (about 2 %).
    if (reporter.Find(ours) && reporter.Find(peer))
      same = bench::SameWorkWithin(reporter, ours, peer, "over_threshold", 0.03) && same;
  }
  // Growth from 1080p to 2160p per pixel: the 4K time of a round over four times its 1080p time
  // (1 is linear in pixels), for the whole test and for the comparison with both pictures read.
  std::printf("\nstencil, 2160p time / (4 x 1080p time), per round:\n");
  for (const char* name : {"BM_Stencil", "BM_StencilCompareOnly"}) {
    std::vector<double> growth = bench::TimeRatios(reporter, std::string(name) + "/2160/real_time",
                                                   std::string(name) + "/1080/real_time");
    for (double& g : growth) g /= 4.0;
    bench::PrintSpread(std::string("  ") + (std::string(name) == "BM_Stencil" ? "read and compare" : "compare alone"),
                       bench::SpreadOf(growth), "about 1, linear in pixels");
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
