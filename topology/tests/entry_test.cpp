// Entry points, the host-call check, the registries and the kernel library choice.
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "topology/adapters.h"
#include "topology/internal.h"
#include "topology/tests/blob_builder.h"
#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

using brepsa::CBody;

// The three values are a wrong type, a null pointer of the right type and no value at all. Each
// gives 11 and leaves the output null.
TEST_F(BrepsaTest, CreateModelerRefusesWhatIsNotAnApplication) {
  struct Case {
    boost::any any;
    long code;
  } cases[] = {{boost::any(5), 11}, {boost::any(static_cast<cadhost::IKdMill*>(nullptr)), 11}, {boost::any(), 11}};
  for (auto& c : cases) {
    boost::shared_ptr<IZNQTopolModeler> out;
    EXPECT_EQ(Brepsa::CreateModeler(c.any, out), c.code);
    EXPECT_FALSE(out);
  }
}

// SetUp has already made one modeller, so both tags exist here. A second modeller is a separate
// object but must keep the tag numbers, because tags are found on host objects by these numbers.
TEST_F(BrepsaTest, EachCreateModelerMakesANewModellerAndRegistersTagsOnce) {
  const long user = brepsa::State().userTag, lookup = brepsa::State().lookupTag;
  EXPECT_GT(user, 0);
  EXPECT_GT(lookup, 0);
  EXPECT_NE(user, lookup);
  boost::shared_ptr<IZNQTopolModeler> second;
  ASSERT_EQ(Brepsa::CreateModeler(boost::any(app_), second), 0);
  EXPECT_NE(second, modeler_);
  EXPECT_EQ(brepsa::State().userTag, user);
  EXPECT_EQ(brepsa::State().lookupTag, lookup);
}

TEST_F(BrepsaTest, CreateModelerReportsAHostWithoutModeller) {
  // A host that hands out no modeller and a host whose call fails both give 15. The log is checked
  // for the failing call only.
  cadhost::testing::InjectFault("IGetModeler", cadhost::testing::Fault::NullOut);
  boost::shared_ptr<IZNQTopolModeler> out;
  EXPECT_EQ(Brepsa::CreateModeler(boost::any(app_), out), 15);
  cadhost::testing::InjectFault("IGetModeler", cadhost::testing::Fault::Fail);
  ClearLog();
  EXPECT_EQ(Brepsa::CreateModeler(boost::any(app_), out), 15);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], L"1 JQ error: pKdMill->IGetModeler ( &sp ) return -2147467259.");
}

// In the accepted rows the part after the last @ of each piece is dropped and the first name moves
// to the end: A@B@C/D@E loses C and E, keeps B and D in order and ends with A, giving B/D/A. An
// empty name, as in /@E, adds nothing. Once there is a slash, a piece without @ makes the whole
// text fail.
TEST(ConvertSelectionId, WorkedExamples) {
  struct Case {
    const wchar_t* in;
    bool ok;
    const wchar_t* out;
  } cases[] = {
      {L"A@B@C", true, L"B/A"},          {L"A@B", true, L"A"},           {L"A@B@C/D@E", true, L"B/D/A"},
      {L"A@B/C", false, L"unchanged"},   {L"plain", true, L"plain"},     {L"", true, L""},
      {L"Body1@Part1", true, L"Body1"},  {L"@", true, L""},              {L"A/B@C", false, L"unchanged"},    {L"A@B@C/@E", true, L"B/A"},
  };
  for (const auto& c : cases) {
    // The preset text shows that a refused input leaves the output untouched.
    CZNQString out(L"unchanged");
    EXPECT_EQ(Brepsa::ConvertSelectionId(c.in, out), c.ok) << c.in;
    EXPECT_EQ(std::wstring(out.c_str()), std::wstring(c.out)) << c.in;
  }
  CZNQString out(L"x");
  EXPECT_FALSE(Brepsa::ConvertSelectionId(nullptr, out));
  EXPECT_EQ(std::wstring(out.c_str()), L"x");
}

// Success here is not the usual test for a non-negative code: S_FALSE counts as a failure, though
// it is not logged, while the value 2 passes. Negative codes are logged as signed decimals, so
// E_FAIL, 0x80004005, appears as -2147467259.
TEST_F(BrepsaTest, CheckHostCallLogsOnlyFailures) {
  struct Case {
    HRESULT hr;
    bool result;
    const wchar_t* line;
  } cases[] = {{S_OK, true, nullptr},
               {2, true, nullptr},
               {S_FALSE, false, nullptr},
               {E_FAIL, false, L"1 JQ error: Object ( )->IGetBox( box._data ) return -2147467259."},
               {E_POINTER, false, L"1 JQ error: Object ( )->IGetBox( box._data ) return -2147467261."}};
  for (const auto& c : cases) {
    // The log is emptied for each row, so a line from one failing code cannot be counted for the
    // next.
    ClearLog();
    EXPECT_EQ(brepsa::CheckHostCall(c.hr, "Object ( )->IGetBox( box._data )"), c.result);
    if (c.line) {
      ASSERT_EQ(Log().size(), 1u);
      EXPECT_EQ(Log()[0], c.line);
    } else {
      EXPECT_TRUE(Log().empty());
    }
  }
}

TEST_F(BrepsaTest, ConstantsOfTheModeller) {
  double t = 0, a = 0, b = 0;
  EXPECT_EQ(modeler_->GetTolerance(t), 0);
  EXPECT_EQ(t, 0.001);
  EXPECT_EQ(modeler_->GetSizeLimits(a, b), 0);
  EXPECT_EQ(a, 100.0);
  EXPECT_EQ(b, 4.3301e-05);
  EXPECT_EQ(modeler_->EmptyOperation(), 0);
  double v = 0;
  // A zero answer is turned into code 3, while 25 comes back divided by 1000.
  EXPECT_EQ(modeler_->GetHostValue(0.0, v), 3);  // the host reports 0
  EXPECT_EQ(modeler_->GetHostValue(25.0, v), 0);
  EXPECT_DOUBLE_EQ(v, 0.025);
}

// The caller passes the address of a typed pointer inside the any, and the type of that pointer
// chooses the interface. A kind that the object does not answer gives 2.
TEST_F(BrepsaTest, QueryInterfaceAnswersItsKinds) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  boost::shared_ptr<IZNQUnknown> unk;
  boost::any q1(&unk);
  EXPECT_EQ(body->QueryInterface(q1), 0);
  // The comparison is made after the cast to the base type, so it holds even if the base lies at
  // another address within the object.
  EXPECT_EQ(unk.get(), static_cast<IZNQUnknown*>(body.get()));
  boost::any q2(5);
  EXPECT_EQ(body->QueryInterface(q2), 2);
  boost::shared_ptr<IZNQTopolObject> obj;
  boost::any q3(&obj);
  EXPECT_EQ(modeler_->QueryInterface(q3), 2);
  boost::shared_ptr<IZNQTopolTesselation> tess;
  ASSERT_EQ(body->CreateTessellation(tess), 0);
  boost::any q4(&obj);
  EXPECT_EQ(tess->QueryInterface(q4), 2);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  body->GetFaces(faces);
  boost::shared_ptr<IZNQTopolEdge> edge;
  boost::any q5(&edge);
  EXPECT_EQ(faces[0]->QueryInterface(q5), 2);
  GUID id{};
  void* out = &id;
  // Look-up by identifier is refused by all four kinds of adapter, whatever they answer to the
  // typed query.
  for (IZNQUnknown* o : std::initializer_list<IZNQUnknown*>{body.get(), modeler_.get(), tess.get(), faces[0].get()}) {
    EXPECT_EQ(o->QueryInterfaceById(id, &out), 2);
  }
}

TEST_F(BrepsaTest, WrapChecksTheKindOfHostObject) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  boost::any host;
  body->GetHostObject(host);
  cadhost::IBody2* b = boost::any_cast<cadhost::IBody2*>(host);
  // A box has 12 edges, which is the number asked for below.
  cadhost::IEdgeQOV* edges[12] = {};
  ASSERT_EQ(b->IGetEdges(12, edges), S_OK);
  boost::shared_ptr<IZNQTopolFace> face;
  // An edge in place of a face is a wrong type and gives 11, while a null pointer of the right
  // type gives 3.
  EXPECT_EQ(modeler_->WrapFace(boost::any(edges[0]), body, face), 11);
  EXPECT_EQ(modeler_->WrapFace(boost::any(static_cast<cadhost::IFace2*>(nullptr)), body, face), 3);
  boost::shared_ptr<IZNQTopolBody> again;
  EXPECT_EQ(modeler_->WrapBody(host, again), 0);
  EXPECT_EQ(again, body);  // one adapter per host object
  // The host handed out one reference for each edge. Keeping any would fail the object count in
  // TearDown.
  for (auto* e : edges) e->Release();
}

// The adapter adds one reference to the host object however many holders it has, and drops it with
// the last of them. Counts are compared with the starting value, since the host may hold
// references of its own.
TEST_F(BrepsaTest, AdapterHoldsOneReferenceAndGoesAwayWithItsLastHolder) {
  cadhost::IModelerQOV* m = nullptr;
  ASSERT_EQ(app_->IGetModeler(&m), S_OK);
  const double data[9] = {0, 0, 0, 0, 0, 1, 1, 1, 1};
  cadhost::IBody2* host = nullptr;
  ASSERT_EQ(m->ICreateBodyFromBox2(data, &host), S_OK);
  m->Release();
  const unsigned long before = cadhost::testing::RefCount(host);
  {
    auto a = CBody::GetOrCreate(host);
    // The second request finds the living adapter, so the count below rises by one and not by two.
    auto b = CBody::GetOrCreate(host);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cadhost::testing::RefCount(host), before + 1);
  }
  EXPECT_EQ(cadhost::testing::RefCount(host), before);
  // A null host object gives a null adapter, with nothing added to the count.
  EXPECT_FALSE(CBody::GetOrCreate(nullptr));
  EXPECT_EQ(cadhost::testing::RefCount(host), before);
  host->Release();
}

// Covers the gap between the moment the last holder lets go and the moment the destructor removes
// the registry entry. A request in that gap cannot revive the old adapter and must register a new
// one, which the late destructor must then not remove.
TEST_F(BrepsaTest, RequestDuringDestructionMakesAFreshAdapterThatStaysRegistered) {
  cadhost::IModelerQOV* m = nullptr;
  ASSERT_EQ(app_->IGetModeler(&m), S_OK);
  const double data[9] = {0, 0, 0, 0, 0, 1, 1, 1, 1};
  cadhost::IBody2* host = nullptr;
  ASSERT_EQ(m->ICreateBodyFromBox2(data, &host), S_OK);
  m->Release();
  auto first = CBody::GetOrCreate(host);
  // A weak pointer expires as soon as the last holder is gone, even while the destructor is still
  // waiting, so it marks the start of the gap.
  boost::weak_ptr<CBody> watch(first);
  boost::shared_ptr<CBody> fresh;
  {
    // Hold the section so that the first adapter's destructor waits for it.
    boost::shared_ptr<CZNQCriticalSectionLock> lock;
    // Taken before the thread starts, otherwise the old adapter could be destroyed completely and
    // there would be no gap to test.
    brepsa::GetGlobalCriticalSection().Lock(lock);
    std::thread dropper([&] { first.reset(); });
    while (!watch.expired()) std::this_thread::yield();  // its last holder let go; it waits inside
    // This has to happen while the section is still held, because the old destructor cannot finish
    // until it is released.
    fresh = CBody::GetOrCreate(host);
    // The section is released before the join: the other thread waits for it in the destructor, so
    // the reverse order would never end.
    lock.reset();
    dropper.join();
  }
  ASSERT_TRUE(fresh);
  // The old adapter's destructor left the entry of the fresh one alone.
  EXPECT_EQ(CBody::GetOrCreate(host), fresh);
  fresh.reset();
  host->Release();
}

// A path named by the caller is used as it stands. Without one, the fixed file name is added to
// the product's directory.
TEST(KernelLibrary, OnlyTheInstalledOneOrTheNamedOne) {
  EXPECT_EQ(brepsa::ChooseKernelLibrary("/opt/product/bin", nullptr), "/opt/product/bin/libZNQ_JQTopolObjects.so");
  EXPECT_EQ(brepsa::ChooseKernelLibrary("/opt/product/bin", ""), "/opt/product/bin/libZNQ_JQTopolObjects.so");
  EXPECT_EQ(brepsa::ChooseKernelLibrary("/opt/product/bin", "/srv/k/libZNQ_JQTopolObjects.so"),
            "/srv/k/libZNQ_JQTopolObjects.so");
  // A library path or a build tree beside it is never consulted.
  setenv("OXU_LIBRARY_PATH", "/srv/planted", 1);
  EXPECT_EQ(brepsa::ChooseKernelLibrary("/opt/product/bin", nullptr), "/opt/product/bin/libZNQ_JQTopolObjects.so");
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("OXU_LIBRARY_PATH");
}

}  // namespace
}  // namespace brepsa_test

namespace brepsa_test {
namespace {

/// A host application whose modeller call throws, as a foreign host might.
struct ThrowingMill : cadhost::IKdMill {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack, so the counts are constants and releasing it never
  // deletes it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT IGetModeler(cadhost::IModelerQOV**) override { throw std::runtime_error("host fault"); }
  // Tag registration succeeds, so the thrown exception is the only fault this host brings.
  HRESULT RegisterTagDefinition(BSTR, long* d) override {
    *d = 1;
    return S_OK;
  }
  HRESULT GetMathUtility(cadhost::IMathUtilityQOV**) override { return E_NOTIMPL; }
  HRESULT GetActiveView(cadhost::IModelViewQOV**) override { return E_NOTIMPL; }
};

// Uses no fixture, since its SetUp would need a working application.
TEST(Exports, NoExceptionLeavesCreateModeler) {
  ThrowingMill mill;
  boost::shared_ptr<IZNQTopolModeler> out;
  // The starting value -1 shows that the code was really returned. An exception becomes 3, unlike
  // the 15 given for a host call that reports failure.
  long code = -1;
  EXPECT_NO_THROW(code = Brepsa::CreateModeler(boost::any(static_cast<cadhost::IKdMill*>(&mill)), out));
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(out);
}

/// A face whose host always says that more trim data follows.
struct EndlessTrimFace : cadhost::IFace2 {
  // The same bytes are served for every request, so the end marker inside them never changes.
  std::string chunk;
  int calls = 0;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT get_INormal(double*) override { return E_NOTIMPL; }
  HRESULT GetArea(double*) override { return E_NOTIMPL; }
  HRESULT IGetBox(double*) override { return E_NOTIMPL; }
  HRESULT IGetSurface(cadhost::ISurfaceQOV**) override { return E_NOTIMPL; }
  HRESULT FaceInSurfaceSense(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ICreateSheetBody(cadhost::IBody2**) override { return E_NOTIMPL; }
  HRESULT IGetClosestPointOn(double, double, double, double*) override { return E_NOTIMPL; }
  HRESULT IGetUVBounds(double*) override { return E_NOTIMPL; }
  // The output is cleared although the call fails, so a caller that looks at it finds null and not
  // a stray pointer.
  HRESULT IGetBody(cadhost::IBody2** b) override {
    *b = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetEdgeCount(long*) override { return E_NOTIMPL; }
  HRESULT IGetEdges(cadhost::IEdgeQOV**) override { return E_NOTIMPL; }
  HRESULT SetTag(long, long) override { return E_NOTIMPL; }
  HRESULT RemoveTag(long) override { return E_NOTIMPL; }
  HRESULT GetTagCount(long, long*) override { return E_NOTIMPL; }
  HRESULT IGetTags(long, long, long*) override { return E_NOTIMPL; }
  // The size is given in doubles of 8 bytes, and each request counts as one more chunk.
  HRESULT IGetTrimCurveSize2(long, long, long* size) override {
    ++calls;
    *size = static_cast<long>(chunk.size() / 8);
    return S_OK;
  }
  // Copies the whole chunk, so the buffer must have the size announced by the call before.
  HRESULT IGetTrimCurve(double* data) override {
    std::memcpy(data, chunk.data(), chunk.size());
    return S_OK;
  }
  HRESULT ISetUserParam(long, long, double*) override { return E_NOTIMPL; }
  HRESULT IGetUserParam(long, long, double*) override { return E_NOTIMPL; }
  HRESULT GetFeature(cadhost::IFeatureQOV**) override { return E_NOTIMPL; }
  HRESULT IGetMaterialPropertyValues(double*) override { return E_NOTIMPL; }
};

// The adapter follows the marker at the end of each chunk, so only a limit of its own can end the
// loop here. Reaching the limit is reported as 15.
TEST_F(BrepsaTest, TrimDataThatNeverEndsIsCutOff) {
  EndlessTrimFace face;
  Blob blob;
  // The data before the marker has to be well formed, otherwise reading could stop at the first
  // chunk and the limit would not be tested.
  blob.Ints(1, 1).Ints(1, 0).Ints(2, 0).Ints(2, 2).Ds({0, 0, 1, 1}).Seq(4);
  blob.Ints(3, 0).Ints(2, 2).Ints(2, 2).Ints(0, 0).Ds({0, 0, 1, 1}).Ds({0, 0, 1, 1}).Seq(12);
  blob.Ints(2, 1);  // "more follows", every time
  face.chunk = blob.bytes();
  auto adapter = brepsa::CFace::GetOrCreate(&face);
  znq_shared_array<ZNQFaceBSplineData> data;
  EXPECT_EQ(adapter->GetTrimCurves(data), 15);
  // This is the exact limit on chunks, so a change of the limit in the adapter has to be made here
  // as well.
  EXPECT_EQ(face.calls, 10000);
  // The adapter points at a face on the stack and lets go of it while the face still exists.
  adapter.reset();
}

}  // namespace
}  // namespace brepsa_test
