// Packing of the staged FMU folder into the FMU file: "modelDescription.xml" and the folders
// "sources", "binaries", "documentation" and "resources" with everything below them.
#pragma once

#include <filesystem>

namespace fmu {

/// Writes the archive at destination (replacing a file there) from the staging folder. Every
/// failure of the folder walk or of libzip throws std::runtime_error and leaves no archive.
void PackFmuFolder(const std::filesystem::path& staging, const std::filesystem::path& destination);

}  // namespace fmu
