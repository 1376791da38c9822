// Feeds arbitrary bytes to the viewer's model file reader as a model file: it must
// refuse or accept them without crashing, and an accepted model must evaluate.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/core/compact_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string pattern =
      (std::filesystem::temp_directory_path() / "viewer_model_fuzz_XXXXXX").string();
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
  {
    plenaro::CompactModel model;
    const std::string name(path.data());
    if (model.load(std::wstring(name.begin(), name.end()))) {
      for (plenaro::DesignParameter* d : model.designParameters()) d->setValue(d->optimumValue());
      for (plenaro::ResponseParameter* r : model.responseParameters()) (void)r->value();
    }
  }
  std::remove(path.data());
  return 0;
}
