// What the control planes panel asks of the product core: the planes of each axis, their
// removal and placement, the axis cell totals, the project's shape and the planes-changed
// notification. The host object answers it beside the panel's probe.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "panels/engineering/control_planes/plane_math.h"
#include "platform/base/guid.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"
#include "standin/domain/computational_domain.h"

namespace engineering::control_planes {

/// What the host's CAD selection holds in its last selected object, as the panel places a plane
/// from it. Boxes and points are in world coordinates (the component's placement applied).
struct SelectedObject {
  /// 1 edge, 2 face, 3 vertex, 4 datum plane, 20 component, 76 solid body.
  int type = 0;
  /// One per selected entity (edge, faces, body) or per body of the component; nothing for an
  /// entity whose box the host could not give.
  std::vector<std::optional<Box>> boxes;
  std::optional<std::array<double, 3>> point;  ///< a vertex
  std::optional<std::array<double, 3>> planePoint, planeNormal;  ///< a datum plane in the project box
  bool hasComponent = true;  ///< for a component selection
};

/// Where a selection puts a plane on an axis: a position, or a message (0 none) and the result
/// code the host gets (0 handled, 3 refused).
struct Placement {
  std::optional<double> position;
  int message = 0;
  long result = 0;
};
/// The middle of the selection's box on the axis. A datum plane must lie across the axis
/// (message 45161 otherwise); a component needs its object; a selection whose box cannot be had
/// entirely, or of another kind, places nothing.
Placement PlaneFromSelection(const SelectedObject& selection, int axis);

/// How an interval is meshed.
enum IntervalKind : int { kFixedCells = 0, kAutomatic = 1, kFixedSize = 2 };

/// A plane of an axis and the interval that starts at it. The first record of an axis is the
/// domain minimum, the last the maximum; the last record's interval fields are not used.
struct ControlPlaneRecord {
  double position = 0;
  double ratio = 1;
  double cells = 1;  ///< a whole number
  double size = 0;
  int kind = kFixedCells;
  GUID id{};
};
using PlaneRecords = znq_shared_array<ControlPlaneRecord>;

class IZNQControlPlanesHost : public virtual IZNQUnknown {
 public:
  virtual void GetPlanes(int axis, PlaneRecords& out) = 0;
  virtual void SetPlanes(int axis, const PlaneRecords& records) = 0;
  /// `code` is the host's axis code (14 x, 15 y, 16 z).
  virtual void RemovePlane(int code, const CZNQString& id) = 0;
  /// Moves the plane with that identifier, or makes it when the identifier is new.
  virtual void SetPlane(int code, const CZNQString& id, double position) = 0;
  virtual void GetCellCount(int axis, int& out) = 0;
  virtual void SetCellCount(int axis, int cells) = 0;
  /// Told at the end of every refill.
  virtual void PlanesShown() = 0;
  /// The panel was closed with its close button (never with OK).
  virtual void Cancel() = 0;
  virtual boost::signals2::connection ConnectPlanesChanged(std::function<void()> callback) = 0;
  /// 0: three axes; 1, 2, 3: a two-dimensional project without x, y or z.
  virtual int GetPlanarKind() = 0;
  /// The project's box.
  virtual Box GetBoundingBox() = 0;
  /// The CAD selection: its change, its last selected object (nothing when empty) and clearing it.
  virtual boost::signals2::connection ConnectSelectionHandler(std::function<long()> callback) = 0;
  virtual std::optional<SelectedObject> GetLastSelected() = 0;
  virtual void ClearSelection() = 0;
  /// The project's computational domain: its bounds change only through this record, and the
  /// core then moves each axis's bound planes; empty when the project gives none.
  virtual boost::shared_ptr<standin::IZNQComputationalDomain> GetComputationalDomain() { return {}; }
  /// The view's computational-domain mode, switched off while a bound is written.
  virtual void SetComputationalDomainMode(bool /*on*/) {}
};

/// The host's axis code of an axis; -1 for another value.
inline int ToHostAxisCode(int axis) { return axis >= 0 && axis <= 2 ? 14 + axis : -1; }
/// "X", "Y", "Z"; empty for another value.
inline const wchar_t* AxisLetter(int axis) {
  return axis == 0 ? L"X" : axis == 1 ? L"Y" : axis == 2 ? L"Z" : L"";
}
/// Whether a project of that planar kind has the axis.
inline bool IsAxisAvailable(int planarKind, int axis) {
  return !((planarKind == 1 && axis == 0) || (planarKind == 2 && axis == 1) || (planarKind == 3 && axis == 2));
}

}  // namespace engineering::control_planes
