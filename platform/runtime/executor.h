// The main-thread executor: closures and delayed calls posted from any thread run on the
// process's main thread, closures in FIFO order and delayed calls in (deadline, sequence) order,
// never inline. Whoever owns the main thread's loop (the headless pump, the window queue, a Qt
// adapter) drains it; waits block on a condition variable or in the owner's wait, never spin.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/export.h"

namespace platform::runtime {

/// The owner of the main thread's event loop, installed into an executor so that its own waits
/// also drain the executor (the window queue, a Qt event loop).
class PLATFORM_RUNTIME_API LoopOwner {
 public:
  virtual ~LoopOwner();
  /// Called from any thread, with no executor lock held: the main thread should call the
  /// executor's run_pending() soon, because work is ready or the earliest deadline moved.
  /// Calls are coalesced: after one wake, the next comes only after run_pending() has started
  /// or pump_until is about to wait in wait_for_work.
  virtual void wake() = 0;
  /// Called on the main thread by pump_until: handle the owner's own events, blocking until
  /// woken (or until something of the owner's happened) or until the real-time deadline.
  virtual void wait_for_work(std::chrono::steady_clock::time_point deadline) = 0;
};

/// Runs closures on one thread, the main thread. Posting is thread-safe; running, pumping and
/// the main-thread guarantees of cancel hold on the main thread.
class PLATFORM_RUNTIME_API Executor {
 public:
  using Task = std::function<void()>;
  using CallId = std::uint64_t;
  using RealTime = std::chrono::steady_clock::time_point;
  static constexpr int kMaxPumpDepth = 8;

  /// An executor whose main thread is the calling thread, on clock (default: a real clock).
  explicit Executor(std::shared_ptr<Clock> clock = nullptr);
  /// Pending closures are destroyed without running, after the executor closed: what they post
  /// as they go is refused and what they cancel is gone. No other thread may post meanwhile.
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  /// The process's executor; its main thread is the process's initial thread until an owner
  /// rebinds it with bind_to_current_thread(). It lives as long as the process.
  static Executor& Main();

  /// Queues fn to run on the main thread after everything queued before it. False (and fn is
  /// dropped) when posting is switched off or fn is empty.
  bool post(Task fn);
  /// Queues fn to run once delay has passed on the executor's clock; returns the call's id, or
  /// 0 when refused. Calls run in (deadline, sequence) order. Both argument orders are offered.
  CallId post_delayed(Task fn, std::chrono::milliseconds delay);
  CallId post_delayed(std::chrono::milliseconds delay, Task fn) { return post_delayed(std::move(fn), delay); }
  /// Takes a delayed call back. True when it had not started and now never will. Made on the main
  /// thread this is a guarantee; from another thread the call may already be running.
  bool cancel(CallId id);
  /// True while the delayed call with this id has neither started nor been cancelled.
  bool is_pending(CallId id) const;

  /// Queues fn for the object owner refers to; when it runs and the object is gone, nothing
  /// runs. The object is kept alive during the call. fn takes T& or no argument.
  template <class T, class F>
  bool post_weak(std::weak_ptr<T> owner, F fn) {
    return post(bind_weak(std::move(owner), std::move(fn)));
  }
  /// post_delayed for an object held by owner, as post_weak.
  template <class T, class F>
  CallId post_delayed_weak(std::weak_ptr<T> owner, std::chrono::milliseconds delay, F fn) {
    return post_delayed(bind_weak(std::move(owner), std::move(fn)), delay);
  }

  /// On the main thread: runs closures and due calls until pred() is true (true) or the real-time
  /// deadline passes (false). Between runs it blocks until a post, a deadline or wake(); with an
  /// owner installed it waits in the owner's wait_for_work. pred is checked after each closure.
  /// Nesting is allowed up to kMaxPumpDepth; deeper, and on other threads, it only returns pred().
  bool pump_until(const std::function<bool()>& pred, RealTime real_deadline);
  bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds real_timeout) {
    return pump_until(pred, std::chrono::steady_clock::now() + real_timeout);
  }
  /// On the main thread: runs the closures and due delayed calls that are ready now, in order
  /// (what they post waits for the next call). Returns how many ran; 0 on other threads.
  std::size_t run_pending();
  /// Wakes a waiting pump_until so that it checks its predicate again; for state that another
  /// thread changes without posting.
  void wake();

  /// True on the executor's main thread.
  bool is_main_thread() const;
  /// Makes the calling thread the main thread (for an owner that runs the loop elsewhere).
  void bind_to_current_thread();

  /// Switches posting off for good: post and post_delayed refuse from now on, and the first
  /// refusal is written once to the product log.
  void disable_posting();
  bool posting_disabled() const { return disabled_.load(std::memory_order_acquire); }

  /// Outside work that virtual time must not overtake (live children, unread pipe lines).
  /// Auto-advance jumps only while the count is 0; reaching 0 wakes a waiting pump.
  void add_outside_work(int n = 1);
  void remove_outside_work(int n = 1);
  int outside_work() const;

  /// The clock delayed calls are measured on.
  std::shared_ptr<Clock> clock() const;
  /// Replaces the clock (main thread); pending calls keep the delays they have left.
  void set_clock(std::shared_ptr<Clock> clock);

  /// Installs the loop owner (empty: none) and returns the previous one. Main thread.
  std::shared_ptr<LoopOwner> set_owner(std::shared_ptr<LoopOwner> owner);
  /// True when a closure or due call is waiting.
  bool has_ready() const;
  /// Real time until the earliest pending delayed call is due (zero when overdue); empty when
  /// none is pending or the clock is virtual (virtual time moves only when told to).
  std::optional<std::chrono::nanoseconds> real_time_to_next_deadline() const;
  /// Number of delayed calls that have neither started nor been cancelled.
  std::size_t pending_delayed() const;

 private:
  friend class VirtualClock;

  struct Ready {
    Task fn;
    CallId timer = 0;  // not 0: the delayed call with this id, looked up when it runs
  };
  // A delayed call's place in the slot table; its id carries the slot in its low bits, so a
  // lookup is one index and one comparison.
  struct Slot {
    Task fn;
    CallId id = 0;     // 0: free
    bool due = false;  // moved to the ready queue
  };
  static constexpr int kSlotBits = 24;
  struct HeapEntry {
    Clock::time_point deadline;
    CallId id;
  };

  template <class T, class F>
  static Task bind_weak(std::weak_ptr<T> owner, F fn) {
    return [owner = std::move(owner), fn = std::move(fn)]() mutable {
      std::shared_ptr<T> alive = owner.lock();
      if (!alive) return;
      if constexpr (std::is_invocable_v<F&, T&>)
        fn(*alive);
      else
        fn();
    };
  }

  Executor(std::shared_ptr<Clock> clock, pid_t main_tid);
  bool refuse_if_disabled();
  void notify_unlocked(bool notify_waiter, const std::shared_ptr<LoopOwner>& owner);
  enum class Popped { kNone, kSkipped, kTask };
  Popped pop_entry(Task& out);
  void collect_due_locked(Clock::time_point now);
  const HeapEntry* next_live_locked() const;
  Slot* find_timer_locked(CallId id) const;
  Task release_timer_locked(Slot& slot);
  bool try_auto_advance_locked();
  bool run_one();
  void wait_locked(std::unique_lock<std::mutex>& lock, RealTime real_deadline);
  void advance_virtual(VirtualClock& clock, Clock::duration d);

  std::atomic<pid_t> main_tid_;
  std::atomic<bool> disabled_{false};
  std::atomic<bool> refusal_logged_{false};
  int depth_ = 0;  // main thread only

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<LoopOwner> owner_;
  bool owner_woken_ = false;
  bool waiting_ = false;
  std::uint64_t wake_gen_ = 0;
  int outside_work_ = 0;
  std::uint64_t next_sequence_ = 1;
  std::vector<Ready> ready_;
  // Main thread only: the batch it took from ready_, run from taken_pos_ on before anything newer.
  std::vector<Ready> taken_;
  std::size_t taken_pos_ = 0;
  // Min-heap on (deadline, id). Cancelled entries stay until they reach the top; dropping them
  // there does not change what the heap holds for callers, hence mutable.
  mutable std::vector<HeapEntry> heap_;
  mutable std::size_t dead_in_heap_ = 0;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::size_t live_timers_ = 0;
};

/// Keeps one delayed call for the object that holds it: a new request replaces the pending one,
/// and destruction (or cancel) takes it back, so the call never outlives its object.
class PLATFORM_RUNTIME_API ScopedDelayedCall {
 public:
  /// Requests go to executor (default: the process's executor).
  explicit ScopedDelayedCall(Executor* executor = nullptr);
  ~ScopedDelayedCall();
  ScopedDelayedCall(ScopedDelayedCall&& other) noexcept;
  ScopedDelayedCall& operator=(ScopedDelayedCall&& other) noexcept;
  ScopedDelayedCall(const ScopedDelayedCall&) = delete;
  ScopedDelayedCall& operator=(const ScopedDelayedCall&) = delete;

  /// Cancels the pending call, then requests fn after delay; true unless refused.
  bool request(Executor::Task fn, std::chrono::milliseconds delay);
  bool request(std::chrono::milliseconds delay, Executor::Task fn) { return request(std::move(fn), delay); }
  /// Takes the pending call back; true when one was pending and now never runs.
  bool cancel();
  /// True while the requested call has neither run nor been cancelled.
  bool pending() const;

 private:
  Executor* executor_;
  Executor::CallId id_ = 0;
};

/// Embedded in an object that no shared_ptr holds (a window, a panel), so that closures posted
/// for it with post_weak(anchor.weak(), ...) run only while it exists. For objects that live
/// and die on the main thread, where the closures run.
class LifetimeAnchor {
 public:
  struct Alive {};
  LifetimeAnchor() : alive_(std::make_shared<Alive>()) {}
  // A copy is another object with a life of its own.
  LifetimeAnchor(const LifetimeAnchor&) : LifetimeAnchor() {}
  LifetimeAnchor& operator=(const LifetimeAnchor&) { return *this; }
  /// What post_weak takes: expired once the anchor's object is destroyed.
  std::weak_ptr<Alive> weak() const { return alive_; }

 private:
  std::shared_ptr<Alive> alive_;
};

/// A count of outside work held for a scope (see Executor::add_outside_work).
class PLATFORM_RUNTIME_API OutsideWork {
 public:
  explicit OutsideWork(Executor& executor) : executor_(&executor) { executor_->add_outside_work(); }
  ~OutsideWork() { release(); }
  OutsideWork(const OutsideWork&) = delete;
  OutsideWork& operator=(const OutsideWork&) = delete;
  /// Gives the count back early; later calls do nothing.
  void release() {
    if (executor_) std::exchange(executor_, nullptr)->remove_outside_work();
  }

 private:
  Executor* executor_;
};

}  // namespace platform::runtime
