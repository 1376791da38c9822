/*
 * Forks a child that arms the crash point in its own environment, leaving the parent's unchanged,
 * and hands back a raw wait status for StoppedAtCrashPoint to decode.
 */
#include "platform/files/crash_testing.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/files/atomic_file.h"
#include "platform/files/crash_point.h"

namespace platform::files {

int RunInChildStoppedAt(const char* point, const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::setenv("TARNWELL_CRASH_POINT", point, 1);
    step();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

bool StoppedAtCrashPoint(int wait_status) {
  // The -1 of a failed fork or wait is no wait status, so it is ruled out before decoding.
  return wait_status >= 0 && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == kCrashPointExitStatus;
}

std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code ec;
  // A bare "doc" has an empty parent path, so "." is listed instead.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // With `ec`, a folder that cannot be opened yields an empty list, not an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (IsTemporaryOf(target.filename().string(), entry.path().filename().string()))
      found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace platform::files
