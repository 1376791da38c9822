// Any bytes as an FMU file: the unpacker accepts or refuses without crashing, and whatever it
// wrote lies inside its folder: regular files and folders only, no link, nothing beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "panels/fmu/fmu_unpack.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchInput input("fmu_unpack_fuzz", data, size);
  if (!input.ok()) return 0;
  const std::filesystem::path folder = fmu_panel::MakePrivateFolder("fuzz");
  if (folder.empty()) return 0;
  const std::filesystem::path parent = folder.parent_path();
  std::string error;
  fmu_panel::UnpackLimits limits;
  limits.maxTotalBytes = 1 << 24;
  fmu_panel::UnpackFmu(platform::PathFromWide(input.wide_name()), folder, error, limits);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto status = it->symlink_status();
    fuzz_support::Check(std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status));
    const auto relative = it->path().lexically_relative(folder);
    fuzz_support::Check(!relative.empty() && *relative.begin() != "..");
  }
  fmu_panel::RemovePrivateFolder(folder);
  fuzz_support::Check(std::filesystem::exists(parent));
  return 0;
}
