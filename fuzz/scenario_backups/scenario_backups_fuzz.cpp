// The journal of a study's scenario-folder backups, as an earlier process may have left it, fed
// to recovery (restore or discard: it moves and deletes files). The first byte picks the way;
// the rest is the journal, with every '@' standing for the scratch folder that holds the study
// folder. Whatever the journal says, nothing outside the study folder may change, and the
// study folder itself stays.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/base/text.h"
#include "study/run/project_files.h"

namespace fs = std::filesystem;

namespace {

using fuzz_support::Check;
using fuzz_support::Write;
using fuzz_support::Read;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ScratchFolder scratch("scenario_backups_fuzz");
  if (!scratch.ok()) return 0;
  const fs::path root = scratch.path();
  const fs::path study = root / "study";
  const fs::path outside = root / "outside";
  std::error_code ec;
  fs::create_directories(study / "a", ec);
  fs::create_directories(study / "b", ec);
  fs::create_directories(outside / "inner", ec);
  Write(study / "a" / "x.txt", "x");
  Write(outside / "keep.txt", "keep");
  Write(outside / "inner" / "deep.txt", "deep");
  fs::create_directory_symlink("../outside", study / "link", ec);
  fs::create_symlink("../outside/keep.txt", study / "file_link", ec);

  std::string journal;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '@')
      journal += root.string();
    else
      journal += static_cast<char>(data[i]);
  }
  Write(study / CFolderBackups::kJournalName, journal);

  {
    CFolderBackups backups(study);
    backups.Recover(data[0] & 1);
    // A backup made after the recovery, then undone the other way, leaves the outside alone too.
    if (backups.BackUpScenarioFolder(platform::WidePath(study / "a"))) {
      if (data[0] & 2)
        backups.RestoreBackedUpFiles();
      else
        backups.DiscardBackups();
    }
  }

  Check(fs::is_directory(study) && !fs::is_symlink(study));
  Check(Read(outside / "keep.txt") == "keep");
  Check(Read(outside / "inner" / "deep.txt") == "deep");
  std::size_t entries = 0;
  for (const auto& e : fs::recursive_directory_iterator(outside)) entries += e.exists() ? 1 : 0;
  Check(entries == 3);
  entries = 0;
  for (const auto& e : fs::directory_iterator(root)) entries += e.exists() ? 1 : 0;
  Check(entries == 2);
  return 0;
}
