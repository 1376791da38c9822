// A study's computers tested through the stand-in core's link to a real dispatcher process on
// a loopback port: its figures taken into the record, a dispatcher that refuses the client, and
// a port where nothing answers.
#include <unistd.h>

#include <gtest/gtest.h>

#include "wire/tests/dispatcher_fixture.h"
#include "study/controller/study_runner.h"
#include "study/controller/tests/controller_fixture.h"
#include "study/controller/tests/standin_host.h"

namespace {

using dispatcher_test::dispatcher_process;
using dispatcher_test::temp_folder;

class ComputerConnection : public StandinStudyTest {
 protected:
  void SetUp() override {
    StandinStudyTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kInline));
    study->Runner().SetSystem(core.get());
  }
};

TEST_F(ComputerConnection, ARemoteComputerIsAskedThroughTheCoresDispatcherLink) {
  temp_folder results;
  dispatcher_process d(results.path, {{"run_mode", "3"}, {"max_calc_cores", "777"}});
  ASSERT_GT(d.port(), 0);
  VaristadComputer record;
  ASSERT_EQ(study->TestComputerConnection(CZNQString(L"127.0.0.1"), d.port(), record), ccsConnected);
  EXPECT_EQ(record.runMode, 3);
  EXPECT_EQ(record.cores, 777);
  EXPECT_EQ(record.cpuLimit, 777);
  EXPECT_EQ(record.port, d.port());
  EXPECT_EQ(record.memory, MemoryGiB(static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                                     static_cast<std::uint64_t>(::sysconf(_SC_PAGE_SIZE))));
  EXPECT_FALSE(record.blocked);

  dispatcher_process refusing(results.path, {{"service_client_secret", "another"}});
  ASSERT_GT(refusing.port(), 0);
  EXPECT_EQ(study->TestComputerConnection(CZNQString(L"127.0.0.1"), refusing.port(), record),
            ccsNoDescription);
}

TEST_F(ComputerConnection, APortWithoutADispatcherDoesNotAnswer) {
  int port = 0;
  {
    temp_folder results;
    dispatcher_process d(results.path);
    port = d.port();
  }  // stopped: nothing listens there now
  ASSERT_GT(port, 0);
  VaristadComputer record;
  record.name = L"kept";
  EXPECT_EQ(study->TestComputerConnection(CZNQString(L"127.0.0.1"), port, record), ccsNotConnected);
  EXPECT_EQ(record.name, CZNQString(L"kept"));
}

// The list's row for a new computer (resource 6380) is no computer: answer 1 at once, nothing
// asked of the core, the record untouched.
TEST_F(ComputerConnection, ThePlaceholderRowAnswersOneAtOnce) {
  VaristadComputer record;
  record.name = L"kept";
  record.cores = 7;
  EXPECT_EQ(study->TestComputerConnection(PlaceholderComputerName(), 1, record), ccsNotConnected);
  EXPECT_EQ(static_cast<int>(ccsNotConnected), 1);
  EXPECT_EQ(record.name, CZNQString(L"kept"));
  EXPECT_EQ(record.cores, 7);
}

TEST_F(ComputerConnection, ThisComputerAnswersOnTheDispatchersPort) {
  VaristadComputer record;
  ASSERT_EQ(study->TestLocalComputer(record), ccsConnected);
  EXPECT_EQ(record.port, GetStandAloneSolverPort());
  EXPECT_EQ(record.runMode, 0);
  EXPECT_GE(record.cores, 1);
  EXPECT_EQ(record.cpuLimit, record.cores);
}

}  // namespace
