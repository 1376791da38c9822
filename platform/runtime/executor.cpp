// The main-thread executor and the clocks that drive it.
#include "platform/runtime/executor.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include "platform/base/product_log.h"

namespace platform::runtime {
namespace {

// Thread and process ids, cached; a forked child starts afresh (its one thread is its initial thread).
thread_local pid_t t_tid = 0;
// 0 means not read yet. Relaxed order is enough, since threads that race to fill it store the same
// value.
std::atomic<pid_t> g_pid{0};

// Runs in the child after fork. Say a worker with id 105 in process 100 forks child 200: the stale
// pair 105 and 100 would make is_main_thread say no, while fresh ids give 200 and 200.
void ForgetIdsInChild() {
  t_tid = 0;
  g_pid.store(0, std::memory_order_relaxed);
}

[[maybe_unused]] const int g_atfork = pthread_atfork(nullptr, nullptr, ForgetIdsInChild);

pid_t CurrentTid() {
  if (t_tid == 0) t_tid = gettid();
  return t_tid;
}

pid_t CurrentPid() {
  pid_t pid = g_pid.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = getpid();
    g_pid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

// Delays beyond this are taken as "practically never" and clamped, so deadlines cannot overflow.
constexpr std::chrono::milliseconds kMaxDelay{std::chrono::hours(24 * 365 * 30)};

// Ordering for the std heap functions, which keep the greatest element in front: with "later" as
// "less", the front is the earliest deadline. Equal deadlines fall back to the id, so they run in
// the order they were requested.
bool Later(const Clock::time_point& a_deadline, std::uint64_t a_id, const Clock::time_point& b_deadline,
           std::uint64_t b_id) {
  return a_deadline != b_deadline ? a_deadline > b_deadline : a_id > b_id;
}

// Stops exceptions here, so that one failing closure neither unwinds the pump that runs it nor
// keeps the closures behind it from running.
void RunGuarded(Executor::Task& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    WriteProductLog(kLogFailure, std::string("a call on the main thread failed: ") + e.what());
  } catch (...) {
    WriteProductLog(kLogFailure,
                    std::string_view("a call on the main thread failed with an unknown exception"));
  }
}

}  // namespace

LoopOwner::~LoopOwner() = default;

// ---------------------------------------------------------------------------------------------
// Clocks

Clock::~Clock() = default;

// Rounds toward zero (1,999,999 ns gives 1), and a time before the epoch gives 0 rather than
// wrapping to a huge unsigned value.
std::uint64_t Clock::ticks_ms() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void Clock::sleep_for(duration d) {
  if (d < duration::zero()) d = duration::zero();
  SleepHook hook;
  {
    // The hook is copied under the lock and called after it is released, so a hook may itself call
    // sleep_for or set_sleep_hook without deadlock.
    std::lock_guard<std::mutex> lock(hook_mutex_);
    hook = hook_;
  }
  if (hook)
    hook(d);
  else
    do_sleep_for(d);
}

// A sleep that has already copied the old hook may still be running it after this returns.
Clock::SleepHook Clock::set_sleep_hook(SleepHook hook) {
  std::lock_guard<std::mutex> lock(hook_mutex_);
  return std::exchange(hook_, std::move(hook));
}

void RealClock::do_sleep_for(duration d) { std::this_thread::sleep_for(d); }

VirtualClock::VirtualClock(time_point start) : now_ns_(start.time_since_epoch().count()) {}

VirtualClock::~VirtualClock() = default;

void VirtualClock::advance(duration d) {
  if (d < duration::zero()) d = duration::zero();
  Executor* executor;
  {
    std::lock_guard<std::mutex> lock(bind_mutex_);
    executor = bound_;
  }
  if (executor && executor->is_main_thread()) {
    executor->advance_virtual(*this, d);
    return;
  }
  // Off the main thread no closure may run, so time only moves. The wake is needed because a main
  // thread waiting on virtual time has no timeout for the next virtual deadline.
  now_ns_.fetch_add(d.count(), std::memory_order_acq_rel);
  if (executor) executor->wake();
}

void VirtualClock::set_auto_advance(bool on) {
  auto_advance_.store(on, std::memory_order_release);
  Executor* executor;
  {
    std::lock_guard<std::mutex> lock(bind_mutex_);
    executor = bound_;
  }
  // A pump that is already waiting must look again, as it may now be allowed to jump to the next
  // deadline.
  if (executor) executor->wake();
}

void VirtualClock::do_sleep_for(duration d) {
  // Sleeping on virtual time moves it; nothing runs here, as nothing runs during a real sleep.
  now_ns_.fetch_add(d.count(), std::memory_order_acq_rel);
  Executor* executor;
  {
    std::lock_guard<std::mutex> lock(bind_mutex_);
    executor = bound_;
  }
  if (executor) executor->wake();
}

// Raises the time to t and never lowers it, even when other threads advance the clock meanwhile. A
// failed exchange reloads current, so the loop ends once someone has moved the time to t or past
// it: at 100, a move to 80 changes nothing.
void VirtualClock::move_to(time_point t) {
  std::int64_t target = t.time_since_epoch().count();
  std::int64_t current = now_ns_.load(std::memory_order_acquire);
  while (current < target && !now_ns_.compare_exchange_weak(current, target, std::memory_order_acq_rel)) {
  }
}

void VirtualClock::bind(Executor* executor) {
  std::lock_guard<std::mutex> lock(bind_mutex_);
  bound_ = executor;
}

void VirtualClock::unbind(Executor* executor) {
  std::lock_guard<std::mutex> lock(bind_mutex_);
  // A clock that has since been bound to another executor keeps that binding.
  if (bound_ == executor) bound_ = nullptr;
}

std::shared_ptr<Clock> ProcessClock() { return Executor::Main().clock(); }

void InstallProcessClock(std::shared_ptr<Clock> clock) { Executor::Main().set_clock(std::move(clock)); }

// ---------------------------------------------------------------------------------------------
// Executor

Executor::Executor(std::shared_ptr<Clock> clock) : Executor(std::move(clock), CurrentTid()) {}

// A main_tid of 0 stands for the process's initial thread, and a null clock for a new RealClock.
// Here and below, is_virtual() decides the downcast, so a clock that returns true must be a
// VirtualClock.
Executor::Executor(std::shared_ptr<Clock> clock, pid_t main_tid)
    : main_tid_(main_tid), clock_(clock ? std::move(clock) : std::make_shared<RealClock>()) {
  if (clock_->is_virtual()) static_cast<VirtualClock*>(clock_.get())->bind(this);
}

Executor::~Executor() {
  // Pending closures may hold objects that post to or cancel on this executor as they go: the
  // executor is closed and its queues are moved out under the lock first, so those calls are
  // refused or find nothing instead of meeting queues half destroyed.
  refusal_logged_.store(true, std::memory_order_relaxed);
  disabled_.store(true, std::memory_order_release);
  std::vector<Ready> ready, taken;
  std::vector<Slot> slots;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(ready_);
    taken.swap(taken_);
    slots.swap(slots_);
    taken_pos_ = 0;
    heap_.clear();
    dead_in_heap_ = 0;
    free_slots_.clear();
    live_timers_ = 0;
  }
  slots.clear();
  taken.clear();
  ready.clear();
  if (clock_->is_virtual()) static_cast<VirtualClock*>(clock_.get())->unbind(this);
}

Executor& Executor::Main() {
  // Never destroyed: closures may still be posted while other static objects are torn down.
  // Its main thread is the process's initial thread (id 0 below) until an owner rebinds it.
  static Executor* const main = new Executor(std::make_shared<RealClock>(), 0);
  return *main;
}

bool Executor::refuse_if_disabled() {
  if (!disabled_.load(std::memory_order_acquire)) return false;
  if (!refusal_logged_.exchange(true))
    WriteProductLog(kLogProblem,
                    std::string_view("calls to the main thread are switched off in this process; "
                                     "a call was refused"));
  return true;
}

// Call with mutex_ released: the woken thread needs it at once. The caller's shared_ptr keeps the
// owner alive even if set_owner replaces it in between.
void Executor::notify_unlocked(bool notify_waiter, const std::shared_ptr<LoopOwner>& owner) {
  if (notify_waiter) cv_.notify_one();
  if (owner) owner->wake();
}

bool Executor::post(Task fn) {
  if (!fn || refuse_if_disabled()) return false;
  bool notify;
  std::shared_ptr<LoopOwner> owner;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(Ready{std::move(fn), 0});
    ++wake_gen_;
    notify = std::exchange(waiting_, false);  // one wake-up per wait is enough
    // The owner is woken once, and further posts stay silent until run_pending, a pump about to
    // wait, or set_owner clears the flag.
    if (owner_ && !owner_woken_) {
      owner_woken_ = true;
      owner = owner_;
    }
  }
  notify_unlocked(notify, owner);
  return true;
}

Executor::CallId Executor::post_delayed(Task fn, std::chrono::milliseconds delay) {
  if (!fn || refuse_if_disabled()) return 0;
  // Negative delays become 0. Even a zero delay goes through the heap, so the call queues behind
  // closures that were posted before it is collected.
  delay = std::clamp(delay, std::chrono::milliseconds::zero(), kMaxDelay);
  bool notify = false;
  std::shared_ptr<LoopOwner> owner;
  CallId id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t slot;
    // Freed slots are reused before the table grows, so its size follows the peak number of
    // pending calls, not the total ever requested.
    if (!free_slots_.empty()) {
      slot = free_slots_.back();
      free_slots_.pop_back();
    } else if (slots_.size() < (std::size_t{1} << kSlotBits)) {
      slot = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return 0;  // sixteen million pending calls: something is wrong, refuse
    }
    // The sequence sits above the slot, so ids grow with the order of requests.
    id = (next_sequence_++ << kSlotBits) | slot;
    slots_[slot] = Slot{std::move(fn), id, false};
    ++live_timers_;
    // The clock is read under mutex_, so set_clock cannot swap clocks between this reading and the
    // push and leave a deadline on the old clock's scale.
    const Clock::time_point deadline = clock_->now() + delay;
    heap_.push_back(HeapEntry{deadline, id});
    std::push_heap(heap_.begin(), heap_.end(), [](const HeapEntry& a, const HeapEntry& b) {
      return Later(a.deadline, a.id, b.deadline, b.id);
    });
    // Only a new earliest deadline changes how long the main thread may sleep.
    if (next_live_locked()->id == id) {
      ++wake_gen_;
      notify = std::exchange(waiting_, false);
      if (owner_ && !owner_woken_) {
        owner_woken_ = true;
        owner = owner_;
      }
    }
  }
  notify_unlocked(notify, owner);
  return id;
}

// The whole id is compared, not just its slot. If sequence 5 in slot 3 is cancelled and the slot
// goes to sequence 9, the old id still leads to slot 3 but no longer matches, so a stale id cannot
// touch the newer call. Free slots hold id 0, which is rejected first. Needs mutex_.
Executor::Slot* Executor::find_timer_locked(CallId id) const {
  const std::size_t slot = id & ((CallId{1} << kSlotBits) - 1);
  if (id == 0 || slot >= slots_.size() || slots_[slot].id != id) return nullptr;
  return const_cast<Slot*>(&slots_[slot]);
}

// Frees the slot and hands the closure to the caller, who can run or destroy it without the lock.
// slot must be an element of slots_, as its index comes from its address. Clearing the id is what
// makes the heap or queue entry that still names it dead.
Executor::Task Executor::release_timer_locked(Slot& slot) {
  Task fn = std::move(slot.fn);
  slot.fn = nullptr;
  slot.id = 0;
  slot.due = false;
  free_slots_.push_back(static_cast<std::uint32_t>(&slot - slots_.data()));
  --live_timers_;
  return fn;
}

bool Executor::cancel(CallId id) {
  Task doomed;  // destroyed after the lock is released: its captures may post
  std::lock_guard<std::mutex> lock(mutex_);
  Slot* slot = find_timer_locked(id);
  if (!slot) return false;
  // A call that is already due has left the heap, and its queue entry is skipped by pop_entry, so
  // only a call not yet due leaves a dead heap entry.
  if (!slot->due) ++dead_in_heap_;
  doomed = release_timer_locked(*slot);
  // Cancelled entries stay in the heap until they reach its top; rebuild when they dominate.
  if (dead_in_heap_ > 1024 && dead_in_heap_ * 2 > heap_.size()) {
    // Takes at least 1025 dead entries and a majority: 1025 of 2049 rebuilds, 1025 of 2050 does
    // not. The entry cancelled just now goes too, as its slot is already released. Erasing breaks
    // the heap order, hence make_heap.
    std::erase_if(heap_, [this](const HeapEntry& e) { return !find_timer_locked(e.id); });
    std::make_heap(heap_.begin(), heap_.end(), [](const HeapEntry& a, const HeapEntry& b) {
      return Later(a.deadline, a.id, b.deadline, b.id);
    });
    dead_in_heap_ = 0;
  }
  return true;
}

// True until the main thread takes the closure out to run it, so also for a call that is due but
// still queued; from inside the call itself it is false.
bool Executor::is_pending(CallId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return find_timer_locked(id) != nullptr;
}

std::size_t Executor::pending_delayed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_timers_;
}

// Drops cancelled entries from the top until a live one is in front. The pointer is good only
// while mutex_ is held and heap_ is unchanged.
const Executor::HeapEntry* Executor::next_live_locked() const {
  while (!heap_.empty() && !find_timer_locked(heap_.front().id)) {
    std::pop_heap(heap_.begin(), heap_.end(), [](const HeapEntry& a, const HeapEntry& b) {
      return Later(a.deadline, a.id, b.deadline, b.id);
    });
    heap_.pop_back();
    if (dead_in_heap_ > 0) --dead_in_heap_;
  }
  return heap_.empty() ? nullptr : &heap_.front();
}

// Moves due calls, earliest first, behind what is already in ready_. Only the id is queued and the
// closure stays in its slot, so cancel still works until the call is started.
void Executor::collect_due_locked(Clock::time_point now) {
  while (!heap_.empty() && heap_.front().deadline <= now) {
    std::pop_heap(heap_.begin(), heap_.end(), [](const HeapEntry& a, const HeapEntry& b) {
      return Later(a.deadline, a.id, b.deadline, b.id);
    });
    const CallId id = heap_.back().id;
    heap_.pop_back();
    Slot* slot = find_timer_locked(id);
    if (!slot) {
      if (dead_in_heap_ > 0) --dead_in_heap_;
      continue;
    }
    slot->due = true;
    ready_.push_back(Ready{nullptr, id});
  }
}

Executor::Popped Executor::pop_entry(Task& out) {
  // taken_ and taken_pos_ belong to the main thread and are used here without mutex_. They are
  // members, not locals, so that a pump nested inside a closure carries on with the same batch.
  if (taken_pos_ == taken_.size()) {
    taken_.clear();
    taken_pos_ = 0;
    // The whole queue moves to the main thread's side under one lock, so posting threads and the
    // main thread meet once per batch rather than once per closure; the swap also hands the
    // emptied buffer back to the posting side, so steady posting allocates nothing.
    std::lock_guard<std::mutex> lock(mutex_);
    collect_due_locked(clock_->now());
    if (ready_.empty()) return Popped::kNone;
    taken_.swap(ready_);
  }
  Ready& r = taken_[taken_pos_++];
  if (r.timer == 0) {
    // Moved out before it runs, because a nested pump may clear and refill taken_ while the
    // closure is still running.
    out = std::move(r.fn);
    return Popped::kTask;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  Slot* slot = find_timer_locked(r.timer);
  if (!slot) return Popped::kSkipped;  // cancelled after it fell due
  out = release_timer_locked(*slot);
  return Popped::kTask;
}

// Passes over cancelled entries, so false means that nothing was ready. A closure that threw still
// counts as run.
bool Executor::run_one() {
  for (;;) {
    Task fn;
    switch (pop_entry(fn)) {
      case Popped::kNone:
        return false;
      case Popped::kSkipped:
        continue;
      case Popped::kTask:
        RunGuarded(fn);
        return true;
    }
  }
}

std::size_t Executor::run_pending() {
  if (!is_main_thread()) return 0;
  std::size_t budget;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before the batch runs, so that a post made during it wakes the owner for another
    // round.
    owner_woken_ = false;
    collect_due_locked(clock_->now());
    // With 2 entries left in taken_ and 3 in ready_ the budget is 5; a sixth, posted by one of
    // them, stays queued. Without this limit a closure that reposts itself would keep the call
    // from returning.
    budget = taken_.size() - taken_pos_ + ready_.size();
  }
  // One queue entry per unit of the budget, so what the batch posts waits for the next call.
  std::size_t count = 0;
  for (; budget > 0; --budget) {
    Task fn;
    const Popped popped = pop_entry(fn);
    // A closure that pumps can use up entries counted in the budget, so the queue may run dry
    // early.
    if (popped == Popped::kNone) break;
    if (popped == Popped::kSkipped) continue;
    RunGuarded(fn);
    ++count;
  }
  return count;
}

// Call with mutex_ held and nothing ready. Jumps to the earliest live deadline and queues all
// calls due by then. Outside work forbids the jump, since its results arrive in real time and
// would otherwise come after timeouts that had not really passed.
bool Executor::try_auto_advance_locked() {
  if (!clock_->is_virtual()) return false;
  auto* clock = static_cast<VirtualClock*>(clock_.get());
  if (!clock->auto_advance() || outside_work_ > 0) return false;
  const HeapEntry* next = next_live_locked();
  if (!next) return false;
  clock->move_to(next->deadline);
  collect_due_locked(clock->now());
  return true;
}

void Executor::wait_locked(std::unique_lock<std::mutex>& lock, RealTime real_deadline) {
  // The caller checked the queue under this same lock, so no post can slip in between that check
  // and the wait. Comparing generations ignores spurious wake-ups, yet lets wake() end the wait
  // without queueing a closure.
  const std::uint64_t seen = wake_gen_;
  waiting_ = true;
  cv_.wait_until(lock, real_deadline, [&] { return wake_gen_ != seen; });
  waiting_ = false;
}

bool Executor::pump_until(const std::function<bool()>& pred, RealTime real_deadline) {
  // Other threads may not run closures, so they get a single look at pred and no wait.
  if (!is_main_thread()) return pred();
  if (depth_ >= kMaxPumpDepth) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
      WriteProductLog(kLogProblem, std::string_view("a wait on the main thread was nested too deeply and "
                                                    "returned at once"));
    return pred();
  }
  ++depth_;
  // Restores the depth on every way out, including an exception from pred.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};

  for (;;) {
    // Checked before each closure, so the pump stops as soon as pred holds and leaves the rest
    // queued. It also comes before the deadline test, so a deadline already past still gives pred
    // one chance.
    if (pred()) return true;
    if (run_one()) continue;
    if (std::chrono::steady_clock::now() >= real_deadline) return false;
    std::shared_ptr<LoopOwner> owner;
    RealTime wait_until = real_deadline;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Looks again under the lock, as a post may have arrived after run_one found nothing.
      collect_due_locked(clock_->now());
      if (!ready_.empty() || try_auto_advance_locked()) continue;
      if (!clock_->is_virtual()) {
        // Real deadlines are steady-clock times and can be compared with real_deadline; virtual
        // ones are on another scale and must not shorten a real wait.
        if (const HeapEntry* next = next_live_locked()) wait_until = std::min(wait_until, next->deadline);
      }
      owner = owner_;
      if (!owner) {
        wait_locked(lock, wait_until);
        continue;
      }
      // Closures run here by run_one, not run_pending: the wake the owner got for them is
      // spent, so the next post must wake it again or the owner sleeps past it.
      owner_woken_ = false;
    }
    owner->wait_for_work(wait_until);
  }
}

// Queues nothing: it makes a waiting main thread check its condition, clock and outside work
// again.
void Executor::wake() {
  bool notify;
  std::shared_ptr<LoopOwner> owner;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wake_gen_;
    notify = std::exchange(waiting_, false);
    if (owner_ && !owner_woken_) {
      owner_woken_ = true;
      owner = owner_;
    }
  }
  notify_unlocked(notify, owner);
}

bool Executor::is_main_thread() const {
  const pid_t main_tid = main_tid_.load(std::memory_order_acquire);
  // On Linux the initial thread's id equals the process id.
  return CurrentTid() == (main_tid == 0 ? CurrentPid() : main_tid);
}

void Executor::bind_to_current_thread() { main_tid_.store(CurrentTid(), std::memory_order_release); }

void Executor::disable_posting() { disabled_.store(true, std::memory_order_release); }

// Needs no wake: more outside work can only forbid a jump in time, never allow one.
void Executor::add_outside_work(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  outside_work_ += n;
}

void Executor::remove_outside_work(int n) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outside_work_ = std::max(0, outside_work_ - n);
    // Only a count of 0 can allow auto-advance, so going from 3 to 2 wakes nobody. The lock ends
    // before wake(), which takes it again.
    if (outside_work_ > 0) return;
  }
  wake();
}

int Executor::outside_work() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outside_work_;
}

std::shared_ptr<Clock> Executor::clock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_;
}

void Executor::set_clock(std::shared_ptr<Clock> clock) {
  if (!clock) clock = std::make_shared<RealClock>();
  std::shared_ptr<Clock> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clock == clock_) return;
    // Every deadline shifts by the same amount, so the heap's order holds.
    const Clock::time_point old_now = clock_->now(), new_now = clock->now();
    // Keeps the delay that is left: a deadline of 130 s when the old clock reads 100 s becomes 30
    // s on a new clock that reads 0.
    for (HeapEntry& e : heap_) e.deadline = new_now + (e.deadline - old_now);
    old = std::exchange(clock_, clock);
  }
  // Done after mutex_ is released, so it is not held together with the clock's bind_mutex_. The
  // wake below makes a waiting pump work out its timeout again from the new clock.
  if (old->is_virtual()) static_cast<VirtualClock*>(old.get())->unbind(this);
  if (clock->is_virtual()) static_cast<VirtualClock*>(clock.get())->bind(this);
  wake();
}

std::shared_ptr<LoopOwner> Executor::set_owner(std::shared_ptr<LoopOwner> owner) {
  std::shared_ptr<LoopOwner> previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::exchange(owner_, std::move(owner));
    // The flag described the previous owner; left set, it would keep the wake below from reaching
    // the new one.
    owner_woken_ = false;
  }
  wake();
  return previous;
}

bool Executor::has_ready() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the main thread may look at taken_, which it changes without the lock. A queued call that
  // was cancelled still counts here, so true does not promise that a closure will run.
  if (is_main_thread() && taken_pos_ < taken_.size()) return true;
  if (!ready_.empty()) return true;
  const HeapEntry* next = next_live_locked();
  return next && next->deadline <= clock_->now();
}

// Empty when no call is pending or the clock is virtual, as virtual deadlines say nothing about
// real time. An overdue call gives 0.
std::optional<std::chrono::nanoseconds> Executor::real_time_to_next_deadline() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (clock_->is_virtual()) return std::nullopt;
  const HeapEntry* next = next_live_locked();
  if (!next) return std::nullopt;
  return std::max(std::chrono::nanoseconds::zero(), next->deadline - clock_->now());
}

void Executor::advance_virtual(VirtualClock& clock, Clock::duration d) {
  const Clock::time_point target = clock.now() + d;
  for (bool last = false; !last;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Looked up afresh at each step, since the closures just run may have added or cancelled
      // calls. From 0 with d = 1000 ms, a call due at 300 that re-requests itself after 400 runs
      // at 300 and 700; its next deadline, 1100, is past the target, so the last step goes to
      // 1000.
      const HeapEntry* next = next_live_locked();
      if (next && next->deadline <= target) {
        clock.move_to(next->deadline);
      } else {
        clock.move_to(target);
        last = true;
      }
    }
    // Fire what fell due, then drain what it posted (bounded, in case a closure reposts itself).
    for (int round = 0; round < 10000 && run_pending() > 0; ++round) {
    }
  }
}

// ---------------------------------------------------------------------------------------------
// ScopedDelayedCall

ScopedDelayedCall::ScopedDelayedCall(Executor* executor)
    : executor_(executor ? executor : &Executor::Main()) {}

// The executor must outlive this object, as a call still pending is cancelled through it.
ScopedDelayedCall::~ScopedDelayedCall() { cancel(); }

// The source is left with id 0, so its destructor does not cancel the call that moved here.
ScopedDelayedCall::ScopedDelayedCall(ScopedDelayedCall&& other) noexcept
    : executor_(other.executor_), id_(std::exchange(other.id_, 0)) {}

ScopedDelayedCall& ScopedDelayedCall::operator=(ScopedDelayedCall&& other) noexcept {
  // Without this test, assigning an object to itself would cancel its own call.
  if (this != &other) {
    cancel();
    executor_ = other.executor_;
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

bool ScopedDelayedCall::request(Executor::Task fn, std::chrono::milliseconds delay) {
  // At most one call is pending per object. The old one is dropped even if the new request is then
  // refused, which leaves id_ at 0.
  cancel();
  id_ = executor_->post_delayed(std::move(fn), delay);
  return id_ != 0;
}

// id_ is cleared whatever the outcome; false means there was nothing left to stop, as when the
// call has already started.
bool ScopedDelayedCall::cancel() { return id_ != 0 && executor_->cancel(std::exchange(id_, 0)); }

bool ScopedDelayedCall::pending() const { return id_ != 0 && executor_->is_pending(id_); }

}  // namespace platform::runtime
