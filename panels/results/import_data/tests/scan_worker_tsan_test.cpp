// The import panel's worker under ThreadSanitizer: a task on the worker hands every change of
// data the UI thread also reads to the UI thread, while the UI thread keeps dispatching; one task
// at a time; a failing task still ends the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "panels/results/import_data/scan_worker.h"
#include "platform/runtime/main_thread.h"

namespace import_data_panel {
namespace {

TEST(ScanWorker, ChangesHandedToTheUiThreadAreOrderedWithItsOwnReads) {
  std::vector<int> rows;  // the UI thread's data: no lock of its own
  std::vector<std::size_t> seen;
  std::thread::id worker;
  const std::thread::id ui = std::this_thread::get_id();
  ASSERT_TRUE(RunInWorkerThread([&] {
    worker = std::this_thread::get_id();
    for (int i = 0; i < 200; ++i) {
      OnUiThread([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), ui);
        rows.push_back(i);
      });
      // A handler of the UI thread reads the same data while the worker goes on.
      CZNQ_Utils::ExecuteMethodInMainThreadNoWait([&] { seen.push_back(rows.size()); });
    }
  }));
  EXPECT_NE(worker, ui);
  ASSERT_EQ(rows.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)], i);
  PumpPendingMessages();
  ASSERT_FALSE(seen.empty());
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
}

TEST(ScanWorker, ASecondRequestWhileATaskRunsIsDropped) {
  bool second = true, ran = false;
  EXPECT_FALSE(IsWorkerRunning());
  ASSERT_TRUE(RunInWorkerThread([&] {
    OnUiThread([&] {
      EXPECT_TRUE(IsWorkerRunning());
      second = RunInWorkerThread([&] { ran = true; });
    });
  }));
  EXPECT_FALSE(second);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(IsWorkerRunning());
}

TEST(ScanWorker, AFailingTaskEndsTheWaitAndFreesTheWorker) {
  EXPECT_TRUE(RunInWorkerThread([] { throw std::runtime_error("the model went away"); }));
  EXPECT_TRUE(RunInWorkerThread({}));
  int after = 0;
  EXPECT_TRUE(RunInWorkerThread([&] { OnUiThread([&] { after = 1; }); }));
  EXPECT_EQ(after, 1);
}

TEST(ScanWorker, OnTheUiThreadTheCallRunsAtOnce) {
  int value = 0;
  OnUiThread([&] { value = 7; });
  EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace import_data_panel
