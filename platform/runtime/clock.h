// The process clock: real (the steady clock) by default, virtual in tests and scenarios.
// Everything that waits or schedules (delayed calls, timers, injectable sleeps) reads this one
// clock, so a test can move time deterministically instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/runtime/export.h"

namespace platform::runtime {

class Executor;

/// A source of monotonic time and of sleeping. Thread-safe.
class PLATFORM_RUNTIME_API Clock {
 public:
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::steady_clock::time_point;
  using SleepHook = std::function<void(duration)>;

  virtual ~Clock();

  /// The current time; never goes backwards.
  virtual time_point now() const = 0;
  /// True for a clock that moves only when told to.
  virtual bool is_virtual() const = 0;
  /// Milliseconds since the clock's epoch, for tick-count style callers.
  std::uint64_t ticks_ms() const;

  /// Sleeps for d: through the installed hook when there is one, else the clock's own way
  /// (a real sleep, or moving virtual time). Negative durations sleep for no time.
  void sleep_for(duration d);
  /// Installs a hook that replaces every later sleep_for (empty: none); returns the previous one.
  SleepHook set_sleep_hook(SleepHook hook);

 protected:
  virtual void do_sleep_for(duration d) = 0;

 private:
  mutable std::mutex hook_mutex_;
  SleepHook hook_;
};

/// The steady clock of the machine.
class PLATFORM_RUNTIME_API RealClock final : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  bool is_virtual() const override { return false; }

 protected:
  void do_sleep_for(duration d) override;
};

/// A clock that moves only by advance() (and by sleep_for, which moves it without running
/// anything). Bound to an executor, advance() runs the executor's due delayed calls in
/// (deadline, sequence) order, stepping from deadline to deadline. With auto-advance on, the
/// executor's pump_until may jump to the next deadline when nothing else is ready and no
/// outside work (live children, unread pipe lines) is outstanding.
class PLATFORM_RUNTIME_API VirtualClock final : public Clock {
 public:
  /// Starts at start (default: the clock's epoch, so ticks_ms() is 0).
  explicit VirtualClock(time_point start = time_point{});
  ~VirtualClock() override;

  time_point now() const override { return time_point(duration(now_ns_.load(std::memory_order_acquire))); }
  bool is_virtual() const override { return true; }

  /// Moves time forward by d. On the bound executor's main thread it steps from deadline to
  /// deadline up to now() + d and, at each, runs the calls that became due and then what they
  /// posted, so a call that re-requests itself every 500 ms runs exactly twice in advance(1 s).
  /// On any other thread it only moves time and wakes the main thread, which runs the due calls
  /// at its next pump.
  void advance(duration d);
  /// Switches auto-advance on or off (off by default).
  void set_auto_advance(bool on);
  bool auto_advance() const { return auto_advance_.load(std::memory_order_acquire); }

 protected:
  void do_sleep_for(duration d) override;

 private:
  friend class Executor;
  // Moves time to t when t is later than now; used by the bound executor only.
  void move_to(time_point t);
  void bind(Executor* executor);
  void unbind(Executor* executor);

  std::atomic<std::int64_t> now_ns_;
  std::atomic<bool> auto_advance_{false};
  std::mutex bind_mutex_;
  Executor* bound_ = nullptr;  // guarded by bind_mutex_
};

/// The process clock: the clock of the main executor (real unless one was installed).
PLATFORM_RUNTIME_API std::shared_ptr<Clock> ProcessClock();
/// Makes clock the process clock (call on the main thread, typically at the start of a test or
/// scenario). Pending delayed calls keep the delays they have left.
PLATFORM_RUNTIME_API void InstallProcessClock(std::shared_ptr<Clock> clock);

}  // namespace platform::runtime
