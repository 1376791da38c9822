// Helpers for the tests of code that persists data: run a step in a child process that stops
// at a named crash point, and list what a killed save left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace platform::files {

/// Runs `step` in a forked child whose TARNWELL_CRASH_POINT names `point`, and returns the
/// child's wait status. A child that gets through `step` exits with status 0.
int RunInChildStoppedAt(const char* point, const std::function<void()>& step);
/// True when `wait_status` is that of a process stopped at a crash point.
bool StoppedAtCrashPoint(int wait_status);
/// The unique temporaries of `target` now in its folder (see IsTemporaryOf), sorted.
std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& target);

}  // namespace platform::files
