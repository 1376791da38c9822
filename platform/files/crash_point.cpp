#include "platform/files/crash_point.h"

#include <cstdlib>
#include <cstring>

namespace platform::files {

namespace {

// Read at every call, not once: a test arms a point in a forked child after start-up.
bool Names(const char* variable, const char* name) {
  if (name == nullptr) return false;
  const char* wanted = std::getenv(variable);
  return wanted != nullptr && std::strcmp(wanted, name) == 0;
}

}  // namespace

bool CrashPointArmed(const char* name) { return Names("TARNWELL_CRASH_POINT", name); }

void StopAtCrashPoint() { std::_Exit(kCrashPointExitStatus); }

void CrashPoint(const char* name) {
  if (CrashPointArmed(name)) StopAtCrashPoint();
}

bool FailPoint(const char* name) { return Names("TARNWELL_FAIL_POINT", name); }

}  // namespace platform::files
