#include "panels/explorer/user_params/array_conversion.h"

#include <atomic>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace user_params_logic {

namespace {
// The task library is not built for the thread checker, which then cannot see that a task sees
// what was written before it started, nor that the waiter sees what the tasks wrote.
#if defined(__SANITIZE_THREAD__)
char g_handOverToken;
void HandOver() { __tsan_release(&g_handOverToken); }
void TakeOver() { __tsan_acquire(&g_handOverToken); }
#else
void HandOver() {}
void TakeOver() {}
#endif
}  // namespace

bool ConvertAllInParallel(std::vector<double>& values, const std::function<bool(double&)>& convert) {
  std::vector<double> converted = values;
  // Set by any worker that fails, read by all: an atomic, never a plain flag.
  std::atomic<bool> failed{false};
  tbb::task_group_context context;
  HandOver();
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, converted.size()),
      [&](const tbb::blocked_range<std::size_t>& range) {
        TakeOver();
        for (std::size_t i = range.begin(); i != range.end(); ++i) {
          if (failed.load(std::memory_order_relaxed)) break;
          if (!convert(converted[i])) failed.store(true, std::memory_order_relaxed);
        }
        HandOver();
      },
      tbb::auto_partitioner(), context);
  TakeOver();
  if (failed.load()) return false;
  values = std::move(converted);
  return true;
}

}  // namespace user_params_logic
