/*
 * Joins program, problem and usage into one string, so the refusal leaves in a single fwrite, and
 * returns the usage status.
 */
#include "platform/base/program_usage.h"

#include <cstdio>
#include <string>

namespace platform {

int RefuseCommandLine(std::string_view program, std::string_view problem, std::string_view usage) {
  std::string text;
  text.append(program).append(": ").append(problem).append("\n").append(usage);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  return kUsageExitStatus;
}

}  // namespace platform
