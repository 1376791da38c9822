// The stand-in host's COM objects over OpenCASCADE: identity of entities, reference counts,
// injected failures, saving and restoring, host booleans.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/host_layouts.h"
#include "platform/com/comptr.h"
#include "platform/com/stream.h"

namespace cadhost {
namespace {
namespace L = cadhost::layout;
using Fault = cadhost::testing::Fault;

class Host : public ::testing::Test {
 protected:
  // The baseline is read before the application exists, so the application and modeler are
  // themselves part of the leak check.
  void SetUp() override {
    baseline_ = cadhost::testing::LiveObjects();
    app_ = CreateApplication();
    ASSERT_EQ(app_->IGetModeler(&modeler_), S_OK);
  }
  // Faults go first so that none is left for the next test, and the count is compared only after
  // both fixture references are released.
  void TearDown() override {
    cadhost::testing::ClearFaults();
    cadhost::testing::SetMaterialValues(nullptr);
    cadhost::testing::SetSurfaceTypeOverride(0);
    modeler_->Release();
    app_->Release();
    EXPECT_EQ(cadhost::testing::LiveObjects(), baseline_);
  }
  // The caller owns the returned reference and must release it. The last three values are the edge
  // lengths, so w = 2 gives a volume of 8.
  IBody2* Box(double x, double w) {
    const double d[9] = {x, 0, 0, 0, 0, 1, w, w, w};
    IBody2* b = nullptr;
    EXPECT_EQ(modeler_->ICreateBodyFromBox2(d, &b), S_OK);
    return b;
  }
  // Asks for mass properties at density 1.0 and picks out the volume; the body's reference count
  // is left to the caller.
  static double Volume(IBody2* b) {
    double p[L::kMassCount];
    EXPECT_EQ(b->IGetMassProperties(1.0, p), S_OK);
    return p[L::kMassVolume];
  }
  long baseline_ = 0;
  IKdMill* app_ = nullptr;
  IModelerQOV* modeler_ = nullptr;
};

TEST_F(Host, EntitiesKeepTheirPointerUntilTheShapeChanges) {
  IBody2* body = Box(0, 2);
  IFace2* a[6] = {};
  IFace2* b[6] = {};
  ASSERT_EQ(body->IGetFaces(6, a), S_OK);
  ASSERT_EQ(body->IGetFaces(6, b), S_OK);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]);
  // Each IGetFaces call hands out its own reference to the same object, hence two here and a
  // release through both a and b below.
  EXPECT_EQ(cadhost::testing::RefCount(a[0]), 2u);
  // An identity transform but for the 5 at index 9, a shift along x that leaves the face area at 2
  // x 2 = 4.
  double xf[L::kXformCount] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 1, 0, 0, 0};
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(body->ISetXform(xf, &done), S_OK);
  EXPECT_TRUE(done);
  double area = 0;
  // The old face object still exists because the test holds references to it, but it no longer
  // answers for the changed body.
  EXPECT_EQ(a[0]->GetArea(&area), E_FAIL);
  IFace2* c[6] = {};
  ASSERT_EQ(body->IGetFaces(6, c), S_OK);
  // The old faces must still be held here: once freed, their addresses could be reused and the
  // comparison would mean nothing.
  EXPECT_NE(c[0], a[0]);
  EXPECT_EQ(c[0]->GetArea(&area), S_OK);
  EXPECT_NEAR(area, 4, 1e-9);
  for (int i = 0; i < 6; ++i) {
    a[i]->Release();
    b[i]->Release();
    c[i]->Release();
  }
  body->Release();
}

TEST_F(Host, InjectedFailures) {
  IBody2* body = Box(0, 1);
  double box[6];
  struct Case {
    Fault fault;
    HRESULT hr;
  } cases[] = {{Fault::Fail, E_FAIL}, {Fault::False, S_FALSE}};
  for (const auto& c : cases) {
    cadhost::testing::InjectFault("IGetBodyBox", c.fault);
    EXPECT_EQ(body->IGetBodyBox(box), c.hr);
    EXPECT_EQ(body->IGetBodyBox(box), S_OK);  // once only
  }
  // The third argument lets that many calls through first: with 1, the first call succeeds and the
  // second fails.
  cadhost::testing::InjectFault("IGetBodyBox", Fault::Fail, 1);
  EXPECT_EQ(body->IGetBodyBox(box), S_OK);
  EXPECT_EQ(body->IGetBodyBox(box), E_FAIL);
  cadhost::testing::InjectFault("Copy", Fault::NullOut);
  // A non-null start value, never dereferenced, so that the null afterwards proves Copy wrote its
  // output.
  IBody2* copy = reinterpret_cast<IBody2*>(1);
  EXPECT_EQ(body->Copy(&copy), S_OK);
  EXPECT_EQ(copy, nullptr);
  cadhost::testing::InjectFault("GetFaceCount", Fault::ShortArray);
  long n = 0;
  EXPECT_EQ(body->GetFaceCount(&n), S_OK);
  // One less than the box's six faces, although the call reports success.
  EXPECT_EQ(n, 5);
  body->Release();
}

TEST_F(Host, MaterialValuesAndSurfaceTypesCanBeSetByTests) {
  IBody2* body = Box(0, 1);
  IFace2* faces[6] = {};
  ASSERT_EQ(body->IGetFaces(6, faces), S_OK);
  double v[9] = {};
  ASSERT_EQ(faces[0]->IGetMaterialPropertyValues(v), S_OK);
  const double own = v[0];
  const double set[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  cadhost::testing::SetMaterialValues(set);
  ASSERT_EQ(faces[1]->IGetMaterialPropertyValues(v), S_OK);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(v[i], set[i]);
  cadhost::testing::SetMaterialValues(nullptr);
  ASSERT_EQ(faces[1]->IGetMaterialPropertyValues(v), S_OK);
  // The value was read from face 0 and is compared on face 1, which relies on both faces of a
  // fresh box having the same one.
  EXPECT_EQ(v[0], own);

  ISurfaceQOV* surface = nullptr;
  ASSERT_EQ(faces[0]->IGetSurface(&surface), S_OK);
  ASSERT_TRUE(surface);
  long type = 0;
  // The surface was obtained before the override is set, so this also shows that Identity consults
  // it at each call.
  cadhost::testing::SetSurfaceTypeOverride(L::kSurfOther);
  ASSERT_EQ(surface->Identity(&type), S_OK);
  EXPECT_EQ(type, L::kSurfOther);
  cadhost::testing::SetSurfaceTypeOverride(0);
  ASSERT_EQ(surface->Identity(&type), S_OK);
  EXPECT_EQ(type, L::kSurfPlane);
  surface->Release();
  for (IFace2* f : faces) f->Release();
  body->Release();
}

TEST_F(Host, SaveAndRestoreKeepTheVolume) {
  // Axis (1, 1, 0), radius 2 and height 3. The axis is not of unit length, and the expected 12π
  // shows that its length does not stretch the height.
  const double cyl[8] = {0, 0, 0, 1, 1, 0, 2, 3};
  IBody2* body = nullptr;
  ASSERT_EQ(modeler_->ICreateBodyFromCyl2(cyl, &body), S_OK);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(body->ISave(stream), S_OK);
  LARGE_INTEGER zero{};
  // Saving leaves the position behind the written data, so restoring has to start from a rewound
  // stream.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  IBody2* back = nullptr;
  ASSERT_EQ(modeler_->IRestore2(stream, &back), S_OK);
  EXPECT_NEAR(Volume(back), M_PI * 4 * 3, 1e-9);
  stream->Release();
  back->Release();
  body->Release();
}

TEST_F(Host, BooleansAndTheirErrorCodes) {
  IBody2* a = Box(0, 2);
  IBody2* apart = Box(5, 1);
  IBody2* overlapping = Box(1, 2);
  struct Case {
    long kind;
    IBody2* tool;
    long error;
    int bodies;
    // -1 skips the volume check. Boxes 0 and 1 overlap in 1 x 2 x 2 = 4, so the union is 8 + 8 - 4
    // = 12 and the subtraction 8 - 4 = 4.
    double volume;  // of the first result
  } cases[] = {
      {L::kOpUnion, apart, 0, 2, -1},         {L::kOpUnion, overlapping, 0, 1, 12},
      {L::kOpSubtract, overlapping, 0, 1, 4}, {L::kOpIntersect, overlapping, 0, 1, 4},
      {L::kOpIntersect, apart, 6, 0, -1},
  };
  for (const auto& c : cases) {
    long error = -1;
    IEnumBodies2* results = nullptr;
    // The call returns S_OK even for the intersection with nothing in common; that outcome arrives
    // as error 6.
    ASSERT_EQ(a->IOperations(c.kind, c.tool, &error, &results), S_OK);
    EXPECT_EQ(error, c.error);
    int count = 0;
    // A null enumerator counts as no bodies. Each body from Next carries a reference, released
    // before the next one overwrites r.
    for (IBody2* r = nullptr; results && results->Next(1, &r, nullptr) == S_OK; ++count) {
      if (count == 0 && c.volume > 0) {
        EXPECT_NEAR(Volume(r), c.volume, 1e-9);
      }
      r->Release();
    }
    if (results) results->Release();
    EXPECT_EQ(count, c.bodies) << c.kind;
  }
  EXPECT_NEAR(Volume(a), 8, 1e-9);  // host booleans make new bodies
  a->Release();
  apart->Release();
  overlapping->Release();
}

TEST_F(Host, TagsAndSelectionIds) {
  IBody2* body = Box(0, 1);
  BSTR name = SysAllocString(L"defn");
  long d1 = 0, d2 = 0;
  app_->RegisterTagDefinition(name, &d1);
  app_->RegisterTagDefinition(name, &d2);
  SysFreeString(name);
  EXPECT_EQ(d1, d2);
  body->SetTag(d1, 4);
  body->SetTag(d1, 5);
  long count = 0, values[2] = {};
  body->GetTagCount(d1, &count);
  EXPECT_EQ(count, 2);
  body->IGetTags(d1, 2, values);
  // Setting a tag again adds a value instead of replacing the first, and RemoveTag drops both at
  // once.
  EXPECT_EQ(values[1], 5);
  body->RemoveTag(d1);
  body->GetTagCount(d1, &count);
  EXPECT_EQ(count, 0);
  BSTR id = nullptr;
  body->GetSelectionId(&id);
  EXPECT_EQ(std::wstring(id), L"");
  SysFreeString(id);
  SetPartBody(body, L"Body1", L"Part1");
  body->GetSelectionId(&id);
  EXPECT_EQ(std::wstring(id), L"Body1@Part1");
  SysFreeString(id);
  body->Release();
}

}  // namespace

namespace {

TEST_F(Host, ViewFilterSelectionIdsAndDrawings) {
  IModelViewQOV* view = nullptr;
  ASSERT_EQ(app_->GetActiveView(&view), S_OK);
  IBody2* body = Box(0, 1);
  IFace2* face = nullptr;
  body->IGetFirstFace(&face);
  const long faces[] = {L::kSelectFaces};
  ASSERT_EQ(view->SetSelectionFilter(1, faces), S_OK);
  // The filter admits faces only, so the body is refused and the selection count below stays at 1.
  EXPECT_EQ(view->Select(body), E_INVALIDARG);
  EXPECT_EQ(view->Select(face), S_OK);
  long count = 0;
  view->GetSelectionCount(&count);
  EXPECT_EQ(count, 1);
  long id = 0, again = 0;
  ASSERT_EQ(view->GetEntityId(face, &id), S_OK);
  ASSERT_EQ(view->GetEntityId(face, &again), S_OK);
  EXPECT_EQ(id, again);
  IDispatch* found = nullptr;
  ASSERT_EQ(view->IGetEntityById(id, &found), S_OK);
  EXPECT_EQ(found, static_cast<IDispatch*>(face));
  found->Release();
  long body_id = 0, line_id = 0, label_id = 0;
  ASSERT_EQ(view->DrawBody(body, 0x00FF00, &body_id), S_OK);
  const double line[] = {0, 0, 0, 1, 1, 1};
  ASSERT_EQ(view->DrawPolyline(2, line, 0xC0C0C0, &line_id), S_OK);
  BSTR text = SysAllocString(L"Inlet");
  ASSERT_EQ(view->AddLabel(line, text, &label_id), S_OK);
  SysFreeString(text);
  // Drawings come back in the order they were added: body, polyline, label.
  const auto drawings = ViewDrawings();
  ASSERT_EQ(drawings.size(), 3u);
  // Six faces of two triangles each, with three corners of three coordinates: 12 x 9 = 108 values.
  EXPECT_EQ(drawings[0].coordinates.size(), 12u * 9u);  // the box's twelve facets
  EXPECT_EQ(drawings[2].text, L"Inlet");
  EXPECT_EQ(view->RemoveDrawing(line_id), S_OK);
  EXPECT_EQ(view->RemoveDrawing(line_id), E_INVALIDARG);
  int redraws = 0;
  auto previous = SetRedrawHandler([&] { ++redraws; });
  view->Redraw();
  // The handler captures a local by reference, so the previous one must be back before this test
  // returns.
  SetRedrawHandler(previous);
  EXPECT_EQ(redraws, 1);
  // An empty filter lifts the restriction, and the body refused earlier can now be selected.
  view->SetSelectionFilter(0, nullptr);
  EXPECT_EQ(view->Select(body), S_OK);
  // Clears the selection and the two remaining drawings before TearDown counts live objects.
  cadhost::testing::ResetView();
  face->Release();
  body->Release();
  view->Release();
}

}  // namespace
}  // namespace cadhost
