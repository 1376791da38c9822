// Any bytes as a project folder's RunInfo.dat, read through the queue's reader. A file it
// refuses leaves the record as it was; a record it reads, written back and read again, is a
// record that writes the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/base/text.h"
#include "remote/queue/run_info.h"

namespace {

using fuzz_support::Check;

// The record as the writer writes it for its own folder: what the tests compare.
std::string Text(const calvora::run_info& info) { return calvora::format_run_info(info.absolute_path, info); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchFolder folder("calvora_run_info_fuzz");
  if (!folder.ok()) return 0;
  fuzz_support::Write(folder.path() / "RunInfo.dat", std::string(reinterpret_cast<const char*>(data), size));
  calvora::run_info info;
  const std::string fresh = Text(info);
  if (!calvora::read_run_info(platform::WidePath(folder.path()), info)) {
    Check(Text(info) == fresh);
    return 0;
  }
  const std::string written = Text(info);
  calvora::run_info again;
  Check(calvora::parse_run_info(written, again));
  Check(Text(again) == written);
  return 0;
}
