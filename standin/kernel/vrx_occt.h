// Inside the kernel's own topology: VRX bodies over OpenCASCADE shapes. Included by sources that
// build or read kernel geometry; it brings in OpenCASCADE.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <memory>

#include "standin/kernel/vrx.h"

namespace VRXTopolImpl {

/// A VRX body over a shape (a solid body for a solid, else a plain one), carrying `attachment`
/// moved by `placement`.
VRX_API boost::shared_ptr<VRX::IBody> MakeBody(const TopoDS_Shape& shape,
                                               std::shared_ptr<const cadhost::BodyAttachment> attachment = {},
                                               const gp_Trsf& placement = gp_Trsf());
/// The shape of a VRX body made here; a null shape for any other.
VRX_API TopoDS_Shape ShapeOf(const boost::shared_ptr<VRX::IBody>& body);
/// The shape of a VRX face made here; a null face for any other.
VRX_API TopoDS_Face FaceShapeOf(const boost::shared_ptr<VRX::IFace>& face);
/// The placement of 16 values (host transform layout) as a transform.
VRX_API gp_Trsf TrsfOf(const double placement[16]);

}  // namespace VRXTopolImpl
