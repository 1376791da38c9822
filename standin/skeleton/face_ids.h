// Inside the geometry utilities: the product's face identifiers carried from the faces of a wall
// to the faces of the fluid volume that lie against them.
#pragma once

#include <TopoDS_Face.hxx>

#include <utility>
#include <vector>

#include "platform/cadhost/znq_topology.h"
#include "standin/kernel/vrx.h"

namespace sweep {

/// A face with the identifiers the product gave it.
using IdentifiedFace = std::pair<TopoDS_Face, std::vector<int>>;

/// The faces of a topology body (of the host or the kernel) that carry identifiers.
std::vector<IdentifiedFace> IdentifiedFaces(const boost::shared_ptr<IZNQTopolBody>& body);
/// The same for a VRX body.
std::vector<IdentifiedFace> IdentifiedFaces(VRX::IBody& body);
/// Gives each face of `target` without identifiers the first identifier of the first source face
/// it lies against: a point of its boundary on the source face, the two surfaces parallel there
/// (a cap against the flat end of the wall, the bore against the wall's inner face).
void CarryFaceIds(const std::vector<IdentifiedFace>& sources, VRX::IBody& target);

}  // namespace sweep
