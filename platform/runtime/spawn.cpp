/*
 * Starts a child through posix_spawn with its own signal attributes, leaving the caller's signal
 * state as it is. Each step runs only if the one before returned 0, so the first error code is the
 * answer.
 */
#include "platform/runtime/spawn.h"

#include <csignal>

namespace platform::runtime {

int SpawnWithCleanSignals(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                          char* const argv[], char* const envp[]) {
  posix_spawnattr_t attributes;
  if (const int rc = posix_spawnattr_init(&attributes); rc != 0) return rc;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  int rc = posix_spawnattr_setsigmask(&attributes, &none);
  // Caught signals return to their defaults in any child; ignored ones only when asked.
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &all);
  // Without these flags posix_spawn ignores the mask and the default set stored above.
  if (rc == 0) rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc == 0) rc = posix_spawn(pid, path, actions, &attributes, argv, envp);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

}  // namespace platform::runtime
