// The timeline's painting and hit-testing of key frames beside its peer, QPainter drawing the
// same diamonds into an image and testing the same points against the same polygons. Both
// sides paint 1000 tracks of 100 key frames each (one track band after another into a band of
// the same size) and hit-test each diamond's centre and a point beside it. Rounds alternate
// (the shared harness); the ratios (ours / peer) are printed as min, median and max, after a
// check that both sides found the same hits. The aim is 1.5 or below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <boost/make_shared.hpp>

#include "animation/anim_item.h"
#include "bench/common/bench_support.h"
#include "animation/cp_view.h"
#include "platform/gdi/gdi.h"
#include "standin/animation/heatsink_animation.h"

namespace {

constexpr int kTracks = 1000, kPerTrack = 100, kWidth = 1600, kRow = 16;

struct Ours {
  boost::shared_ptr<standin::animation::HeatsinkAnimation> anim = standin::animation::MakeHeatsinkAnimation();
  motiqa::CAnimationCPView view;  // its brush and pen caches; no window
  std::vector<std::unique_ptr<motiqa::CAnimationItem>> items;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Ours() {
    for (int t = 0; t < kTracks; ++t) {
      auto item = std::make_unique<motiqa::CAnimationItem>(anim, nullptr, &view, motiqa::kComponent, L"Track", L"",
                                                           nullptr, L"Track");
      for (int k = 0; k < kPerTrack; ++k) item->AddControlPoint(anim->AddPoint(3, k * 150 + (t % 7) * 10, L"Track", false));
      items.push_back(std::move(item));
    }
    HDC screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, kWidth, kRow);
    old = ::SelectObject(dc, bitmap);
    ::ReleaseDC(nullptr, screen);
    view.GetRuler().FitStepToDuration(15000, RECT{0, 0, kWidth, kRow});
  }
  ~Ours() {
    items.clear();
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    anim->points.clear();
  }
  long Run() {
    long hits = 0;
    const RECT track{0, 0, kWidth, kRow};
    std::vector<motiqa::CAnimationCP*> points;
    for (auto& item : items) {
      item->GetControlPoints(points);
      for (auto* cp : points) cp->Draw(track, dc, view.GetRuler());
      for (auto* cp : points) {
        const RECT b = cp->MarkBox();
        const POINT c{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        hits += cp->HitTest(c) ? 1 : 0;
        hits += cp->HitTestMark(POINT{b.right + 2, c.y}) ? 1 : 0;
      }
    }
    return hits;
  }
};

struct Peer {
  QImage image{kWidth, kRow, QImage::Format_RGB32};
  std::vector<std::vector<int>> xs;
  const motiqa::TimeRuler* ruler;
  explicit Peer(const Ours& ours) : ruler(&const_cast<Ours&>(ours).view.GetRuler()) {
    for (int t = 0; t < kTracks; ++t) {
      std::vector<int> row;
      for (int k = 0; k < kPerTrack; ++k) row.push_back(static_cast<int>(ruler->XFromTime(motiqa::CSysTime(k * 150 + (t % 7) * 10))));
      xs.push_back(std::move(row));
    }
  }
  long Run() {
    long hits = 0;
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 60, 30));
    const int h = kRow, w = h / 2;
    for (const auto& row : xs) {
      std::vector<QPolygon> shapes;
      shapes.reserve(row.size());
      for (int x : row) {
        QPolygon d;
        d << QPoint(x - w / 2 + w / 2, -1) << QPoint(x - w / 2, h / 2) << QPoint(x, h) << QPoint(x + w / 2, h / 2);
        p.drawPolygon(d, Qt::WindingFill);
        shapes.push_back(std::move(d));
      }
      for (const QPolygon& d : shapes) {
        const QRect b = d.boundingRect();
        hits += d.containsPoint(b.center(), Qt::WindingFill) ? 1 : 0;
        hits += d.containsPoint(QPoint(b.right() + 3, b.center().y()), Qt::WindingFill) ? 1 : 0;
      }
    }
    return hits;
  }
};

// Both sides, made once: the key frames, their regions and the peer's diamonds.
Ours& TheOurs() {
  static auto* o = new Ours;
  return *o;
}
Peer& ThePeer() {
  static auto* p = new Peer(TheOurs());
  return *p;
}
long g_oursHits = -1, g_peerHits = -1;

void BM_Timeline(benchmark::State& state) {
  Ours& ours = TheOurs();
  for (auto _ : state) g_oursHits = ours.Run();
  if (g_oursHits != kTracks * kPerTrack) state.SkipWithError("the timeline missed key frames");
  state.counters["hits"] = static_cast<double>(g_oursHits);
}
BENCHMARK(BM_Timeline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_QPainter(benchmark::State& state) {
  Peer& peer = ThePeer();
  for (auto _ : state) g_peerHits = peer.Run();
  if (g_peerHits != kTracks * kPerTrack) state.SkipWithError("the peer missed key frames");
  state.counters["hits"] = static_cast<double>(g_peerHits);
}
BENCHMARK(BM_QPainter)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gdi::EnsureGuiApp();
  bench::RecordingReporter reporter;
  constexpr int kRounds = 7;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_Timeline", "BM_QPainter"}, kRounds)) return 1;
  const auto* a = reporter.Find("BM_Timeline");
  const auto* b = reporter.Find("BM_QPainter");
  if (g_oursHits != g_peerHits) {
    std::fprintf(stderr, "animation_bench: the sides disagree: %ld hits beside %ld\n", g_oursHits, g_peerHits);
    return 1;
  }
  if (a && b && a->real.size() == b->real.size() && !a->real.empty()) {
    std::vector<double> r;
    for (std::size_t k = 0; k < a->real.size(); ++k) r.push_back(a->real[k] / b->real[k]);
    std::sort(r.begin(), r.end());
    bench::PrintLoad();
    std::printf("\nratio timeline / QPainter (time; the aim is 1.5 or below): median %.2f [min %.2f, max %.2f] of %d rounds\n",
                r[r.size() / 2], r.front(), r.back(), kRounds);
  }
  // Nothing left behind: the key frames and their regions go before the drawing layer.
  delete &TheOurs();
  benchmark::Shutdown();
  return 0;
}
