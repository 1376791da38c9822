// The product kernel's own topology (VRX): bodies, faces, loops, edges, curves and surfaces of
// kernel solids, and the kernel's topology library (VRXTopolImpl) that shows such bodies through
// the product's topology interfaces. Results are long codes: 0 success, 2 not supported,
// 3 nothing could be made, 11 bad argument. A body may carry a value its maker keeps beside it
// (the attachment); copies and transforms keep it and report the placement applied since.
#pragma once

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>

#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_shared_array.h"

#define VRX_API __attribute__((visibility("default")))

namespace VRX {

class IBody;
class IFace;

/// Surface kinds.
enum SurfaceKind : int { kPlane = 1, kCylinder = 2, kCone = 3, kSphere = 4, kTorus = 5, kOtherSurface = 6 };

class ICurve {
 public:
  virtual ~ICurve() = default;
  /// Length between two parameters; `accuracy` (0 to 1) is a hint, 1 the most exact.
  virtual long GetLength(double start, double end, double accuracy, double& length) = 0;
  virtual long Evaluate(double t, double point[3]) = 0;
};

class IEdge {
 public:
  virtual ~IEdge() = default;
  virtual long GetParameterRange(double& start, double& end) = 0;
  virtual long GetCurve(boost::shared_ptr<ICurve>& curve) = 0;
};

/// One edge of a loop and whether the loop runs along it (true) or against it.
struct LoopEdge {
  boost::shared_ptr<IEdge> edge;
  bool sense = true;
};

class ILoop {
 public:
  virtual ~ILoop() = default;
  virtual long GetEdges(znq_shared_array<LoopEdge>& edges) = 0;
};

class ISurface {
 public:
  virtual ~ISurface() = default;
  /// The kind (SurfaceKind).
  virtual int GetKind() = 0;
};

class IFace {
 public:
  virtual ~IFace() = default;
  virtual long GetSurface(boost::shared_ptr<ISurface>& surface) = 0;
  /// The outer loop first.
  virtual long GetLoops(znq_shared_array<boost::shared_ptr<ILoop>>& loops) = 0;
  virtual long GetArea(double& area) = 0;
  /// Min x, y, z, max x, y, z.
  virtual long GetBox(double box[6]) = 0;
  /// The unit normal out of the material at the face's point.
  virtual long GetNormal(double normal[3]) = 0;
  /// The centre of the face as a sheet of density 1 (on the face for a plane).
  virtual long GetPoint(double point[3]) = 0;
  /// The face's integer identifiers (none until SetId).
  virtual long GetIds(znq_shared_array<int>& ids) = 0;
  virtual long SetId(int id) = 0;
};

class IBody {
 public:
  virtual ~IBody() = default;
  /// 1 solid, 2 sheet, 3 wire, 0 empty.
  virtual int GetType() = 0;
  /// In the same order on every call (faces keep their objects while the body lives).
  virtual long GetFaces(znq_shared_array<boost::shared_ptr<IFace>>& faces) = 0;
  /// Twelve values: centre of mass x, y, z, the volume (area of a sheet), then the inertia terms.
  virtual long GetMassProperties(double density, double props[12]) = 0;
  virtual long GetBox(double box[6]) = 0;
  /// Nine rotation values (row-major), three translation values, the scale, three unused.
  virtual long Transform(const double matrix[16]) = 0;
  virtual long Copy(boost::shared_ptr<IBody>& out) = 0;
  /// The value kept beside the body, and the placement (16 values as Transform takes them) the
  /// body has been moved by since the value was attached.
  virtual long GetAttachment(std::shared_ptr<const cadhost::BodyAttachment>& value, double placement[16]) = 0;
};

class ISolidBody : public IBody {
 public:
  virtual long GetVolume(double& volume) = 0;
};

}  // namespace VRX

namespace VRXTopolImpl {

/// The kernel's topology modeller: wraps a VRX body (a boost::any holding
/// boost::shared_ptr<VRX::IBody>), a kernel session body (boost::shared_ptr<IJQBody>) or a CAD-host
/// body (its IBody2 pointer) as a topology body over the kernel.
VRX_API void CreateModeler(boost::shared_ptr<IZNQTopolModeler>& out);
/// A topology body over a VRX body; its GetHostObject holds boost::shared_ptr<VRX::IBody>.
VRX_API boost::shared_ptr<IZNQTopolBody> WrapBody(const boost::shared_ptr<VRX::IBody>& body);
/// The VRX body behind a topology body made here; empty for any other body.
VRX_API boost::shared_ptr<VRX::IBody> BodyOf(const boost::shared_ptr<IZNQTopolBody>& body);
/// Installs the conversion of kernel session bodies into VRX topology bodies as the session's
/// foreign converter (done once when the library loads; callable again after a test replaced it).
VRX_API void InstallForeignConverter();

}  // namespace VRXTopolImpl
