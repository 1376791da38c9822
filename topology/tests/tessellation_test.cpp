// Tessellations: facets, fins, welded points, the weld against OpenCASCADE's node merging, and
// an STL of the welded facets checked by admesh.
#include <Poly_MergeNodesTool.hxx>
#include <Poly_Triangulation.hxx>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <set>
#include <unistd.h>
#include <regex>

#include "topology/internal.h"
#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

// The checks here are EXPECT rather than ASSERT because ASSERT returns without a value and so
// cannot stand in a function that hands back a pointer. A failed step is therefore recorded, but
// the caller's test carries on.
boost::shared_ptr<IZNQTopolTesselation> Tessellated(const boost::shared_ptr<IZNQTopolBody>& body) {
  boost::shared_ptr<IZNQTopolTesselation> t;
  EXPECT_EQ(body->CreateTessellation(t), 0);
  bool done = false;
  EXPECT_EQ(t->Tessellate(done), 0);
  EXPECT_TRUE(done);
  return t;
}

// Creating the tessellation object does not make its points available. Until Tessellate has run,
// the point queries answer 12, even for index 0, which becomes valid afterwards.
TEST_F(BrepsaTest, PointQueriesBeforeTessellateAnswer12) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  boost::shared_ptr<IZNQTopolTesselation> t;
  ASSERT_EQ(body->CreateTessellation(t), 0);
  CVector3 p;
  int n = 0;
  EXPECT_EQ(t->GetVertexPoint(0, p), 12);
  EXPECT_EQ(t->GetPointCount(n), 12);
  EXPECT_EQ(t->GetPoint(0, p), 12);
  EXPECT_EQ(t->GetVertexPointIndex(0, n), 12);
}

// The host gives each face its own vertices: 6 faces with 4 corners make 24. Welding brings these
// down to the 8 corners, while the facets stay at 2 per face, 12 in all.
TEST_F(BrepsaTest, BoxWeldsToEightPoints) {
  auto body = Box(0, 0, 0, 2, 2, 2);
  auto t = Tessellated(body);
  int vertices = 0, points = 0, facets = 0;
  ASSERT_EQ(t->GetVertexCount(vertices), 0);
  ASSERT_EQ(t->GetPointCount(points), 0);
  ASSERT_EQ(t->GetFacetCount(facets), 0);
  EXPECT_EQ(vertices, 24);
  EXPECT_EQ(points, 8);
  EXPECT_EQ(facets, 12);
  CVector3 p;
  // Valid indices run from 0 to count - 1. One step outside at either end answers 11, which tells
  // a bad index apart from the 12 given before Tessellate.
  EXPECT_EQ(t->GetVertexPoint(-1, p), 11);
  EXPECT_EQ(t->GetVertexPoint(vertices, p), 11);
  EXPECT_EQ(t->GetPoint(points, p), 11);
  // Vertices of different faces at one corner share a point.
  std::map<int, std::set<int>> byPoint;
  for (int v = 0; v < vertices; ++v) {
    int at = -1;
    ASSERT_EQ(t->GetVertexPointIndex(v, at), 0);
    byPoint[at].insert(v);
    CVector3 a, b;
    t->GetVertexPoint(v, a);
    t->GetPoint(at, b);
    EXPECT_EQ(a, b);
  }
  // Three faces meet at a box corner, so 24 vertices over 8 points must split into threes. The
  // totals alone would also fit an uneven grouping.
  for (const auto& [at, vs] : byPoint) EXPECT_EQ(vs.size(), 3u);
  // Running it again gives the same points, not twice as many.
  bool done = false;
  ASSERT_EQ(t->Tessellate(done), 0);
  ASSERT_EQ(t->GetPointCount(points), 0);
  EXPECT_EQ(points, 8);
}

TEST_F(BrepsaTest, FacetsFinsAndFaceFacets) {
  auto body = Cylinder(0, 0, 0, 0, 0, 1, 1, 2);
  auto t = Tessellated(body);
  int facets = 0;
  t->GetFacetCount(facets);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  body->GetFaces(faces);
  int sum = 0;
  for (auto& f : faces) {
    int count = 0;
    // Passing null for the list asks for the count alone. The second call writes the count again
    // and fills the list, and the two must agree.
    ASSERT_EQ(t->GetFaceFacets(f, count, nullptr), 0);
    znq_shared_array<int> ids;
    ASSERT_EQ(t->GetFaceFacets(f, count, &ids), 0);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(count));
    sum += count;
  }
  // A facet missing from its face, or listed under two faces, would move this sum away from the
  // total.
  EXPECT_EQ(sum, facets);
  int count = 0;
  znq_shared_array<int> fins;
  ASSERT_EQ(t->GetFacetFins(0, count, &fins), 0);
  ASSERT_EQ(count, 3);
  int a = -1, b = -1, c = -1, d = -1;
  ASSERT_EQ(t->GetFinVertices(fins[0], a, b), 0);
  ASSERT_EQ(t->GetFinVertices(fins[1], c, d), 0);
  EXPECT_EQ(b, c);  // fins run round the facet
  double n[3];
  ASSERT_EQ(t->GetVertexNormal(a, n), 0);
  // The squared length is compared with 1, which is enough for a unit normal and needs no root.
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-9);
  boost::shared_ptr<IZNQTopolFace> none;
  EXPECT_EQ(t->GetFaceFacets(none, count, nullptr), 3);
  double tol = 0.001;
  EXPECT_EQ(t->SetSurfacePlaneTolerance(tol), 0);
  tol = -1;
  EXPECT_EQ(t->SetCurveChordTolerance(tol), 15);
}

TEST_F(BrepsaTest, FailedHostTessellateLeavesItNotReady) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  boost::shared_ptr<IZNQTopolTesselation> t;
  ASSERT_EQ(body->CreateTessellation(t), 0);
  cadhost::testing::InjectFault("Tessellate", cadhost::testing::Fault::Fail);
  // Starting from true shows that a failing Tessellate clears the flag itself. The point queries
  // then still answer 12, as if it had never run.
  bool done = true;
  EXPECT_EQ(t->Tessellate(done), 15);
  EXPECT_FALSE(done);
  int n = 0;
  EXPECT_EQ(t->GetPointCount(n), 12);
  cadhost::testing::InjectFault("GetTessellation", cadhost::testing::Fault::NullOut);
  boost::shared_ptr<IZNQTopolTesselation> none;
  EXPECT_EQ(body->CreateTessellation(none), 15);
}

// A failing vertex count is treated as an empty tessellation, not as an error. Tessellate
// succeeds, and the point count is an answered 0 rather than a refusal with 12.
TEST_F(BrepsaTest, NoVerticesStillReady) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  boost::shared_ptr<IZNQTopolTesselation> t;
  ASSERT_EQ(body->CreateTessellation(t), 0);
  cadhost::testing::InjectFault("GetVertexCount", cadhost::testing::Fault::Fail);
  bool done = false;
  ASSERT_EQ(t->Tessellate(done), 0);
  EXPECT_TRUE(done);
  int n = -1;
  ASSERT_EQ(t->GetPointCount(n), 0);
  EXPECT_EQ(n, 0);
}

TEST(Weld, AgreesWithOcctNodeMerging) {
  // Random triangle soup whose corners repeat: our weld and Poly_MergeNodesTool count the same
  // distinct points.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 199);
  std::uniform_real_distribution<double> coord(-50, 50);
  std::vector<gp_XYZ> base(200);
  for (auto& p : base) p = gp_XYZ(coord(rng), coord(rng), coord(rng));
  znq_shared_array<CVector3> vertices;
  // With a right angle as the limit and opposite normals allowed, the direction of a triangle does
  // not keep its nodes apart. Merging then goes by position alone, as the weld does.
  Poly_MergeNodesTool tool(M_PI / 2, 1e-9);
  tool.SetMergeOpposite(true);
  // Corners are drawn independently, so a triangle may use one base point twice. Such triangles
  // must stay in, or the tool could lose nodes that the weld still counts.
  tool.SetDropDegenerative(false);
  tool.SetMergeElems(false);
  for (int t = 0; t < 1000; ++t) {
    gp_XYZ tri[3];
    for (auto& c : tri) {
      // Repeated corners are exact copies of a base point, so the comparison does not hinge on the
      // different tolerances, 1e-9 in the tool and 1e-10 in the weld.
      c = base[pick(rng)];
      vertices.push_back(CVector3{{c.X(), c.Y(), c.Z()}});
    }
    tool.AddTriangle(tri);
  }
  // The box is given as a low and high value for each axis in turn.
  const double box[6] = {-50, 50, -50, 50, -50, 50};
  znq_shared_array<CVector3> points;
  znq_shared_array<std::uint64_t> index;
  brepsa::WeldVerticesToPoints(vertices, box, 1e-10, points, index);
  EXPECT_EQ(points.size(), static_cast<std::size_t>(tool.Result()->NbNodes()));
  ASSERT_EQ(index.size(), vertices.size());
  // The index has one entry per vertex, in vertex order, and leads back to that vertex's position.
  for (std::size_t v = 0; v < vertices.size(); ++v) EXPECT_EQ(points[index[v]], vertices[v]);
  // Outputs are replaced, not appended to.
  brepsa::WeldVerticesToPoints(vertices, box, 1e-10, points, index);
  EXPECT_EQ(points.size(), static_cast<std::size_t>(tool.Result()->NbNodes()));
}

TEST(Weld, MergesAcrossCellBorders) {
  // The offsets are far below the 1e-10 tolerance but have opposite signs, so the near points lie
  // on both sides of the origin on each axis. A weld that compared only points of one cell could
  // keep them apart. The farthest pair is about 3.5e-13 apart, so all three become point 0, and
  // the corner at 1 becomes point 1.
  const double e = 1e-13;
  znq_shared_array<CVector3> v{CVector3{{0, 0, 0}}, CVector3{{e, -e, e}}, CVector3{{-e, e, -e}},
                               CVector3{{1, 1, 1}}};
  const double box[6] = {0, 1, 0, 1, 0, 1};
  znq_shared_array<CVector3> points;
  znq_shared_array<std::uint64_t> index;
  brepsa::WeldVerticesToPoints(v, box, 1e-10, points, index);
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(index.to_vector(), (std::vector<std::uint64_t>{0, 0, 0, 1}));
}

TEST_F(BrepsaTest, WeldedPartIsOneClosedMeshForAdmesh) {
  if (std::system("command -v admesh >/dev/null 2>&1") != 0) GTEST_SKIP() << "admesh is not installed";
  auto plate = Box(0, 0, 0, 10, 10, 2);
  auto hole = Cylinder(2, 2, -1, 0, 0, 1, 1.5, 4);
  BooleanOptions options;
  options.kind = 1;
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> tools{hole}, results;
  int error = 0;
  ASSERT_EQ(plate->Boolean(options, tools, error, results), 0);
  ASSERT_EQ(results.size(), 1u);
  auto t = Tessellated(results[0]);
  int facets = 0;
  t->GetFacetCount(facets);
  // The process id keeps test processes running at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("brepsa_admesh_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto stl = dir / "part.stl";
  {
    // The stream lives in its own block so that the file is flushed and closed before admesh opens
    // it.
    std::ofstream out(stl);
    out << "solid part\n";
    for (int f = 0; f < facets; ++f) {
      int count = 0;
      znq_shared_array<int> fins;
      ASSERT_EQ(t->GetFacetFins(f, count, &fins), 0);
      // The zero normal leaves the facet's direction to the order of its vertices, which is the
      // order of its fins.
      out << " facet normal 0 0 0\n  outer loop\n";
      for (int k = 0; k < 3; ++k) {
        int a = 0, b = 0, at = 0;
        t->GetFinVertices(fins[k], a, b);
        // Only the start of each fin is written, since its end is the start of the next. Going
        // through the welded point gives neighbouring facets identical coordinates, so their
        // common edges match exactly.
        t->GetVertexPointIndex(a, at);
        CVector3 p;
        t->GetPoint(at, p);
        // Seventeen significant digits are enough to bring a double back unchanged from text.
        out << "   vertex " << std::setprecision(17) << p[0] << " " << p[1] << " " << p[2] << "\n";
      }
      out << "  endloop\n endfacet\n";
    }
    out << "endsolid part\n";
  }
  const auto report = dir / "report.txt";
  ASSERT_EQ(std::system(("admesh '" + stl.string() + "' > '" + report.string() + "' 2>&1").c_str()), 0);
  std::ifstream in(report);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  // The pattern takes the first number after the colon, which in admesh's report is the count
  // before any repair. Zero means that the facets already met edge to edge as written.
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Total disconnected facets\s*:\s*(\d+))")));
  EXPECT_EQ(m[1], "0");
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Number of parts\s*:\s*(\d+))")));
  EXPECT_EQ(m[1], "1");
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Backwards edges\s*:\s*(\d+))")));
  EXPECT_EQ(m[1], "0");
  // A failed ASSERT above returns before this point, so the STL and the report then stay on disk
  // for a look.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brepsa_test

namespace brepsa_test {
namespace {

// Adds up the triangle areas of each face and compares them with the area the face itself reports.
// This shows whether GetFaceFacets assigns facets to the right face, which a comparison of totals
// would not.
TEST_F(BrepsaTest, FacetsOfEachFaceCoverItsArea) {
  auto plate = Box(0, 0, 0, 40, 30, 10);
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> results;
  BooleanOptions options;
  options.kind = 1;
  int error = 0;
  ASSERT_EQ(plate->Boolean(options, {Cylinder(0, 0, -1, 0, 0, 1, 6, 12)}, error, results), 0);
  ASSERT_EQ(results.size(), 1u);
  auto t = Tessellated(results[0]);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  results[0]->GetFaces(faces);
  for (auto& f : faces) {
    double area = 0;
    f->GetArea(area);
    int count = 0;
    znq_shared_array<int> facets;
    ASSERT_EQ(t->GetFaceFacets(f, count, &facets), 0);
    double sum = 0;
    for (int facet : facets) {
      int n = 0;
      znq_shared_array<int> fins;
      t->GetFacetFins(facet, n, &fins);
      CVector3 p[3];
      for (int k = 0; k < 3; ++k) {
        int a = 0, b = 0;
        t->GetFinVertices(fins[k], a, b);
        t->GetVertexPoint(a, p[k]);
      }
      const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      // The cross product of two edges from the same corner has twice the triangle's area as its
      // length, hence the factor 0.5 below.
      const double c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      sum += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    // The margin is relative because flat facets only approximate the round wall and rim. A circle
    // cut into 24 chords, for example, gives a wall about 0.3% too small, well inside the 1%.
    EXPECT_NEAR(sum, area, area * 0.01) << "face area " << area;
  }
}

}  // namespace
}  // namespace brepsa_test
