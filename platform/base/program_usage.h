// How a program a user starts answers a command line it cannot take: the reason, then its usage,
// on standard error, and the exit status 2 that shells and scripts read as "wrong usage".
#pragma once

#include <string_view>

#include "platform/base/export.h"

namespace platform {

/// The exit status of a command line the program cannot take.
inline constexpr int kUsageExitStatus = 2;

/// Writes "PROGRAM: PROBLEM" and the usage text to standard error; returns kUsageExitStatus.
PLATFORM_BASE_API int RefuseCommandLine(std::string_view program, std::string_view problem, std::string_view usage);

}  // namespace platform
