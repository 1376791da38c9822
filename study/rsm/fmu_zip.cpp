// Packing of the staged FMU folder with the shared FMU archive writer.
#include "study/rsm/fmu_zip.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/fmu_package/fmu_archive.h"

namespace fs = std::filesystem;

namespace fmu {
namespace {

// One folder entry or one file below the staging folder; anything else is skipped.
void AddPathToZip(fmu_package::ZipWriter& archive, const fs::path& staging, const fs::path& item) {
  const std::string name = fs::relative(item, staging).generic_string();
  const fs::file_status status = fs::status(item);
  if (fs::is_directory(status)) {
    archive.AddFolder(name);
  } else if (fs::is_regular_file(status)) {
    archive.AddFile(name, item);
  }
}

// The folder entry and everything below the folder.
void AddFolderToZip(fmu_package::ZipWriter& archive, const fs::path& staging, const char* folder) {
  archive.AddFolder(folder);
  std::vector<fs::path> items;
  for (const auto& entry : fs::recursive_directory_iterator(staging / folder)) items.push_back(entry.path());
  std::sort(items.begin(), items.end());  // a stable order makes archives comparable
  for (const auto& item : items) AddPathToZip(archive, staging, item);
}

}  // namespace

void PackFmuFolder(const fs::path& staging, const fs::path& destination) {
  fmu_package::ZipWriter archive(destination);
  archive.AddFile("modelDescription.xml", staging / "modelDescription.xml");
  for (const char* folder : {"sources", "binaries", "documentation", "resources"})
    AddFolderToZip(archive, staging, folder);
  archive.Close();
}

}  // namespace fmu
