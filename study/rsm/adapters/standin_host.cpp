// The host project of the stand-in core as the FMU export reads it.
#include "study/rsm/adapters/standin_host.h"

#include <fstream>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace fs = std::filesystem;

namespace rsm::adapters {

bool WriteGeometryFile(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  return platform::files::ReplaceFileWith(destination, [&](const fs::path& temporary) {
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    out.close();
    return !out.fail() && !in.bad();
  });
}

StandinHostProject::StandinHostProject(std::shared_ptr<standin::StandinDocument> document,
                                       std::shared_ptr<platform::core::IZNQGUIProject> project)
    : document_(std::move(document)), project_(std::move(project)) {}

std::optional<std::vector<std::wstring>> StandinHostProject::FeatureUuids(const std::wstring& name) const {
  if (!document_) return std::nullopt;
  // The document holds UTF-8, so the name is converted once and compared exactly, case included.
  const std::string wanted = platform::ToUtf8(name);
  const auto& doc = document_->doc();
  if (!doc.contains("features") || !doc["features"].is_array()) return std::nullopt;
  for (const auto& group : doc["features"]) {
    // A malformed group or item is passed over and the search goes on.
    if (!group.is_object() || !group.contains("items") || !group["items"].is_array()) continue;
    for (const auto& item : group["items"]) {
      if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) continue;
      if (item["name"].get<std::string>() != wanted) continue;
      // The first item with the name decides: without a string uuid the answer is none, even if a
      // later item has the same name.
      if (!item.contains("uuid") || !item["uuid"].is_string()) return std::nullopt;
      return std::vector<std::wstring>{platform::FromUtf8(item["uuid"].get<std::string>())};
    }
  }
  return std::nullopt;
}

fs::path StandinHostProject::GeometryPath() const {
  if (!project_) return {};
  const auto paths = project_->GetPathObject();
  if (!paths) return {};
  // The path object gives files relative to its folder, with a leading separator.
  std::wstring file = paths->GetFile(24);
  while (!file.empty() && (file.front() == L'/' || file.front() == L'\\')) file.erase(0, 1);
  // An empty name would make the join below yield the folder itself. The separators had to go
  // because joining a rooted path drops the folder: "/geo/a.bin" must become "geo/a.bin".
  if (file.empty()) return {};
  return platform::PathFromWide(paths->GetFolder()) / platform::PathFromWide(file);
}

bool StandinHostProject::HasGeometry() const {
  std::error_code ec;
  const fs::path path = GeometryPath();
  // With the error code, a file that cannot be examined counts as absent instead of throwing.
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool StandinHostProject::WriteGeometry(const std::wstring& path) const {
  const fs::path source = GeometryPath();
  // The copy checks the source itself, so callers need not ask HasGeometry first.
  return !source.empty() && WriteGeometryFile(source, platform::PathFromWide(path));
}

}  // namespace rsm::adapters
