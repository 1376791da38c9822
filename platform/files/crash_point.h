// Named points where a test can make a process stop dead, and points where it can make an
// operation fail, so that code that persists data is checked against a kill at that moment.
// A point is armed by naming it in the environment; with nothing named, a point costs one
// lookup of a variable.
#pragma once

namespace platform::files {

/// Exit status of a process stopped at a crash point, so that a test tells it from a failure.
inline constexpr int kCrashPointExitStatus = 86;

/// True when the environment variable TARNWELL_CRASH_POINT names `name` (null: false).
bool CrashPointArmed(const char* name);
/// Stops the process at once, as a kill would: no destructors, no exit handlers, no buffers
/// flushed; the exit status is kCrashPointExitStatus.
[[noreturn]] void StopAtCrashPoint();
/// Stops the process (StopAtCrashPoint) when TARNWELL_CRASH_POINT names `name`.
void CrashPoint(const char* name);
/// True when the environment variable TARNWELL_FAIL_POINT names `name`: the caller then
/// behaves as if the step named failed.
bool FailPoint(const char* name);

}  // namespace platform::files
