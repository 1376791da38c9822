// A host project of the product core as the FMU export reads it.
#include "study/rsm/adapters/core_host_project.h"

#include <fstream>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace fs = std::filesystem;

namespace rsm::adapters {

bool WriteGeometryFile(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable source as false instead of throwing,
  // and this happens before the destination is involved.
  if (!fs::is_regular_file(source, ec)) return false;
  return platform::files::ReplaceFileWith(destination, [&](const fs::path& temporary) {
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    // An empty source inserts no characters, which sets the stream's failbit, so the copy answers
    // false.
    out << in.rdbuf();
    // Closing flushes the buffer, so a write error such as a full disk shows in the fail() test
    // below, before success is reported.
    out.close();
    return !out.fail() && !in.bad();
  });
}

// Either pointer may be null: the queries then answer with an empty list, false or no value
// instead of dereferencing it.
CoreHostProject::CoreHostProject(std::shared_ptr<platform::core::IZNQDocument> document,
                                 std::shared_ptr<platform::core::IZNQGUIProject> project)
    : document_(std::move(document)), project_(std::move(project)) {}

std::vector<std::pair<std::wstring, std::wstring>> CoreHostProject::Fluids() const {
  return project_ ? project_->Fluids() : std::vector<std::pair<std::wstring, std::wstring>>();
}

bool CoreHostProject::IsDefaultFluid(const std::wstring& name) const {
  return project_ && project_->IsDefaultFluid(name);
}

std::optional<std::vector<std::wstring>> CoreHostProject::FeatureUuids(const std::wstring& name) const {
  return document_ ? document_->FeatureUuids(name) : std::nullopt;
}

std::optional<double> CoreHostProject::ReferencePressure(const std::wstring& feature) const {
  return project_ ? project_->ReferencePressure(feature) : std::nullopt;
}

// An empty path means no geometry, and both HasGeometry and WriteGeometry test for it. Whether the
// file exists is not checked here.
fs::path CoreHostProject::GeometryPath() const {
  if (!project_) return {};
  const auto paths = project_->GetPathObject();
  if (!paths) return {};
  // The path object gives files relative to its folder, with a leading separator.
  std::wstring file = paths->GetFile(24);
  while (!file.empty() && (file.front() == L'/' || file.front() == L'\\')) file.erase(0, 1);
  if (file.empty()) return {};
  // The leading separators had to go first, since joining with a rooted path discards the folder:
  // "/p" with "/g.x" would give "/g.x", not "/p/g.x".
  return platform::PathFromWide(paths->GetFolder()) / platform::PathFromWide(file);
}

bool CoreHostProject::HasGeometry() const {
  std::error_code ec;
  const fs::path path = GeometryPath();
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool CoreHostProject::WriteGeometry(const std::wstring& path) const {
  // Resolves the path again on each call, so it does not depend on an earlier HasGeometry; a file
  // that is gone by now gives false.
  const fs::path source = GeometryPath();
  return !source.empty() && WriteGeometryFile(source, platform::PathFromWide(path));
}

}  // namespace rsm::adapters
