// Every outcome with both of its codes, in both solver modes; stop, hang and the result defects.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/base/guid.h"
#include "platform/core/outcome.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"
#include "fileio/results_file_info.h"

namespace standin_test {
namespace {

using platform::core::Outcome;

// Ties a fault to the outcome it must produce and to the codes seen by different listeners: finish
// goes to the calculation's subscribers, host to the core's finished handler.
struct OutcomeCase {
  const char* fault;  // "" for none
  Outcome outcome;
  int finish;
  int host;
  int status;  // scenario status of the host code
};

// Codes alone do not identify an outcome. Diverged and crash share finish 2, host 10 and status 9,
// so only outcome() separates them; mesh failure and early abort share finish 1 but differ in host
// code, 2 against 0.
const OutcomeCase kCases[] = {
    {"", Outcome::kSolved, 0, 3, 2},
    {"solved-warn", Outcome::kSolvedWarn, 3, 12, 2},
    {"stopped@3", Outcome::kStopped, 5, 11, 4},
    {"mesh-failed", Outcome::kMeshFailed, 1, 2, 6},
    {"aborted-early@2", Outcome::kAbortedEarly, 1, 0, 5},
    {"diverged@5", Outcome::kDiverged, 2, 10, 9},
    {"refused", Outcome::kRefused, 7, 8, 7},
    {"crash@2", Outcome::kCrash, 2, 10, 9},
    {"odd-code", Outcome::kOddCode, 9, 42, 9},
};

// Takes the solver mode as its parameter, so each test written on it runs once for every mode
// listed in the instantiation.
class Outcomes : public ::testing::TestWithParam<standin::SolverMode> {};

TEST_P(Outcomes, EachFaultGivesItsOutcomeAndBothCodes) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fault);
    standin::CoreOptions o;
    o.mode = GetParam();
    // The first row has no fault, so the solver then gets no extra arguments and must end as
    // solved.
    if (*c.fault) o.solver_args = {"--fault", c.fault};
    Env env(o);
    // No row expects -1, so a callback that never came cannot pass for a valid code.
    int watcher_code = -1;
    GUID finished_id{};
    int finished_host = -1;
    env.core->SetFinishedHandler([&](const GUID& id, int host) {
      finished_id = id;
      finished_host = host;
    });
    auto calc = env.Prepare();
    // Subscribed before Start, so that even a run that ends at once is reported.
    calc->SubscribeFinished([&](int code) { watcher_code = code; });
    ASSERT_TRUE(calc->Start());
    ASSERT_TRUE(env.Wait(calc));
    // The host handler is a separate callback from the one that marks the calculation finished, so
    // it gets up to five more seconds of pumping to arrive.
    env.executor->pump_until([&] { return finished_host != -1; }, std::chrono::seconds(5));
    EXPECT_EQ(calc->outcome(), c.outcome);
    EXPECT_EQ(calc->finish_code(), c.finish);
    EXPECT_EQ(watcher_code, c.finish);
    EXPECT_EQ(finished_host, c.host);
    // The mapping functions are checked against the same row, so the table, the running core and
    // the pure conversions must all agree.
    EXPECT_EQ(platform::core::HostCode(c.outcome), c.host);
    EXPECT_EQ(platform::core::FinishCode(c.outcome), c.finish);
    EXPECT_EQ(platform::core::ScenarioStatusFromHostCode(finished_host), c.status);
    EXPECT_TRUE(finished_id == calc->GetGuid());
  }
}

TEST(OutcomeCodes, UnknownHostCodesFailInsteadOfRestarting) {
  // 42 is what the odd-code run reports; like numbers that no outcome uses, it must map to status
  // 9.
  for (int code : {-1, 1, 4, 42, 99, 1 << 30})
    EXPECT_EQ(platform::core::ScenarioStatusFromHostCode(code), 9) << code;
  // Each outcome must survive the trip to its name and back, so two outcomes cannot share a name.
  for (Outcome o : platform::core::kAllOutcomes)
    EXPECT_EQ(platform::core::OutcomeFromName(platform::core::OutcomeName(o)), o);
  // A known name with one more letter must not match, which rules out comparing by prefix.
  EXPECT_FALSE(platform::core::OutcomeFromName("solvedx"));
}

TEST_P(Outcomes, StopEndsAsStoppedWithinOneIterationWithPartialFiles) {
  standin::CoreOptions o;
  o.mode = GetParam();
  // 100000 iterations of 20 ms take about 2000 seconds, so the run cannot end by itself before the
  // stop.
  o.solver_args = {"--iterations", "100000", "--ms-per-iteration", "20"};
  Env env(o);
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  // The condition is never true, so this simply pumps for the full 300 ms and lets some iterations
  // pass.
  env.executor->pump_until([] { return false; }, std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  calc->Stop(0);
  ASSERT_TRUE(env.Wait(calc));
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_LT(took, std::chrono::milliseconds(500));  // one iteration is 20 ms
  EXPECT_EQ(calc->outcome(), Outcome::kStopped);
  EXPECT_EQ(calc->finish_code(), 5);
  const fs::path folder = calc->folder();
  EXPECT_TRUE(fs::exists(folder / "project_results.xml"));
  vwr_io::RESULTS_FILE_INFO pair[2];
  ASSERT_TRUE(ReadResultFileInfo((folder / "heatsink.fld").wstring(), pair));
  // The saved step must lie strictly between the start and the requested total, which shows that
  // the file holds a partly finished run.
  EXPECT_GT(pair[0].time_step, 0);
  EXPECT_LT(pair[0].time_step, 100000);
}

TEST_P(Outcomes, AHeldStartGoesOnOnlyOnceItsFileIsThere) {
  standin::CoreOptions o;
  o.mode = GetParam();
  Env env(o, [](Json& d) { d["solver"]["startAfterFile"] = "go"; });
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  // Twenty quick iterations end within this time unless the run is held.
  EXPECT_FALSE(env.PollUntil([&] { return calc->finished(); }, std::chrono::milliseconds(500)));
  // The temporary stream creates an empty file and closes it at the end of the statement; its
  // presence is enough, since nothing is written to it.
  std::ofstream(calc->folder() / "go").flush();
  ASSERT_TRUE(env.Wait(calc));
  EXPECT_EQ(calc->outcome(), Outcome::kSolved);
}

TEST_P(Outcomes, AHoldOnAFileOutsideTheFolderIsRefused) {
  standin::CoreOptions o;
  o.mode = GetParam();
  // "sub/go" would lie inside the calculation's folder but is refused as well: the name has to be
  // a single part, not a path.
  for (const char* name : {"../go", "sub/go"}) {
    SCOPED_TRACE(name);
    Env env(o, [name](Json& d) { d["solver"]["startAfterFile"] = name; });
    auto calc = env.Prepare();
    ASSERT_TRUE(calc->Start());
    ASSERT_TRUE(env.Wait(calc));
    EXPECT_EQ(calc->outcome(), Outcome::kRefused);
  }
}

TEST_P(Outcomes, StopAskedAtOnceAfterStartEndsAsStopped) {
  // However slowly the solver starts, a stop that comes first is a stop, never a crash.
  standin::CoreOptions o;
  o.mode = GetParam();
  o.solver_args = {"--iterations", "100000", "--ms-per-iteration", "20"};
  Env env(o);
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  // No pumping happens between Start and Stop, so the request can arrive before the solver has got
  // going.
  calc->Stop(0);
  ASSERT_TRUE(env.Wait(calc));
  EXPECT_EQ(calc->outcome(), Outcome::kStopped);
  EXPECT_EQ(calc->finish_code(), 5);
}

TEST_P(Outcomes, HangIsKilledAfterTheGracePeriod) {
  standin::CoreOptions o;
  o.mode = GetParam();
  o.grace = std::chrono::milliseconds(300);
  o.solver_args = {"--fault", "hang@2"};
  Env env(o);
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  const fs::path log = calc->folder() / "brp_files" / "solver.log";
  // A stop sent before the solver hangs could be obeyed and end as stopped, so the test first
  // waits for the log to mention the hang. A log that does not exist yet just counts as not
  // hanging.
  auto hanging = [&] {
    std::string text;
    return standin::ReadWholeFile(log, text) && text.find("hang") != std::string::npos;
  };
  ASSERT_TRUE(env.PollUntil(hanging, std::chrono::seconds(30)));
  EXPECT_FALSE(calc->finished());
  const auto asked = std::chrono::steady_clock::now();
  calc->Stop(0);
  ASSERT_TRUE(env.Wait(calc, std::chrono::seconds(10)));
  const auto took = std::chrono::steady_clock::now() - asked;
  // The lower bound is 10 ms under the grace period to allow for timer rounding; it proves the
  // solver was given its time before being killed.
  EXPECT_GE(took, std::chrono::milliseconds(290));
  EXPECT_LT(took, std::chrono::seconds(5));
  // A solver that had to be killed counts as a crash with finish code 2, even though a stop was
  // asked for; code 5 is kept for one that obeys.
  EXPECT_EQ(calc->outcome(), Outcome::kCrash);
  EXPECT_EQ(calc->finish_code(), 2);
}

// A process whose main thread takes no delayed calls (posting switched off, as the calculation
// queue program does, and never pumped) still has a hung solver killed after the grace period.
TEST_P(Outcomes, HangIsKilledWithoutTheMainThread) {
  standin::CoreOptions o;
  o.mode = GetParam();
  o.grace = std::chrono::milliseconds(200);
  o.solver_args = {"--fault", "hang@2"};
  Env env(o);
  env.executor->disable_posting();
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  const fs::path log = calc->folder() / "brp_files" / "solver.log";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string text;
  // Polls by sleeping, so the main thread's queue is never run. The deadline keeps the loop from
  // going on for ever if the log never mentions the hang.
  while (!(standin::ReadWholeFile(log, text) && text.find("hang") != std::string::npos) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(calc->Stop(0), 0);
  // This blocks the very thread that would run posted calls, so the kill has to come from another
  // one.
  ASSERT_TRUE(calc->WaitFinished(std::chrono::seconds(10)));  // no pumping at all
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(190));
  EXPECT_EQ(calc->outcome(), Outcome::kCrash);
}

TEST_P(Outcomes, NoResultsAndBadResultsGiveExactlyTheirDefects) {
  for (const char* fault : {"no-results", "bad-results"}) {
    SCOPED_TRACE(fault);
    standin::CoreOptions o;
    o.mode = GetParam();
    o.solver_args = {"--fault", fault};
    Env env(o);
    auto calc = env.RunToEnd();
    EXPECT_EQ(calc->outcome(), Outcome::kSolved);
    const fs::path folder = calc->folder();
    // The two faults are opposites: "no-results" leaves out the XML but keeps a readable .fld,
    // while "bad-results" writes an XML that does not parse and spoils the .fld.
    const bool bad = std::string(fault) == "bad-results";
    EXPECT_EQ(fs::exists(folder / "project_results.xml"), bad);
    if (bad) {
      // xmllint exits with a non-zero code when the XML is malformed; the quotes keep a path with
      // spaces together in the shell.
      EXPECT_NE(RunCommand("xmllint --noout '" + (folder / "project_results.xml").string() + "'"), 0);
    }
    vwr_io::RESULTS_FILE_INFO pair[2];
    bool fld_ok = false;
    // The reader may report a broken file by returning false or by throwing, and either counts as
    // unreadable here.
    try {
      fld_ok = ReadResultFileInfo((folder / "heatsink.fld").wstring(), pair);
    } catch (...) {
      fld_ok = false;
    }
    EXPECT_EQ(fld_ok, !bad);
    // The rest is whole either way.
    EXPECT_EQ(fs::path(ReadFirstResultInfo(folder.wstring()).path.str()).filename(), "r_00000.cpt");
    EXPECT_TRUE(fs::exists(folder / "Goals.DAT" / "Thermal Resistance.txt"));
    EXPECT_TRUE(fs::exists(folder / "heatsink.cfld"));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Outcomes,
                         ::testing::Values(standin::SolverMode::kSpawn, standin::SolverMode::kInline),
                         [](const auto& info) {
                           // Gives the runs readable suffixes, "spawn" and "inline", in place of
                           // index numbers.
                           return info.param == standin::SolverMode::kSpawn ? "spawn" : "inline";
                         });

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

// Standing after the instantiation does no harm: GoogleTest joins tests and parameters only when
// it is initialised, so this one also runs in both modes.
TEST_P(Outcomes, SaveNowWritesAnIntermediateStateAndSuspendHolds) {
  standin::CoreOptions o;
  o.mode = GetParam();
  o.solver_args = {"--iterations", "100000", "--ms-per-iteration", "5"};
  Env env(o);
  auto calc = env.Prepare();
  ASSERT_TRUE(calc->Start());
  env.executor->pump_until([] { return false; }, std::chrono::milliseconds(100));
  ASSERT_TRUE(calc->Command(4));
  EXPECT_FALSE(calc->Command(3));
  // Any r_ file other than r_00000.cpt counts, for example r_00012.cpt. Names containing .tmp are
  // skipped, as they may still be in the middle of being written.
  auto intermediate = [&] {
    for (const auto& e : fs::directory_iterator(calc->folder())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("r_", 0) == 0 && n != "r_00000.cpt" && n.find(".tmp") == std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(env.PollUntil(intermediate, std::chrono::seconds(10)));
  if (GetParam() == standin::SolverMode::kSpawn) {
    EXPECT_TRUE(calc->SuspendResume(true));
    // Resumed before the stop below, so that the stop meets a running solver and can end as
    // stopped.
    EXPECT_TRUE(calc->SuspendResume(false));
  }
  calc->Stop(0);
  ASSERT_TRUE(env.Wait(calc));
  EXPECT_EQ(calc->outcome(), platform::core::Outcome::kStopped);
}

TEST(CoreFaults, NoCalculationRefusesTheCalculationObject) {
  Env env({}, [](Json& d) { d["coreFaults"]["noCalculation"] = true; });
  const auto rc = env.doc->HostProject()->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
  // Set to -1 so that the 0 expected below proves the call wrote it: a refusal returns its own
  // finish code, leaves the calculation pointer empty and reports process 0.
  int pid = -1;
  std::shared_ptr<platform::core::IZNQCalculation> calc;
  EXPECT_EQ(env.core->StartPreparedCalculation(rc.path, 1, *platform::GuidFromString(rc.identity), pid, calc),
            platform::core::kFinishNoCalculation);
  EXPECT_FALSE(calc);
  EXPECT_EQ(pid, 0);
}

}  // namespace
}  // namespace standin_test
