// Feeds arbitrary bytes, as the project's main file, to the FMU export's file set: the scan for
// quoted ".fld", ".cpt" and ".fmu" paths and the rewritten copy. Crashes, hangs and a stack
// overflow on a long line are the faults looked for. The rewritten copy keeps every byte outside
// the quoted paths it found, so it holds as many double quotes as the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "panels/fmu/export/fmu_export.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A folder of its own: the set lists the main file's folder.
  const ScratchFolder folder("fmu_export_paths");
  if (!folder.ok()) return 0;
  const std::filesystem::path main_file = folder.path() / "proj.cfg";
  fuzz_support::Write(main_file, std::string(reinterpret_cast<const char*>(data), size));
  const fmu_export::project_file_set set(platform::WidePath(main_file), false);
  fuzz_support::Check(!set.entries.empty());
  if (const auto& rewritten = set.entries.front().contents) {
    // Quotes are counted on the text as read (UTF-8 decoded, a byte order mark dropped), which
    // the copy carries through: each found path keeps its two quotes.
    const std::string text = platform::ToUtf8(platform::FromUtf8(
        std::string(reinterpret_cast<const char*>(data), size).substr(
            size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0)));
    fuzz_support::Check(std::count(rewritten->begin(), rewritten->end(), '"') ==
                        std::count(text.begin(), text.end(), '"'));
    fuzz_support::Check(rewritten->find("${CONFIGDIR}") != std::string::npos);
  }
  return 0;
}
