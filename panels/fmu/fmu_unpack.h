// Unpacking of FMU archives into a private folder: every stored name is checked before anything
// is written (relative, "/" only, no "." or ".." component), links and special entries are
// refused, files are created new (never through an existing name), and sizes are bounded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace fmu_panel {

struct UnpackLimits {
  std::uint64_t maxEntries = 100000;
  std::uint64_t maxTotalBytes = std::uint64_t{2} << 30;
};

/// Unpacks the archive into folder, which must exist and be empty. False with the reason when
/// the archive cannot be read or holds an entry that is refused; what was written stays below
/// folder (the caller removes the folder).
bool UnpackFmu(const std::filesystem::path& archive, const std::filesystem::path& folder, std::string& error,
               const UnpackLimits& limits = {});

/// A new private folder (mode 0700) in the system temporary folder, named after the stem; the
/// caller owns it. Empty when it cannot be made.
std::filesystem::path MakePrivateFolder(const std::string& stem);

/// The prefix of an import's work folder below the temporary folder (platform::files::WorkFolder).
inline constexpr const char* kImportFolderPrefix = "fmu-import-";

/// Removes a folder made by MakePrivateFolder with everything below it; symbolic links inside
/// are removed, never followed.
void RemovePrivateFolder(const std::filesystem::path& folder);

}  // namespace fmu_panel
