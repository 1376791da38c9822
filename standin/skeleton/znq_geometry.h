// The product's geometry utilities (ZNQ_Geometry) as the CAD-to-1D conversion uses them: the
// fluid volumes enclosed by the model's wall bodies, and a point of a face.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

#define ZNQ_GEOMETRY_API __attribute__((visibility("default")))

class IZNQTopolUtils : public IZNQUnknown {
 public:
  using BodyList = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;

  /// The inner cavity of each wall body among `bodies`, closed by planar caps at its open ends,
  /// as kernel bodies in `volumes` (in body order). `walls` receives the bodies that enclosed a
  /// cavity, `auxiliary` what FinishFluidVolumes needs. `mode` 1 takes cavities; `flags` 0;
  /// `progress` gets a percentage and false stops; `keepGoing` false stops too; `*passes` is the
  /// number of attempts per body (at least 1). 0 on success, 3 when nothing was found or it was
  /// stopped, 11 for a bad argument.
  virtual long ExtractFluidVolumes(const boost::shared_ptr<IZNQTopolModeler>& modeler, const BodyList& bodies,
                                   BodyList& walls, int mode, int flags, const boost::function<bool(int)>& progress,
                                   const boost::function<bool()>& keepGoing, BodyList& auxiliary, int* passes,
                                   BodyList& volumes) = 0;
  /// Merges cavities whose open ends coincide (so pieces of one duct in an assembly become one
  /// flow path) into `fluids`, ordered by the first cavity of each merged group. 0 on success.
  virtual long FinishFluidVolumes(const BodyList& volumes, int mode, int flags, const BodyList& auxiliary,
                                  BodyList& fluids) = 0;
  /// A point of the face: its centre as a sheet of density 1. 0, or 3 when the face has none.
  virtual long GetFacePoint(const boost::shared_ptr<IZNQTopolFace>& face, double point[3]) = 0;
};

namespace ZNQ_Geometry {
ZNQ_GEOMETRY_API boost::shared_ptr<IZNQTopolUtils> CreateTopolUtils();
}  // namespace ZNQ_Geometry
