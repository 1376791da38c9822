// Threads: look-ups of kernel twins and tessellations from several threads at once (run under
// ThreadSanitizer by tools/sanitize.sh through the "tsan" label).
#include <atomic>
#include <thread>

#include "platform/runtime/executor.h"
#include "topology/adapters.h"
#include "topology/tests/brepsa_fixture.h"

namespace brepsa_test {
namespace {

class Threads : public BrepsaTest {};

// A tag of 0 means that the look-up failed. Both threads query the same body, so one removing the
// other's tag too early would show up as a miss.
TEST_F(Threads, LookUpsOfOneBodyNeverLoseEachOthersTag) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  std::atomic<int> missed{0};
  std::atomic<int> ready{0};
  auto work = [&] {
    // Each thread waits until the other has started, otherwise the first could finish its 300
    // rounds before any overlap.
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    for (int i = 0; i < 300; ++i)
      if (body->GetKernelTag() == 0) ++missed;
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(missed.load(), 0);
}

TEST_F(Threads, LookUpHoldsTheSectionWhileTheTagIsOnTheBody) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  // The value -1 tells a hook that never ran from one that ran without the section, which gives 0.
  int held = -1;
  ZNQ_JQTopolObjects::testing::SetLookupHook(
      [&](int) { held = brepsa::GetGlobalCriticalSection().HeldByThisThread() ? 1 : 0; });
  EXPECT_NE(body->GetKernelTag(), 0);
  // The hook refers to a local of this test, so it is removed before that goes out of scope.
  ZNQ_JQTopolObjects::testing::SetLookupHook({});
  EXPECT_EQ(held, 1);
}

TEST_F(Threads, TessellatingAndLookingUpAtOnce) {
  auto first = Box(0, 0, 0, 1, 1, 1);
  auto second = Cylinder(3, 0, 0, 0, 0, 1, 1, 2);
  std::atomic<int> finished{0}, failures{0};
  // Failures are counted and not asserted, so a worker always reaches the finished counter that
  // the main thread waits for.
  auto work = [&](boost::shared_ptr<IZNQTopolBody> body, int expectedMin) {
    for (int i = 0; i < 20; ++i) {
      boost::shared_ptr<IZNQTopolTesselation> t;
      if (body->CreateTessellation(t) != 0) {
        ++failures;
        continue;
      }
      bool done = false;
      int points = 0;
      if (t->Tessellate(done) != 0 || t->GetPointCount(points) != 0 || points < expectedMin) ++failures;
      if (body->GetKernelTag() == 0) ++failures;
      znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
      if (body->GetFaces(faces) != 0 || faces.empty()) ++failures;
    }
    ++finished;
    // The counter is raised before the wake, so the main thread sees the new value when it tests
    // its condition again.
    platform::runtime::Executor::Main().wake();
  };
  std::thread a(work, first, 8), b(work, second, 10);
  // The host's tessellation runs on this (the main) thread: pump until both workers are done.
  platform::runtime::Executor::Main().pump_until([&] { return finished.load() == 2; }, std::chrono::minutes(5));
  // Joining before the pump would hang: the workers wait for tessellations that only this thread
  // can run.
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(Threads, PointQueriesWhileAnotherThreadTessellates) {
  auto body = Box(0, 0, 0, 1, 1, 1);
  boost::shared_ptr<IZNQTopolTesselation> t;
  ASSERT_EQ(body->CreateTessellation(t), 0);
  bool done = false;
  // The first tessellation is complete before the reader starts, so 8 points, the corners of the
  // box, is the right answer from its first query on.
  ASSERT_EQ(t->Tessellate(done), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      int n = 0;
      CVector3 p;
      if (t->GetPointCount(n) != 0 || n != 8) ++bad;
      for (int i = 0; i < n; ++i)
        if (t->GetPoint(i, p) != 0) ++bad;
    }
  });
  // Each round rebuilds the mesh under the reader, which must never see an emptied or partly
  // filled set of points.
  for (int i = 0; i < 30; ++i) t->Tessellate(done);
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace brepsa_test
