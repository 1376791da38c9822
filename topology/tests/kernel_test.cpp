// The kernel side: look-up of kernel twins, body transfer, kernel operations of the modeller and
// the merge session with injected fault records.
#include <cmath>
#include <cstring>
#include <set>

#include <boost/make_shared.hpp>

#include "topology/adapters.h"
#include "topology/merge_session.h"
#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

using Bodies = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;

// Adds the step from a topology wrapper to the kernel object behind the same shape, so that tests
// can work on either side and watch the other.
class KernelTest : public BrepsaTest {
 protected:
  boost::shared_ptr<IJQBody> KernelOf(const boost::shared_ptr<IZNQTopolBody>& body) {
    // The way leads through the host body, so the argument has to be a wrapper that has one;
    // wrappers made straight from a kernel body have none.
    return brepsa::FindKernelBody(brepsa::HostBodyOf(body), true);
  }
};

TEST_F(KernelTest, LookUpFindsTheTwinAndRemovesItsTag) {
  auto a = Box(0, 0, 0, 1, 1, 1);
  auto b = Box(0.5, 0, 0, 1, 1, 1);
  auto c = Box(5, 0, 0, 1, 1, 1);
  auto k = KernelOf(a);
  ASSERT_TRUE(k);
  EXPECT_EQ(a->GetKernelTag(), k->Identifier());
  boost::any host;
  a->GetHostObject(host);
  // The count starts at -1, so the 0 expected below must have been written by the host and is not
  // just a leftover.
  long count = -1;
  boost::any_cast<cadhost::IBody2*>(host)->GetTagCount(brepsa::State().lookupTag, &count);
  EXPECT_EQ(count, 0);
  bool first = true, second = false;
  // Box a covers x from -0.5 to 0.5. Box b starts at 0 and overlaps it by half, while c starts at
  // 4.5 and stays clear.
  ASSERT_EQ(a->TestInteraction(b, first, second), 0);
  EXPECT_TRUE(first);
  ASSERT_EQ(a->TestInteraction(c, first, second), 0);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  boost::shared_ptr<IZNQTopolBody> none;
  // Both flags are preset to the opposite of what is expected. An empty partner is refused with
  // 11, yet the flags are still written, to false and true.
  first = true;
  second = false;
  EXPECT_EQ(a->TestInteraction(none, first, second), 11);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(a->TestKernelRelation(a));
  EXPECT_FALSE(a->TestKernelRelation(b));
  EXPECT_EQ(a->GetOwnerBody(), a);
  std::int64_t value = 0;
  ASSERT_EQ(a->ForwardedQuery(value), 0);
  EXPECT_EQ(value, k->Identifier());
  EXPECT_EQ(a->ForwardedCall(3, 3), 0);
  EXPECT_FALSE(a->ToVRXBody());  // no foreign converter installed
}

TEST_F(KernelTest, KernelBooleanChangesTheHostBody) {
  auto a = Box(0, 0, 0, 2, 2, 2);
  auto b = Box(1, 0, 0, 2, 2, 2);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> before;
  // The faces are fetched before the operation on purpose, so that they belong to the shape that
  // is about to be replaced.
  a->GetFaces(before);
  auto ka = KernelOf(a), kb = KernelOf(b);
  JQBodyList tools{kb}, results, third;
  znq_shared_array<JQFaultRecord> faults;
  int status = 0;
  // The operation is called on the kernel object, past the adapter. The boxes cover x from -1 to 1
  // and from 0 to 2, so their union is 3 * 2 * 2 = 12.
  ka->Boolean(tools, JQBooleanOptions(), status, results, faults, third);
  ASSERT_EQ(results.size(), 1u);
  // The volume is asked for through the wrapper, which was not told of the change; host and kernel
  // therefore have to share one shape.
  EXPECT_NEAR(Volume(a), 12, 1e-9);
  // Entities of the old shape are cut loose: the host answers E_FAIL for them.
  double area = 0;
  EXPECT_EQ(before[0]->GetArea(area), 15);
}

TEST_F(KernelTest, SaveAndRestoreKeepTheBody) {
  auto body = Cylinder(0, 0, 0, 0, 0, 1, 1, 3);
  znq_shared_array<char> blob;
  ASSERT_EQ(body->SaveToStream(blob), 0);
  // Stops the test before the header is copied out of a blob that might be too short for it.
  ASSERT_GT(blob.size(), 8u);
  std::int32_t header[2];
  // The blob starts with two 32-bit integers: 1, then the number of bytes that follow the header.
  // Copying them avoids reading integers from a character buffer that may not be aligned for them.
  std::memcpy(header, blob.data(), 8);
  EXPECT_EQ(header[0], 1);
  EXPECT_EQ(static_cast<std::size_t>(header[1]), blob.size() - 8);
  boost::shared_ptr<IZNQTopolBody> restored;
  ASSERT_EQ(modeler_->RestoreBody(blob, restored), 0);
  EXPECT_NEAR(Volume(restored), Volume(body), 1e-9);
  EXPECT_NE(restored, body);
  // Trailing bytes are ignored; short blobs are refused before the host is asked.
  znq_shared_array<char> longer(blob.begin(), blob.end());
  longer.push_back('x');
  EXPECT_EQ(modeler_->RestoreBody(longer, restored), 0);
  // Lengths 7 and 3 cannot even hold the header. The last case has a complete header, but one byte
  // less than the length written in it, so the size has to be checked against the header too.
  struct Case {
    std::size_t keep;
  } cases[] = {{7}, {3}, {blob.size() - 1}};
  for (const auto& c : cases) {
    znq_shared_array<char> cut(blob.begin(), blob.begin() + static_cast<long>(c.keep));
    EXPECT_EQ(modeler_->RestoreBody(cut, restored), 11) << c.keep;
  }
  EXPECT_EQ(modeler_->RestoreBody(znq_shared_array<char>(), restored), 11);
  cadhost::testing::InjectFault("ISave", cadhost::testing::Fault::Fail);
  EXPECT_EQ(body->SaveToStream(blob), 15);
}

TEST_F(KernelTest, KernelBodyBecomesAHostBody) {
  auto source = Cylinder(0, 0, 0, 0, 0, 1, 1, 2);
  auto made = Brepsa::JQBody2CADBody(boost::any(app_), KernelOf(source));
  ASSERT_TRUE(made);
  EXPECT_NEAR(Volume(made), M_PI * 2, 1e-6);
  // A value of the wrong type inside boost::any gives an empty result and no exception, and so
  // does a missing kernel body.
  EXPECT_FALSE(Brepsa::JQBody2CADBody(boost::any(3), KernelOf(source)));
  EXPECT_FALSE(Brepsa::JQBody2CADBody(boost::any(app_), nullptr));
  // A flat kernel body gives nothing.
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  source->GetFaces(faces);
  boost::shared_ptr<IZNQTopolBody> disc;
  for (auto& f : faces) {
    boost::shared_ptr<IZNQTopolSurface> s;
    f->GetSurface(s);
    int type = 0;
    s->GetType(type);
    // Each flat end overwrites the sheet of the one before, so the last one remains; either will
    // do, as both are discs without volume.
    if (type == 4001) f->CreateSheetBody(disc);
  }
  ASSERT_TRUE(disc);
  EXPECT_FALSE(Brepsa::JQBody2CADBody(boost::any(app_), KernelOf(disc)));
}

TEST_F(KernelTest, CreateBodyThroughKernelOfAFlatKernelBodyLeavesNoBody) {
  auto source = Box(0, 0, 0, 1, 1, 1);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  source->GetFaces(faces);
  boost::shared_ptr<IZNQTopolBody> sheet;
  ASSERT_EQ(faces[0]->CreateSheetBody(sheet), 0);
  // Asks the kernel object itself for the topology interface. The wrapper obtained this way has no
  // host body, unlike the one that faces[0] created. The temporary pointer lives until the end of
  // the statement, so the reference stays valid during the query.
  auto kernelSheet = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*KernelOf(sheet)));
  ASSERT_TRUE(kernelSheet);
  boost::shared_ptr<IZNQTopolBody> out;
  // The flat body is turned down with 3 and the output stays empty. The solid case below has to
  // differ in both.
  EXPECT_EQ(modeler_->CreateBodyThroughKernel(kernelSheet, 0, 0, 0.0, 0.0, out), 3);
  EXPECT_FALSE(out);
  // A solid kernel body moves into the host; a host body gets the kernel's answer.
  auto kernelBox = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*KernelOf(source)));
  ASSERT_EQ(modeler_->CreateBodyThroughKernel(kernelBox, 0, 0, 0.0, 0.0, out), 0);
  ASSERT_TRUE(out);
  EXPECT_TRUE(brepsa::HostBodyOf(out));
  EXPECT_NEAR(Volume(out), 1, 1e-9);
  boost::shared_ptr<IZNQTopolBody> viaHost;
  ASSERT_EQ(modeler_->CreateBodyThroughKernel(source, 0, 0, 0.0, 0.0, viaHost), 0);
  // The result depends on the source: a kernel body comes back with a host body, a host body comes
  // back without one.
  EXPECT_FALSE(brepsa::HostBodyOf(viaHost));
  boost::shared_ptr<IZNQTopolBody> none;
  EXPECT_EQ(modeler_->CreateBodyThroughKernel(none, 0, 0, 0.0, 0.0, out), 11);
}

TEST_F(KernelTest, CreateBodyThroughKernelCarriesTheKernelFacesTags) {
  auto source = Box(0, 0, 0, 1, 2, 3);
  auto kernel = KernelOf(source);
  ASSERT_TRUE(kernel);
  // Tag each kernel face with its position; the host body made from the kernel body must carry
  // the same set of tags on its faces.
  JQFaceList kernelFaces = kernel->Faces();
  ASSERT_EQ(kernelFaces.size(), 6u);
  // Faces may come in a different order after the transfer, so tags are compared without regard to
  // order. A multiset keeps duplicates, so a tag that lands on two faces is noticed as well.
  std::multiset<int> expected;
  for (std::size_t i = 0; i < kernelFaces.size(); ++i) {
    auto face = QueryZNQInterface<IZNQTopolFace>(static_cast<IZNQUnknown&>(*kernelFaces[i]));
    ASSERT_TRUE(face) << "kernel face " << i << " does not answer as a topology face";
    // The six faces get the tags 100 to 105. Each is read back at once, so a later mismatch points
    // to the transfer and not to the tagging.
    ASSERT_EQ(face->SetTag(100 + static_cast<int>(i)), 0);
    znq_shared_array<int> back;
    ASSERT_EQ(face->GetTags(back), 0);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], 100 + static_cast<int>(i));
    expected.insert(100 + static_cast<int>(i));
  }
  auto kernelBody = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*kernel));
  boost::shared_ptr<IZNQTopolBody> out;
  ASSERT_EQ(modeler_->CreateBodyThroughKernel(kernelBody, 0, 0, 0.0, 0.0, out), 0);
  ASSERT_TRUE(brepsa::HostBodyOf(out));
  // 1 * 2 * 3 = 6 confirms the shape before its tags are compared.
  EXPECT_NEAR(Volume(out), 6, 1e-9);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  ASSERT_EQ(out->GetFaces(faces), 0);
  std::multiset<int> got;
  for (auto& f : faces) {
    znq_shared_array<int> tags;
    ASSERT_EQ(f->GetTags(tags), 0);
    for (int t : tags) got.insert(t);
  }
  EXPECT_EQ(got, expected);
  // A removed tag is gone from the kernel face.
  auto first = QueryZNQInterface<IZNQTopolFace>(static_cast<IZNQUnknown&>(*kernelFaces[0]));
  ASSERT_EQ(first->RemoveTag(), 0);
  znq_shared_array<int> none;
  first->GetTags(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(KernelTest, ConvertBodies) {
  auto a = Box(0, 0, 0, 1, 1, 1);
  auto b = Box(3, 0, 0, 1, 1, 1);
  // Kind 0 hands back the bodies themselves; two entries of one twin share one.
  Bodies bodies{a, b, a};
  znq_shared_array<IZNQTopolModeler::ConvertationResult> results;
  std::vector<int> percents;
  // The callback returns true to stop, so this one lets the conversion run to its end.
  modeler_->ConvertBodies(0, [&](int p) { percents.push_back(p); return false; }, bodies, results);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].body, a);
  EXPECT_EQ(results[1].body, b);
  EXPECT_EQ(results[2].body, a);
  // The steps count distinct bodies, not entries: with a listed twice there are two of them,
  // giving 0 and 50 for the first, 50 and 100 for the second.
  EXPECT_EQ(percents, (std::vector<int>{0, 50, 50, 100}));
  // A stop at the first call leaves every result empty and not failed.
  results = znq_shared_array<IZNQTopolModeler::ConvertationResult>();
  modeler_->ConvertBodies(0, [](int) { return true; }, bodies, results);
  for (auto& r : results) {
    EXPECT_FALSE(r.body);
    EXPECT_FALSE(r.failed);
  }
  // Kind 1 without a converter fails per body.
  modeler_->ConvertBodies(1, {}, bodies, results);
  EXPECT_TRUE(results[0].failed);
  // Bodies without a host twin: no entry, nothing to divide by, no callback.
  auto kernelOnly = QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*KernelOf(a)));
  int calls = 0;
  results = znq_shared_array<IZNQTopolModeler::ConvertationResult>();
  // The only body here has no host side, so the count of bodies to convert is 0. The result array
  // still gets its one entry, which stays empty.
  modeler_->ConvertBodies(0, [&](int) { ++calls; return false; }, Bodies{kernelOnly}, results);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].body);
}

TEST_F(KernelTest, PerpendicularOf) {
  double out[3];
  const double down[3] = {0, 0, -1}, x[3] = {1, 0, 0};
  // The second argument is the length of the result. For the direction (0, 0, -1) and length 2 the
  // expected vector is (0, 2, 0), at right angles to the input.
  brepsa::PerpendicularOf(down, 2, out);
  EXPECT_NEAR(out[0], 0, 1e-15);
  EXPECT_NEAR(out[1], 2, 1e-15);
  EXPECT_NEAR(out[2], 0, 1e-15);
  brepsa::PerpendicularOf(x, 1, out);
  EXPECT_NEAR(out[1], 1, 1e-15);
}

TEST_F(KernelTest, DiskSheetOnAPlanarFace) {
  auto body = Cylinder(0, 0, 0, 0, 0, 1, 3, 2);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
  body->GetFaces(faces);
  for (auto& f : faces) {
    boost::shared_ptr<IZNQTopolSurface> s;
    f->GetSurface(s);
    int type = 0;
    s->GetType(type);
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    boost::shared_ptr<IZNQTopolBody> disk;
    // Called for curved faces as well, because the refusal with 11 is part of what is tested.
    // Those leave the loop before the disk is used.
    const long code = modeler_->CreateDiskSheetOnFace(f, p0, p1, 0.5, disk);
    if (type != 4001) {
      EXPECT_EQ(code, 11);
      continue;
    }
    ASSERT_EQ(code, 0);
    double density = 1, props[12];
    ASSERT_EQ(disk->GetMassProperties(density, props), 0);
    EXPECT_NEAR(props[4], M_PI * 4, 1e-6);  // radius 2 |p0 - p1| = 2
  }
}

TEST_F(KernelTest, ExtrudeAndEdgesAndFacesBetween) {
  auto body = Box(0, 0, 0, 2, 2, 2);
  boost::shared_ptr<IZNQTopolBody> grown;
  ASSERT_EQ(modeler_->ExtrudeFirstFace(body, 1.0, grown), 0);
  // The 2 x 2 face moved by 1 gives 4. The result is thus the extruded part alone, not the box
  // with it, which would be 8 + 4 = 12.
  EXPECT_NEAR(Volume(grown), 4, 1e-9);
  boost::shared_ptr<IZNQTopolBody> tubes;
  ASSERT_EQ(modeler_->CreateBodyFromEdges(body, 0.1, tubes), 0);
  EXPECT_GT(Volume(tubes), 0);
  // This box covers x from 1 to 3 and shares the plane x = 1 with the first one, so the two touch
  // without overlapping.
  auto touching = Box(2, 0, 0, 2, 2, 2);
  znq_shared_array<boost::shared_ptr<IZNQTopolFace>> fa, fb;
  bool flag = false;
  ASSERT_EQ(modeler_->GetFacesBetweenBodies(body, touching, fa, fb, flag), 0);
  EXPECT_TRUE(flag);
  EXPECT_GE(fa.size(), 1u);
  EXPECT_GE(fb.size(), 1u);
  fa.clear();
  fb.clear();
  flag = false;
  // Boxes that lie apart still give 0 and a true flag. Whether there is contact can only be told
  // from the face lists.
  ASSERT_EQ(modeler_->GetFacesBetweenBodies(body, Box(9, 0, 0, 1, 1, 1), fa, fb, flag), 0);
  EXPECT_TRUE(flag);
  EXPECT_TRUE(fa.empty());
}

// Fault records at the first union of two boxes; repairs at the fault point.
class MergeTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    large_ = Box(0, 0, 0, 2, 2, 2);  // complexity 26: the larger one on equal counts is B
    // Covers x from 0.5 to 2.5 and so overlaps the large box by 0.5. The union runs from -1 to 2.5
    // and has a volume of 3.5 * 2 * 2 = 14, the figure used in the chain test.
    small_ = Box(1.5, 0, 0, 2, 2, 2);
    kLarge_ = KernelOf(large_);
    kSmall_ = KernelOf(small_);
  }
  void TearDown() override {
    // The kernel objects and wrappers are let go in the reverse of the order they were made,
    // before the base class tears down.
    kLarge_.reset();
    kSmall_.reset();
    large_.reset();
    small_.reset();
    KernelTest::TearDown();
  }
  /// Faults whenever the small body is the tool.
  void Faults(std::vector<JQFaultRecord> records) {
    const int smallId = kSmall_->Identifier(), largeId = kLarge_->Identifier();
    // The hook is consulted for kernel unions and answers with the fault records to report; an
    // empty list lets the union go ahead. Identifiers and records are captured by value, so the
    // hook does not depend on this function's variables after it returns.
    ZNQ_JQTopolObjects::testing::SetFaultHook(
        [records, smallId, largeId](const boost::shared_ptr<IJQBody>& target, const JQBodyList& tools) {
          if (tools.size() != 1) return std::vector<JQFaultRecord>();
          const int a = target->Identifier(), b = tools[0]->Identifier();
          // The pair is recognised in both directions, so swapping target and tool does not get
          // past the fault. Unions with any other body, such as a repair body, go through.
          if ((a == largeId && b == smallId) || (a == smallId && b == largeId)) return records;
          return std::vector<JQFaultRecord>();
        });
  }
  JQFaultRecord Record(int code, bool withVertex, bool withFace) {
    JQFaultRecord r;
    r.code = code;
    if (withVertex) {
      // A vertex of the large box: its corner (1, 1, 2) for 21605, a point of its edge at x = 1,
      // y = 1 that lies on a face of the small box too for the others.
      struct V : IJQVertex {
        boost::shared_ptr<IJQBody> owner;
        double z = 2;
        void Point(double xyz[3]) override { xyz[0] = 1, xyz[1] = 1, xyz[2] = z; }
        boost::shared_ptr<IJQBody> Owner() override { return owner; }
      };
      auto v = boost::make_shared<V>();
      // The owner names the body the vertex belongs to, here the large one, although the point at
      // z = 1 also lies on the small one.
      v->owner = kLarge_;
      if (code != 21605) v->z = 1;
      r.vertices.push_back(v);
    }
    if (withFace) r.faces.push_back(kLarge_->Faces()[0]);
    // Records with code 21605 carry an edge even when only a vertex was asked for, so tests that
    // use that code supply both.
    if (code == 21605) r.edges.push_back(kLarge_->Edges()[0]);
    return r;
  }
  int FaceCount(const boost::shared_ptr<IZNQTopolBody>& b) {
    int n = 0;
    b->GetFaceCount(n);
    return n;
  }
  boost::shared_ptr<IZNQTopolBody> large_, small_;
  boost::shared_ptr<IJQBody> kLarge_, kSmall_;
};

TEST_F(MergeTest, UnknownCodesGiveFalseWithoutRepairs) {
  Faults({Record(12345, true, false)});
  // Declared before the session that is given it, so it is destroyed after the session.
  brepsa::MarkManager marks;
  int reports = 0;
  brepsa::MergeSession session(marks, kLarge_, brepsa::HostBodyOf(large_), kSmall_, brepsa::HostBodyOf(small_),
                               [&](const BooleanReport& r, bool answer) {
                                 ++reports;
                                 EXPECT_FALSE(answer);
                                 EXPECT_TRUE(r.fourth.empty());
                                 EXPECT_TRUE(r.text.empty());
                               });
  boost::shared_ptr<IJQBody> result;
  // The counter is a running total, so only the difference around the call says how many unions
  // the merge tried.
  const int before = ZNQ_JQTopolObjects::testing::BooleanCount();
  EXPECT_FALSE(session.Merge(result));
  EXPECT_EQ(ZNQ_JQTopolObjects::testing::BooleanCount() - before, 1);  // no repair attempt
  // The report has to come once even though there was nothing to repair.
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(result);
}

TEST_F(MergeTest, FaultPointsAfterRepairsGiveFalseAndThePairAsBefore) {
  const int facesBefore = FaceCount(large_);
  const double volumeBefore = Volume(large_);
  // These faults return at each attempt on the pair, so repairs are tried but cannot succeed.
  Faults({Record(21605, true, false), Record(21607, true, true)});
  brepsa::MarkManager marks;
  int reports = 0;
  std::size_t pairs = 0, sheets = 0, points = 0;
  brepsa::MergeSession session(marks, kLarge_, brepsa::HostBodyOf(large_), kSmall_, brepsa::HostBodyOf(small_),
                               [&](const BooleanReport& r, bool) {
                                 ++reports;
                                 // The sizes are copied out inside the callback, so nothing from
                                 // the report is needed once the call is over.
                                 pairs = r.sheetPairs.size();
                                 sheets = r.sheets.size();
                                 points = r.points.size();
                               });
  boost::shared_ptr<IJQBody> result;
  EXPECT_FALSE(session.Merge(result));
  EXPECT_EQ(reports, 1);
  EXPECT_GE(pairs, 1u);   // faces of both bodies at the fault point
  EXPECT_EQ(sheets, 1u);  // the face of the 21607 record
  EXPECT_EQ(points, 1u);  // the corner, once
  // The repair sphere united into the large body is gone again.
  EXPECT_EQ(FaceCount(large_), facesBefore);
  EXPECT_NEAR(Volume(large_), volumeBefore, 1e-12);
}

TEST_F(MergeTest, RepairsThatHelpGiveTheUnion) {
  int left = 1;
  const int smallId = kSmall_->Identifier();
  JQFaultRecord record = Record(21605, true, false);
  ZNQ_JQTopolObjects::testing::SetFaultHook([&](const boost::shared_ptr<IJQBody>&, const JQBodyList& tools) {
    // Only a union with the small body as its single tool reaches the decrement, because the
    // conditions are tested from left to right. Repair unions therefore do not use up the one
    // fault, and the second attempt on the pair succeeds.
    if (tools.size() == 1 && tools[0]->Identifier() == smallId && left-- > 0) return std::vector<JQFaultRecord>{record};
    return std::vector<JQFaultRecord>();
  });
  brepsa::MarkManager marks;
  brepsa::MergeSession session(marks, kLarge_, brepsa::HostBodyOf(large_), kSmall_, brepsa::HostBodyOf(small_), {});
  boost::shared_ptr<IJQBody> result;
  EXPECT_TRUE(session.Merge(result));
  // The union takes place in the large body's own kernel object; no new body is handed out.
  EXPECT_EQ(result, kLarge_);
  EXPECT_GT(Volume(large_), 8);
}

TEST_F(MergeTest, FaultyEdgesThatMeetMakeOneChainRepair) {
  // Two edges of the large box that share a corner: one chain, one repair body along it.
  JQEdgeList edges = kLarge_->Edges();
  boost::shared_ptr<IJQEdge> first = edges[0], second;
  double a0[3], a1[3];
  first->Ends(a0, a1);
  // Looks for an edge that touches the far end of the first one. Starting at 1 keeps the first
  // edge from matching itself, and the loop ends with the first hit.
  for (std::size_t i = 1; i < edges.size() && !second; ++i) {
    double b0[3], b1[3];
    edges[i]->Ends(b0, b1);
    brepsa::Point3 pa{{a1[0], a1[1], a1[2]}}, pb0{{b0[0], b0[1], b0[2]}}, pb1{{b1[0], b1[1], b1[2]}};
    // Either end may match, because the direction of the neighbouring edge is not known.
    if (brepsa::SamePoint(pa, pb0) || brepsa::SamePoint(pa, pb1)) second = edges[i];
  }
  ASSERT_TRUE(second);
  JQFaultRecord record;
  record.code = 21605;
  record.edges.push_back(first);
  record.edges.push_back(second);
  int left = 1;
  const int smallId = kSmall_->Identifier();
  ZNQ_JQTopolObjects::testing::SetFaultHook([&](const boost::shared_ptr<IJQBody>&, const JQBodyList& tools) {
    if (tools.size() == 1 && tools[0]->Identifier() == smallId && left-- > 0) return std::vector<JQFaultRecord>{record};
    return std::vector<JQFaultRecord>();
  });
  brepsa::MarkManager marks;
  std::size_t wires = 0;
  brepsa::MergeSession session(marks, kLarge_, brepsa::HostBodyOf(large_), kSmall_, brepsa::HostBodyOf(small_),
                               [&](const BooleanReport& r, bool) { wires = r.wires.size(); });
  const int before = ZNQ_JQTopolObjects::testing::BooleanCount();
  boost::shared_ptr<IJQBody> result;
  EXPECT_TRUE(session.Merge(result));
  EXPECT_EQ(result, kLarge_);
  // The failed union, the repair union into the large body, the union that then worked.
  EXPECT_EQ(ZNQ_JQTopolObjects::testing::BooleanCount() - before, 3);
  EXPECT_EQ(wires, 2u);  // the report keeps the two faulty edges as wire bodies
  // The union of the two boxes (3.5 x 2 x 2) with the thin repair body along the chain on it.
  EXPECT_GT(Volume(large_), 14 + 1e-5);
  EXPECT_NEAR(Volume(large_), 14, 1e-3);
}

TEST_F(MergeTest, ApartPairIsDealtWith) {
  auto far = Box(20, 0, 0, 1, 1, 1);
  brepsa::MarkManager marks;
  brepsa::MergeSession session(marks, kLarge_, brepsa::HostBodyOf(large_), KernelOf(far), brepsa::HostBodyOf(far), {});
  boost::shared_ptr<IJQBody> result;
  // True here means that the pair has been dealt with, not that it was united: these boxes are
  // about 18 apart and no body comes out. Callers have to test the result as well.
  EXPECT_TRUE(session.Merge(result));
  EXPECT_FALSE(result);
}

TEST_F(MergeTest, BooleanReportsOncePerMerge) {
  Faults({Record(21608, false, true)});
  int reports = 0;
  BooleanOptions options;
  options.kind = 0;
  options.report = [&](const BooleanReport&, bool) { ++reports; };
  int error = -1;
  Bodies results;
  // The call itself succeeds with 0. That the pair failed is told through the error value and the
  // empty result list, so checking the return code alone is not enough.
  ASSERT_EQ(large_->Boolean(options, Bodies{small_}, error, results), 0);
  EXPECT_EQ(error, 1);  // the pair could not be united
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(reports, 1);  // the careful merge of the held candidate
}

TEST(SamePoint, SinglePrecisionTolerance) {
  // Points a and b are about 1.4e-5 apart, yet count as the same, because each coordinate is
  // compared by itself. Point c differs by 1e-5 in one coordinate and is already a different
  // point.
  brepsa::Point3 a{{0, 0, 0}}, b{{9.9e-6, -9.9e-6, 0}}, c{{1e-5, 0, 0}};
  EXPECT_TRUE(brepsa::SamePoint(a, b));
  EXPECT_FALSE(brepsa::SamePoint(a, c));
}

}  // namespace
}  // namespace brepsa_test
