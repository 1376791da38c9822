#pragma once
// Geodesic sphere from a six times subdivided icosahedron, with flat face normals and optional
// longitude/latitude texture coordinates.
#include "orbit/export.h"
#include <array>
#include <vector>

namespace orbitelle {

struct SphereMesh {
  std::vector<float> positions;  // x, y, z per vertex; three vertices per triangle
  std::vector<float> normals;    // one face normal repeated for its three vertices
  std::vector<float> texCoords;  // u, v per vertex, empty without texture coordinates
  std::array<float, 3> boxMin{};
  std::array<float, 3> boxMax{};
  std::size_t TriangleCount() const { return positions.size() / 9; }
};

ORBITELLE_API SphereMesh BuildSphere(std::array<float, 3> centre, float radius, bool withTexture);

}  // namespace orbitelle
