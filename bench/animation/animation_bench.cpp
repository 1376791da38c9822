// The timeline's painting and hit-testing of key frames beside its peer, QPainter drawing the
// same diamonds into an image and testing the same points against the same polygons. Both
// sides paint 1000 tracks of 100 key frames each (one track band after another into a band of
// the same size) and hit-test each diamond's centre and a point beside it. Rounds alternate
// which side goes first; the ratios (ours / peer) are printed as min, median and max, after a
// check that both sides found the same hits. The aim is 1.5 or below.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <boost/make_shared.hpp>

#include "animation/anim_item.h"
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
    view.GetRuler().FitZoom(15000, RECT{0, 0, kWidth, kRow});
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
  const motiqa::CTimeRuler* ruler;
  explicit Peer(const Ours& ours) : ruler(&const_cast<Ours&>(ours).view.GetRuler()) {
    for (int t = 0; t < kTracks; ++t) {
      std::vector<int> row;
      for (int k = 0; k < kPerTrack; ++k) row.push_back(static_cast<int>(ruler->XOfTime(motiqa::CSysTime(k * 150 + (t % 7) * 10))));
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

double Seconds(const std::function<long()>& f, long& hits) {
  const auto t0 = std::chrono::steady_clock::now();
  hits = f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::vector<double> ratios;
  double oursBest = 1e9, peerBest = 1e9;
  {
    Ours ours;
    Peer peer(ours);
    for (int r = 0; r < rounds; ++r) {
      long a = 0, b = 0;
      double ta = 0, tb = 0;
      if (r % 2 == 0) {
        ta = Seconds([&] { return ours.Run(); }, a);
        tb = Seconds([&] { return peer.Run(); }, b);
      } else {
        tb = Seconds([&] { return peer.Run(); }, b);
        ta = Seconds([&] { return ours.Run(); }, a);
      }
      if (a != b || a != kTracks * kPerTrack) {
        std::fprintf(stderr, "animation_bench: the sides disagree: %ld hits beside %ld\n", a, b);
        return 1;
      }
      ratios.push_back(ta / tb);
      oursBest = std::min(oursBest, ta);
      peerBest = std::min(peerBest, tb);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("timeline: %d tracks x %d key frames painted and hit-tested, %d rounds\n", kTracks, kPerTrack, rounds);
  std::printf("  best: ours %.1f ms, QPainter %.1f ms\n", oursBest * 1000, peerBest * 1000);
  std::printf("  ratio ours / QPainter: min %.2f, median %.2f, max %.2f (aim 1.5 or below)\n", ratios.front(),
              ratios[ratios.size() / 2], ratios.back());
  return 0;
}
