// The B-spline readers over packed host arrays.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "topology/internal.h"
#include "topology/tests/blob_builder.h"

namespace brepsa_test {
namespace {

using brepsa::MemoryStream;

bool ReadCurve(const std::string& bytes, ZNQCurveBSplineData& d) {
  MemoryStream in(bytes.data(), bytes.size());
  return brepsa::ReadCurveBSplineData(in, d);
}
bool ReadSurface(const std::string& bytes, ZNQSurfaceBSplineData& d) {
  MemoryStream in(bytes.data(), bytes.size());
  return brepsa::ReadSurfaceBSplineData(in, d);
}
bool ReadTrim(const std::string& bytes, bool surface, znq_shared_array<ZNQFaceBSplineData>& d, bool& more) {
  MemoryStream in(bytes.data(), bytes.size());
  return brepsa::ReadFaceTrimData(in, surface, d, more);
}

TEST(Readers, NonPeriodicCubicCurveIsStoredAsRead) {
  ZNQCurveBSplineData d;
  ASSERT_TRUE(ReadCurve(Blob().Ints(3, 4).Ints(5, 0).Seq(9).Seq(15, 100).bytes(), d));
  EXPECT_FALSE(d.rational);
  EXPECT_FALSE(d.periodic);
  EXPECT_EQ(d.dimension, 3);
  EXPECT_EQ(d.order, 4);
  EXPECT_EQ(d.count, 5);
  ASSERT_EQ(d.knots.size(), 9u);
  ASSERT_EQ(d.points.size(), 15u);
  EXPECT_EQ(d.knots[8], 8.0);
  EXPECT_EQ(d.points[14], 114.0);
}

TEST(Readers, PeriodicCurveIsUnrolled) {
  ZNQCurveBSplineData d;
  // order 3, 4 points of dimension 3, one period of knots 0..4
  ASSERT_TRUE(ReadCurve(Blob().Ints(3, 3).Ints(4, 1).Ds({0, 1, 2, 3, 4}).Seq(12, 10).bytes(), d));
  EXPECT_TRUE(d.periodic);
  EXPECT_EQ(d.count, 6);
  EXPECT_EQ(d.knots.to_vector(), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(d.points.size(), 18u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.points[12 + i], d.points[i]);
}

TEST(Readers, RationalFlags) {
  ZNQCurveBSplineData d;
  ASSERT_TRUE(ReadCurve(Blob().Ints(4, 2).Ints(2, 0).Seq(4).Seq(8).bytes(), d));
  EXPECT_TRUE(d.rational);
  znq_shared_array<ZNQFaceBSplineData> face;
  bool more = true;
  const std::string chunk = Blob()
                                .Ints(1, 1)
                                .Ints(1, 0)
                                .Ints(2, 0)
                                .Ints(3, 2)  // dimension 3: rational trim curve
                                .Seq(4)
                                .Seq(6)
                                .Ints(3, 0)
                                .Ints(2, 2)
                                .Ints(2, 2)
                                .Ints(0, 0)
                                .Seq(4)
                                .Seq(4)
                                .Seq(12)
                                .Ints(1, 1)
                                .bytes();
  ASSERT_TRUE(ReadTrim(chunk, true, face, more));
  EXPECT_FALSE(more);
  ASSERT_EQ(face.size(), 1u);
  ASSERT_EQ(face[0].trimCurves.size(), 1u);
  EXPECT_TRUE(face[0].trimCurves[0].rational);
  EXPECT_EQ(face[0].countU, 2);
}

/// A trim chunk with the given loop sizes over `curves` linear curves and a bilinear surface.
std::string TrimChunk(std::vector<int> loops, int curves, int a, int b, double surfaceTag = 0) {
  Blob blob;
  blob.Ints(static_cast<int>(loops.size()), curves);
  for (std::size_t j = 0; j < loops.size(); j += 2) blob.Ints(loops[j], j + 1 < loops.size() ? loops[j + 1] : 0);
  for (int c = 0; c < curves; ++c) blob.Ints(2, 0).Ints(2, 2);
  for (int c = 0; c < curves; ++c) blob.Ds({0, 0, 1, 1});
  for (int c = 0; c < curves; ++c) blob.Seq(4, c);
  blob.Ints(3, 0).Ints(2, 2).Ints(2, 2).Ints(0, 0).Ds({0, 0, 1, 1}).Ds({0, 0, 1, 1}).Seq(12, surfaceTag);
  blob.Ints(a, b);
  return blob.bytes();
}

TEST(Readers, TrimLoopWords) {
  struct Case {
    std::vector<int> loops;
    int curves;
    bool ok;
  } cases[] = {
      {{1, 1, 1}, 3, true},   // three loops: the second half of the second word is not read
      {{2, 6}, 5, false},     // a loop larger than the curve count
      {{2, 0}, 2, false},     // an empty loop
      {{2, -1}, 2, false},    // a negative loop
      {{3, 3}, 3, false},     // loops that claim more curves than the chunk has
      {{1, 1}, 3, false},     // loops that leave curves without a loop
  };
  for (const auto& c : cases) {
    znq_shared_array<ZNQFaceBSplineData> face;
    bool more = false;
    EXPECT_EQ(ReadTrim(TrimChunk(c.loops, c.curves, 1, 1), true, face, more), c.ok) << c.loops.size();
    if (c.ok) {
      EXPECT_EQ(face[0].loops.to_vector(), (std::vector<std::int32_t>{0, 1, 2}));
    }
  }
}

TEST(Readers, SecondChunkContinuesTheFirst) {
  znq_shared_array<ZNQFaceBSplineData> face;
  bool more = false;
  ASSERT_TRUE(ReadTrim(TrimChunk({2}, 2, 2, 1, 100), true, face, more));
  EXPECT_TRUE(more);
  ASSERT_TRUE(ReadTrim(TrimChunk({1, 1}, 2, 2, 2, 500), false, face, more));
  EXPECT_FALSE(more);
  ASSERT_EQ(face.size(), 1u);
  EXPECT_EQ(face[0].loops.to_vector(), (std::vector<std::int32_t>{0, 0, 1, 2}));
  EXPECT_EQ(face[0].trimCurves.size(), 4u);
  EXPECT_EQ(face[0].points[0], 100.0);  // the surface of the first chunk stays
}

TEST(Readers, TruncatedSurfaceLeavesTheRecord) {
  const std::string full = Blob().Ints(2, 2).Ints(2, 2).Ints(0, 0).Ints(3, 0).Ds({0, 0, 1, 1}).Ds({0, 0, 1, 1}).Seq(12).bytes();
  ZNQSurfaceBSplineData d;
  d.orderU = 77;
  ASSERT_FALSE(ReadSurface(full.substr(0, full.size() - 8), d));
  EXPECT_EQ(d.orderU, 77);
  ASSERT_TRUE(ReadSurface(full, d));
  EXPECT_EQ(d.orderU, 2);
  EXPECT_EQ(d.points.size(), 12u);
}

TEST(Readers, CountsAreCheckedAgainstTheArray) {
  // Counts that claim far more than the array holds are refused before anything is sized.
  struct Case {
    std::string bytes;
  } curves[] = {
      {Blob().Ints(3, 4).Ints(0x7FFFFFFF, 0).Seq(4).bytes()},
      {Blob().Ints(3, 4).Ints(-5, 0).Seq(4).bytes()},
      {Blob().Ints(-3, 4).Ints(2, 0).Seq(20).bytes()},
      {Blob().Ints(3, 0).Ints(2, 0).Seq(20).bytes()},
      {Blob().Ints(3, 5).Ints(2, 1).Seq(20).bytes()},  // periodic with an order above the point count
      {Blob().Ints(3, 4).bytes()},
  };
  for (const auto& c : curves) {
    ZNQCurveBSplineData d;
    d.order = 42;
    EXPECT_FALSE(ReadCurve(c.bytes, d));
    EXPECT_EQ(d.order, 42);
  }
  ZNQSurfaceBSplineData s;
  EXPECT_FALSE(ReadSurface(Blob().Ints(2, 2).Ints(0x40000000, 0x40000000).Ints(0, 0).Ints(3, 0).Seq(8).bytes(), s));
  znq_shared_array<ZNQFaceBSplineData> face;
  bool more = false;
  EXPECT_FALSE(ReadTrim(Blob().Ints(0x7FFFFFFF, 0x7FFFFFFF).bytes(), true, face, more));
}

#if defined(__SANITIZE_ADDRESS__)
#define BREPSA_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREPSA_TEST_ADDRESS_SANITIZER 1
#endif
#endif

TEST(Readers, ATrimCurveCountTheArrayCannotHoldAllocatesNothing) {
#ifdef BREPSA_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "an address-space limit does not go with the address sanitizer";
#else
  // One loop of 2^30 curves, in an array of a few words: read in a child whose address space
  // is capped far below what a curve list of that size would take.
  const std::string chunk = Blob().Ints(1, 0x40000000).Ints(0x40000000, 0).Ints(2, 0).Seq(6).bytes();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The cap sits above what the process already maps (its libraries, other tests' threads).
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    const rlimit cap{limit, limit};
    ::setrlimit(RLIMIT_AS, &cap);
    try {
      znq_shared_array<ZNQFaceBSplineData> face;
      bool more = false;
      ::_exit(ReadTrim(chunk, true, face, more) ? 1 : 0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      ::_exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the chunk was read; 2: the reader ran out of memory";
#endif
}

TEST(CurveTypes, HostCodesBecomeTheProductsCodes) {
  struct Case {
    long host;
    int product;
  } cases[] = {{3001, 3001}, {3002, 3002}, {3006, 3006}, {3007, 3010}, {3008, 3007},
               {3009, 3008}, {3010, 3010}, {3000, 3010}, {0, 3010}};
  for (const auto& c : cases) EXPECT_EQ(brepsa::MapCurveType(c.host), c.product) << c.host;
}

TEST(BooleanTools, EqualComplexityGoesByTheBoxCornerWithinTheTolerance) {
  const double tolerance = 1.0 / 8388608.0;
  struct Case {
    long long ca;
    std::array<double, 3> a;
    long long cb;
    std::array<double, 3> b;
    bool before, after;  // a before b; b before a
  } cases[] = {
      {5, {9, 9, 9}, 6, {0, 0, 0}, true, false},                          // complexity first
      {5, {0, 9, 9}, 5, {1, 0, 0}, true, false},                          // then x
      {5, {0, 1, 0}, 5, {tolerance / 2, 0, 5}, false, true},              // x equal within the tolerance: y
      {5, {0, 0, 0}, 5, {0, 0, 2 * tolerance}, true, false},              // then z
      {5, {1, 2, 3}, 5, {1 + tolerance / 2, 2, 3 - tolerance / 2}, false, false},  // equal: stays in order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(brepsa::ToolGoesBefore(c.ca, c.a.data(), c.cb, c.b.data()), c.before) << c.a[0] << " " << c.b[0];
    EXPECT_EQ(brepsa::ToolGoesBefore(c.cb, c.b.data(), c.ca, c.a.data()), c.after) << c.a[0] << " " << c.b[0];
  }
}

TEST(Readers, FirstWordMissingLeavesTheOutputAlone) {
  znq_shared_array<ZNQFaceBSplineData> face(3);
  bool more = false;
  EXPECT_FALSE(ReadTrim(std::string(5, '\0'), true, face, more));
  EXPECT_EQ(face.size(), 3u);
}

}  // namespace
}  // namespace brepsa_test
