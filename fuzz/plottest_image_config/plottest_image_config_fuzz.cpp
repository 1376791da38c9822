// Feeds arbitrary bytes to both forms of the plot tests' image configuration reader.
// Refused files are expected; crashes, hangs and huge allocations are the faults looked for.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "plottest/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);  // no log file from fuzzing
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(text);
    regression_tests::image_cfg_t cfg;
    regression_tests::ReadSectionedImageConfig(in, cfg);
  }
  {
    std::istringstream in(text);
    regression_tests::image_cfg_t cfg;
    regression_tests::ReadBlockImageConfig(in, cfg);
  }
  return 0;
}
