/*
 * Checks the way from host wall bodies to the fluid they enclose, comparing volumes, caps,
 * centroids and return codes with values worked out by hand. The usual path loads an example
 * model, turns its parts into wall bodies and sends these through ExtractFluidVolumes and then
 * FinishFluidVolumes, which needs the volumes and auxiliary bodies that the first call filled.
 * Some tests call the utilities directly to reach the failure codes and the callbacks. The helpers
 * report failure as an empty list or a volume of -1, so the tests check the count of bodies before
 * they index into a list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <BRepPrimAPI_MakeBox.hxx>

#include "platform/cadhost/host_api.h"
#include "standin/kernel/vrx_occt.h"
#include "standin/skeleton/tests/example_bodies.h"

namespace {

using skeleton_test::Example;
using skeleton_test::ExampleFluids;
using skeleton_test::Volume;
using skeleton_test::kPi;

/// Planar faces of a VRX body and how many loops each has.
std::vector<int> PlanarLoopCounts(const boost::shared_ptr<VRX::IBody>& body) {
  // Curved faces add no entry, and the counts follow the order in which GetFaces lists the faces.
  // A count of one is a full disc, two is a ring with a hole.
  std::vector<int> counts;
  znq_shared_array<boost::shared_ptr<VRX::IFace>> faces;
  body->GetFaces(faces);
  for (const auto& f : faces) {
    boost::shared_ptr<VRX::ISurface> s;
    f->GetSurface(s);
    if (s->GetKind() != VRX::kPlane) continue;
    znq_shared_array<boost::shared_ptr<VRX::ILoop>> loops;
    f->GetLoops(loops);
    counts.push_back(static_cast<int>(loops.size()));
  }
  return counts;
}

TEST(FluidVolumes, AStraightPipesCavityIsItsBoreClosedByTwoCaps) {
  const auto walls = skeleton_test::WallBodies(sweep::LoadModel(Example("straight_pipe.json")));
  ASSERT_EQ(walls.size(), 1u);
  ASSERT_TRUE(walls[0]);
  // The wall: a tube whose end faces are rings (two loops each).
  EXPECT_EQ(PlanarLoopCounts(VRXTopolImpl::BodyOf(walls[0])), (std::vector<int>{2, 2}));
  // Ring area times the pipe's length of 1: pi * (0.003025 - 0.0025), about 0.00165.
  EXPECT_NEAR(Volume(walls[0]), kPi * (0.055 * 0.055 - 0.05 * 0.05), 1e-9);

  const auto fluids = skeleton_test::FluidBodies(walls);
  ASSERT_EQ(fluids.size(), 1u);
  EXPECT_NEAR(Volume(fluids[0]), kPi * 0.05 * 0.05, 1e-9);
  EXPECT_EQ(PlanarLoopCounts(VRXTopolImpl::BodyOf(fluids[0])), (std::vector<int>{1, 1}));
  boost::any host;
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a fluid
  // that carries another kind of host object fails the expectation.
  fluids[0]->GetHostObject(host);
  EXPECT_NE(boost::any_cast<boost::shared_ptr<VRX::IBody>>(&host), nullptr);
}

TEST(FluidVolumes, EveryExampleIsOneFlowPath) {
  struct Case {
    const char* name;
    double volume;  // 0: only positive
    std::size_t caps;
    double precision = 1e-7;  // relative; the volume integral over a mitre's slanted cut is coarser
  };
  // Area of a bore of radius 0.05. A constant profile encloses its area times the length of the
  // centre line, also round a bend: straights of 2 in total and a quarter turn of radius 0.3 give
  // a * (2 + 0.471).
  const double a = kPi * 0.05 * 0.05;
  const Case cases[] = {
      {"straight_pipe.json", a, 2},
      {"bend.json", a * (2 + 0.3 * kPi / 2), 2},
      {"mitre_90.json", 2 * a, 2, 1e-5},  // cut at the halfway plane: each duct keeps its length's bore
      {"mitre_30.json", 2 * a, 2, 1e-5},
      {"step.json", a + kPi * 0.08 * 0.08, 2},
      {"cone_7.json", 0, 2},
      {"cone_14.json", 0, 2},
      {"t_junction.json", 0, 3},
      {"y_120.json", 0, 3},
      {"assembly.json", a * (2 + 0.3 * kPi / 2), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fluids = ExampleFluids(c.name);
    ASSERT_EQ(fluids.size(), 1u);
    const double v = Volume(fluids[0]);
    if (c.volume > 0) {
      EXPECT_NEAR(v, c.volume, c.precision * c.volume);
    }
    // Volume gives -1 for a missing body or failed mass properties, so this also catches failures
    // in the cases that state no expected volume.
    EXPECT_GT(v, 0);
    std::size_t caps = 0;
    // Adds one for each planar face with a single loop. The ring left by a step in the bore has
    // two loops and does not count as a cap.
    for (const int loops : PlanarLoopCounts(VRXTopolImpl::BodyOf(fluids[0]))) caps += loops == 1;
    EXPECT_GE(caps, c.caps);
  }
}

TEST(FluidVolumes, AssemblyPartsStayApartWhenTheirEndsDoNotMeet) {
  auto parts = sweep::LoadModel(Example("assembly.json"));
  // Only the second part moves, by 0.01 along z, so the two cavities no longer touch and must come
  // out as two fluids instead of the one that the unchanged assembly gives.
  for (auto& v : parts[1].vertices) v[2] += 0.01;  // lifted: the ends no longer meet
  const auto fluids = skeleton_test::FluidBodies(skeleton_test::WallBodies(parts));
  EXPECT_EQ(fluids.size(), 2u);
}

TEST(FluidVolumes, ACopiedAndMovedWallGivesTheMovedCavity) {
  auto hosts = sweep::AddModelToHost(sweep::LoadModel(Example("straight_pipe.json")), L"moved");
  ASSERT_EQ(hosts.size(), 1u);
  cadhost::IBody2* copy = nullptr;
  ASSERT_EQ(hosts[0]->Copy(&copy), S_OK);
  // The copy must stand without its original, which is released before the copy is moved or
  // wrapped.
  hosts[0]->Release();
  // Nine numbers of rotation (here none), then the translation 5, 6, 7, then the scale 1; the last
  // three stay zero.
  const double m[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 1, 0, 0, 0};
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(copy->ISetXform(m, &done), S_OK);
  ASSERT_EQ(done, VARIANT_TRUE);
  boost::shared_ptr<IZNQTopolModeler> modeler;
  VRXTopolImpl::CreateModeler(modeler);
  boost::shared_ptr<IZNQTopolBody> wall;
  ASSERT_EQ(modeler->WrapBody(boost::any(copy), wall), 0);
  // The wrapped wall is still used below, so it has to keep the host body alive without this
  // reference.
  copy->Release();
  const auto fluids = skeleton_test::FluidBodies({wall});
  ASSERT_EQ(fluids.size(), 1u);
  double density = 1, props[12];
  ASSERT_EQ(fluids[0]->GetMassProperties(density, props), 0);
  // The pipe runs along x from 0 to 1, so its centroid (0.5, 0, 0) lands at (5.5, 6, 7). The first
  // three properties are the centroid, the fourth is the volume.
  EXPECT_NEAR(props[0], 5.5, 1e-9);
  EXPECT_NEAR(props[1], 6, 1e-9);
  EXPECT_NEAR(props[2], 7, 1e-9);
}

TEST(FluidVolumes, BodiesWithoutACavityGiveNothing) {
  auto utils = ZNQ_Geometry::CreateTopolUtils();
  boost::shared_ptr<IZNQTopolModeler> modeler;
  VRXTopolImpl::CreateModeler(modeler);
  BRepPrimAPI_MakeBox box(1, 1, 1);
  // The null entry stands for a host body that could not be wrapped, which WallBodies also passes
  // on as null. It must be skipped rather than dereferenced.
  IZNQTopolUtils::BodyList bodies{VRXTopolImpl::WrapBody(VRXTopolImpl::MakeBody(box.Shape())), nullptr}, first, aux, volumes;
  int passes = 3;
  // Finding nothing is reported as 3, while a missing modeler gives 11. Both callbacks may be
  // empty functions.
  EXPECT_EQ(utils->ExtractFluidVolumes(modeler, bodies, first, 1, 0, {}, {}, aux, &passes, volumes), 3);
  EXPECT_TRUE(volumes.empty());
  EXPECT_EQ(utils->ExtractFluidVolumes(nullptr, bodies, first, 1, 0, {}, {}, aux, &passes, volumes), 11);
  IZNQTopolUtils::BodyList fluids;
  EXPECT_EQ(utils->FinishFluidVolumes({}, 1, 0, aux, fluids), 3);
}

TEST(FluidVolumes, AStopFromProgressOrTheSecondCallbackEndsTheSearch) {
  const auto walls = skeleton_test::WallBodies(sweep::LoadModel(Example("assembly.json")));
  auto utils = ZNQ_Geometry::CreateTopolUtils();
  boost::shared_ptr<IZNQTopolModeler> modeler;
  VRXTopolImpl::CreateModeler(modeler);
  IZNQTopolUtils::BodyList first, aux, volumes;
  int passes = 3;
  // Either callback ends the search by returning false, and the caller then sees the same code 3
  // as when nothing is found.
  EXPECT_EQ(utils->ExtractFluidVolumes(modeler, walls, first, 1, 0, [](int) { return false; }, {}, aux, &passes, volumes), 3);
  EXPECT_EQ(utils->ExtractFluidVolumes(modeler, walls, first, 1, 0, {}, [] { return false; }, aux, &passes, volumes), 3);
  std::vector<int> seen;
  EXPECT_EQ(utils->ExtractFluidVolumes(modeler, walls, first, 1, 0, [&](int p) { seen.push_back(p); return true; }, {},
                                       aux, &passes, volumes), 0);
  // The exact sequence is compared, so an additional, missing or repeated progress report fails
  // the test.
  EXPECT_EQ(seen, (std::vector<int>{0, 50, 100}));
}

TEST(FluidVolumes, TheFacePointIsTheFaceCentre) {
  const auto fluids = ExampleFluids("straight_pipe.json");
  ASSERT_EQ(fluids.size(), 1u);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  ASSERT_EQ(fluids[0]->GetFaces(faces), 0);
  auto utils = ZNQ_Geometry::CreateTopolUtils();
  int caps = 0;
  for (const auto& f : faces) {
    boost::shared_ptr<IZNQTopolSurface> s;
    int type = 0;
    ASSERT_EQ(f->GetSurface(s), 0);
    s->GetType(type);
    if (type != 4001) continue;
    double p[3];
    ASSERT_EQ(utils->GetFacePoint(f, p), 0);
    // The caps lie at x = 0 and x = 1 with their centres on the axis, so y is 0 at both.
    EXPECT_TRUE(std::abs(p[0]) < 1e-9 || std::abs(p[0] - 1) < 1e-9);
    EXPECT_NEAR(p[1], 0, 1e-9);
    double n[3];
    ASSERT_EQ(f->GetNormal(n), 0);
    EXPECT_NEAR(std::abs(n[0]), 1, 1e-12);  // out of the fluid, along the pipe
    EXPECT_NEAR(n[0], p[0] < 0.5 ? -1 : 1, 1e-12);
    ++caps;
  }
  // Keeps the loop from passing without having checked a face.
  EXPECT_EQ(caps, 2);
  EXPECT_EQ(utils->GetFacePoint(nullptr, nullptr), 11);
}

}  // namespace

namespace {

TEST(FluidVolumes, WallsAreTheDuctsShellsOfTheirThickness) {
  // Shell volume per unit of centre line. The bend's length below is 2 plus a quarter turn of
  // radius 0.3, which is 0.15 * pi.
  const double ring = skeleton_test::kPi * (0.055 * 0.055 - 0.05 * 0.05);
  struct Case {
    const char* name;
    double length;  // of centre line
  };
  const Case cases[] = {{"straight_pipe.json", 1}, {"t_junction.json", 3}, {"bend.json", 2 + 0.15 * skeleton_test::kPi},
                        {"mitre_90.json", 2}, {"mitre_30.json", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto walls = skeleton_test::WallBodies(sweep::LoadModel(skeleton_test::Example(c.name)));
    ASSERT_EQ(walls.size(), 1u);
    // Joints take a little off and add a little: within a duct diameter's worth of shell.
    EXPECT_NEAR(skeleton_test::Volume(walls[0]), ring * c.length, ring * 0.2);
  }
  // Where the duct widens the wall closes the shoulder: a plate 0.005 thick out to 0.085.
  const auto step = skeleton_test::WallBodies(sweep::LoadModel(skeleton_test::Example("step.json")));
  const double shells = ring + skeleton_test::kPi * (0.085 * 0.085 - 0.08 * 0.08);
  // The plate starts at 0.055, not at the bore's 0.05, because the narrow duct's own shell already
  // fills the ring between them and would be counted twice.
  const double plate = skeleton_test::kPi * (0.085 * 0.085 - 0.055 * 0.055) * 0.005;
  EXPECT_NEAR(skeleton_test::Volume(step[0]), shells + plate, 1e-9);
}

}  // namespace
