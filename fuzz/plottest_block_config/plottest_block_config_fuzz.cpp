// Feeds arbitrary bytes to the plot tests' block configuration reader, with the row sizes the
// run manager uses. Refused files are expected; crashes, hangs, overruns and leaks are the
// faults looked for.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plottest/block_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);  // no log file from fuzzing
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::int32_t> ints(1024, 0);
  std::vector<char*> strings(1024, nullptr);
  regression_tests::ConfigBlockRow rows[2];
  const char* names[2] = {"CZNQGraphicalPlotRTManager_test", "plot1"};
  const int int_counts[2] = {1, 1024};
  const int string_counts[2] = {1024, 2};
  for (int i = 0; i < 2; ++i) {
    rows[i].name = names[i];
    rows[i].ints = ints.data();
    rows[i].int_count = int_counts[i];
    rows[i].strings = strings.data();
    rows[i].string_count = string_counts[i];
    rows[i].handler = [](const regression_tests::ConfigBlockRow&) {};
  }
  regression_tests::ReadConfigBlockText(rows, 2, text, L"fuzz", true);
  for (char* s : strings) std::free(s);
  return 0;
}
