// Hand-over marks for work given to the task library, which is not built for the thread
// checker: it then cannot see that a task sees what was written before the task started, nor
// that the waiter sees what the task wrote. A task calls TakeOverTask() before it reads anything
// and HandBackTask() when its results are written; the starter calls HandBackTask() before it
// starts tasks and TakeOverTask() after it waited for them. Outside the thread checker both are
// nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform::runtime {

#if defined(__SANITIZE_THREAD__)
inline char g_taskHandOverToken;
inline void HandBackTask() { __tsan_release(&g_taskHandOverToken); }
inline void TakeOverTask() { __tsan_acquire(&g_taskHandOverToken); }
#else
inline void HandBackTask() {}
inline void TakeOverTask() {}
#endif

}  // namespace platform::runtime
