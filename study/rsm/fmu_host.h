// What the FMU export needs of the host project: its fluids, the faces and boundary condition of
// the feature that carries an arm's name, and the component's geometry.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fmu {

/// The host project as the FMU export and the characterisation metadata read it.
class HostProject {
 public:
  virtual ~HostProject() = default;
  /// Every fluid of the project as its two texts (the first names it, the second describes it).
  virtual std::vector<std::pair<std::wstring, std::wstring>> Fluids() const = 0;
  /// True when the text names a default fluid of the project.
  virtual bool IsDefaultFluid(const std::wstring& firstText) const = 0;
  /// The topological UUID texts of the first feature named name; nothing when there is no such
  /// feature or it cannot tell.
  virtual std::optional<std::vector<std::wstring>> FeatureUuids(const std::wstring& name) const = 0;
  /// The reference pressure of the boundary condition of the feature named name; nothing when
  /// there is none.
  virtual std::optional<double> ReferencePressure(const std::wstring& name) const = 0;
  /// True when the project has a geometry source.
  virtual bool HasGeometry() const = 0;
  /// Writes the component's geometry to path; false when it could not.
  virtual bool WriteGeometry(const std::wstring& path) const = 0;
};

}  // namespace fmu
