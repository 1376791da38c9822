// The execute-in-main-thread and delayed-call services over the process executor.
#include "platform/runtime/main_thread.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

using platform::runtime::Executor;

int CZNQ_Utils::get_max_num_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  // The cast applies only to a non-zero count, so callers can divide by the result or size a pool
  // with it.
  return n == 0 ? 1 : static_cast<int>(n);
}

bool CZNQ_Utils::ExecuteMethodInMainThreadNoWait(const std::function<void()>& fn) {
  return Executor::Main().post(fn);
}

boost::any CZNQ_Utils::ExecuteMethodInMainThread(const std::function<boost::any()>& fn) {
  if (!fn) return {};
  Executor& executor = Executor::Main();
  // Queuing here would deadlock: the main thread would block waiting for a closure that only it
  // can run.
  if (executor.is_main_thread()) return fn();
  struct Call {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    boost::any result;
    std::exception_ptr error;
  };
  // Caller and closure share ownership, because the caller may wake and return while the closure
  // is still unlocking the mutex.
  auto call = std::make_shared<Call>();
  const bool posted = executor.post([call, fn] {
    boost::any result;
    std::exception_ptr error;
    try {
      // Runs before the lock is taken, so the mutex covers only the handover, however long fn
      // takes.
      result = fn();
    } catch (...) {
      error = std::current_exception();
    }
    // Both move into the shared record, so that only the waiting thread holds them afterwards.
    std::lock_guard<std::mutex> lock(call->mutex);
    call->result = std::move(result);
    call->error = std::move(error);
    call->done = true;
    call->cv.notify_all();
  });
  // A refused closure never sets done, so waiting would hang.
  if (!posted) return {};
  std::unique_lock<std::mutex> lock(call->mutex);
  // The predicate handles spurious wakeups and a closure that finished before the wait began.
  call->cv.wait(lock, [&] { return call->done; });
  boost::any result = std::move(call->result);
  std::exception_ptr error = std::exchange(call->error, nullptr);
  lock.unlock();
  if (error) std::rethrow_exception(error);
  return result;
}

void CZNQ_Utils::DisableExecuteMethodInMainThread() { Executor::Main().disable_posting(); }

CDelayedFunctionCall::DelayedCallId CDelayedFunctionCall::Request(const std::function<void()>& fn,
                                                                  std::int64_t ms) {
  // For example, -5 becomes 0 and 250 stays 250; even 0 goes through the queue.
  return Executor::Main().post_delayed(fn, std::chrono::milliseconds(ms < 0 ? 0 : ms));
}

bool CDelayedFunctionCall::CancelDelayedExecution(DelayedCallId id) { return Executor::Main().cancel(id); }
