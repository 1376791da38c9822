// The host project of the stand-in core as the FMU export reads it: the features of the
// document by name and the project's geometry file, which the geometry writer copies into the
// package.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/core_interfaces.h"
#include "standin/standin_core.h"
#include "study/rsm/fmu_host.h"

namespace rsm::adapters {

/// Copies the geometry file source to destination through a temporary file in the destination's
/// folder and a rename, so a failed copy leaves no partial file; false when source is not a
/// regular file or anything fails.
bool WriteGeometryFile(const std::filesystem::path& source, const std::filesystem::path& destination);

/// One project of a stand-in document. The document describes no fluids, so the export's
/// fluid list is empty; it names no boundary condition with a pressure, so no reference pressure
/// is known.
class StandinHostProject : public fmu::HostProject {
 public:
  /// Both must stay alive as long as the adapter; project is the document's host project or one
  /// made from it (its folder holds the geometry).
  StandinHostProject(std::shared_ptr<standin::StandinDocument> document,
                     std::shared_ptr<platform::core::IZNQGUIProject> project);

  std::vector<std::pair<std::wstring, std::wstring>> Fluids() const override { return {}; }
  bool IsDefaultFluid(const std::wstring&) const override { return false; }
  /// The UUID of the first item of the document's features with that name.
  std::optional<std::vector<std::wstring>> FeatureUuids(const std::wstring& name) const override;
  std::optional<double> ReferencePressure(const std::wstring&) const override { return std::nullopt; }
  /// True when the project's geometry file (path-object kind 24) exists.
  bool HasGeometry() const override;
  bool WriteGeometry(const std::wstring& path) const override;

  /// The project's geometry file; empty when the project has no path object.
  std::filesystem::path GeometryPath() const;

 private:
  std::shared_ptr<standin::StandinDocument> document_;
  std::shared_ptr<platform::core::IZNQGUIProject> project_;
};

}  // namespace rsm::adapters
