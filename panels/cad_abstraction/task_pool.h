// Runs indexed work on the system's task pool and returns when all of it is done: the evaluation
// of skeleton segments, which shares no writable state between indices.
#pragma once

#include <cstddef>
#include <functional>

namespace cad_abstraction {

/// Calls work(i) for every i below count, in blocks of `block` indices per task, on the task
/// pool; returns only when every call has returned. `work` must not throw.
void RunOnTaskPool(std::size_t count, std::size_t block, const std::function<void(std::size_t)>& work);

}  // namespace cad_abstraction
