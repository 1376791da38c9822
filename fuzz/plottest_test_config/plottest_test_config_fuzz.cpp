// Feeds arbitrary bytes to the plot tests' sectioned test configuration reader. Refused
// files are expected; crashes, hangs and huge allocations are the faults looked for.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "plottest/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);  // no log file from fuzzing
  (void)quiet;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  regression_tests::TestConfigData config;
  regression_tests::ReadSectionedTestConfig(config, in, L"fuzz");
  return 0;
}
