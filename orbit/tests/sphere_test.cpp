/*
 * Checks the meshes BuildSphere returns as flat, unindexed arrays: each triangle has three corners
 * of its own, with nine position floats, nine normal floats and six texture floats. Two tests
 * compare every vertex's distance from the centre with the radius, and one walks the triangles to
 * test normals and texture coordinates.
 */
#include "orbit/sphere.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbitelle {
namespace {

TEST(SphereTest, UnitSphereHas81920TrianglesOnTheSurface) {
  const auto m = BuildSphere({0, 0, 0}, 1.0f, true);
  EXPECT_EQ(m.TriangleCount(), 81920u);
  // 81920 triangles * 3 corners = 245760 vertices, because corners are repeated for each triangle
  // and not shared.
  EXPECT_EQ(m.positions.size(), 245760u * 3);
  EXPECT_EQ(m.normals.size(), m.positions.size());
  EXPECT_EQ(m.texCoords.size(), 245760u * 2);
  for (std::size_t i = 0; i < m.positions.size(); i += 3) {
    const double r = std::hypot(m.positions[i], m.positions[i + 1], m.positions[i + 2]);
    ASSERT_NEAR(r, 1.0, 1e-6) << i;
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(m.boxMin[k], -1.0f, 1e-4);
    EXPECT_NEAR(m.boxMax[k], 1.0f, 1e-4);
  }
}

TEST(SphereTest, NormalsPointOutwardsAndTextureStaysInRange) {
  const auto m = BuildSphere({0, 0, 0}, 1.0f, true);
  for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
    const float* p = &m.positions[t * 9];
    const float* n = &m.normals[t * 9];
    const double cx = (p[0] + p[3] + p[6]) / 3, cy = (p[1] + p[4] + p[7]) / 3, cz = (p[2] + p[5] + p[8]) / 3;
    // The centroid of so small a triangle lies almost at distance 1, so an outward normal gives a
    // product near 1 and a flipped one near -1.
    ASSERT_GT(n[0] * cx + n[1] * cy + n[2] * cz, 0.99) << t;
    ASSERT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-5);
    const float* uv = &m.texCoords[t * 6];
    for (int j = 0; j < 3; ++j) {
      ASSERT_GE(uv[j * 2], -0.5f);
      ASSERT_LE(uv[j * 2], 1.5f);
      ASSERT_GE(uv[j * 2 + 1], -0.001f);
      ASSERT_LE(uv[j * 2 + 1], 1.001f);
      // After the seam rule a triangle spans less than half the picture.
      ASSERT_LE(std::abs(uv[j * 2] - uv[0]), 0.5f) << t;
    }
  }
}

TEST(SphereTest, SmallSphereIsCentredAndUntextured) {
  const auto m = BuildSphere({10, -2, 3}, 0.25f, false);
  EXPECT_TRUE(m.texCoords.empty());
  for (std::size_t i = 0; i < m.positions.size(); i += 3) {
    const double r = std::hypot(m.positions[i] - 10, m.positions[i + 1] + 2, m.positions[i + 2] - 3);
    ASSERT_NEAR(r, 0.25, 1e-5);
  }
}

}  // namespace
}  // namespace orbitelle
