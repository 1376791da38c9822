/*
 * Builds a triangle mesh by repeatedly splitting an icosahedron on the unit sphere and only then
 * applying radius and centre. The faces are expanded so that every triangle owns its three
 * vertices; flat normals, texture coordinates and the bounding box are all computed from those
 * expanded positions. Corner order is preserved throughout, because it decides which way the
 * normals point.
 */
#include "orbit/sphere.h"

#include <algorithm>
#include <cmath>

namespace orbitelle {
namespace {

using Vec = std::array<float, 3>;

// A zero vector comes back unchanged instead of being divided by zero.
Vec Normalised(Vec v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len == 0.0f) return v;
  return {v[0] / len, v[1] / len, v[2] / len};
}

// The midpoint of a chord lies inside the sphere; normalising pushes it out to radius 1. This
// works only while the vertices are centred on the origin.
Vec Mid(const Vec& a, const Vec& b) {
  return Normalised({(b[0] + a[0]) / 2, (b[1] + a[1]) / 2, (b[2] + a[2]) / 2});
}

// Rounding can take a cosine slightly past ±1, where acos would return NaN.
float AngleFromCos(float c) {
  if (c > 0.9999999f) return 0.0f;
  if (c < -0.9999999f) return static_cast<float>(M_PI);
  return std::acos(c);
}

}  // namespace

SphereMesh BuildSphere(Vec centre, float radius, bool withTexture) {
  const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<Vec> v = {{-1, phi, 0}, {1, phi, 0}, {-1, -phi, 0}, {1, -phi, 0},
                        {0, -1, phi}, {0, 1, phi}, {0, -1, -phi}, {0, 1, -phi},
                        {phi, 0, -1}, {phi, 0, 1}, {-phi, 0, -1}, {-phi, 0, 1}};
  for (auto& p : v) p = Normalised(p);
  std::vector<std::array<unsigned, 3>> faces = {
      {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  // Each pass turns one face into four, so six passes give 20·4⁶ = 81920 triangles.
  for (int pass = 0; pass < 6; ++pass) {
    std::vector<std::array<unsigned, 3>> next;
    next.reserve(faces.size() * 4);
    v.reserve(v.size() + faces.size() * 3);
    for (const auto& f : faces) {
      const auto a = f[0], b = f[1], c = f[2];
      // Neighbouring faces each add their own copy of a shared edge's midpoint. The sum in Mid
      // does not depend on the order of its operands, so the copies are equal and no cracks open.
      const auto ab = static_cast<unsigned>(v.size());
      v.push_back(Mid(v[a], v[b]));
      v.push_back(Mid(v[b], v[c]));
      v.push_back(Mid(v[a], v[c]));
      const unsigned bc = ab + 1, ca = ab + 2;
      // All four children keep the parent's winding, so the cross products below point outwards.
      // RenderView drops faces by the sign of that normal's z.
      next.push_back({a, ab, ca});
      next.push_back({b, bc, ab});
      next.push_back({c, ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
  }

  SphereMesh mesh;
  mesh.positions.reserve(faces.size() * 9);
  for (const auto& f : faces)
    for (unsigned idx : f)
      for (int k = 0; k < 3; ++k) mesh.positions.push_back(radius * v[idx][k] + centre[k]);

  mesh.normals.resize(mesh.positions.size());
  for (std::size_t t = 0; t < faces.size(); ++t) {
    const float* p = &mesh.positions[t * 9];
    const Vec e1{p[3] - p[0], p[4] - p[1], p[5] - p[2]};
    const Vec e2{p[6] - p[0], p[7] - p[1], p[8] - p[2]};
    const Vec n = Normalised({e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]});
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) mesh.normals[t * 9 + j * 3 + k] = n[k];
  }

  if (withTexture) {
    const float halfPi = 1.5707964f, twoPi = 6.2831855f;
    const std::size_t count = mesh.positions.size() / 3;
    mesh.texCoords.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
      const float dx = mesh.positions[i * 3] - centre[0], dy = mesh.positions[i * 3 + 1] - centre[1],
                  dz = mesh.positions[i * 3 + 2] - centre[2];
      float lon = 0.0f, lat = 0.0f;
      // On the polar axis longitude is undefined and flat may be zero, so this case is split off
      // before the divisions by flat.
      if (dx > -1e-5f && dx < 1e-5f && dy > -1e-5f && dy < 1e-5f) {
        lat = dz * halfPi;
      } else {
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float flat = std::sqrt(dx * dx + dy * dy);
        // The quotient reduces to flat / len, the cosine of the latitude, which loses the
        // hemisphere; the sign of dz restores it.
        lat = AngleFromCos(len > 0 ? (dx * dx + dy * dy) / (len * flat) : 1.0f);
        if (dz < 0) lat = -lat;
        // acos covers only half a turn, so negative dy is mirrored: direction (0, -1, 0) gives
        // 3π/2 and u = 0.75.
        lon = AngleFromCos(dx / flat);
        if (dy < 0) lon = twoPi - lon;
      }
      mesh.texCoords[i * 2] = lon / twoPi;
      mesh.texCoords[i * 2 + 1] = lat / halfPi * 0.5f + 0.5f;
    }
    // Keep each triangle's coordinates on one side of the seam.
    for (std::size_t t = 0; t < count / 3; ++t) {
      float* uv = &mesh.texCoords[t * 6];
      for (int j = 1; j < 3; ++j)
        for (int k = 0; k < 2; ++k) {
          float& c = uv[j * 2 + k];
          // The first corner is the reference. If it has u = 0.98 and another 0.01, the other
          // becomes 1.01, so interpolation does not run backwards across the whole texture.
          // Readers must therefore wrap u.
          if (std::abs(c - uv[k]) > 0.5f) c += uv[k] > 0.5f ? 1.0f : -1.0f;
        }
    }
  }

  // Starting from a real vertex rather than zero keeps the box right for a sphere away from the
  // origin.
  mesh.boxMin = {mesh.positions[0], mesh.positions[1], mesh.positions[2]};
  mesh.boxMax = mesh.boxMin;
  for (std::size_t i = 0; i < mesh.positions.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      mesh.boxMin[k] = std::min(mesh.boxMin[k], mesh.positions[i + k]);
      mesh.boxMax[k] = std::max(mesh.boxMax[k], mesh.positions[i + k]);
    }
  return mesh;
}

}  // namespace orbitelle
