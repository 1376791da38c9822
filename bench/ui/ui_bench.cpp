// The window layer beside its peer, Qt used directly, in one run: messages per second through
// SendMessage and through PostMessage/GetMessage (peer: QCoreApplication::sendEvent and
// postEvent/sendPostedEvents), a full repaint of a 1920 x 1080 window with 500 painted child
// windows (peer: the same drawing with QPainter on a QImage) and the extents of 10^5 strings
// (peer: QFontMetrics). Prints the ratios (layer time / peer time) after the table.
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

constexpr int kMessages = 100000;
constexpr int kStrings = 100000;
constexpr int kCols = 25, kRows = 20;  // 500 children
constexpr int kWidth = 1920, kHeight = 1080;

long g_handled = 0;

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
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  wchar_t text[16];
  const int n = std::swprintf(text, 16, L"Cell %d", GetDlgCtrlID(h));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text, n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(h, &ps);
  return 0;
}

void RegisterClasses() {
  static const bool once = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = CountProc;
    wc.lpszClassName = L"BenchCounter";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = CellProc;
    wc.lpszClassName = L"BenchCell";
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
  HWND h =
      CreateWindowExW(0, L"BenchCounter", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) SendMessageW(h, WM_USER, 0, 0);
  DestroyWindow(h);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SendMessage)->Unit(benchmark::kMillisecond);

void BM_SendEventQt(benchmark::State& state) {
  Counter c;
  QEvent e(QEvent::User);
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) QCoreApplication::sendEvent(&c, &e);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SendEventQt)->Unit(benchmark::kMillisecond);

void BM_PostGetMessage(benchmark::State& state) {
  RegisterClasses();
  HWND h =
      CreateWindowExW(0, L"BenchCounter", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) PostMessageW(h, WM_USER, 0, 0);
    MSG m;
    for (int i = 0; i < kMessages && GetMessageW(&m, nullptr, 0, 0); ++i) DispatchMessageW(&m);
  }
  DestroyWindow(h);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostGetMessage)->Unit(benchmark::kMillisecond);

void BM_PostEventQt(benchmark::State& state) {
  Counter c;
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&c, QEvent::User);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostEventQt)->Unit(benchmark::kMillisecond);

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
  for (auto _ : state) {
    QImage img = gdi::RenderWindow(top);
    benchmark::DoNotOptimize(img.constBits());
  }
  DestroyWindow(top);
}
BENCHMARK(BM_Repaint1080p)->Unit(benchmark::kMillisecond);

QFont DialogFont() {
  QFont f(QStringLiteral("DejaVu Sans Condensed"));
  f.setPixelSize(11);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void BM_Repaint1080pQt(benchmark::State& state) {
  const QFont font = DialogFont();
  for (auto _ : state) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setFont(font);
    for (int i = 0; i < kCols * kRows; ++i) {
      const RECT r = CellRect(i);
      const QRect q(r.left, r.top, r.right - r.left, r.bottom - r.top);
      p.fillRect(q, Qt::white);
      p.setPen(Qt::black);
      p.drawRect(q.adjusted(0, 0, -1, -1));
      p.drawText(q, Qt::AlignCenter, QStringLiteral("Cell %1").arg(i));
    }
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_Repaint1080pQt)->Unit(benchmark::kMillisecond);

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
  for (auto _ : state) {
    long total = 0;
    for (const auto& s : strings) {
      SIZE size;
      GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
      total += size.cx;
    }
    benchmark::DoNotOptimize(total);
  }
  DeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextExtent)->Unit(benchmark::kMillisecond);

void BM_TextExtentQt(benchmark::State& state) {
  std::vector<QString> strings;
  for (const auto& s : Strings()) strings.push_back(QString::fromStdWString(s));
  const QFontMetrics fm(DialogFont());
  for (auto _ : state) {
    long total = 0;
    for (const auto& s : strings) total += fm.horizontalAdvance(s);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_TextExtentQt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gdi::EnsureGuiApp();  // offscreen unless a platform is set; loads the dialog face
  SIZE warm;
  HDC dc = CreateCompatibleDC(nullptr);
  GetTextExtentPoint32W(dc, L"x", 1, &warm);
  DeleteDC(dc);
  const std::pair<const char*, const char*> pairs[] = {
      {"BM_SendMessage", "BM_SendEventQt"},
      {"BM_PostGetMessage", "BM_PostEventQt"},
      {"BM_Repaint1080p", "BM_Repaint1080pQt"},
      {"BM_TextExtent", "BM_TextExtentQt"},
  };
  // Ours and Qt in turn, five rounds, so that a busy spell on a shared machine falls on both;
  // each round's pair gives one ratio.
  std::vector<std::string> names;
  for (const auto& [ours, peer] : pairs) names.insert(names.end(), {ours, peer});
  bench::RecordingReporter reporter;
  constexpr int kRounds = 5;
  if (!bench::RunAlternating(argc, argv, reporter, names, kRounds)) return 1;
  std::printf("\nratio layer / Qt (time; the aim is 1.5 or below): median [range] of %d rounds\n", kRounds);
  for (const auto& [ours, peer] : pairs) {
    const auto* a = reporter.Find(ours);
    const auto* b = reporter.Find(peer);
    if (!a || !b || a->real.size() != b->real.size() || a->real.empty()) continue;
    std::vector<double> r;
    for (std::size_t k = 0; k < a->real.size(); ++k) r.push_back(a->real[k] / b->real[k]);
    std::sort(r.begin(), r.end());
    std::printf("  %-20s %.2f [%.2f, %.2f]\n", ours, r[r.size() / 2], r.front(), r.back());
  }
  benchmark::Shutdown();
  return 0;
}
