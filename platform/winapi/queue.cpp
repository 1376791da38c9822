// Per-thread message queues: sending (same thread and cross-thread), posting, retrieval in the
// platform's order (sent, posted, input, paint, timers), hooks, timers on the process clock, the
// bounded Pump() and the window queue as the owner of the main executor's loop.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "platform/winapi/internal/state.h"
#include "platform/winapi/message_filter.h"

namespace rt = platform::runtime;

namespace platform::winapi::internal {

// Each thread owns a Queue with an eventfd that others write to when they add work, and Retrieve
// is the single place where a message is chosen from it. GetMessageW, PeekMessageW and PumpImpl
// are loops around Retrieve, WaitOn blocks between attempts, and DispatchMessageW hands the result
// to a tracker or a window procedure. On the main thread the queue also drives the executor, so
// closures and messages take turns in one loop. WM_PAINT and WM_TIMER are never stored: they are
// made on demand from dirty windows and timers that are due. Lists are guarded by one lock, which
// is dropped before hooks or window procedures run, so whatever was found earlier must be looked
// up again afterwards.
std::shared_ptr<Clock> TheClock() { return rt::ProcessClock(); }
DWORD NowMs() { return static_cast<DWORD>(TheClock()->ticks_ms()); }

Queue::~Queue() {
  if (eventfd >= 0) ::close(eventfd);
}

// Many wakes before the next drain cost a single write: the first caller to set the flag writes,
// the others return. The work must be in the queue before this is called, or the woken thread
// could look too early and go back to sleep.
void Queue::Wake() {
  if (wake_pending.exchange(true)) return;  // the descriptor is readable already
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(eventfd, &one, sizeof one);
}

// Read first, then allow the next write: a wake between the two finds the flag still set and
// writes nothing, and its work was made before the loop looks again after this drain.
void Queue::Drain() {
  std::uint64_t v;
  [[maybe_unused]] auto n = ::read(eventfd, &v, sizeof v);
  wake_pending.store(false);
}

namespace {

// The main thread's queue drives the executor's waits, so posted closures and window messages
// are handled in one loop.
class QueueLoopOwner final : public rt::LoopOwner {
 public:
  explicit QueueLoopOwner(std::weak_ptr<Queue> q) : q_(std::move(q)) {}
  void wake() override {
    // The queue is held weakly, so this owner, which the executor keeps, does not prolong the
    // queue's life beyond its thread.
    if (auto q = q_.lock()) q->Wake();
  }
  void wait_for_work(std::chrono::steady_clock::time_point deadline) override;

 private:
  std::weak_ptr<Queue> q_;
};

// Its destructor runs when the thread ends and is what releases threads still waiting for an
// answer from this one.
struct ThreadQueueHolder {
  std::shared_ptr<Queue> q;
  ~ThreadQueueHolder() {
    if (!q) return;
    // Windows of this thread may outlive it: whoever is sending to them, or sends later, must
    // not wait for a thread that will never look at its queue again.
    std::deque<std::shared_ptr<SentItem>> orphans;
    {
      State& s = S();
      std::lock_guard lock(s.mu);
      s.queues.erase(q->tid);
      // Set under the same lock under which SendMessageW checks it and appends its item. So an
      // item is either in the list taken here and answered with 0, or its sender sees the flag and
      // does not wait at all.
      q->ended = true;
      orphans.swap(q->sent);
      for (auto& item : orphans) item->done = true;  // result stays 0
    }
    // Senders are woken after the lock is released, so that they can take it at once to read their
    // result.
    for (auto& item : orphans)
      if (item->sender) item->sender->Wake();
  }
};
thread_local ThreadQueueHolder t_queue;

void (*g_storm_handler)(const char*) = nullptr;
std::atomic<bool (*)(int, int)> g_waiter{nullptr};

// A range of 0 to 0 means no filter, as in the platform's retrieval calls.
bool InRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// A filter of -1 asks for thread messages, those without a window. Any other filter also accepts
// messages for windows below the given one.
bool MatchesWindow(HWND msg_hwnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) return msg_hwnd == nullptr;
  return msg_hwnd == filter || IsChild(filter, msg_hwnd);
}

bool IsKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

// Runs the newest live hook of a kind; its CallNextHookEx walks on down.
LRESULT CallHookChain(const std::shared_ptr<Queue>& q, int kind, int code, WPARAM wp, LPARAM lp) {
  std::shared_ptr<Hook> top;
  {
    std::lock_guard lock(S().mu);
    // Hooks are appended as they are installed, so walking from the back finds the newest. The
    // shared pointer keeps it alive for the call, which is made without the lock because a hook
    // may send messages or remove itself.
    for (auto it = q->hooks.rbegin(); it != q->hooks.rend(); ++it)
      if ((*it)->kind == kind && !(*it)->removed) {
        top = *it;
        break;
      }
  }
  if (!top) return 0;
  return top->fn ? top->fn(code, wp, lp) : top->proc(code, wp, lp);
}

thread_local int t_in_hook[16] = {};

LRESULT RunHooks(const std::shared_ptr<Queue>& q, int kind, int code, WPARAM wp, LPARAM lp) {
  // This runs for each sent and each retrieved message, so a thread without hooks pays for one
  // atomic read. hook_count must therefore be updated wherever the list changes; a stale 0 would
  // silence the hooks.
  if (q->hook_count.load(std::memory_order_relaxed) == 0) return 0;  // the common case, without the lock
  if (kind < 0 || kind >= 16 || t_in_hook[kind]) return 0;  // hooks do not re-enter themselves
  ++t_in_hook[kind];
  LRESULT r = 0;
  // The exception is stopped here so that the counter below is still lowered; otherwise hooks of
  // this kind would stay disabled on this thread. The result is then 0, which for a keyboard hook
  // means that the key is not swallowed.
  try {
    r = CallHookChain(q, kind, code, wp, lp);
  } catch (...) {
    platform::WriteProductLog(platform::kLogProblem, "a hook procedure failed with an exception");
  }
  --t_in_hook[kind];
  return r;
}

void UpdateKeyState(const MSG& m) {
  if (!IsKeyMessage(m.message)) return;
  State& s = S();
  std::lock_guard lock(s.mu);
  BYTE& k = s.keys[m.wParam & 0xFF];
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    // Bit 0x80 means down and bit 0x01 is the toggle. The toggle flips just when the key was up,
    // so auto-repeat does not disturb it: from 0x00, press gives 0x81, a repeat leaves 0x81,
    // release gives 0x01, the next press 0x80 and its release 0x00.
    if (!(k & 0x80)) k ^= 0x01;  // toggle on each press
    k |= 0x80;
  } else {
    k &= static_cast<BYTE>(~0x80);
  }
}

bool IsButtonDown(UINT m) {
  switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK: return true;
    default: return false;
  }
}

// What a retrieved mouse message does first, as on the platform: a button press on a window
// whose top-level window is inactive asks WM_MOUSEACTIVATE (which may activate and may eat the
// press), and without capture the window is asked for its cursor (WM_SETCURSOR). False: the
// message is eaten.
bool RouteMouse(const MSG& m) {
  const bool client = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
  const bool nc = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONDBLCLK;
  if ((!client && !nc) || !IsWindow(m.hwnd)) return true;
  // A non-client message carries its hit code in wParam; a client message by definition hit
  // HTCLIENT.
  const LRESULT hit = client ? HTCLIENT : static_cast<LRESULT>(static_cast<INT_PTR>(m.wParam));
  // WM_MOUSEACTIVATE and WM_SETCURSOR name the event by its client message, and the two ranges run
  // in parallel: WM_NCLBUTTONDOWN 0x00A1 plus 0x0160 gives WM_LBUTTONDOWN 0x0201.
  const UINT as_client = nc ? m.message + (WM_MOUSEMOVE - WM_NCMOUSEMOVE) : m.message;
  const LPARAM code = MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(as_client));
  if (IsButtonDown(m.message)) {
    HWND root = GetAncestor(m.hwnd, GA_ROOT);
    if (root && root != GetActiveWindow()) {
      const LRESULT ma = SendMessageW(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root), code);
      if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && IsWindow(root)) SetActiveWindow(root);
      // The answer decides two things separately: whether the window is activated, handled just
      // above, and whether the press goes on. MA_ACTIVATEANDEAT does the first and stops the
      // second. A window destroyed on the way also ends the press.
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !IsWindow(m.hwnd)) return false;
    }
  }
  if (!GetCapture() && IsWindow(m.hwnd)) SendMessageW(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), code);
  return IsWindow(m.hwnd);
}

// Counts the work done by this thread: dispatched messages, sent items handled for other threads
// and executor closures. PumpImpl compares two readings, so work done by nested loops counts
// toward the outer pump's limit as well.
std::size_t& DispatchCounter() {
  thread_local std::size_t n = 0;
  return n;
}

// Answers what other threads have sent, until the list is empty. Items are taken one at a time,
// because the procedure called may enter this function again through a nested loop and must find
// the remaining ones in order.
void HandleSent(const std::shared_ptr<Queue>& q) {
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      std::lock_guard lock(S().mu);
      if (q->sent.empty()) return;
      item = q->sent.front();
      q->sent.pop_front();
    }
    // Raised around the call so that InSendMessage can tell a procedure that another thread is
    // waiting for it. It is a count, since such calls can nest.
    ++q->in_send;
    LRESULT r = SendSameThread(item->msg.hwnd, item->msg.message, item->msg.wParam, item->msg.lParam, false);
    --q->in_send;
    ++DispatchCounter();
    {
      std::lock_guard lock(S().mu);
      // The result is stored along with done, under the lock, so a sender that sees done also sees
      // the result.
      item->result = r;
      item->done = true;
    }
    if (item->sender) item->sender->Wake();
  }
}

HWND FindDirty(HWND h, HWND filter, pid_t tid) {
  auto w = Find(h);
  // An invisible window ends the search of its whole subtree, since children of a hidden window
  // are not on screen. Otherwise a parent is reported before its children, so it paints first.
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (w->dirty && w->tid == tid && MatchesWindow(h, filter)) return h;
  for (HWND c : w->children)
    if (HWND d = FindDirty(c, filter, tid)) return d;
  return nullptr;
}

// One retrieval attempt in the platform's order; false when nothing matches.
bool Retrieve(const std::shared_ptr<Queue>& q, MSG* out, HWND filter, UINT min, UINT max, UINT flags) {
  const bool remove = (flags & PM_REMOVE) != 0;
  State& s = S();
  for (;;) {
    // Done again on each pass, because the hooks and mouse routing below can take time during
    // which other threads have started to wait. It also means that peeking without removal still
    // runs window procedures.
    HandleSent(q);
    MSG m;
    bool found = false;
    bool from_input = false;
    {
      std::lock_guard lock(s.mu);
      for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (MatchesWindow(it->hwnd, filter) && InRange(it->message, min, max)) {
          m = *it;
          if (remove) q->posted.erase(it);
          found = true;
          break;
        }
      }
      // The quit state is a flag rather than a queue entry, so it surfaces after matching posted
      // messages have been taken, and it ignores the window and message filters.
      if (!found && q->quit) {
        m = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quit_code), 0, NowMs(), s.cursor};
        if (remove) q->quit = false;
        found = true;
      }
      if (!found) {
        for (auto it = q->input.begin(); it != q->input.end(); ++it) {
          if (MatchesWindow(it->hwnd, filter) && InRange(it->message, min, max)) {
            // Input is copied here but erased further down, once the keyboard hook has had its
            // say.
            m = *it;
            found = true;
            from_input = true;
            break;
          }
        }
      }
      if (!found && InRange(WM_PAINT, min, max)) {
        for (HWND t : s.toplevels)
          if (HWND d = FindDirty(t, filter, q->tid)) {
            m = MSG{d, WM_PAINT, 0, 0, NowMs(), s.cursor};
            found = true;
            break;
          }
      }
      if (!found && InRange(WM_TIMER, min, max)) {
        const auto now = TheClock()->now();
        std::shared_ptr<Timer> best;
        for (auto& t : s.timers)
          if (t->queue == q && t->due <= now && MatchesWindow(t->hwnd, filter) && (!best || t->due < best->due))
            best = t;
        if (best) {
          m = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), NowMs(), s.cursor};
          // However late the loop is, a timer makes one message and then waits a full period.
          if (remove) best->due = now + std::chrono::milliseconds(best->period_ms);
          found = true;
        }
      }
    }
    if (!found) return false;
    if (from_input) {
      if (IsKeyMessage(m.message)) {
        LRESULT veto = RunHooks(q, WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, m.wParam, m.lParam);
        if (veto) {
          std::lock_guard lock(s.mu);
          // The lock was released while the hook ran, so the earlier iterator may no longer be
          // valid and the entry is searched for again by its contents. It may also be gone by now,
          // if the hook retrieved messages itself.
          auto it = std::find_if(q->input.begin(), q->input.end(), [&](const MSG& x) {
            return x.hwnd == m.hwnd && x.message == m.message && x.lParam == m.lParam && x.time == m.time;
          });
          if (it != q->input.end()) q->input.erase(it);
          // A swallowed key still changes the key state when it is being removed, so that
          // GetKeyState does not report a key as held after its release was swallowed.
          if (remove) UpdateKeyState(m);
          continue;  // the hook swallowed the key
        }
      }
      if (remove) {
        // Removal and key state come before RouteMouse, which sends messages: a nested loop
        // started from there must not find this entry a second time.
        std::lock_guard lock(s.mu);
        auto it = std::find_if(q->input.begin(), q->input.end(), [&](const MSG& x) {
          return x.hwnd == m.hwnd && x.message == m.message && x.lParam == m.lParam && x.time == m.time;
        });
        if (it != q->input.end()) q->input.erase(it);
        UpdateKeyState(m);
      }
      if (remove && !RouteMouse(m)) continue;  // activation ate the click
    }
    // The hook gets the address of the copy and may change it, so it runs before the message is
    // recorded and handed out. It is called for peeks too, with PM_NOREMOVE as the sign.
    RunHooks(q, WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&m));
    if (remove) q->last = m;
    *out = m;
    return true;
  }
}

// Blocks until the queue is woken or the timeout passes; the wait is short when a timer is near.
void WaitOn(const std::shared_ptr<Queue>& q, int timeout_ms) {
  int t = timeout_ms;
  {
    std::lock_guard lock(S().mu);
    const auto now = TheClock()->now();
    // With a virtual clock the due times do not come closer while real time passes, so they say
    // nothing about how long to block.
    if (!TheClock()->is_virtual())
      for (auto& tm : S().timers)
        if (tm->queue == q) {
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tm->due - now).count();
          ms = std::max<long long>(ms, 0);
          // Shortens the wait to the nearest timer: with a limit of 50 and a timer due in 20 ms
          // the wait is 20; with no limit (-1) it is 20 as well.
          if (t < 0 || ms < t) t = static_cast<int>(ms);
        }
  }
  if (rt::Executor::Main().is_main_thread()) {
    if (auto d = rt::Executor::Main().real_time_to_next_deadline()) {
      // The cast drops fractions, so 1 is added to land after the deadline: 4.7 ms left becomes 5.
      // Waking at 4 would find nothing to run and loop with ever shorter waits.
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*d).count() + 1;
      if (t < 0 || ms < t) t = static_cast<int>(ms);
    }
  }
  // An installed waiter gets the first chance, on the main thread. When it returns false, the
  // plain poll below waits instead.
  if (auto waiter = g_waiter.load(); waiter && rt::Executor::Main().is_main_thread() && waiter(q->eventfd, t)) {
    q->Drain();  // Qt's dispatcher waited (and ran Qt's events) until our descriptor was readable
    return;
  }
  pollfd p{q->eventfd, POLLIN, 0};
  if (::poll(&p, 1, t) > 0) q->Drain();
}

// Asks by a trial retrieval, which is more than a look: it handles sent messages and runs the
// hooks in their no-removal form. A null message pointer would not do here, as Retrieve writes to
// it.
bool HasWork(const std::shared_ptr<Queue>& q) {
  MSG m;
  return Retrieve(q, &m, nullptr, 0, 0, PM_NOREMOVE);
}

void QueueLoopOwner::wait_for_work(std::chrono::steady_clock::time_point deadline) {
  auto q = q_.lock();
  if (!q) return;
  // Called when the executor has nothing to run. Pending messages are pumped instead of waited
  // for, and control then returns to the executor, which decides whether to go on waiting.
  if (HasWork(q)) {
    platform::winapi::Pump();
    return;
  }
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline that has already passed is turned into 0, because WaitOn would take a negative
  // number as a wait without limit.
  WaitOn(q, static_cast<int>(std::max<long long>(left.count(), 0)));
}

void TimerDeadline(std::weak_ptr<Timer> weak);
platform::winapi::PumpResult PumpImpl(std::size_t limit, bool run_executor);

void ArmTimer(const std::shared_ptr<Timer>& t, std::chrono::milliseconds delay) {
  // The closure holds the timer weakly, so a call still queued in the executor does not keep a
  // killed timer alive. The returned call is stored so that SetTimer and KillTimer can cancel it.
  std::weak_ptr<Timer> weak = t;
  t->wake_call = rt::Executor::Main().post_delayed([weak] { TimerDeadline(weak); }, delay);
}

// The executor's call does not deliver the timer itself; it makes sure that somebody looks.
// Retrieve then compares the due time and makes the WM_TIMER.
void TimerDeadline(std::weak_ptr<Timer> weak) {
  auto t = weak.lock();
  if (!t) return;
  {
    std::lock_guard lock(S().mu);
    if (std::find(S().timers.begin(), S().timers.end(), t) == S().timers.end()) return;
  }
  auto q = t->queue;
  // Inside a loop a wake is enough, as that loop retrieves next; pumping here as well would
  // deliver messages from within the executor's run. Hence the loop_depth that the retrieval
  // functions raise. The executor is not run by this pump, since this function is already one of
  // its closures.
  if (q->tid == CurrentTid() && q->loop_depth == 0)
    PumpImpl(100000, false);  // the clock was moved outside any loop: fire now
  else
    q->Wake();
  std::lock_guard lock(S().mu);
  // The pump may have run a procedure that killed the timer, so it is armed again just if it is
  // still listed.
  if (std::find(S().timers.begin(), S().timers.end(), t) != S().timers.end())
    ArmTimer(t, std::chrono::milliseconds(t->period_ms));
}

}  // namespace

// The map holds weak references; the owning one sits in the thread's own holder. With create false
// the answer is null for a thread that has no queue, which PostThreadMessageW reports as failure.
std::shared_ptr<Queue> QueueFor(pid_t tid, bool create) {
  State& s = S();
  std::lock_guard lock(s.mu);
  auto it = s.queues.find(tid);
  if (it != s.queues.end())
    if (auto q = it->second.lock()) return q;
  if (!create) return nullptr;
  auto q = std::make_shared<Queue>();
  q->tid = tid;
  // Non-blocking, so that Drain cannot hang when it finds nothing to read.
  q->eventfd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  s.queues[tid] = q;
  return q;
}

// The queue is made on the thread's first use. On the main thread this first call also makes the
// queue the owner of the executor's waits; before it, posted closures and messages do not share a
// loop.
std::shared_ptr<Queue> CurrentQueue() {
  if (!t_queue.q) {
    t_queue.q = QueueFor(CurrentTid(), true);
    auto& ex = rt::Executor::Main();
    if (ex.is_main_thread()) ex.set_owner(std::make_shared<QueueLoopOwner>(t_queue.q));
  }
  return t_queue.q;
}

void CallHooksCallWndProc(const std::shared_ptr<Queue>& q, HWND h, UINT msg, WPARAM wp, LPARAM lp, bool current) {
  // CWPSTRUCT lists its members in reverse of the usual order: lParam, wParam, message, window.
  CWPSTRUCT cwp{lp, wp, msg, h};
  RunHooks(q, WH_CALLWNDPROC, HC_ACTION, current ? 1 : 0, reinterpret_cast<LPARAM>(&cwp));
}

// Runs the WH_CALLWNDPROC hooks and then the procedure, on the calling thread. HandleSent passes
// false for from_current, which tells the hooks that the message came from another thread. A
// window destroyed while the item waited gives 0.
LRESULT SendSameThread(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool from_current) {
  auto w = Find(h);
  if (!w) return 0;
  if (w->queue) CallHooksCallWndProc(w->queue, h, msg, wp, lp, from_current);
  return CallProc(h, msg, wp, lp);
}

void KillTimersOf(HWND h) {
  State& s = S();
  std::lock_guard lock(s.mu);
  // The executor calls are cancelled before the timers leave the list, as the list is where their
  // handles are found.
  for (auto& t : s.timers)
    if (t->hwnd == h) rt::Executor::Main().cancel(t->wake_call);
  std::erase_if(s.timers, [h](const std::shared_ptr<Timer>& t) { return t->hwnd == h; });
}

// Removes stored messages in each thread's queue. Items sent by other threads stay where they are:
// HandleSent still answers them, with 0 once the window cannot be found, so their senders do not
// hang.
void DropMessagesOf(HWND h) {
  State& s = S();
  std::lock_guard lock(s.mu);
  for (auto& [tid, weak] : s.queues)
    if (auto q = weak.lock()) {
      std::erase_if(q->posted, [h](const MSG& m) { return m.hwnd == h; });
      std::erase_if(q->input, [h](const MSG& m) { return m.hwnd == h; });
    }
}

void ReportStorm(const std::string& what) {
  platform::WriteProductLog(platform::kLogFailure, what);
  if (g_storm_handler) g_storm_handler(what.c_str());
}

}  // namespace platform::winapi::internal

using namespace platform::winapi::internal;

LRESULT SendMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (h == HWND_BROADCAST) {
    for (HWND t : platform::winapi::TopLevelWindows()) SendMessageW(t, msg, wp, lp);
    return 0;
  }
  auto w = Find(h);
  if (!w) return 0;
  // A window without a queue belongs to no particular thread's loop, so its procedure is called
  // directly, whichever thread is sending.
  if (!w->queue || w->tid == CurrentTid()) {
    if (w->queue) CallHooksCallWndProc(w->queue, h, msg, wp, lp, true);
    return CallProcOf(std::move(w), h, msg, wp, lp);
  }
  // Another thread's window: queue the message there and keep handling what is sent to us.
  auto self = CurrentQueue();
  auto item = std::make_shared<SentItem>();
  item->msg = MSG{h, msg, wp, lp, NowMs(), {}};
  item->sender = self;
  std::shared_ptr<Queue> target = w->queue;
  {
    std::lock_guard lock(S().mu);
    if (target->ended) return 0;  // the receiver's thread has ended: nobody would answer
    // The item is shared by both threads: the sender can read the answer after the receiver has
    // dropped it from its list, and the receiver can finish whatever the sender does.
    target->sent.push_back(item);
  }
  target->Wake();
  // The window is let go before waiting, so that this thread does not keep it alive while the
  // receiver may be destroying it.
  w.reset();
  for (;;) {
    // Answering others while waiting prevents a deadlock when two threads send to each other: each
    // handles the other's message from inside its own wait.
    HandleSent(self);
    {
      std::lock_guard lock(S().mu);
      if (item->done) return item->result;  // answered, or failed as the receiver's thread ended
    }
    // The receiver wakes this queue when it is done; the 50 ms limit just bounds the time until
    // the next check.
    WaitOn(self, 50);
  }
}

BOOL PostMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (h == HWND_BROADCAST) {
    for (HWND t : platform::winapi::TopLevelWindows()) PostMessageW(t, msg, wp, lp);
    return TRUE;
  }
  std::shared_ptr<Queue> q;
  if (!h) {
    // Without a window the message goes to the calling thread's own queue, to be seen by its loop;
    // DispatchMessageW delivers it to no procedure.
    q = CurrentQueue();
  } else {
    auto w = Find(h);
    if (!w) return FALSE;
    q = w->queue;
    if (!q) return TRUE;  // the layer's shell windows ignore posts
  }
  {
    State& s = S();
    std::lock_guard lock(s.mu);
    // Time and pointer position are recorded when posting, so GetMessageTime and GetMessagePos
    // later describe that moment and not the retrieval.
    q->posted.push_back(MSG{h, msg, wp, lp, NowMs(), s.cursor});
  }
  q->Wake();
  return TRUE;
}

BOOL PostThreadMessageW(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) {
  auto q = QueueFor(static_cast<pid_t>(tid), false);
  if (!q) return FALSE;
  {
    State& s = S();
    std::lock_guard lock(s.mu);
    q->posted.push_back(MSG{nullptr, msg, wp, lp, NowMs(), s.cursor});
  }
  q->Wake();
  return TRUE;
}

void PostQuitMessage(int code) {
  auto q = CurrentQueue();
  {
    std::lock_guard lock(S().mu);
    // A flag and a code, not a queue entry: calling this twice before retrieval gives one WM_QUIT,
    // with the later code.
    q->quit = true;
    q->quit_code = code;
  }
  q->Wake();
}

BOOL PeekMessageW(LPMSG out, HWND h, UINT min, UINT max, UINT remove) {
  auto q = CurrentQueue();
  // Raised before the executor runs, because a timer's closure may be among the pending ones; it
  // then sees that a loop is active and leaves the delivery to the retrieval below.
  ++q->loop_depth;
  if (rt::Executor::Main().is_main_thread()) rt::Executor::Main().run_pending();
  MSG m;
  bool got = Retrieve(q, &m, h, min, max, remove);
  --q->loop_depth;
  if (got && out) *out = m;
  return got ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG out, HWND h, UINT min, UINT max) {
  auto q = CurrentQueue();
  ++q->loop_depth;
  MSG m;
  for (;;) {
    // Closures run before each attempt, so messages they post are found at once instead of after a
    // wait.
    if (rt::Executor::Main().is_main_thread()) rt::Executor::Main().run_pending();
    if (Retrieve(q, &m, h, min, max, PM_REMOVE)) break;
    WaitOn(q, -1);
  }
  --q->loop_depth;
  if (out) *out = m;
  // WM_QUIT ends the usual while loop; its exit code is in out->wParam, which has been written by
  // then.
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  auto q = CurrentQueue();
  ++q->loop_depth;
  while (!HasWork(q)) WaitOn(q, -1);
  --q->loop_depth;
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms, DWORD) {
  // Past this line count is 0, so the result is either WAIT_OBJECT_0, for a message that is ready,
  // or WAIT_TIMEOUT.
  if (count != 0) return MsgWaitOnHandles(count, handles, all, ms);
  auto q = CurrentQueue();
  ++q->loop_depth;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (rt::Executor::Main().is_main_thread()) rt::Executor::Main().run_pending();
    // Checked before the deadline, so a call with ms = 0 still reports work that is already there.
    if (HasWork(q)) {
      result = WAIT_OBJECT_0 + count;
      break;
    }
    if (ms != INFINITE && std::chrono::steady_clock::now() >= deadline) break;
    int left = ms == INFINITE ? -1
                              : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     deadline - std::chrono::steady_clock::now())
                                                     .count());
    WaitOn(q, ms == INFINITE ? -1 : std::max(left, 0));
  }
  --q->loop_depth;
  return result;
}

BOOL TranslateMessage(const MSG* m) {
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  const UINT vk = static_cast<UINT>(m->wParam);
  // F1 asks for help: WM_KEYF1, which the default procedure turns into WM_HELP.
  if (vk == VK_F1 && m->message == WM_KEYDOWN && !(GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) &&
      m->hwnd) {
    PostMessageW(m->hwnd, WM_KEYF1, 0, 0);
    return TRUE;
  }
  const UINT char_msg = m->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // Text supplied for the key takes precedence over the small table below, which covers a US
  // layout. It may hold several UTF-16 units, and each becomes its own message.
  if (const std::u16string text = TakeKeyText(*m); !text.empty()) {
    auto q = CurrentQueue();
    std::lock_guard lock(S().mu);
    // The characters come before anything posted after the key, in their order.
    for (auto it = text.rbegin(); it != text.rend(); ++it)
      q->posted.push_front(MSG{m->hwnd, char_msg, static_cast<WPARAM>(*it), m->lParam, m->time, m->pt});
    return TRUE;
  }
  wchar_t ch = 0;
  const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  const bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives the control character of its place in the alphabet: Ctrl+C is 67 -
    // 65 + 1 = 3. Virtual key codes of letters are the capitals, so without Shift they are moved
    // to lower case.
    ch = ctrl ? static_cast<wchar_t>(vk - 'A' + 1) : static_cast<wchar_t>(shift ? vk : vk - 'A' + 'a');
  } else if (vk >= '0' && vk <= '9' && !ctrl) {
    static const wchar_t shifted[] = L")!@#$%^&*(";
    // The string is indexed by digit, starting at 0: Shift+2 takes the entry at index 2, which is
    // '@'.
    ch = shift ? shifted[vk - '0'] : static_cast<wchar_t>(vk);
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB) {
    ch = static_cast<wchar_t>(vk == VK_SPACE ? L' ' : vk);
  } else if (vk >= 0x60 && vk <= 0x69) {
    // The numeric pad's digits are consecutive codes from 0x60, so 0x65 gives '5'.
    ch = static_cast<wchar_t>(L'0' + (vk - 0x60));
  } else if (vk == 0xBE) {
    ch = shift ? L'>' : L'.';
  } else if (vk == 0xBC) {
    ch = shift ? L'<' : L',';
  } else if (vk == 0xBD) {
    ch = shift ? L'_' : L'-';
  }
  if (!ch) return FALSE;
  auto q = CurrentQueue();
  {
    std::lock_guard lock(S().mu);
    // The character comes before anything posted after the key: it goes to the front.
    q->posted.push_front(MSG{m->hwnd, m->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch),
                             m->lParam, m->time, m->pt});
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* m) {
  if (!m) return 0;
  ++DispatchCounter();
  if (m->message == WM_TIMER && m->lParam) {
    // A timer with a procedure bypasses the window: the pointer that SetTimer stored travels in
    // lParam and is called directly, which also serves timers that have no window.
    reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, m->wParam, m->time);
    return 0;
  }
  // A running drag, scroll or caption press sees the message before the window does; when the
  // tracker takes it, the window procedure is not called.
  if (OfferToTracker(*m)) return 0;
  if (!m->hwnd) return 0;
  auto w = Find(m->hwnd);
  if (!w) return 0;
  // A window procedure runs on the thread that owns the window, so a message for another thread's
  // window is dropped here.
  if (w->queue && w->tid != CurrentTid()) return 0;
  LRESULT r = CallProc(m->hwnd, m->message, m->wParam, m->lParam);
  if (m->message == WM_PAINT) {
    // A procedure that ignores WM_PAINT would be asked again for ever; the platform validates.
    if (auto again = Find(m->hwnd)) ValidateRect(m->hwnd, nullptr);
  }
  return r;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) return 0;
  State& s = S();
  std::lock_guard lock(s.mu);
  std::wstring key(name);
  // Names are compared without regard to case, so two spellings that differ just in case share one
  // number.
  for (auto& c : key) c = platform::ToLowerChar(c);
  auto it = s.registered.find(key);
  if (it != s.registered.end()) return it->second;
  // Registered numbers end at 0xFFFF. After that new names get 0, while names already known still
  // get their number, as they are looked up first.
  if (s.next_registered > 0xFFFF) return 0;
  return s.registered[key] = s.next_registered++;
}

DWORD GetMessagePos() {
  auto q = CurrentQueue();
  // Each coordinate is cut to 16 bits, so x = -5 is stored as 0xFFFB; read it back with
  // GET_X_LPARAM, which restores the sign.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(q->last.pt.x), static_cast<WORD>(q->last.pt.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue()->last.time); }

BOOL InSendMessage() { return CurrentQueue()->in_send > 0 ? TRUE : FALSE; }

DWORD GetQueueStatus(UINT flags) {
  auto q = CurrentQueue();
  DWORD bits = 0;
  {
    std::lock_guard lock(S().mu);
    if (!q->posted.empty()) bits |= QS_POSTMESSAGE;
    if (!q->sent.empty()) bits |= QS_SENDMESSAGE;
    for (auto& m : q->input) bits |= (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ? QS_MOUSEBUTTON : QS_KEY;
  }
  // The upper half says what is in the queue now and the lower half what is new; here both carry
  // the same bits. A posted message gives 0x00080008. The caller's flags limit both.
  return (bits & flags) << 16 | (bits & flags);
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(CurrentTid()); }

// ---- Timers ----
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc) {
  std::shared_ptr<Queue> q;
  if (h) {
    auto w = Find(h);
    // A window's timer can be set just by the thread that owns the window, since the message is
    // made in that thread's retrieval.
    if (!w || !w->queue || w->tid != CurrentTid()) return 0;
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  // Very short periods are raised to 10 ms, so a timer set with 0 does not become due again at
  // once and fill the loop.
  ms = std::max<UINT>(ms, 10);
  State& s = S();
  std::lock_guard lock(s.mu);
  std::shared_ptr<Timer> t;
  for (auto& x : s.timers)
    if (x->hwnd == h && x->id == id && x->queue == q && (h || id)) t = x;
  if (t) {
    rt::Executor::Main().cancel(t->wake_call);
  } else {
    t = std::make_shared<Timer>();
    t->queue = q;
    t->hwnd = h;
    // Without a window the id passed in is used just to find an existing timer; a new one gets its
    // number from the counter, and the caller must keep the returned value for KillTimer.
    t->id = h ? id : s.next_thread_timer++;
    s.timers.push_back(t);
  }
  t->period_ms = ms;
  t->proc = proc;
  t->due = TheClock()->now() + std::chrono::milliseconds(ms);
  ArmTimer(t, std::chrono::milliseconds(ms));
  return h ? (id ? id : 1) : t->id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
  State& s = S();
  std::lock_guard lock(s.mu);
  auto q = CurrentQueue();
  for (auto it = s.timers.begin(); it != s.timers.end(); ++it)
    if ((*it)->hwnd == h && (*it)->id == id && (h || (*it)->queue == q)) {
      rt::Executor::Main().cancel((*it)->wake_call);
      s.timers.erase(it);
      // A WM_TIMER already taken is not recalled, as on the platform; nothing else is queued.
      return TRUE;
    }
  return FALSE;
}

DWORD GetTickCount() { return NowMs(); }
std::uint64_t GetTickCount64() { return TheClock()->ticks_ms(); }
void Sleep(DWORD ms) { TheClock()->sleep_for(std::chrono::milliseconds(ms)); }

// ---- Hooks ----
namespace {
// Callers pass either a plain procedure or a function object, and the other stays empty; the code
// that runs the hook prefers the function object when it is set. Kinds other than the three that
// this code runs are refused.
HHOOK AddHook(int kind, HOOKPROC proc, std::function<LRESULT(int, WPARAM, LPARAM)> fn) {
  if (kind != WH_KEYBOARD && kind != WH_GETMESSAGE && kind != WH_CALLWNDPROC) return nullptr;
  auto q = CurrentQueue();
  State& s = S();
  std::lock_guard lock(s.mu);
  auto hk = std::make_shared<Hook>();
  hk->kind = kind;
  hk->proc = proc;
  hk->fn = std::move(fn);
  hk->queue = q;
  // The handle is a made-up number and not a pointer. It is found again by comparing values, so a
  // handle that has been removed simply matches nothing.
  hk->handle = reinterpret_cast<HHOOK>(0x20000 + 4 * s.next_hook++);
  q->hooks.push_back(hk);
  q->hook_count = static_cast<int>(q->hooks.size());
  return hk->handle;
}
}  // namespace

HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE, DWORD tid) {
  // Hooks are per thread here: a thread id of 0 means the calling thread and another thread's id
  // is refused.
  if (!proc || (tid != 0 && tid != GetCurrentThreadId())) return nullptr;
  return AddHook(kind, proc, nullptr);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  State& s = S();
  std::lock_guard lock(s.mu);
  // Searches the queues of all threads, so a hook can be removed from a thread other than the one
  // that installed it.
  for (auto& [tid, weak] : s.queues)
    if (auto q = weak.lock())
      for (auto it = q->hooks.begin(); it != q->hooks.end(); ++it)
        if ((*it)->handle == hook) {
          (*it)->removed = true;
          q->hooks.erase(it);
          q->hook_count = static_cast<int>(q->hooks.size());
          return TRUE;
        }
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  std::shared_ptr<Hook> next;
  {
    State& s = S();
    std::lock_guard lock(s.mu);
    auto q = CurrentQueue();
    auto it = std::find_if(q->hooks.begin(), q->hooks.end(), [hook](auto& h) { return h->handle == hook; });
    // A hook that removed itself before calling on is no longer in the list, so the chain ends
    // here with 0 and older hooks are not reached.
    if (it == q->hooks.end()) return 0;
    const int kind = (*it)->kind;
    // Steps toward the front of the list, from newer hooks to older ones of the same kind. The
    // call itself is made after the lock is released.
    while (it != q->hooks.begin()) {
      --it;
      if ((*it)->kind == kind && !(*it)->removed) {
        next = *it;
        break;
      }
    }
  }
  if (!next) return 0;
  return next->fn ? next->fn(code, wp, lp) : next->proc(code, wp, lp);
}

namespace platform::winapi::internal {
namespace {
// Works until a round finds neither a message nor a closure, or until quit or a storm ends it. It
// does not wait, so a timer that is not yet due is left for later.
platform::winapi::PumpResult PumpImpl(std::size_t limit, bool run_executor) {
  platform::winapi::PumpResult result;
  auto q = CurrentQueue();
  ++q->loop_depth;
  const std::size_t start = DispatchCounter();
  auto& ex = rt::Executor::Main();
  const bool main = run_executor && ex.is_main_thread();
  for (;;) {
    std::size_t ran = main ? ex.run_pending() : 0;
    // Closures are added to the same counter, so a closure that keeps posting itself is caught by
    // the limit just as a message that does so.
    DispatchCounter() += ran;
    MSG m;
    bool got = Retrieve(q, &m, nullptr, 0, 0, PM_REMOVE);
    if (got) {
      // Retrieval has cleared the quit flag, so it is set again; otherwise the thread's main loop
      // would never learn that it should end.
      if (m.message == WM_QUIT) {
        // Left for the loop that owns the thread.
        ::PostQuitMessage(static_cast<int>(m.wParam));
        result.quit = true;
        break;
      }
      if (!platform::winapi::RunMessageFilters(&m)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
      }
    }
    // Stops a procedure that answers each message by posting another, which would keep this loop
    // from returning. With a limit of 100000 the storm is reported at the 100001st count; what
    // remains in the queue stays there.
    if (DispatchCounter() - start > limit) {
      result.storm = true;
      std::string what = "message storm: more than " + std::to_string(limit) +
                         " messages in one pump; last message " + std::to_string(m.message);
      ReportStorm(what);
      break;
    }
    if (!got && ran == 0) break;
  }
  result.dispatched = DispatchCounter() - start;
  --q->loop_depth;
  return result;
}

}  // namespace
}  // namespace platform::winapi::internal

namespace platform::winapi {

PumpResult Pump(std::size_t limit) { return PumpImpl(limit, true); }

int RunLoop() {
  MSG m;
  // A filter that takes the message ends its way here, before TranslateMessage, so no character is
  // made from a key it consumed.
  while (GetMessageW(&m, nullptr, 0, 0)) {
    if (RunMessageFilters(&m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

namespace {
// Mutex and list are function-local statics, made at first use, so filters can be registered from
// static constructors in other files without depending on the order of initialization.
std::mutex& FiltersMutex() {
  static std::mutex mu;
  return mu;
}
std::vector<MessageFilter>& Filters() {
  static std::vector<MessageFilter> filters;
  return filters;
}
}  // namespace

void AddMessageFilter(MessageFilter filter) {
  if (!filter) return;
  std::lock_guard lock(FiltersMutex());
  auto& f = Filters();
  // A filter is kept once however often it is added, so a single RemoveMessageFilter is enough to
  // take it out.
  if (std::find(f.begin(), f.end(), filter) == f.end()) f.push_back(filter);
}

void RemoveMessageFilter(MessageFilter filter) {
  std::lock_guard lock(FiltersMutex());
  auto& f = Filters();
  f.erase(std::remove(f.begin(), f.end(), filter), f.end());
}

bool RunMessageFilters(MSG* message) {
  std::vector<MessageFilter> copy;
  {
    std::lock_guard lock(FiltersMutex());
    // Filters run on a copy, without the lock, since one may add or remove filters or start a loop
    // that comes back here. One removed meanwhile can therefore still be called for the current
    // message.
    copy = Filters();
  }
  for (MessageFilter f : copy)
    if (f(message)) return true;
  return false;
}

void Advance(std::int64_t ms) {
  auto clock = TheClock();
  if (clock->is_virtual() && ms > 0) {
    // The cast relies on is_virtual() being true just for a VirtualClock. On a real clock time is
    // not moved, and the call amounts to a Pump.
    static_cast<rt::VirtualClock&>(*clock).advance(std::chrono::milliseconds(ms));
  }
  Pump();
}

void SetStormHandler(void (*handler)(const char*)) { g_storm_handler = handler; }

void SetMainThreadWaiter(bool (*waiter)(int fd, int timeout_ms)) { g_waiter = waiter; }

// The object owns the hook: it is removed when the last reference from InstallHook goes away, so
// the caller must keep that reference for as long as the hook should run.
HookRef::~HookRef() { UnhookWindowsHookEx(h_); }

std::shared_ptr<HookRef> InstallHook(int kind, std::function<LRESULT(int, WPARAM, LPARAM)> fn) {
  if (!fn) return nullptr;
  HHOOK h = AddHook(kind, nullptr, std::move(fn));
  // Null when the kind is not supported or the function is empty, so a non-null reference means an
  // installed hook.
  return h ? std::make_shared<HookRef>(h) : nullptr;
}

}  // namespace platform::winapi
