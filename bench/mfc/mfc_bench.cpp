// Message-map dispatch beside its peer, a plain window procedure with a switch, in one run:
// SendMessage of a handled message to a window whose map has a realistic number of entries
// (and a base class's map to search), and of a message the map does not handle (which falls
// through to the default procedure). Prints the ratios (map time / plain time); the aim is
// 1.5 or below.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/common/bench_support.h"
#include "platform/mfc/afx.h"

namespace {

// Two windows receive identical SendMessageW loops: one answers through PlainProc, the other
// through the message maps of Panel and BasePanel. Both are created on first use and kept for
// later rounds, so the loops time dispatch and not window creation. The handlers for the counted
// message do the same small job on g_handled and return 1. The mean result per message becomes a
// counter, and main fails the run when the two sides of a pair disagree on it.
constexpr int kMessages = 100000;
long g_handled = 0;

LRESULT CALLBACK PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Must do the same as Panel::OnCount, both the addition and the result 1, or the pair would
    // compare different work.
    case WM_APP + 1:
      g_handled += static_cast<long>(wp);
      return 1;
    case WM_APP + 2:
    case WM_APP + 3:
    case WM_APP + 4:
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// Supplies the second map, searched when Panel's own map has no entry for a message.
class BasePanel : public mfc::CWnd {
 public:
  LRESULT OnA(WPARAM, LPARAM) { return 0; }
  void OnSize(UINT, int, int) {}
  void OnTimer(UINT_PTR) {}
  // Default() hands the message to the default procedure, which validates the window; an empty
  // handler would leave the paint request pending.
  void OnPaint() { Default(); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BasePanel, mfc::CWnd)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_MESSAGE(WM_APP + 20, &BasePanel::OnA)
END_MESSAGE_MAP()

class Panel : public BasePanel {
 public:
  LRESULT OnCount(WPARAM wp, LPARAM) {
    g_handled += static_cast<long>(wp);
    return 1;
  }
  LRESULT OnOther(WPARAM, LPARAM) { return 0; }
  void OnCommandA() {}
  void OnUpdateA(mfc::CCmdUI*) {}
  void OnMouse(UINT, mfc::CPoint) {}
  void OnLButtonDown(UINT, mfc::CPoint) {}
  void OnLButtonUp(UINT, mfc::CPoint) {}
  void OnMouseMove(UINT, mfc::CPoint) {}
  // 0 lets creation go on; -1 would make it fail.
  int OnCreate(CREATESTRUCTW*) { return 0; }
  void OnDestroy() { Default(); }
  DECLARE_MESSAGE_MAP()
};
// The counted message, WM_APP + 1, stands last: a search in table order passes ten other entries
// before reaching it.
BEGIN_MESSAGE_MAP(Panel, BasePanel)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_COMMAND(5001, &Panel::OnCommandA)
  ON_UPDATE_COMMAND_UI(5001, &Panel::OnUpdateA)
  ON_MESSAGE(WM_APP + 2, &Panel::OnOther)
  ON_MESSAGE(WM_APP + 3, &Panel::OnOther)
  ON_MESSAGE(WM_APP + 4, &Panel::OnOther)
  ON_MESSAGE(WM_APP + 1, &Panel::OnCount)
END_MESSAGE_MAP()

HWND PlainWindow() {
  static HWND h = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = L"BenchPlain";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"BenchPlain", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  }();
  return h;
}

Panel& MapWindow() {
  // The object is never deleted, so its handlers outlive every message sent to the window; main
  // destroys just the window.
  static Panel* p = [] {
    auto* w = new Panel;
    w->CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    return w;
  }();
  return *p;
}

void BM_PlainProcHandled(benchmark::State& state) {
  // Fetched before the loop, so a first call that creates the window is not timed.
  HWND h = PlainWindow();
  LRESULT sum = 0;
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) benchmark::DoNotOptimize(sum += SendMessageW(h, WM_APP + 1, 1, 0));
  // With 3 iterations, 300000 handled messages that each return 1 give 300000 / 300000 = 1. A
  // message that missed its handler would pull the mean away from 1.
  state.counters["result_per_message"] = static_cast<double>(sum) / static_cast<double>(state.iterations() * kMessages);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainProcHandled)->Unit(benchmark::kMillisecond);

void BM_MessageMapHandled(benchmark::State& state) {
  // The bare handle is used so that both sides go through the same SendMessageW call and differ
  // only in what receives it.
  HWND h = MapWindow().m_hWnd;
  LRESULT sum = 0;
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) benchmark::DoNotOptimize(sum += SendMessageW(h, WM_APP + 1, 1, 0));
  state.counters["result_per_message"] = static_cast<double>(sum) / static_cast<double>(state.iterations() * kMessages);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_MessageMapHandled)->Unit(benchmark::kMillisecond);

void BM_PlainProcDefault(benchmark::State& state) {
  HWND h = PlainWindow();
  LRESULT sum = 0;
  // WM_APP + 9 has no case in PlainProc and no entry in either panel's map, so the mean below is
  // the default procedure's result.
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) benchmark::DoNotOptimize(sum += SendMessageW(h, WM_APP + 9, 1, 0));
  state.counters["result_per_message"] = static_cast<double>(sum) / static_cast<double>(state.iterations() * kMessages);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainProcDefault)->Unit(benchmark::kMillisecond);

void BM_MessageMapDefault(benchmark::State& state) {
  HWND h = MapWindow().m_hWnd;
  LRESULT sum = 0;
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) benchmark::DoNotOptimize(sum += SendMessageW(h, WM_APP + 9, 1, 0));
  state.counters["result_per_message"] = static_cast<double>(sum) / static_cast<double>(state.iterations() * kMessages);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_MessageMapDefault)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  // Mapped side first, peer second; the strings must equal the registered function names, since
  // results are looked up by them.
  const std::pair<const char*, const char*> pairs[] = {
      {"BM_MessageMapHandled", "BM_PlainProcHandled"},
      {"BM_MessageMapDefault", "BM_PlainProcDefault"},
  };
  std::vector<std::string> names;
  for (const auto& [ours, peer] : pairs) names.insert(names.end(), {ours, peer});
  if (!bench::RunAlternating(argc, argv, reporter, names, bench::kMinRounds)) return 1;
  std::printf("\nmessage map / plain window procedure, time:\n");
  bool same = true;
  for (const auto& [ours, peer] : pairs) {
    bench::PrintTimeRatio(reporter, std::string("  ") + ours, ours, peer, "<= 1.5");
    // Called before && so that every pair is checked, even after a mismatch.
    same = bench::SameWork(reporter, ours, peer, "result_per_message") && same;
  }
  // Destroyed while the Panel object is alive, so WM_DESTROY still reaches OnDestroy through the
  // map.
  MapWindow().DestroyWindow();
  benchmark::Shutdown();
  return same ? 0 : 1;
}
