// The window layer beside its peer, Qt used directly, in one run: messages per second through
// SendMessage and through PostMessage/GetMessage (peer: QCoreApplication::sendEvent and
// postEvent/sendPostedEvents), a full repaint of a 1920 x 1080 window with 500 painted child
// windows (peer: the same drawing with QPainter on a QImage) and the extents of 10^5 strings
// (peer: QFontMetrics). Prints the ratios (layer time / peer time) after the table, and checks
// that both sides of each pair did the same work (messages handled, the picture's dark pixels, the
// total of the text extents): exit status 1 when they did not.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/bench_support.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace {

// Each figure is the work of one benchmark iteration. Both sides of a pair use the same constant,
// and the item rates are scaled by it, so a change here keeps the two sides equal.
constexpr int kMessages = 100000;
constexpr int kStrings = 100000;
constexpr int kCols = 25, kRows = 20;  // 500 children
constexpr int kWidth = 1920, kHeight = 1080;

// Shared by the two window message benchmarks through CountProc, which has no other way to hand
// back its count. Each of them sets it to zero before creating its window, because the library may
// call a benchmark function several times.
long g_handled = 0;

// WM_USER is answered here and does not reach DefWindowProcW, so the handler costs little more
// than the increment and the time measured is that of delivery.
LRESULT CALLBACK CountProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    ++g_handled;
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

// A child that paints a frame and its number, centred.
LRESULT CALLBACK CellProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_PAINT) return DefWindowProcW(h, m, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  // The hollow brush makes Rectangle draw its outline alone, so the class background already laid
  // down inside the cell stays.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  wchar_t text[16];
  // The number is the child id passed in the HMENU argument when the cell was created, 0 to 499.
  // The longest text, "Cell 499", has 8 characters and fits the buffer with its terminator.
  const int n = std::swprintf(text, 16, L"Cell %d", GetDlgCtrlID(h));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text, n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(h, &ps);
  return 0;
}

void RegisterClasses() {
  // The static initialiser runs on the first call only, so every window benchmark can call this
  // function whatever the filter picks or the order of the runs.
  static const bool once = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = CountProc;
    wc.lpszClassName = L"BenchCounter";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = CellProc;
    wc.lpszClassName = L"BenchCell";
    // A class background may be a system colour index plus one in place of a real brush. The one
    // is added so that index 0 does not look like a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    RegisterClassExW(&wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"BenchFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    RegisterClassExW(&wc);
    return true;
  }();
  (void)once;
}

// The Qt counterpart of CountProc: user events are counted and reported as handled, the rest go to
// the base class. The count belongs to the object, so a fresh Counter in each benchmark call
// starts at zero.
class Counter : public QObject {
 public:
  long handled = 0;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      ++handled;
      return true;
    }
    return QObject::event(e);
  }
};

void BM_SendMessage(benchmark::State& state) {
  RegisterClasses();
  g_handled = 0;
  HWND h =
      CreateWindowExW(0, L"BenchCounter", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) SendMessageW(h, WM_USER, 0, 0);
  DestroyWindow(h);
  state.SetItemsProcessed(state.iterations() * kMessages);
  // Dividing by the iterations makes the figure independent of how many the library chose. When
  // each message arrives it is 100000 on both sides, which main compares with no tolerance.
  state.counters["handled_per_round"] = static_cast<double>(g_handled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SendMessage)->Unit(benchmark::kMillisecond);

void BM_SendEventQt(benchmark::State& state) {
  Counter c;
  // sendEvent does not take ownership, so one event on the stack serves all the calls and no
  // allocation is timed.
  QEvent e(QEvent::User);
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) QCoreApplication::sendEvent(&c, &e);
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.counters["handled_per_round"] = static_cast<double>(c.handled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SendEventQt)->Unit(benchmark::kMillisecond);

void BM_PostGetMessage(benchmark::State& state) {
  RegisterClasses();
  g_handled = 0;
  HWND h =
      CreateWindowExW(0, L"BenchCounter", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state) {
    // The whole batch is queued before any of it is fetched, as in the Qt peer, so the queue grows
    // to at least 100000 entries in each iteration.
    for (int i = 0; i < kMessages; ++i) PostMessageW(h, WM_USER, 0, 0);
    MSG m;
    // The count ends the loop, not an empty queue: GetMessageW blocks when nothing is waiting, so
    // one call too many would hang the run. It also stops on WM_QUIT, for which GetMessageW
    // returns 0.
    for (int i = 0; i < kMessages && GetMessageW(&m, nullptr, 0, 0); ++i) DispatchMessageW(&m);
  }
  DestroyWindow(h);
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.counters["handled_per_round"] = static_cast<double>(g_handled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PostGetMessage)->Unit(benchmark::kMillisecond);

void BM_PostEventQt(benchmark::State& state) {
  Counter c;
  for (auto _ : state) {
    // postEvent takes ownership and deletes the event after delivery, so each one must come from
    // the heap. That allocation is part of the peer's time.
    for (int i = 0; i < kMessages; ++i) QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&c, QEvent::User);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.counters["handled_per_round"] = static_cast<double>(c.handled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PostEventQt)->Unit(benchmark::kMillisecond);

// The picture's dark pixels (frames and text), outside the timed loop: the same drawing on both
// sides, within the few pixels that the two text rasterisers shade differently.
double DarkPixels(const QImage& picture) {
  // The conversion gives every pixel 32 bits, which the cast of the scan line to QRgb below
  // depends on.
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  double dark = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) dark += qGray(line[x]) < 128;
  }
  return dark;
}

// Both repaint benchmarks place their cells with this. Integer division gives a pitch of 76 x 54,
// and a margin of 2 on each side leaves 72 x 50. Cell 26 is column 1, row 1, so its rectangle runs
// from (78, 56) to (150, 106). The 25 columns cover 1900 pixels, and the last 20 of the width stay
// background.
RECT CellRect(int i) {
  const int w = kWidth / kCols, h = kHeight / kRows;
  const int x = (i % kCols) * w, y = (i / kCols) * h;
  return RECT{x + 2, y + 2, x + w - 2, y + h - 2};
}

void BM_Repaint1080p(benchmark::State& state) {
  RegisterClasses();
  HWND top = CreateWindowExW(0, L"BenchFrame", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
  for (int i = 0; i < kCols * kRows; ++i) {
    const RECT r = CellRect(i);
    CreateWindowExW(0, L"BenchCell", L"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, top, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(i)), nullptr,
                    nullptr);
  }
  // Keeps the final picture beyond the loop, so that its dark pixels can be counted without being
  // timed.
  QImage last;
  for (auto _ : state) {
    QImage img = gdi::RenderWindow(top);
    benchmark::DoNotOptimize(img.constBits());
    last = std::move(img);
  }
  DestroyWindow(top);
  state.counters["dark_pixels"] = DarkPixels(last);
}
BENCHMARK(BM_Repaint1080p)->Unit(benchmark::kMillisecond);

// Used by both Qt text benchmarks. The extent totals are compared with no tolerance, so a change
// of face, size or hinting here can make the two sides differ and the program exit with 1.
QFont DialogFont() {
  QFont f(QStringLiteral("DejaVu Sans Condensed"));
  f.setPixelSize(11);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void BM_Repaint1080pQt(benchmark::State& state) {
  const QFont font = DialogFont();
  QImage last;
  for (auto _ : state) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    // A new QImage has undefined contents, so the fill must cover all of it before the cells are
    // drawn.
    p.fillRect(img.rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setFont(font);
    for (int i = 0; i < kCols * kRows; ++i) {
      const RECT r = CellRect(i);
      const QRect q(r.left, r.top, r.right - r.left, r.bottom - r.top);
      p.fillRect(q, Qt::white);
      p.setPen(Qt::black);
      // With a one pixel pen drawRect covers one pixel more than the rectangle's width and height.
      // Taking one off each keeps the frame of a 72 x 50 cell inside those 72 x 50 pixels, as
      // Rectangle does.
      p.drawRect(q.adjusted(0, 0, -1, -1));
      p.drawText(q, Qt::AlignCenter, QStringLiteral("Cell %1").arg(i));
    }
    // The painter has to let go of the image before the image is moved into last.
    p.end();
    benchmark::DoNotOptimize(img.constBits());
    last = std::move(img);
  }
  state.counters["dark_pixels"] = DarkPixels(last);
}
BENCHMARK(BM_Repaint1080pQt)->Unit(benchmark::kMillisecond);

// Built once and shared by both extent benchmarks. 7919 has no common factor with 100000, so the
// numbers are all different, in scattered order and of one to five digits: i = 13 gives 102947 %
// 100000 = 2947. The largest product, about 7.9 x 10^8, still fits an int.
const std::vector<std::wstring>& Strings() {
  static const std::vector<std::wstring> s = [] {
    std::vector<std::wstring> out;
    out.reserve(kStrings);
    for (int i = 0; i < kStrings; ++i)
      out.push_back(L"Inlet velocity " + std::to_wstring(i * 7919 % 100000) + L" m/s");
    return out;
  }();
  return s;
}

void BM_TextExtent(benchmark::State& state) {
  const auto& strings = Strings();
  HDC dc = CreateCompatibleDC(nullptr);
  long last = 0;
  for (auto _ : state) {
    // The total starts again in each iteration, so the counter holds the width of one pass and
    // does not depend on the iteration count.
    long total = 0;
    for (const auto& s : strings) {
      SIZE size;
      GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
      total += size.cx;
    }
    benchmark::DoNotOptimize(total);
    last = total;
  }
  DeleteDC(dc);
  state.counters["total_extent"] = static_cast<double>(last);
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextExtent)->Unit(benchmark::kMillisecond);

void BM_TextExtentQt(benchmark::State& state) {
  std::vector<QString> strings;
  // The conversion to QString is done ahead of the loop, so only measuring is timed.
  for (const auto& s : Strings()) strings.push_back(QString::fromStdWString(s));
  const QFontMetrics fm(DialogFont());
  long last = 0;
  for (auto _ : state) {
    long total = 0;
    for (const auto& s : strings) total += fm.horizontalAdvance(s);
    benchmark::DoNotOptimize(total);
    last = total;
  }
  state.counters["total_extent"] = static_cast<double>(last);
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextExtentQt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gdi::EnsureGuiApp();  // offscreen unless a platform is set; loads the dialog face
  SIZE warm;
  HDC dc = CreateCompatibleDC(nullptr);
  // One measurement before the runs, so that first-use work in the text path is not charged to the
  // first benchmark that measures or draws text.
  GetTextExtentPoint32W(dc, L"x", 1, &warm);
  DeleteDC(dc);
  // The names must match the registered benchmark functions, and work must name a counter that
  // both of them set. A tolerance of 0 selects the exact comparison, 0.02 allows two percent.
  struct Pair {
    const char *ours, *peer, *work;
    double tolerance;  // relative
  };
  const Pair pairs[] = {
      {"BM_SendMessage", "BM_SendEventQt", "handled_per_round", 0},
      {"BM_PostGetMessage", "BM_PostEventQt", "handled_per_round", 0},
      {"BM_Repaint1080p", "BM_Repaint1080pQt", "dark_pixels", 0.02},
      {"BM_TextExtent", "BM_TextExtentQt", "total_extent", 0},
  };
  // Ours and Qt in turn, five rounds, so that a busy spell on a shared machine falls on both;
  // each round's pair gives one ratio.
  std::vector<std::string> names;
  for (const Pair& p : pairs) names.insert(names.end(), {p.ours, p.peer});
  bench::RecordingReporter reporter;
  constexpr int kRounds = 5;
  if (!bench::RunAlternating(argc, argv, reporter, names, kRounds)) return 1;
  std::printf("\n");
  bench::PrintLoad();
  bool same = true;
  for (const Pair& p : pairs) {
    // Only a pair with both sides absent is skipped. When the filter chose just one side, the pair
    // still goes through the ratio and the check.
    if (!reporter.Find(p.ours) && !reporter.Find(p.peer)) continue;  // not chosen by the filter
    bench::PrintTimeRatio(reporter, std::string("layer / Qt, ") + p.ours, p.ours, p.peer, "1.5 or below");
    // The check stands left of the &&, so it runs for each pair even after an earlier one has
    // failed. The time ratio does not affect the exit status.
    same = (p.tolerance > 0 ? bench::SameWorkWithin(reporter, p.ours, p.peer, p.work, p.tolerance)
                            : bench::SameWork(reporter, p.ours, p.peer, p.work)) &&
           same;
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
