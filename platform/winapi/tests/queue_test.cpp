// The same-thread queue: retrieval order, coalesced paint and timers, a WM_SIZE burst handled
// once, registered messages, the bounded pump, timers on the virtual clock, cross-thread sends
// and the executor running inside the window loop.
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/runtime/executor.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/tests/test_support.h"

using namespace wintest;
using ::testing::ElementsAre;

namespace {

class Queue : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    ResetRecorder();
  }
};

TEST_F(Queue, RetrievalOrderIsSentPostedInputPaintTimer) {
  HWND top = Popup(0, 0, 100, 100);
  SetFocus(top);
  ui::test::Pump();
  // Everything waits at once: a timer that is due, an invalid area, a key, a post and a send
  // from another thread.
  SetTimer(top, 1, 100, nullptr);
  Sleep(150);  // moves the virtual clock without running anything
  InvalidateRect(top, nullptr, TRUE);
  platform::winapi::InjectKey('A', true);
  PostMessageW(top, WM_USER + 5, 0, 0);
  std::thread sender([top] { SendMessageW(top, WM_USER + 9, 0, 0); });
  while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::yield();
  Log().clear();
  std::vector<UINT> order;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    DispatchMessageW(&m);
    if (m.message == WM_TIMER) break;
  }
  sender.join();
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front().msg, WM_USER + 9u);  // the sent message was handled before any retrieval
  EXPECT_THAT(order, ElementsAre(WM_USER + 5, WM_KEYDOWN, WM_PAINT, WM_TIMER));
  KillTimer(top, 1);
  platform::winapi::InjectKey('A', false);
  ui::test::Pump();
  DestroyWindow(top);
}

TEST_F(Queue, LateTimerGivesOneMessage) {
  HWND top = Popup(0, 0, 100, 100);
  ui::test::Pump();
  SetTimer(top, 3, 500, nullptr);
  Sleep(2600);  // five periods late
  int timers = 0;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) timers += m.message == WM_TIMER;
  EXPECT_EQ(timers, 1);
  KillTimer(top, 3);
  DestroyWindow(top);
}

TEST_F(Queue, SizeBurstGivesOneHandledLayout) {
  const UINT layout = RegisterWindowMessageW(L"OXU MANUAL ONSIZE");
  EXPECT_GE(layout, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(L"oxu manual onsize"), layout);
  EXPECT_NE(RegisterWindowMessageW(L"another name"), layout);
  HWND top = Popup(0, 0, 100, 100);
  HWND c = Child(top, 1, 0, 0, 10, 10);
  static bool pending;
  static int layouts;
  static int last_width;
  pending = false;
  layouts = 0;
  Handlers()[WM_SIZE] = [layout](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (!pending) {
      pending = true;
      PostMessageW(h, layout, 0, 0);
    }
    return 0;
  };
  Handlers()[layout] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    pending = false;
    ++layouts;
    RECT r;
    GetClientRect(h, &r);
    last_width = r.right;
    return 0;
  };
  ui::test::Pump();
  layouts = 0;
  for (int w = 20; w <= 200; w += 20) SetWindowPos(c, nullptr, 0, 0, w, 10, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(layouts, 0);  // posted, not handled, during the burst
  ui::test::Pump();
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(last_width, 200);
  DestroyWindow(top);
}

void CountStorm(const char*);
int g_storms = 0;
void CountStorm(const char*) { ++g_storms; }

TEST_F(Queue, StormIsReportedNotAHang) {
  HWND top = Popup(0, 0, 100, 100);
  Handlers()[WM_USER] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    PostMessageW(h, WM_USER, 0, 0);  // reposts itself for ever
    return 0;
  };
  PostMessageW(top, WM_USER, 0, 0);
  g_storms = 0;
  platform::winapi::SetStormHandler(&CountStorm);
  auto r = platform::winapi::Pump(1000);
  platform::winapi::SetStormHandler(nullptr);
  EXPECT_TRUE(r.storm);
  EXPECT_EQ(g_storms, 1);
  EXPECT_LE(r.dispatched, 1002u);
  Handlers().erase(WM_USER);
  DestroyWindow(top);
  ui::test::Pump();
}

TEST_F(Queue, TimerFiresTwiceInOneSecondOfVirtualTime) {
  HWND top = Popup(0, 0, 100, 100);
  ui::test::Pump();
  static int ticks;
  ticks = 0;
  Handlers()[WM_TIMER] = [](HWND, UINT, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (wp == 7) ++ticks;
    return 0;
  };
  EXPECT_EQ(SetTimer(top, 7, 500, nullptr), 7u);
  ui::test::Advance(499);
  EXPECT_EQ(ticks, 0);
  ui::test::Advance(501);
  EXPECT_EQ(ticks, 2);
  ui::test::Advance(1000);
  EXPECT_EQ(ticks, 4);
  EXPECT_TRUE(KillTimer(top, 7));
  ui::test::Advance(2000);
  EXPECT_EQ(ticks, 4);
  EXPECT_FALSE(KillTimer(top, 7));
  DestroyWindow(top);
}

int g_proc_ticks = 0;
void CALLBACK TickProc(HWND, UINT msg, UINT_PTR, DWORD) { g_proc_ticks += msg == WM_TIMER; }

TEST_F(Queue, ThreadTimerCallsItsProcedure) {
  g_proc_ticks = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 100, &TickProc);
  ASSERT_NE(id, 0u);
  ui::test::Advance(350);
  EXPECT_EQ(g_proc_ticks, 3);
  KillTimer(nullptr, id);
}

TEST_F(Queue, WindowTimersDieWithTheirWindow) {
  HWND top = Popup(0, 0, 100, 100);
  SetTimer(top, 1, 100, nullptr);
  SetTimer(top, 2, 100, nullptr);
  EXPECT_EQ(platform::winapi::LiveCounts().timers, 2u);
  DestroyWindow(top);
  EXPECT_EQ(platform::winapi::LiveCounts().timers, 0u);
  ui::test::Advance(500);
}

TEST_F(Queue, ExecutorClosuresRunInsideTheWindowLoop) {
  int ran = 0;
  platform::runtime::Executor::Main().post([&] { ++ran; });
  platform::runtime::Executor::Main().post_delayed([&] { ran += 10; }, std::chrono::milliseconds(300));
  ui::test::Pump();
  EXPECT_EQ(ran, 1);
  ui::test::Advance(300);
  EXPECT_EQ(ran, 11);
}

TEST_F(Queue, QuitEndsTheLoopWithItsCode) {
  HWND top = Popup(0, 0, 10, 10);
  PostMessageW(top, WM_USER, 0, 0);
  PostQuitMessage(4);
  EXPECT_EQ(platform::winapi::RunLoop(), 4);
  EXPECT_THAT(Messages(top), ::testing::Contains(WM_USER));
  DestroyWindow(top);
}

TEST_F(Queue, CrossThreadSendRunsOnTheOwnerAndMaySendBack) {
  HWND top = Popup(0, 0, 10, 10);
  std::atomic<HWND> worker_window{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<DWORD> handled_on{0};
  std::atomic<LRESULT> result{0};
  const DWORD main_tid = GetCurrentThreadId();
  Handlers()[WM_USER + 1] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    handled_on = GetCurrentThreadId();
    // Sending back to the blocked sender's window must not deadlock.
    return SendMessageW(worker_window.load(), WM_USER + 2, 0, 0) + 1;
  };
  Handlers()[WM_USER + 2] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 41; };
  std::thread worker([&] {
    HWND w = CreateWindowExW(0, L"Recorder", L"worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    worker_window = w;
    result = SendMessageW(top, WM_USER + 1, 0, 0);
    stop = true;
    DestroyWindow(w);
  });
  while (!stop) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    ui::test::Pump();
  }
  worker.join();
  EXPECT_EQ(handled_on.load(), main_tid);
  EXPECT_EQ(result.load(), 42);
  DestroyWindow(top);
}

}  // namespace

namespace {

// Run by its own CTest entry with a one-second watchdog: a wait that never ends must give the
// window tree and the queues, not a hung CI job.
TEST_F(Queue, WatchdogProbe) {
  if (!std::getenv("TARNWELL_WATCHDOG_PROBE")) GTEST_SKIP() << "only in the watchdog run";
  HWND top = Popup(0, 0, 30, 20);
  SetWindowTextW(top, L"stuck");
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);  // no quit will ever come
  DestroyWindow(top);
}

}  // namespace

namespace {

// A worker started with _beginthreadex calls the UI thread's window while the UI thread waits
// for the worker's handle in MsgWaitForMultipleObjects: every call runs on the UI thread, and
// the wait ends with the handle once the worker is done.
struct ScanJob {
  HWND target;
  int calls;
  static unsigned Run(void* p) {
    auto* job = static_cast<ScanJob*>(p);
    unsigned sum = 0;
    for (int i = 0; i < job->calls; ++i) sum += static_cast<unsigned>(SendMessageW(job->target, WM_USER + 5, i, 0));
    return sum;
  }
};

TEST_F(Queue, WorkerHandleWaitRunsTheWorkersCallsOnTheWaitingThread) {
  HWND top = Popup(0, 0, 10, 10);
  const DWORD ui_tid = GetCurrentThreadId();
  int on_ui = 0;
  Handlers()[WM_USER + 5] = [&](HWND, UINT, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    on_ui += GetCurrentThreadId() == ui_tid;
    return static_cast<LRESULT>(wp);
  };
  ScanJob job{top, 20};
  unsigned id = 0;
  auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ScanJob::Run, &job, 0, &id));
  ASSERT_TRUE(thread);
  EXPECT_NE(id, ui_tid);
  DWORD r = WAIT_TIMEOUT;
  for (int rounds = 0; rounds < 10000; ++rounds) {
    r = MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1) break;
    ui::test::Pump();  // input arrived: handle it and wait again
  }
  EXPECT_EQ(r, WAIT_OBJECT_0);
  EXPECT_EQ(on_ui, 20);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 190u);  // 0 + 1 + ... + 19
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
  DestroyWindow(top);
}

TEST_F(Queue, EventsResetAsAskedAndWaitsTimeOut) {
  HANDLE automatic = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays signalled
  std::thread([automatic] { SetEvent(automatic); }).join();
  HANDLE both[2] = {automatic, manual};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // the wait consumed it
  ResetEvent(manual);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 20), WAIT_TIMEOUT);
  // A post to the queue ends a MsgWait on unsignalled handles with count + 0.
  PostMessageW(nullptr, WM_USER + 9, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
  ui::test::Pump();
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, L"shared"), CreateEventW(nullptr, TRUE, FALSE, L"shared"));
  CloseHandle(CreateEventW(nullptr, TRUE, FALSE, L"shared"));
  CloseHandle(automatic);
  CloseHandle(manual);
}

}  // namespace

namespace {

// A window outlives the thread that made it. Whoever is blocked sending to it when the thread
// ends, and whoever sends to it later, gets 0 back at once instead of waiting for a queue that
// nobody will read again.
TEST_F(Queue, SendToAWindowWhoseThreadHasEndedFailsAtOnce) {
  std::atomic<HWND> left{nullptr};
  std::atomic<int> handled{0};
  std::atomic<bool> may_end{false};
  std::atomic<bool> sender_done{false};
  std::atomic<LRESULT> blocked_result{-1};
  std::thread owner([&] {
    HWND w = CreateWindowExW(0, L"Recorder", L"left", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    left = w;
    // Ends without ever reading its queue once a send is waiting there.
    while (!may_end) std::this_thread::yield();
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::yield();
  });
  while (!left) std::this_thread::yield();
  Handlers()[WM_USER + 7] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    ++handled;
    return 5;
  };
  std::thread sender([&] {
    blocked_result = SendMessageW(left.load(), WM_USER + 7, 0, 0);
    sender_done = true;
  });
  may_end = true;
  owner.join();
  sender.join();  // returns because the owner ended, not because anyone answered
  EXPECT_TRUE(sender_done);
  EXPECT_EQ(blocked_result.load(), 0);
  // Later sends, from this thread and from a new one, do not wait either.
  EXPECT_EQ(SendMessageW(left.load(), WM_USER + 7, 0, 0), 0);
  LRESULT from_new = -1;
  std::thread([&] { from_new = SendMessageW(left.load(), WM_USER + 7, 0, 0); }).join();
  EXPECT_EQ(from_new, 0);
  EXPECT_EQ(handled.load(), 0);
  // What the ended thread left behind can be cleared by anyone.
  EXPECT_TRUE(DestroyWindow(left.load()));
  EXPECT_FALSE(IsWindow(left.load()));
}

}  // namespace
