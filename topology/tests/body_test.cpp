// Bodies through the adapter: boxes, mass properties, faces, tags, kernel look-up, transfer.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/runtime/main_thread.h"
#include "topology/internal.h"
#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

// The first three arguments are the centre of the base and the rest are the sizes: x runs 1 ± 1, y
// runs 2 ± 2 and z runs from 3 to 3 + 5. That gives the box {0, 0, 3, 2, 4, 8}, low corner first,
// and the volume 2 * 4 * 5 = 40.
TEST_F(BrepsaTest, BoxBodyHasBoxVolumeAndSixFaces) {
  auto body = Box(1, 2, 3, 2, 4, 5);
  ASSERT_TRUE(body);
  EXPECT_NEAR(Volume(body), 40.0, 1e-9);
  double box[6];
  ASSERT_EQ(body->GetBox(box), 0);
  const double expected[6] = {0, 0, 3, 2, 4, 8};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-7) << i;
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  ASSERT_EQ(body->GetFaces(faces), 0);
  EXPECT_EQ(faces.size(), 6u);
  int type = -1;
  body->GetType(type);
  EXPECT_EQ(type, 1);
}

}  // namespace
}  // namespace brepsa_test

namespace brepsa_test {
namespace {

TEST_F(BrepsaTest, BrokenFaceEnumerationIsNotCached) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  // Two calls of the enumerator succeed and the third fails, so the first list ends after two
  // faces although GetFaces answers 0.
  cadhost::testing::InjectFault("Next", cadhost::testing::Fault::Fail, 2);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  ASSERT_EQ(body->GetFaces(faces), 0);
  EXPECT_EQ(faces.size(), 2u);
  // Six faces now show that the short list was not kept; a cached one would give two again.
  ASSERT_EQ(body->GetFaces(faces), 0);
  EXPECT_EQ(faces.size(), 6u);
}

// Tells cached reads from host reads by making the host fail: a cached answer does not notice the
// fault, a fresh read returns 15.
TEST_F(BrepsaTest, FacesAreReadOnceForATemporaryBodyAndEachTimeForAPartBody) {
  auto temporary = Box(0, 0, 0, 1, 1, 1);
  auto part = Box(3, 0, 0, 1, 1, 1);
  boost::any host;
  part->GetHostObject(host);
  // From here on the host sees this body as part of a document, and its selection id is the name
  // given here.
  ASSERT_TRUE(cadhost::SetPartBody(boost::any_cast<cadhost::IBody2*>(host), L"Body1", L"Part1"));
  CZNQString id;
  ASSERT_EQ(part->GetSelectionId(id), 0);
  EXPECT_EQ(std::wstring(id.c_str()), L"Body1");
  // The number beside each body is how many of the two later reads should fail: none for the
  // temporary body, whose faces come from the cache, and both for the part body.
  for (auto& [body, failures] : {std::pair{temporary, 0}, std::pair{part, 2}}) {
    znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
    body->GetFaces(faces);  // fills the cache (and asks for the selection id)
    // Every read of the host goes through the enumerator: fail it and count the reads.
    cadhost::testing::InjectFault("EnumFaces", cadhost::testing::Fault::Fail, 0, 2);
    const long first = body->GetFaces(faces);
    const long second = body->GetFaces(faces);
    EXPECT_EQ((first == 15) + (second == 15), failures) << failures;
    // The temporary body never reaches the enumerator, so its faults are still waiting and would
    // spoil the part body's first read.
    cadhost::testing::ClearFaults();
  }
}

TEST_F(BrepsaTest, CountsDifferingFromTheCacheDropIt) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  body->GetFaces(faces);
  // The host now reports five faces while six are cached. GetFaceCount passes the five on and
  // takes the difference as a sign that the cache is stale.
  cadhost::testing::InjectFault("GetFaceCount", cadhost::testing::Fault::ShortArray);
  int count = 0;
  ASSERT_EQ(body->GetFaceCount(count), 0);
  EXPECT_EQ(count, 5);
  cadhost::testing::InjectFault("EnumFaces", cadhost::testing::Fault::Fail);
  EXPECT_EQ(body->GetFaces(faces), 15);  // the cache was dropped: the host is asked again
}

// The host may refuse a transform, but cached faces are dropped either way, so the next read goes
// to the host.
TEST_F(BrepsaTest, TransformDropsCachesEvenWhenRefused) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  body->GetFaces(faces);
  CZNQMatrix m;
  m._data[9] = 5;  // a translation along x
  cadhost::testing::InjectFault("ISetXform", cadhost::testing::Fault::Fail);
  EXPECT_EQ(body->Transform(m), 15);
  // With the cache gone, this fault is met at once; a kept cache would answer 0.
  cadhost::testing::InjectFault("EnumFaces", cadhost::testing::Fault::Fail);
  EXPECT_EQ(body->GetFaces(faces), 15);
  ASSERT_EQ(body->Transform(m), 0);
  double box[6];
  body->GetBox(box);
  // The unit box reaches from -0.5 to 0.5 in x, and one move by 5 puts its low side at 4.5. Had
  // the refused transform moved it too, this would be 9.5.
  EXPECT_NEAR(box[0], 4.5, 1e-9);
}

TEST_F(BrepsaTest, BodyMiscellany) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  bool valid = false;
  ASSERT_EQ(body->Check(valid), 0);
  EXPECT_TRUE(valid);
  boost::shared_ptr<IZNQTopolBody> copy;
  ASSERT_EQ(body->Copy(copy), 0);
  EXPECT_NE(copy, body);
  // The host reports success here but hands over no body, and Copy has to turn that into 15.
  cadhost::testing::InjectFault("Copy", cadhost::testing::Fault::NullOut);
  EXPECT_EQ(body->Copy(copy), 15);
  EXPECT_EQ(body->SetTag(4), 0);
  // A body holds one tag at a time from this caller: the 9 replaces the 4, so the list read back
  // has a single entry.
  EXPECT_EQ(body->SetTag(9), 0);
  znq_shared_array<int> tags;
  ASSERT_EQ(body->GetTags(tags), 0);
  EXPECT_EQ(tags.to_vector(), std::vector<int>{9});
  body->RemoveTag();
  body->GetTags(tags);
  EXPECT_TRUE(tags.empty());
  EXPECT_FALSE(body->FlagQuery());
  // Filled with sevens so that a write by the failing GetBox would show.
  double box[6] = {7, 7, 7, 7, 7, 7};
  cadhost::testing::InjectFault("IGetBodyBox", cadhost::testing::Fault::Fail);
  EXPECT_EQ(body->GetBox(box), 15);
  EXPECT_EQ(box[0], 7);
  cadhost::testing::InjectFault("GetSelectionId", cadhost::testing::Fault::False);
  CZNQString id;
  EXPECT_EQ(body->GetSelectionId(id), 15);
  znq_shared_array<boost::shared_ptr<IZNQTopolEdge>> edges;
  cadhost::testing::InjectFault("GetEdgeCount", cadhost::testing::Fault::NullOut);  // answers no count change
  ASSERT_EQ(body->GetEdges(edges), 0);
  EXPECT_EQ(edges.size(), 12u);
}

}  // namespace
}  // namespace brepsa_test

namespace brepsa_test {
namespace {

using BrepsaDeathTest = BrepsaTest;

TEST_F(BrepsaDeathTest, RefusedMainThreadCallCountsAsFailure) {
  // Switching the main-thread service off is for good, so it happens in a child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the threadsafe style the child process runs this test again from its start, so it builds
  // its own box before it reaches the statement below.
  auto body = Box(0, 0, 0, 1, 1, 1);
  // Expectations that fail in the child would not reach the parent, so the exit code carries the
  // verdict: 0 only if the call answered 15, gave no tessellation and logged the refusal. The call
  // runs on a worker thread because the main-thread service is what hands work over from other
  // threads.
  EXPECT_EXIT(
      {
        CZNQ_Utils::DisableExecuteMethodInMainThread();
        ClearLog();
        boost::shared_ptr<IZNQTopolTesselation> t;
        long code = -1;
        std::thread worker([&] { code = body->CreateTessellation(t); });  // off the main thread
        worker.join();
        bool logged = false;
        for (const auto& line : Log()) logged = logged || line == L"1 JQ error: hr return -2147467259.";
        std::exit(code == 15 && !t && logged ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brepsa_test


namespace brepsa_test {
namespace {

// Wraps shape data the way RestoreBody takes it: eight bytes of header, made of the integer 1 and
// the byte count of the data, then the Open CASCADE binary data itself. Tests that call
// ShapeDataCountsFit directly skip those eight bytes.
znq_shared_array<char> BlobOf(const TopoDS_Shape& shape, BinTools_FormatVersion version = BinTools_FormatVersion_CURRENT,
                              bool normals = false) {
  std::ostringstream out;
  // Triangulations are written along if the shape has been meshed; normals are added only on
  // request.
  BinTools::Write(shape, out, Standard_True, normals ? Standard_True : Standard_False, version);
  const std::string bytes = out.str();
  znq_shared_array<char> blob(bytes.size() + 8);
  const std::int32_t header[2] = {1, static_cast<std::int32_t>(bytes.size())};
  std::memcpy(blob.data(), header, 8);
  std::memcpy(blob.data() + 8, bytes.data(), bytes.size());
  return blob;
}

// Expected codes are 1 for a solid, 0 for a sheet, 2 for a wire and 3 for a mixture.
TEST_F(BrepsaTest, BodyTypesOfTheHostMapToTheProductsCodes) {
  BRep_Builder b;
  // A solid and a loose face in one compound fit none of the single kinds, which makes the body
  // general.
  TopoDS_Compound general;
  b.MakeCompound(general);
  b.Add(general, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
  b.Add(general, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(5, 0, 0), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Face());
  struct Case {
    TopoDS_Shape shape;
    int type;
  } cases[] = {
      {BRepPrimAPI_MakeBox(1, 1, 1).Shape(), 1},
      {BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Face(), 0},
      {BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge()).Wire(), 2},
      {general, 3},  // the host's general body
  };
  for (const auto& c : cases) {
    boost::shared_ptr<IZNQTopolBody> body;
    ASSERT_EQ(modeler_->RestoreBody(BlobOf(c.shape), body), 0);
    int type = -1;
    body->GetType(type);
    EXPECT_EQ(type, c.type);
  }
  // A failing host call leaves the type as it was.
  boost::shared_ptr<IZNQTopolBody> body;
  ASSERT_EQ(modeler_->RestoreBody(BlobOf(general), body), 0);
  cadhost::testing::InjectFault("GetType", cadhost::testing::Fault::Fail);
  // A value that is none of the codes, so it shows whether GetType wrote to it.
  int type = 42;
  body->GetType(type);
  EXPECT_EQ(type, 42);
}

// A blob whose shape data keeps triangulations restores; one whose triangulation section claims
// more than its bytes hold is refused before the host sizes anything from the count.
TEST_F(BrepsaTest, TriangulationCountsAreCheckedAgainstTheBlob) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
  // Meshing stores the triangulation in the box itself, so the BlobOf call below writes it out.
  BRepMesh_IncrementalMesh mesh(box, 0.1);
  const znq_shared_array<char> meshed = BlobOf(box);
  const std::string data(meshed.data() + 8, meshed.size() - 8);
  const auto section = data.rfind("Triangulations ");
  ASSERT_NE(section, std::string::npos);
  // The compared text is 17 characters long, newline included. A count of zero would mean the mesh
  // was not written, and the checks below would prove nothing about triangulations.
  ASSERT_NE(data.compare(section, 17, "Triangulations 0\n"), 0) << "the mesh is in the blob";
  EXPECT_TRUE(brepsa::ShapeDataCountsFit(data.data(), data.size()));
  boost::shared_ptr<IZNQTopolBody> body;
  EXPECT_EQ(modeler_->RestoreBody(meshed, body), 0);
  EXPECT_TRUE(body);

  // No triangulation, then a section that says five: its records would be the bytes after it.
  const znq_shared_array<char> plain = BlobOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  std::string bytes(plain.data() + 8, plain.size() - 8);
  const auto at = bytes.rfind("Triangulations 0\n");
  ASSERT_NE(at, std::string::npos);
  // "Triangulations " has 15 characters, so this is the digit of the count. Changing one digit for
  // another keeps the length, and the header copied from the plain blob still states the right
  // size.
  bytes[at + 15] = '5';
  EXPECT_FALSE(brepsa::ShapeDataCountsFit(bytes.data(), bytes.size()));
  znq_shared_array<char> damaged(bytes.size() + 8);
  std::memcpy(damaged.data(), plain.data(), 8);
  std::memcpy(damaged.data() + 8, bytes.data(), bytes.size());
  boost::shared_ptr<IZNQTopolBody> refused;
  // 11 is the refusal of the blob's contents, as opposed to 15 for a host call that fails.
  EXPECT_EQ(modeler_->RestoreBody(damaged, refused), 11);
  EXPECT_FALSE(refused);
}

// Every kind of geometry, mesh, location and shape the host writes, in each of its forms, is
// walked to its end.
TEST_F(BrepsaTest, ShapeDataOfEveryGeometryKindFits) {
  // A curved grid of 4 by 4 points gives a true B-spline surface; Open CASCADE arrays here count
  // from 1.
  TColgp_Array2OfPnt grid(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) grid(i, j) = gp_Pnt(i, j, std::sin(i * j * 0.3));
  const Handle(Geom_BSplineSurface) spline = GeomAPI_PointsToBSplineSurface(grid).Surface();
  TColgp_Array1OfPnt points(1, 5);
  // The points run from x = 2.1 at z = 1 to x = 4.5 at z = 5, so the profile to be revolved stays
  // clear of the z axis.
  for (int i = 1; i <= 5; ++i) points(i) = gp_Pnt(2 + 0.1 * i * i, 0, i);
  const Handle(Geom_BSplineCurve) profile = GeomAPI_PointsToBSpline(points).Curve();
  const TopoDS_Edge profileEdge = BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(profile)).Edge();
  TColgp_Array1OfPnt bezierPoles(1, 3);
  bezierPoles(1) = gp_Pnt(0, 0, 0);
  bezierPoles(2) = gp_Pnt(1, 2, 0);
  bezierPoles(3) = gp_Pnt(2, 0, 0);
  TColStd_Array1OfReal weights(1, 3);
  weights.Init(1);
  // One weight has to differ: with equal weights Open CASCADE treats the curve as not rational and
  // would write no weights.
  weights(2) = 2;
  const TopoDS_Edge bezierEdge = BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(new Geom_BezierCurve(bezierPoles, weights))).Edge();
  TopoDS_Edge freeEdge = BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(new Geom_Circle(gp_Ax2(), 3))).Edge();
  BRepMesh_IncrementalMesh edgeMesh(freeEdge, 0.05);  // a free edge keeps its polygon
  const TopoDS_Face offset = BRepBuilderAPI_MakeFace(
      new Geom_OffsetSurface(new Geom_RectangularTrimmedSurface(new Geom_Plane(gp_Pln()), 0., 1., 0., 1.), 0.5), 1e-7).Face();
  gp_Trsf move, turn;
  move.SetTranslation(gp_Vec(5, 0, 0));
  turn.SetRotation(gp_Ax1(gp_Pnt(), gp_Dir(0, 0, 1)), 0.3);
  TopoDS_Shape meshed = BRepPrimAPI_MakeSphere(2).Shape();
  BRepMesh_IncrementalMesh mesh(meshed, 0.1);
  // A seam between a face and itself: its continuity, and polygons on a closed triangulation.
  TopoDS_Shape seamed = BRepPrimAPI_MakeCylinder(1, 2).Shape();
  // Records the continuity across the seam edge; without it the blob would hold no such entry for
  // the walk to pass.
  BRepLib::EncodeRegularity(seamed);
  BRepMesh_IncrementalMesh seamMesh(seamed, 0.1);
  // A face of a triangulation alone, whose normals the newest form keeps.
  TColgp_Array1OfPnt corners(1, 3);
  corners(1) = gp_Pnt(0, 0, 0);
  corners(2) = gp_Pnt(1, 0, 0);
  corners(3) = gp_Pnt(0, 1, 0);
  Poly_Array1OfTriangle triangle(1, 1);
  triangle(1) = Poly_Triangle(1, 2, 3);
  Handle(Poly_Triangulation) triangulation = new Poly_Triangulation(corners, triangle);
  triangulation->AddNormals();
  for (int i = 1; i <= 3; ++i) triangulation->SetNormal(i, gp_Dir(0, 0, 1));
  TopoDS_Face meshOnly;
  // This face has no surface, so its record leads to the triangulation alone.
  BRep_Builder().MakeFace(meshOnly, triangulation);
  BRep_Builder b;
  TopoDS_Compound nested;
  b.MakeCompound(nested);
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
  // The three children need three kinds of location: a single move, a product of a move and a
  // turn, and a turn raised to the third power.
  b.Add(nested, box.Moved(TopLoc_Location(move)));
  b.Add(nested, box.Moved(TopLoc_Location(move)).Moved(TopLoc_Location(turn)));
  b.Add(nested, box.Moved(TopLoc_Location(turn).Powered(3)));
  const struct {
    const char* what;
    TopoDS_Shape shape;
  } cases[] = {
      {"cylinder", BRepPrimAPI_MakeCylinder(1, 2).Shape()},
      {"cone", BRepPrimAPI_MakeCone(2, 1, 3).Shape()},
      {"torus", BRepPrimAPI_MakeTorus(3, 1).Shape()},
      {"meshed sphere", meshed},
      {"meshed cylinder with its seam's continuity", seamed},
      {"triangulation alone", meshOnly},
      {"B-spline face", BRepBuilderAPI_MakeFace(spline, 1e-7).Face()},
      {"revolved B-spline", BRepPrimAPI_MakeRevol(profileEdge, gp_Ax1(gp_Pnt(), gp_Dir(0, 0, 1))).Shape()},
      {"extruded Bezier", BRepPrimAPI_MakePrism(bezierEdge, gp_Vec(0, 0, 1)).Shape()},
      {"trimmed offset plane", offset},
      {"edge polygon", freeEdge},
      {"chained locations", nested},
  };
  // The format versions differ in which fields they write, so a walk that is right for one can
  // lose its place in another.
  for (const auto& c : cases)
    for (int form = BinTools_FormatVersion_LOWER; form <= BinTools_FormatVersion_UPPER; ++form) {
      const znq_shared_array<char> blob = BlobOf(c.shape, static_cast<BinTools_FormatVersion>(form));
      EXPECT_TRUE(brepsa::ShapeDataCountsFit(blob.data() + 8, blob.size() - 8)) << c.what << ", form " << form;
      boost::shared_ptr<IZNQTopolBody> body;
      // Asks only that the blob is not refused for its contents. Whether the host makes a body of
      // something like a lone edge is left open.
      EXPECT_NE(modeler_->RestoreBody(blob, body), 11) << c.what << ", form " << form;
    }
  // A second pass with normals switched on, which makes the triangulation records longer; the
  // current form is enough for it.
  for (const auto& c : cases) {
    const znq_shared_array<char> blob = BlobOf(c.shape, BinTools_FormatVersion_CURRENT, true);
    EXPECT_TRUE(brepsa::ShapeDataCountsFit(blob.data() + 8, blob.size() - 8)) << c.what << ", with normals";
  }
}

// Shape data whose later sections claim more than their bytes hold (or nest and multiply past
// what the host writes) is refused before the host reads it: a box's data with one record put in
// front of a section.
TEST_F(BrepsaTest, ShapeDataCountsBeyondTheirBytesAreRefusedInEverySection) {
  // A valid blob is the starting point, and the assertion below makes sure that later refusals
  // come from the inserted record.
  const znq_shared_array<char> plain = BlobOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  const std::string data(plain.data() + 8, plain.size() - 8);
  ASSERT_TRUE(brepsa::ShapeDataCountsFit(data.data(), data.size()));
  // Writes the integer low byte first on whatever machine runs the test, as the shape data
  // expects.
  auto i32 = [](std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
  };
  auto u16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  const std::string real(8, '\0');
  std::string frame;  // the identity, row by row
  for (double v : {1., 0., 0., 0., 0., 1., 0., 0., 0., 0., 1., 0.}) frame.append(reinterpret_cast<const char*>(&v), 8);
  // 2147483647, the largest 32-bit signed count; records of several bytes each overflow 32 bits
  // when multiplied by it.
  const std::string big = i32(0x7FFFFFFF);
  // One more record at the front of the section NAME.
  auto withRecord = [&](const std::string& name, const std::string& record) {
    const std::size_t at = data.rfind(name + " ");  // the last: "Triangulations" ends another name
    EXPECT_NE(at, std::string::npos) << name;
    const std::size_t digits = at + name.size() + 1, eol = data.find('\n', digits);
    const int count = std::stoi(data.substr(digits, eol - digits));
    return data.substr(0, digits) + std::to_string(count + 1) + "\n" + record + data.substr(eol + 1);
  };
  std::string nestedCurve;
  // Each level takes 17 bytes, one for the kind and two reals, and the innermost line follows in
  // full. All the bytes are present, so this case is about nesting depth and not about missing
  // data.
  for (int i = 0; i < 40; ++i) nestedCurve += std::string("\x08") + real + real;  // trimmed of trimmed...
  nestedCurve += std::string("\x01") + std::string(48, '\0');
  // Two transformations, their product, and that product to a high power.
  const std::string product = std::string("\x01") + frame + "\x01" + frame + "\x02" + i32(1) + i32(1) + i32(2) + i32(1) + i32(0);
  // Literals with zero bytes in them are given their length, since a string made from the bare
  // literal would stop at the first zero. The surface case claims 65536 by 65536 poles, which is
  // 2^32 and would become 0 in a 32-bit product.
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"B-spline 2D poles", withRecord("Curve2ds", std::string("\x07\x00\x00", 3) + u16(2) + big + i32(2))},
      {"B-spline 2D knots", withRecord("Curve2ds", std::string("\x07\x00\x00", 3) + u16(2) + i32(3) + big)},
      {"B-spline poles", withRecord("Curves", std::string("\x07\x01\x00", 3) + u16(3) + big + i32(2))},
      {"Bezier poles", withRecord("Curves", std::string("\x06\x00", 2) + u16(0xFFFF))},
      {"nested curves", withRecord("Curves", nestedCurve)},
      {"polygon nodes", withRecord("Polygon3D", big + std::string("\x00", 1) + real)},
      {"polygon on triangulation nodes", withRecord("PolygonOnTriangulations", big)},
      {"B-spline surface poles", withRecord("Surfaces", std::string("\x09\x00\x00\x00\x00", 5) + u16(3) + u16(3) +
                                                            i32(0x10000) + i32(0x10000) + i32(2) + i32(2))},
      {"triangulation nodes", withRecord("Triangulations", big + i32(1) + std::string("\x00\x00", 2) + real)},
      {"product powered", [&] {
         // The inserted text holds four location entries but withRecord adds one to the count, so
         // the heading is changed from 1 to 4 below. The last entry raises the third, a product of
         // two, to the power 5000, which comes to 10000 factors from a few bytes.
         std::string d = withRecord("Locations", product + "\x02" + i32(3) + i32(5000) + i32(0));
         const std::size_t at = d.find("Locations 1\n");
         return d.replace(at, 12, "Locations 4\n");
       }()},
  };
  // Each text goes through the check directly and then through RestoreBody, which shows that the
  // restore path really uses the check.
  for (const auto& c : cases) {
    EXPECT_FALSE(brepsa::ShapeDataCountsFit(c.data.data(), c.data.size())) << c.what;
    znq_shared_array<char> blob(c.data.size() + 8);
    // The header states the true size of the changed data, so a refusal cannot come from a wrong
    // length.
    const std::int32_t header[2] = {1, static_cast<std::int32_t>(c.data.size())};
    std::memcpy(blob.data(), header, 8);
    std::memcpy(blob.data() + 8, c.data.data(), c.data.size());
    boost::shared_ptr<IZNQTopolBody> body;
    EXPECT_EQ(modeler_->RestoreBody(blob, body), 11) << c.what;
    EXPECT_FALSE(body) << c.what;
  }
}

// The shape table names geometry, locations and shapes read before by their places, which the
// host takes without looking: a table whose references name no entry is refused. The table
// here follows a box's geometry (12 curves, 6 surfaces, no location, polygon or triangulation):
// a vertex, an edge, a face and a compound holding the three.
TEST_F(BrepsaTest, ShapeTableReferencesOutsideTheirTablesAreRefused) {
  // One fixed format version, because the table below is written by hand and has to match its
  // layout byte for byte.
  const znq_shared_array<char> plain = BlobOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), BinTools_FormatVersion_VERSION_3);
  const std::string data(plain.data() + 8, plain.size() - 8);
  // Keeps the sections before the shape table. The hand-made table replaces the box's own, and its
  // references point into this geometry.
  const std::string geometry = data.substr(0, data.rfind("TShapes "));
  // The cases rely on these counts: curve 12 and surface 6 are the last valid places, and 13 and 7
  // the first ones outside.
  ASSERT_NE(geometry.find("Curves 12\n"), std::string::npos);
  ASSERT_NE(geometry.find("Surfaces 6\n"), std::string::npos);
  auto i32 = [](std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
  };
  const std::string real(8, '\0'), flags(7, '\0');
  // Orientation, place counted from the end of a table of four, location.
  auto ref = [&](int orientation, std::int32_t fromEnd, std::int32_t location = 0) {
    return std::string(1, static_cast<char>(orientation)) + i32(fromEnd) + i32(location);
  };
  // Holds the parts that a case may replace; text() supplies the rest, so a case changes one thing
  // and leaves the table around it intact.
  struct Table {
    std::string vertexReps, edgeReps, face, children, body;
  };
  // Writes vertex, edge, face and compound in that order, since a shape may refer only to those
  // read before it. The '*' ends a shape's list of children; the first three shapes have none.
  auto text = [&](const Table& t) {
    return geometry + "TShapes 4\n" + "\x07" + real + real + real + real + t.vertexReps + flags + "*" +
           "\x06" + real + std::string("\x01\x01\x00", 3) + t.edgeReps + flags + "*" + "\x04" + t.face + flags + "*" +
           std::string(1, '\0') + flags + t.children + "*" + t.body;
  };
  Table whole;
  whole.vertexReps = std::string(1, '\0');
  // Curve 12 without a location, its two range ends, then a zero byte that closes the list of
  // representations.
  whole.edgeReps = std::string("\x01") + i32(12) + i32(0) + real + real + std::string(1, '\0');
  whole.face = std::string("\x01") + real + i32(6) + i32(0) + std::string(1, '\0');
  // The compound names vertex, edge and face by their distance from the end, with three different
  // orientations.
  whole.children = ref(0, 4) + ref(1, 3) + ref(2, 2);
  whole.body = ref(0, 1);
  // If this table were refused, the cases below would all pass for the wrong reason.
  ASSERT_TRUE(brepsa::ShapeDataCountsFit(text(whole).data(), text(whole).size()));
  {
    const std::string shapeData = text(whole);
    znq_shared_array<char> blob(shapeData.size() + 8);
    const std::int32_t header[2] = {1, static_cast<std::int32_t>(shapeData.size())};
    std::memcpy(blob.data(), header, 8);
    std::memcpy(blob.data() + 8, shapeData.data(), shapeData.size());
    boost::shared_ptr<IZNQTopolBody> body;
    EXPECT_EQ(modeler_->RestoreBody(blob, body), 0) << "the whole table reads";
  }
  // Most cases sit one step outside a limit. A compound child at 1 from the end is the compound
  // itself, which is not finished yet. A distance of -0x7FFFFFFF leads to place 2147483652, beyond
  // a 32-bit integer. The cut list keeps orientation and place, so a single '*' stands where four
  // bytes of location belong.
  const struct {
    const char* what;
    std::function<void(Table&)> change;
  } cases[] = {
      {"an orientation the host has no table entry for", [&](Table& t) { t.children = ref(7, 4); }},
      {"a shape not read yet", [&](Table& t) { t.children = ref(0, 1); }},
      {"a place before the table", [&](Table& t) { t.children = ref(0, 5); }},
      {"a place far beyond the table", [&](Table& t) { t.children = ref(0, -0x7FFFFFFF); }},
      {"a location beyond the table", [&](Table& t) { t.children = ref(0, 4, 1); }},
      {"a negative location", [&](Table& t) { t.children = ref(0, 4, -1); }},
      {"a body beyond the table", [&](Table& t) { t.body = ref(0, 0); }},
      {"a body with no reference", [&](Table& t) { t.body = "*"; }},
      {"the data ending inside the list", [&](Table& t) { t.body.clear(); t.children = ref(0, 4).substr(0, 5); }},
      {"a point on a curve beyond the table",
       [&](Table& t) { t.vertexReps = std::string("\x01") + real + i32(13) + i32(0) + std::string(1, '\0'); }},
      {"a point on a surface beyond the table",
       [&](Table& t) { t.vertexReps = std::string("\x03") + real + real + i32(7) + i32(0) + std::string(1, '\0'); }},
      {"an edge curve beyond the table",
       [&](Table& t) { t.edgeReps = std::string("\x01") + i32(13) + i32(0) + real + real + std::string(1, '\0'); }},
      {"a curve on a surface beyond the table",
       [&](Table& t) { t.edgeReps = std::string("\x02") + i32(1) + i32(7) + i32(0) + real + real + real + real + real + real + std::string(1, '\0'); }},
      {"a polygon when there are none", [&](Table& t) { t.edgeReps = std::string("\x05") + i32(1) + i32(0) + std::string(1, '\0'); }},
      {"a polygon on a triangulation when there are none",
       [&](Table& t) { t.edgeReps = std::string("\x06") + i32(1) + i32(1) + i32(0) + std::string(1, '\0'); }},
      {"an edge representation of no kind", [&](Table& t) { t.edgeReps = std::string("\x09", 1); }},
      {"a face surface beyond the table", [&](Table& t) { t.face = std::string("\x01") + real + i32(7) + i32(0) + std::string(1, '\0'); }},
      {"a face triangulation when there are none",
       [&](Table& t) { t.face = std::string("\x01") + real + i32(6) + i32(0) + std::string("\x02") + i32(1); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one change does not carry over into the next.
    Table t = whole;
    c.change(t);
    const std::string shapeData = text(t);
    EXPECT_FALSE(brepsa::ShapeDataCountsFit(shapeData.data(), shapeData.size())) << c.what;
    znq_shared_array<char> blob(shapeData.size() + 8);
    const std::int32_t header[2] = {1, static_cast<std::int32_t>(shapeData.size())};
    std::memcpy(blob.data(), header, 8);
    std::memcpy(blob.data() + 8, shapeData.data(), shapeData.size());
    boost::shared_ptr<IZNQTopolBody> body;
    EXPECT_EQ(modeler_->RestoreBody(blob, body), 11) << c.what;
  }
}

TEST_F(BrepsaTest, SheetBodiesOfAFace) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  body->GetFaces(faces);
  znq_shared_array<boost::shared_ptr<IZNQTopolBody>> sheets;
  // The list starts with an entry, so a size of 1 after the call shows that it was replaced and
  // not added to.
  sheets.push_back(body);
  modeler_->CreateSheetBodiesOfFace(faces[0], sheets);
  ASSERT_EQ(sheets.size(), 1u);
  int type = -1;
  sheets[0]->GetType(type);
  // 0 is the sheet code, where the solid the face came from would give 1.
  EXPECT_EQ(type, 0);
  // Without a face the list still has to be emptied; leaving it alone would pass the earlier sheet
  // off as the answer.
  modeler_->CreateSheetBodiesOfFace(nullptr, sheets);
  EXPECT_TRUE(sheets.empty());
}

}  // namespace
}  // namespace brepsa_test
