// Feeds arbitrary bytes to the viewer's parameter-value file reader, the file named after the
// model on the command line: axes lines first, then "name value" lines. Read errors are expected;
// crashes, hangs and reads past a line are the faults looked for.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/core/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string pattern =
      (std::filesystem::temp_directory_path() / "parameter_values_fuzz_XXXXXX").string();
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  const std::string name(path.data());
  plenaro::plotAxesByResponse().clear();
  plenaro::initialDesignValues().clear();
  (void)plenaro::readParameterValues(std::wstring(name.begin(), name.end()));
  // Every entry read must be whole: names and values that can be used as they are.
  for (const plenaro::PlotAxes& axes : plenaro::plotAxesByResponse())
    if (axes.responseName.isEmpty() || axes.xName.isEmpty() || axes.yName.isEmpty()) __builtin_trap();
  plenaro::plotAxesByResponse().clear();
  plenaro::initialDesignValues().clear();
  std::remove(path.data());
  return 0;
}
