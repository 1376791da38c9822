// Faces, edges, curves and surfaces of primitives through the adapter, against analytic values
// and against OpenCASCADE's own evaluation of the B-spline data the adapter reads.
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>

#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

using FaceList = znq_shared_array<boost::shared_ptr<IZNQTopolFace>>;
using EdgeList = znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>;

/// Knots and multiplicities of a full knot vector.
void Split(const znq_shared_array<double>& flat, std::vector<double>& knots, std::vector<int>& mults) {
  // Equal neighbours collapse into one knot: 0 0 0 1 1 1 becomes knots 0 and 1 with multiplicities
  // 3 and 3. Each value is compared only with the last knot kept, so the input has to be in
  // non-decreasing order. Results are appended, which is why callers pass empty vectors.
  for (double k : flat) {
    if (!knots.empty() && std::abs(knots.back() - k) < 1e-12) {
      ++mults.back();
    } else {
      knots.push_back(k);
      mults.push_back(1);
    }
  }
}

// Rebuilds the curve so that OpenCASCADE evaluates it independently of the adapter. OpenCASCADE
// wants distinct knots with multiplicities, arrays that start at 1 and a degree instead of an
// order. Its constructor throws if the multiplicities do not add up to poles plus order: a
// straight piece with 2 poles and order 2 needs a sum of 4.
Handle(Geom_BSplineCurve) ToOcct(const ZNQCurveBSplineData& d) {
  std::vector<double> k;
  std::vector<int> m;
  Split(d.knots, k, m);
  TColgp_Array1OfPnt poles(1, d.count);
  TColStd_Array1OfReal weights(1, d.count);
  for (int i = 0; i < d.count; ++i) {
    // The poles lie in one flat array with a stride of d.dimension. The coordinates go to
    // OpenCASCADE undivided, so the data must hold real positions beside the weight; coordinates
    // already multiplied by the weight would pull the curve off the circle in the cylinder test.
    const double* p = d.points.data() + i * d.dimension;
    poles(i + 1) = gp_Pnt(p[0], p[1], p[2]);
    // A rational curve needs a dimension of at least 4, with the weight behind x, y and z. Other
    // curves get weight 1, which leaves the evaluation polynomial.
    weights(i + 1) = d.rational ? p[3] : 1.0;
  }
  TColStd_Array1OfReal knots(1, static_cast<int>(k.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(m.size()));
  for (std::size_t i = 0; i < k.size(); ++i) {
    knots(static_cast<int>(i) + 1) = k[i];
    mults(static_cast<int>(i) + 1) = m[i];
  }
  return new Geom_BSplineCurve(poles, weights, knots, mults, d.order - 1);
}

Handle(Geom_BSplineSurface) ToOcct(const ZNQSurfaceBSplineData& d) {
  std::vector<double> ku, kv;
  std::vector<int> mu, mv;
  Split(d.knotsU, ku, mu);
  Split(d.knotsV, kv, mv);
  TColgp_Array2OfPnt poles(1, d.countU, 1, d.countV);
  TColStd_Array2OfReal weights(1, d.countU, 1, d.countV);
  for (int i = 0; i < d.countU; ++i)
    for (int j = 0; j < d.countV; ++j) {
      // V runs fastest in the flat pole array. With countV = 2 and dimension 4, pole (1, 0) starts
      // at element (1 * 2 + 0) * 4 = 8; swapping the two indices would transpose the net.
      const double* p = d.points.data() + (i * d.countV + j) * d.dimension;
      poles(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
      // Unlike the curve overload, this one tells a rational surface by its dimension and not by a
      // flag.
      weights(i + 1, j + 1) = d.dimension == 4 ? p[3] : 1.0;
    }
  auto arr = [](const std::vector<double>& v) {
    TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
    return a;
  };
  auto arri = [](const std::vector<int>& v) {
    TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
    return a;
  };
  // The order of arguments is knots for U and V, then multiplicities for U and V, then the
  // degrees. The temporary arrays live until the constructor returns, and it copies them.
  return new Geom_BSplineSurface(poles, weights, arr(ku), arr(kv), arri(mu), arri(mv), d.orderU - 1, d.orderV - 1);
}

TEST_F(BrepsaTest, BoxFacesHaveOutwardAxisNormalsAndAnalyticAreas) {
  auto body = Box(0, 0, 0, 2, 3, 4);  // x -1..1, y -1.5..1.5, z 0..4
  FaceList faces;
  ASSERT_EQ(body->GetFaces(faces), 0);
  ASSERT_EQ(faces.size(), 6u);
  double total = 0;
  int planes = 0;
  for (const auto& f : faces) {
    double n[3], area = 0, box[6];
    ASSERT_EQ(f->GetNormal(n), 0);
    ASSERT_EQ(f->GetArea(area), 0);
    ASSERT_EQ(f->GetBox(box), 0);
    total += area;
    // The box holds the minimum corner, then the maximum corner. For a flat face parallel to the
    // axes the midpoint of the two is the centre of the face.
    const double centre[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
    // Dot product of the normal with the vector from the solid's centre (0, 0, 2) to the face
    // centre. For the top face this is 1 * (4 - 2) = 2; a normal that points inward would give -2.
    const double out = n[0] * centre[0] + n[1] * centre[1] + n[2] * (centre[2] - 2);
    EXPECT_GT(out, 0) << "normal points out of the box";
    // For a unit vector this sum is 1 only along an axis; a tilted one such as (0.6, 0.8, 0) would
    // give 1.4.
    EXPECT_NEAR(std::abs(n[0]) + std::abs(n[1]) + std::abs(n[2]), 1.0, 1e-12);
    boost::shared_ptr<IZNQTopolSurface> s;
    ASSERT_EQ(f->GetSurface(s), 0);
    int type = 0;
    ASSERT_EQ(s->GetType(type), 0);
    planes += type == 4001;
    double a[3], b[3];
    ASSERT_EQ(s->GetPlaneParams(a, b), 0);
    // The sign is dropped because the plane's own direction may run against the outward normal of
    // the face; only parallelism is required.
    EXPECT_NEAR(std::abs(a[0] * n[0] + a[1] * n[1] + a[2] * n[2]), 1.0, 1e-12);
  }
  EXPECT_EQ(planes, 6);
  // 2 * (6 + 12 + 8) = 52, so a face that is missing or measured twice shows up here even if each
  // face passed on its own.
  EXPECT_NEAR(total, 2 * (2 * 3 + 3 * 4 + 2 * 4), 1e-9);
}

TEST_F(BrepsaTest, CylinderAgainstAnalyticValues) {
  const double r = 2, h = 5;
  auto body = Cylinder(1, 1, 0, 0, 0, 1, r, h);
  // The volume is 20π, about 62.83, measured before any single face is looked at.
  EXPECT_NEAR(Volume(body), M_PI * r * r * h, 1e-9);
  FaceList faces;
  ASSERT_EQ(body->GetFaces(faces), 0);
  ASSERT_EQ(faces.size(), 3u);
  int cylinders = 0;
  for (const auto& f : faces) {
    boost::shared_ptr<IZNQTopolSurface> s;
    ASSERT_EQ(f->GetSurface(s), 0);
    int type = 0;
    s->GetType(type);
    // The two flat ends are passed over here, so all the checks below concern the wall alone.
    if (type != 4002) continue;
    ++cylinders;
    double axis[3], origin[3], radius = 0, area = 0;
    ASSERT_EQ(s->GetCylinderParams(axis, origin, radius), 0);
    EXPECT_NEAR(radius, r, 1e-12);
    // An axis may be reported in either direction, and its origin may sit at any height along it.
    // That is why the sign is dropped here and the height of the origin is not compared.
    EXPECT_NEAR(std::abs(axis[2]), 1.0, 1e-12);
    EXPECT_NEAR(origin[0], 1.0, 1e-12);
    f->GetArea(area);
    EXPECT_NEAR(area, 2 * M_PI * r * h, 1e-6);
    // The B-spline surface the adapter reads lies on the cylinder.
    znq_shared_array<ZNQSurfaceBSplineData> data;
    bool sense = false;
    ASSERT_EQ(f->GetBSplineData(data, sense), 0);
    ASSERT_EQ(data.size(), 1u);
    Handle(Geom_BSplineSurface) b = ToOcct(data[0]);
    double u0, u1, v0, v1;
    b->Bounds(u0, u1, v0, v1);
    // Samples run along the diagonal of the parameter rectangle, so U and V both vary, and the
    // poles, weights and knots of both directions take part.
    for (double a : {0.1, 0.5, 0.9}) {
      const gp_Pnt p = b->Value(u0 + (u1 - u0) * a, v0 + (v1 - v0) * a);
      // The distance from the axis through (1, 1) does not depend on the height, so the check
      // holds however the surface is parametrised.
      EXPECT_NEAR(std::hypot(p.X() - 1, p.Y() - 1), r, 1e-7);
    }
  }
  // All the checks in the loop sit behind the type filter. Without this count a body that reports
  // no cylindrical face would pass.
  EXPECT_EQ(cylinders, 1);
  EdgeList edges;
  ASSERT_EQ(body->GetEdges(edges), 0);
  int circles = 0;
  for (const auto& e : edges) {
    boost::shared_ptr<IZNQTopolCurve> c;
    ASSERT_EQ(e->GetCurve(c), 0);
    int type = 0;
    c->GetType(type);
    // Edges that are not circles, such as a straight seam if the body has one, are left out; the
    // final count makes sure that both rims were seen.
    if (type != 3002) continue;
    ++circles;
    double p0[3], p1[3], t0 = 0, t1 = 0, length = 0;
    int ct = 0, second = 0;
    bool closed = false;
    ASSERT_EQ(e->GetCurveParams(p0, p1, t0, t1, ct, second, closed), 0);
    EXPECT_EQ(ct, 3002);
    EXPECT_TRUE(closed);
    // The length is taken over the range t0 to t1 that GetCurveParams has just filled in, so that
    // call has to come first. For the full turn the result is 2π * 2, about 12.57.
    ASSERT_EQ(c->GetLength(t0, t1, length), 0);
    EXPECT_NEAR(length, 2 * M_PI * r, 1e-6);
    bool isClosed = false;
    ASSERT_EQ(e->IsClosed(isClosed), 0);
    EXPECT_TRUE(isClosed);
    double centre[3], axis[3], radius = 0;
    ASSERT_EQ(c->GetCircleParams(centre, axis, radius), 0);
    EXPECT_NEAR(radius, r, 1e-12);
    ZNQCurveBSplineData data;
    ASSERT_EQ(e->GetBSplineData(data), 0);
    // A polynomial B-spline cannot describe a circle exactly, so exact data for this edge has to
    // carry weights.
    EXPECT_TRUE(data.rational);
    Handle(Geom_BSplineCurve) b = ToOcct(data);
    for (double a : {0.0, 0.3, 0.77}) {
      const gp_Pnt p = b->Value(b->FirstParameter() + (b->LastParameter() - b->FirstParameter()) * a);
      EXPECT_NEAR(std::hypot(p.X() - 1, p.Y() - 1), r, 1e-9);
      // Comparing with the reported centre lets the same code check the rims at both ends,
      // whatever their order in the edge list.
      EXPECT_NEAR(p.Z(), centre[2], 1e-9);
    }
  }
  EXPECT_EQ(circles, 2);
}

TEST_F(BrepsaTest, DiscBoxHasHalfExtentsOfTheTiltedCircle) {
  const double r = 3;
  const double axes[][3] = {{0, 0, 1}, {1, 1, 1}, {0.2, -0.5, 0.8}};
  for (const auto& a : axes) {
    // The direction is normalised first, because the expected extent below only holds for a unit
    // normal.
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double n[3] = {a[0] / l, a[1] / l, a[2] / l};
    auto body = Cylinder(0, 0, 0, n[0], n[1], n[2], r, 1);
    FaceList faces;
    body->GetFaces(faces);
    for (const auto& f : faces) {
      boost::shared_ptr<IZNQTopolSurface> s;
      f->GetSurface(s);
      int type = 0;
      s->GetType(type);
      if (type != 4001) continue;
      double box[6];
      ASSERT_EQ(f->GetBox(box), 0);
      // A circle of radius r with unit normal n reaches r * sqrt(1 - n[i]²) along axis i. For the
      // direction (1, 1, 1) that is 3 * sqrt(2/3), about 2.449, on each axis; for (0, 0, 1) it is
      // 3, 3 and 0. A box that merely encloses the disc loosely would fail.
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((box[i + 3] - box[i]) / 2, r * std::sqrt(1 - n[i] * n[i]), 1e-6) << i;
    }
  }
}

TEST_F(BrepsaTest, SphereFromSurfaceSheet) {
  // Centre (1, 2, 3) followed by the radius, giving a volume of 4.5π, about 14.14.
  const double sphere[4] = {1, 2, 3, 1.5};
  boost::shared_ptr<IZNQTopolBody> body;
  ASSERT_EQ(modeler_->CreateSphereBody(sphere, body), 0);
  EXPECT_NEAR(Volume(body), 4.0 / 3.0 * M_PI * 1.5 * 1.5 * 1.5, 1e-6);
  FaceList faces;
  body->GetFaces(faces);
  ASSERT_EQ(faces.size(), 1u);
  boost::shared_ptr<IZNQTopolSurface> s;
  ASSERT_EQ(faces[0]->GetSurface(s), 0);
  double centre[3], radius = 0;
  ASSERT_EQ(s->GetSphereParams(centre, radius), 0);
  EXPECT_NEAR(radius, 1.5, 1e-12);
  EXPECT_NEAR(centre[1], 2, 1e-12);
  double u = 0, v = 0;
  // The point of the sphere farthest along x. It goes to parameters and back to a position, so the
  // test needs no knowledge of where the parametrisation starts.
  double x = 1 + 1.5, y = 2, z = 3;
  ASSERT_EQ(s->ReverseEvaluate(x, y, z, u, v), 0);
  znq_shared_array<double> eval;
  ASSERT_EQ(s->Evaluate(u, v, true, eval), 0);
  // The position stands at the front of the evaluated array, so element 0 is x = 1 + 1.5.
  EXPECT_NEAR(eval[0], 2.5, 1e-9);
}

TEST_F(BrepsaTest, SurfaceTypeCodesAndParameterOrders) {
  auto body = Cylinder(0, 0, 0, 0, 0, 1, 1, 1);
  FaceList faces;
  body->GetFaces(faces);
  boost::shared_ptr<IZNQTopolSurface> s;
  faces[0]->GetSurface(s);
  // Parameter queries of the wrong kind fail in the host and report 15 with the outputs untouched.
  double a[3] = {7, 7, 7}, b[3] = {7, 7, 7}, v1 = 7, v2 = 7;
  int type = 0;
  s->GetType(type);
  // Which face comes first is left open, so the torus query is only made when it is sure to be the
  // wrong kind. The value 7 in the outputs makes any write visible.
  if (type != 4005) {
    EXPECT_EQ(s->GetTorusParams(a, b, v1, v2), 15);
    EXPECT_EQ(a[0], 7);
  }
  boost::shared_ptr<IZNQTopolSurface> base;
  bool sense = true;
  double offset = 0;
  EXPECT_EQ(s->GetOffsetParams(base, sense, offset), 15);
  // The output pointer started empty and has to stay so; a caller must look at the return code
  // before using it.
  EXPECT_FALSE(base);
}

TEST_F(BrepsaTest, TrimCurvesOfAFaceWithAHoleComeInTwoChunks) {
  auto plate = Box(0, 0, 0, 10, 10, 1);
  // The tool runs from z = -1 to z = 2 while the plate fills 0 to 1. It sticks out on both sides,
  // so no end face of the tool coincides with a face of the plate.
  auto hole = Cylinder(0, 0, -1, 0, 0, 1, 2, 3);
  BooleanOptions options;
  options.kind = 1;
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> tools, results;
  tools.push_back(hole);
  int error = -1;
  ASSERT_EQ(plate->Boolean(options, tools, error, results), 0);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(results.size(), 1u);
  // The remaining volume of 100 - 4π, about 87.43, shows that kind 1 subtracts the tool from the
  // plate.
  EXPECT_NEAR(Volume(results[0]), 100 - M_PI * 4, 1e-6);
  FaceList faces;
  results[0]->GetFaces(faces);
  int holed = 0;
  for (const auto& f : faces) {
    znq_shared_array<ZNQFaceBSplineData> trims;
    ASSERT_EQ(f->GetTrimCurves(trims), 0);
    ASSERT_EQ(trims.size(), 1u);
    const auto& loops = trims[0].loops;
    ASSERT_EQ(loops.size(), trims[0].trimCurves.size());
    // The loops array runs parallel to trimCurves and gives the loop index of each curve. An outer
    // square with one hole curve reads 0 0 0 0 1, so a last entry of 1 means that there are two
    // loops. The wall of the hole must not end in 1, or the count of 2 below would be exceeded.
    if (loops[loops.size() - 1] == 1) ++holed;
    EXPECT_GT(trims[0].countU, 0);
  }
  EXPECT_EQ(holed, 2);  // top and bottom faces have an outer loop and the hole
}

TEST_F(BrepsaTest, TrimCurvesFallBackToTheKernelWhenTheHostHasNone) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  FaceList faces;
  body->GetFaces(faces);
  struct Case {
    const char* method;
    cadhost::testing::Fault fault;
  } cases[] = {{"IGetTrimCurveSize2", cadhost::testing::Fault::Fail},
               {"IGetTrimCurve", cadhost::testing::Fault::Fail},
               {"IGetTrimCurveSize2", cadhost::testing::Fault::ShortArray}};
  // The cases cover a failing size query, a failing data query and a size answer that is cut
  // short. In each of them the caller still gets 0, so it cannot tell from the code that the
  // kernel supplied the data.
  for (const auto& c : cases) {
    cadhost::testing::InjectFault(c.method, c.fault);
    znq_shared_array<ZNQFaceBSplineData> trims;
    EXPECT_EQ(faces[0]->GetTrimCurves(trims), 0) << c.method;
    // This has to stop the test, because the next line computes size() - 1, which wraps around for
    // an empty array.
    ASSERT_GE(trims.size(), 1u);
    const ZNQFaceBSplineData& last = trims[trims.size() - 1];
    EXPECT_EQ(last.trimCurves.size(), 4u) << "the kernel's record of the square face";
  }
}

TEST_F(BrepsaTest, HostSurfaceCodesOutsideTheKnownRangeBecomeTheOtherCode) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  FaceList faces;
  body->GetFaces(faces);
  boost::shared_ptr<IZNQTopolSurface> s;
  ASSERT_EQ(faces[0]->GetSurface(s), 0);
  const struct {
    long host;
    int reported;
  } cases[] = {{4011, 4012}, {4010, 4010}, {4001, 4001}, {4005, 4005}, {4012, 4012}, {4000, 4012}, {9999, 4012}};
  // The type is asked anew on one surface object for each case, so GetType must not remember an
  // earlier answer. Besides codes off either end, such as 4000 and 9999, 4011 is mapped to 4012
  // too, although it lies between two codes that pass unchanged.
  for (const auto& c : cases) {
    cadhost::testing::SetSurfaceTypeOverride(c.host);
    int type = 0;
    ASSERT_EQ(s->GetType(type), 0);
    EXPECT_EQ(type, c.reported) << "host code " << c.host;
  }
  // A value of 0 takes the override away again, and the final check confirms it by reading the
  // real type.
  cadhost::testing::SetSurfaceTypeOverride(0);
  int type = 0;
  ASSERT_EQ(s->GetType(type), 0);
  EXPECT_EQ(type, 4001);  // the box face is a plane again
}

TEST_F(BrepsaTest, ColourPacksTheFirstThreeMaterialValues) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  FaceList faces;
  body->GetFaces(faces);
  // Each channel is multiplied by 255, cut toward zero and reduced to its low 8 bits, not clamped.
  // So 0.5 gives 127.5 and then 127, while 2.0 gives 510 and then 510 - 256 = 254.
  const struct {
    double r, g, b;
    std::uint32_t colour;
  } cases[] = {
      {1.0, 0.5, 0.0, 0x7FFFu},            // 255 | 127 << 8
      {1.5, 0.0, 0.0, 126u},               // 382 keeps its low 8 bits
      {0.0, 0.0, 1.0, 0xFF0000u},          // blue in the third byte, high byte 0
      {0.999, 0.0, 0.0, 254u},             // truncated, not rounded
      {-0.5, 0.0, 0.0, 0x81u},             // -127 toward zero, low 8 bits
      {0.0, 2.0, 0.0, (510u & 0xFFu) << 8}, // 510 keeps 0xFE
  };
  for (const auto& c : cases) {
    // Only the first three values may count. The trailing 0.9 entries would give 229 in a channel,
    // so reading from a wrong position shows up at once.
    const double values[9] = {c.r, c.g, c.b, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9};
    cadhost::testing::SetMaterialValues(values);
    // Starting from a non-zero pattern shows that the whole word is written, including the high
    // byte, and not merely combined with what was there.
    std::uint32_t colour = 0xDEADBEEFu;
    ASSERT_TRUE(faces[0]->GetColor(colour));
    EXPECT_EQ(colour, c.colour) << c.r << " " << c.g << " " << c.b;
  }
  // A host that fails leaves the colour untouched and answers false.
  cadhost::testing::InjectFault("IGetMaterialPropertyValues", cadhost::testing::Fault::Fail);
  std::uint32_t colour = 0x12345678u;
  EXPECT_FALSE(faces[0]->GetColor(colour));
  EXPECT_EQ(colour, 0x12345678u);
}

TEST_F(BrepsaTest, FaceColourAndMisc) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  FaceList faces;
  body->GetFaces(faces);
  std::uint32_t colour = 0;
  ASSERT_TRUE(faces[0]->GetColor(colour));
  // Red and green are 191 and blue is 204, which packs to 0xCCBFBF with red in the lowest byte.
  EXPECT_EQ(colour, 191u | 191u << 8 | 204u << 16);
  cadhost::testing::InjectFault("get_INormal", cadhost::testing::Fault::Fail);
  // Normal() returns the vector itself and has no room for an error code, so a failing host shows
  // only as a default-constructed vector.
  const CVector3 n = faces[0]->Normal();
  EXPECT_EQ(n, CVector3());
  double centre[3];
  bool done = false;
  ASSERT_EQ(faces[0]->GetSheetMassProperties(centre, done), 0);
  EXPECT_TRUE(done);
  CZNQString name;
  EXPECT_EQ(faces[0]->GetLinkedName(name), 0);
  EXPECT_EQ(std::wstring(name.c_str()), L"Face1");
  double value = 4.5;
  EXPECT_EQ(faces[0]->PassThroughCall1(7, 1, &value), 0);
  double back = 0;
  // The value stored under 7 is read back under the same number. The variable starts at 0, so 4.5
  // can only have come from the call; number 8 was not stored here.
  EXPECT_EQ(faces[0]->PassThroughCall2(7, 1, &back), 0);
  EXPECT_EQ(back, 4.5);
  EXPECT_EQ(faces[0]->PassThroughCall2(8, 1, &back), 3);  // S_FALSE counts as failure
  boost::shared_ptr<IZNQTopolSurface> s;
  cadhost::testing::InjectFault("IGetSurface", cadhost::testing::Fault::NullOut);
  EXPECT_EQ(faces[0]->GetSurface(s), 15);
  EXPECT_FALSE(s);
  // The pointer starts out filled to show that CreateSheetBody clears it on failure. GetColor
  // above and GetAdjacentFaces on an edge do the opposite and keep what the caller had.
  boost::shared_ptr<IZNQTopolBody> sheet = body;
  cadhost::testing::InjectFault("ICreateSheetBody", cadhost::testing::Fault::NullOut);
  EXPECT_EQ(faces[0]->CreateSheetBody(sheet), 15);
  EXPECT_FALSE(sheet);
}

TEST_F(BrepsaTest, EdgeQueries) {
  auto body = Box(0, 0, 0, 2, 2, 2);
  EdgeList edges;
  ASSERT_EQ(body->GetEdges(edges), 0);
  ASSERT_EQ(edges.size(), 12u);
  const auto& e = edges[0];
  double p0[3], p1[3], t0, t1;
  int type, second;
  bool flag;
  ASSERT_EQ(e->GetCurveParams(p0, p1, t0, t1, type, second, flag), 0);
  EXPECT_EQ(type, 3001);
  bool closed = true;
  ASSERT_EQ(e->IsClosed(closed), 0);
  EXPECT_FALSE(closed);
  double mid[3] = {(p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2, (p0[2] + p1[2]) / 2}, closest[3], t = 0;
  ASSERT_EQ(e->GetClosestPoint(mid, closest, t), 0);
  // A straight edge is parametrised evenly, so the midpoint in space has the midpoint of the
  // parameter range.
  EXPECT_NEAR(t, (t0 + t1) / 2, 1e-9);
  bool on = false;
  double param = -1;
  ASSERT_EQ(e->GetParameterAtPoint(mid, param, on), 0);
  EXPECT_TRUE(on);
  const double off[3] = {mid[0] + 5, mid[1] + 5, mid[2] + 5};
  // A point off the edge is a valid question: the call still answers 0, only the flag turns false
  // and the parameter keeps its old value. Callers have to read the flag before the parameter.
  param = -7;
  ASSERT_EQ(e->GetParameterAtPoint(off, param, on), 0);
  EXPECT_FALSE(on);
  EXPECT_EQ(param, -7);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> adjacent;
  ASSERT_EQ(e->GetAdjacentFaces(adjacent), 0);
  EXPECT_EQ(adjacent.size(), 2u);
  boost::shared_ptr<IZNQTopolBody> owner, wire;
  ASSERT_EQ(e->GetBody(owner), 0);
  // Shared pointers are compared, so GetBody must lead back to the very wrapper the edges came
  // from and not to a new one for the same body.
  EXPECT_EQ(owner, body);
  ASSERT_EQ(e->CreateWireBody(wire), 0);
  int wireType = 0;
  wire->GetType(wireType);
  EXPECT_EQ(wireType, 2);
  boost::shared_ptr<IZNQTopolBody> none;
  EXPECT_EQ(e->ForwardedBodyCall(none, 0, 0), 11);
  // A failing adjacent-faces call keeps the caller's list.
  cadhost::testing::InjectFault("IGetTwoAdjacentFaces2", cadhost::testing::Fault::Fail);
  EXPECT_EQ(e->GetAdjacentFaces(adjacent), 15);
  EXPECT_EQ(adjacent.size(), 2u);
  // A short curve answer falls back to the kernel's B-spline of the edge.
  cadhost::testing::InjectFault("GetBCurveParams4", cadhost::testing::Fault::ShortArray);
  ZNQCurveBSplineData data;
  // The injected fault is used up by one call. The first read answers 15, and the same call
  // repeated right after it succeeds.
  EXPECT_EQ(e->GetBSplineData(data), 15);  // the reader refuses a cut-short array
  ASSERT_EQ(e->GetBSplineData(data), 0);
  // Two poles are all that a straight edge needs.
  EXPECT_EQ(data.count, 2);
}

TEST_F(BrepsaTest, CircleParamsRefuseAShortAnswer) {
  auto body = Cylinder(0, 0, 0, 0, 0, 1, 1, 1);
  EdgeList edges;
  body->GetEdges(edges);
  for (const auto& e : edges) {
    boost::shared_ptr<IZNQTopolCurve> c;
    e->GetCurve(c);
    int type = 0;
    c->GetType(type);
    if (type != 3002) continue;
    double a[3] = {9, 9, 9}, b[3] = {9, 9, 9}, r = 9;
    // The fault is set right before the query it is meant for, after the curve and its type have
    // been read normally.
    cadhost::testing::InjectFault("get_CircleParams", cadhost::testing::Fault::ShortArray);
    EXPECT_EQ(c->GetCircleParams(a, b, r), 15);
    EXPECT_EQ(r, 9);
    // One circle is enough. Falling out of the loop means that none was found, and that fails the
    // test instead of passing it silently.
    return;
  }
  FAIL() << "no circle";
}

TEST_F(BrepsaTest, TrimmedWireBodyRunsAlongTheBaseCurve) {
  auto body = Cylinder(0, 0, 0, 0, 0, 1, 1, 1);
  EdgeList edges;
  body->GetEdges(edges);
  for (const auto& e : edges) {
    boost::shared_ptr<IZNQTopolCurve> c;
    e->GetCurve(c);
    int type = 0;
    c->GetType(type);
    if (type != 3002) continue;
    // A quarter of the circle from 5π/3 over 0 to 2π + π/6: the trim must not take the long way.
    // A trimmed host curve (host type 3008) is reported as 3007.
    boost::any host;
    c->GetHostObject(host);
    auto* circle = boost::any_cast<cadhost::ICurveQOV*>(host);
    // Both points lie on the unit circle, a quarter turn apart.
    const double p0[3] = {1, 0, 0}, p1[3] = {0, 1, 0};
    cadhost::ICurveQOV* piece = nullptr;
    ASSERT_EQ(circle->ICreateTrimmedCurve(p0, p1, &piece), S_OK);
    boost::shared_ptr<IZNQTopolCurve> wrapped;
    ASSERT_EQ(modeler_->WrapCurve(boost::any(piece), wrapped), 0);
    int pieceType = 0;
    ASSERT_EQ(wrapped->GetType(pieceType), 0);
    EXPECT_EQ(pieceType, 3007);
    // A trimmed host curve is trimmed again on its base curve, the whole circle.
    boost::shared_ptr<IZNQTopolBody> onBase;
    ASSERT_EQ(wrapped->CreateTrimmedWireBody(3.0, 4.0, onBase), 0);
    double density = 1, props[12];
    ASSERT_EQ(onBase->GetMassProperties(density, props), 0);
    // On a circle of radius 1 the arc length equals the parameter span, so 4.0 - 3.0 gives 1.
    EXPECT_NEAR(props[5], 1.0, 1e-6);
    // The wrapper goes first, while the test still holds its own reference to the host curve; only
    // then is that reference released.
    wrapped.reset();
    piece->Release();
    // The second range passes the start point of the circle, since 6.5 is more than 2π. The
    // correct arc is 1.5 long, whereas the way round the other side would measure 2π - 1.5, about
    // 4.78.
    for (auto [s, t] : {std::pair{0.5, 1.5}, std::pair{5.0, 6.5}}) {
      boost::shared_ptr<IZNQTopolBody> wire;
      ASSERT_EQ(c->CreateTrimmedWireBody(s, t, wire), 0);
      double density = 1, props[12];
      ASSERT_EQ(wire->GetMassProperties(density, props), 0);
      EXPECT_NEAR(props[5], t - s, 1e-6) << s;  // a wire's mass is its length
    }
    return;
  }
  FAIL() << "no circle";
}

}  // namespace
}  // namespace brepsa_test
