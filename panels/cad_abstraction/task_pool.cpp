/*
 * Splits the indices below count into blocks, runs each as one task of a TBB group and waits for
 * them all, which keeps the work captured by reference alive.
 */
#include "panels/cad_abstraction/task_pool.h"

#include <algorithm>

#include <tbb/task_group.h>

#include "platform/runtime/task_handover.h"

namespace cad_abstraction {

void RunOnTaskPool(std::size_t count, std::size_t block, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  // With a block of 0 the loop would never advance.
  block = std::max<std::size_t>(block, 1);
  tbb::task_group group;
  for (std::size_t first = 0; first < count; first += block) {
    const std::size_t last = std::min(count, first + block);
    tbb::task_handle task = group.defer([&work, first, last] {
      platform::runtime::TakeOverTask();
      for (std::size_t i = first; i < last; ++i) work(i);
      platform::runtime::HandBackTask();
    });
    platform::runtime::HandBackTask();  // the task is made: it may start now
    group.run(std::move(task));
  }
  group.wait();
  platform::runtime::TakeOverTask();
}

}  // namespace cad_abstraction
