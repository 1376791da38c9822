// A host project of the product core as the FMU export reads it: the document's features by
// name, the project's fluids and reference pressures, and the project's geometry file, which the
// geometry writer copies into the package. Any core that answers the core's interfaces serves.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/core_interfaces.h"
#include "study/rsm/fmu_host.h"

namespace rsm::adapters {

/// Copies the geometry file source to destination through a temporary file in the destination's
/// folder and a rename, so a failed copy leaves no partial file; false when source is not a
/// regular file or anything fails.
bool WriteGeometryFile(const std::filesystem::path& source, const std::filesystem::path& destination);

/// One project of a core's document.
class CoreHostProject : public fmu::HostProject {
 public:
  /// Both must stay alive as long as the adapter; project is the document's host project or one
  /// made from it (its folder holds the geometry). Without a document no feature is known.
  CoreHostProject(std::shared_ptr<platform::core::IZNQDocument> document,
                  std::shared_ptr<platform::core::IZNQGUIProject> project);

  std::vector<std::pair<std::wstring, std::wstring>> Fluids() const override;
  bool IsDefaultFluid(const std::wstring& name) const override;
  /// The document's answer for the first feature with that name.
  std::optional<std::vector<std::wstring>> FeatureUuids(const std::wstring& name) const override;
  std::optional<double> ReferencePressure(const std::wstring& feature) const override;
  /// True when the project's geometry file (path-object kind 24) exists.
  bool HasGeometry() const override;
  bool WriteGeometry(const std::wstring& path) const override;

  /// The project's geometry file; empty when the project has no path object.
  std::filesystem::path GeometryPath() const;

 private:
  std::shared_ptr<platform::core::IZNQDocument> document_;
  std::shared_ptr<platform::core::IZNQGUIProject> project_;
};

}  // namespace rsm::adapters
