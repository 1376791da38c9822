// Starting a child program with the signal state a program expects at its start. A process
// that blocks its stop signals to read them through a descriptor (or ignores some) would
// otherwise hand that on: a child started so could not be stopped by SIGINT or SIGTERM.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include "platform/runtime/export.h"

namespace platform::runtime {

/// posix_spawn with an empty signal mask and the default action for every signal the caller
/// may have ignored or caught; `actions` may be null. Answers what posix_spawn answers.
PLATFORM_RUNTIME_API int SpawnWithCleanSignals(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                                               char* const argv[], char* const envp[]);

}  // namespace platform::runtime
