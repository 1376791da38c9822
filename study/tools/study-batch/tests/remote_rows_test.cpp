// study-batch with rows on another computer: a dispatcher on loopback (its own launcher, or
// the Slurm cluster in run mode 4) runs every row, the results come back into the rows'
// folders, and the summary says where each row ran. A computer that does not answer, a
// dispatcher killed in the middle of the design, the time limit and SIGTERM end as a local run
// does.
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "study/tools/study-batch/tests/batch_process.h"
#include "wire/tests/dispatcher_fixture.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using dispatcher_test::dispatcher_process;
using dispatcher_test::eventually;

namespace {

const fs::path kRemoteSource = TARNWELL_SOURCE_DIR;
const fs::path kRemoteBin = fs::path(TARNWELL_BINARY_DIR) / "bin";

std::string RemoteReadAll(const fs::path& p) { return dispatcher_test::read_file(p); }

using RemoteBatchRun = batch_test::BatchRun;

class RemoteRows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "study-batch-remote-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(kRemoteSource / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
    fs::create_directories(dir / "results");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
  }
  void TearDown() override {
    dispatcher.reset();
    // A solver that hangs on purpose outlives its dispatcher: it is ended with the test.
    EndSolversOfThisTest();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void EndSolversOfThisTest() {
    dispatcher_test::eventually([&] {
      const auto left = dispatcher_test::processes_with_environment("PathForStandAloneResults=" +
                                                                    (dir / "results").string());
      for (const pid_t solver : left) ::kill(solver, SIGKILL);
      return left.empty();
    });
  }

  // A dispatcher on a free loopback port whose solver is the stand-in solver of study rows.
  void StartDispatcher(std::map<std::string, std::string> settings = {}) {
    settings.emplace("solver_program", (kRemoteBin / "standin-solver").string());
    settings.emplace("link_timeout", "1");
    dispatcher = std::make_unique<dispatcher_process>(dir / "results", settings);
    ASSERT_GT(dispatcher->port(), 0) << dispatcher->error_output();
  }

  void EditDocument(const std::function<void(Json&)>& edit) {
    Json doc = platform::ParseJson<Json>(RemoteReadAll(dir / "doc/standin.json"));
    edit(doc);
    std::ofstream(dir / "doc/standin.json", std::ios::trunc) << platform::DumpJson(doc, 2);
  }

  // The example study that names a computer on loopback, with that computer's port.
  fs::path RemoteStudy(int port, const char* as = "remote.qjps") {
    std::string text = RemoteReadAll(kRemoteSource / "examples/studies/doe-3x3-remote.qjps");
    const std::string from = "<Name value=\"127.0.0.1\"/>\n<Port value=\"30951\"/>";
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
      text.replace(at, from.size(), "<Name value=\"127.0.0.1\"/>\n<Port value=\"" + std::to_string(port) + "\"/>");
    std::ofstream(dir / as, std::ios::trunc) << text;
    return dir / as;
  }

  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {(kRemoteBin / "study-batch").string(), "run", "--document", (dir / "doc").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return batch_test::StartBatch(dir, argv, [this, env] {
      ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
      for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    });
  }
  RemoteBatchRun Wait(pid_t pid) { return batch_test::WaitBatch(dir, pid); }
  RemoteBatchRun Batch(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return Wait(Start(args, env));
  }
  // Waits at most `limit` for the run to end on its own; one that does not is killed and the
  // result says so (exit code -2).
  RemoteBatchRun WaitAtMost(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                  static_cast<int>(limit.count() * 1000));
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      RemoteBatchRun run;
      run.exitCode = -2;
      run.errors = RemoteReadAll(dir / "err.txt");
      return run;
    }
    return batch_test::CollectBatch(dir, status);
  }

  // A solver for this computer that only leaves a mark: a row solved here would show it.
  fs::path MarkingSolver() {
    const fs::path p = dir / "local-solver.sh";
    std::ofstream(p) << "#!/bin/sh\n: > '" << (dir / "ran-here").string() << "'\nexit 1\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }

  fs::path dir;
  std::unique_ptr<dispatcher_process> dispatcher;
};

// The dispatcher's launches: one line per solver it started.
int RemoteLaunches(const std::string& log) {
  int n = 0;
  for (std::size_t at = log.find(" launch /config:"); at != std::string::npos; at = log.find(" launch /config:", at + 1))
    ++n;
  return n;
}

// Every row solved where the summary says, by that dispatcher, with its results here; rows
// in `earlier` were solved by an earlier run and are not run again.
void ExpectEveryRowSolvedRemotely(const RemoteBatchRun& run, int port, const fs::path& ranHere,
                               const std::set<int>& earlier = {}) {
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.summary.value("solved", -1), 9) << run.errors;
  ASSERT_EQ(run.summary["rows"].size(), 9u);
  for (const auto& row : run.summary["rows"]) {
    SCOPED_TRACE("row " + std::to_string(row.value("row", 0)));
    EXPECT_EQ(row.value("statusText", ""), "Solved");
    if (earlier.count(row.value("row", 0))) {
      EXPECT_FALSE(row.contains("computer")) << "solved before, run again";
      continue;
    }
    ASSERT_TRUE(row.contains("computer"));
    EXPECT_EQ(row["computer"].value("name", ""), "127.0.0.1");
    EXPECT_EQ(row["computer"].value("port", 0), port);
    EXPECT_FALSE(row["computer"].value("local", true));
    EXPECT_EQ(row["goals"].size(), 2u);
    const fs::path folder = row.value("folder", "");
    EXPECT_TRUE(fs::is_regular_file(folder / "project_results.xml")) << folder;
  }
  EXPECT_FALSE(fs::exists(ranHere)) << "a row was solved on this computer";
}

std::map<std::string, double> RowGoals(const Json& row) {
  std::map<std::string, double> out;
  for (const auto& [k, v] : row["goals"].items()) out[k] = v.get<double>();
  return out;
}

}  // namespace

// Every row runs on the dispatcher's computer and nowhere else; the goals are those of the
// same design solved here, and the dispatcher's folders of the rows are gone afterwards.
TEST_F(RemoteRows, ALoopbackDispatcherRunsEveryRowAndTheResultsComeBack) {
  StartDispatcher();
  const fs::path local = MarkingSolver();
  const RemoteBatchRun run = Batch({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "2",
                              "--surface", "--solver-program", local.string()});
  ExpectEveryRowSolvedRemotely(run, dispatcher->port(), dir / "ran-here");
  EXPECT_EQ(RemoteLaunches(dispatcher->log()), 9);
  // The same design solved on this computer gives the same goals.
  fs::copy_file(kRemoteSource / "examples/studies/doe-3x3.qjps", dir / "local.qjps");
  const RemoteBatchRun here = Batch({"--study", (dir / "local.qjps").string(), "--max-solvers", "2"});
  ASSERT_EQ(here.exitCode, 0) << here.errors;
  for (std::size_t r = 0; r < 9; ++r) {
    const auto a = RowGoals(run.summary["rows"][r]), b = RowGoals(here.summary["rows"][r]);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, value] : a) EXPECT_NEAR(value, b.at(name), 1e-9) << name << " row " << r + 1;
    EXPECT_TRUE(here.summary["rows"][r]["computer"].value("local", false));
  }
  // The rows' folders on the dispatcher's computer are removed once their results are here.
  EXPECT_TRUE(eventually(
      [&] {
        for (const auto& e : fs::directory_iterator(dir / "results"))
          if (e.is_directory() && e.path().filename().string().size() == 36) return false;
        return true;
      },
      15000));
}

// A dispatcher that refuses the launches (it has no solver program) fails every row with the
// reason; none is solved on this computer instead.
TEST_F(RemoteRows, ARowThatCannotRunThereFailsWithTheReasonAndIsNotSolvedHere) {
  StartDispatcher({{"solver_program", ""}});
  const fs::path local = MarkingSolver();
  const RemoteBatchRun run =
      Batch({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "2", "--solver-program", local.string()});
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.summary.value("solved", -1), 0);
  EXPECT_EQ(run.summary.value("failed", -1), 9);
  for (const auto& row : run.summary["rows"]) {
    const std::string why = row.value("reason", row.value("message", ""));
    EXPECT_NE(why, "") << row.dump();
    EXPECT_NE(why.find("127.0.0.1"), std::string::npos) << why;
    // The dispatcher's own reason, read from its log, not a pointer to that log.
    EXPECT_NE(why.find("refused the launch (result 3, failed): launch refused: no solver program is configured "
                       "(setting solver_program)"),
              std::string::npos)
        << why;
    // Said on standard error with its row as well.
    EXPECT_NE(run.errors.find("study-batch: row " + std::to_string(row.value("row", 0)) + " of 9: " +
                              row.value("statusText", "") + " (" + why + ")"),
              std::string::npos)
        << run.errors;
  }
  EXPECT_FALSE(fs::exists(dir / "ran-here"));
}

// A computer that does not answer is said on standard error with its port and how long the
// rows wait; the time limit then ends the run with 3.
TEST_F(RemoteRows, AComputerThatDoesNotAnswerIsSaidAndTheTimeLimitEndsTheRun) {
  // A port nobody listens on: taken, then closed.
  int port = 0;
  {
    StartDispatcher();
    port = dispatcher->port();
    dispatcher.reset();
  }
  const auto started = std::chrono::steady_clock::now();
  const RemoteBatchRun run = Batch({"--study", RemoteStudy(port).string(), "--timeout", "3"});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_NE(run.errors.find("the computer 127.0.0.1 does not answer on port " + std::to_string(port)),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("asked again every 300 s until the time limit"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("time limit reached"), std::string::npos) << run.errors;
}

// SIGTERM ends a run whose rows are on the dispatcher's computer with 3; a second run
// continues the saved study and solves what is left.
TEST_F(RemoteRows, SigtermEndsARunWithRemoteRowsAndASecondRunContinues) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 40;
  });
  StartDispatcher();
  const fs::path study = RemoteStudy(dispatcher->port());
  const pid_t pid = Start({"--study", study.string(), "--max-solvers", "1", "--save"});
  ASSERT_TRUE(eventually([&] { return RemoteReadAll(dir / "err.txt").find("row 1 of 9: Solved") != std::string::npos; }, 60000))
      << RemoteReadAll(dir / "err.txt");
  ::kill(pid, SIGTERM);
  const RemoteBatchRun stopped = Wait(pid);
  EXPECT_EQ(stopped.exitCode, 3) << stopped.errors;
  ASSERT_TRUE(stopped.summary.is_object());
  EXPECT_LT(stopped.summary.value("solved", 9), 9);
  std::set<int> solvedBefore;
  for (const auto& row : stopped.summary["rows"])
    if (row.value("statusText", "") == "Solved") solvedBefore.insert(row.value("row", 0));
  EXPECT_FALSE(solvedBefore.empty());
  const RemoteBatchRun second = Batch({"--study", study.string(), "--max-solvers", "2"});
  ExpectEveryRowSolvedRemotely(second, dispatcher->port(), dir / "ran-here", solvedBefore);
}

// The dispatcher killed in the middle of the design: no row is reported solved without its
// results, the rows it held are failed, the rows still to start wait for the computer until the
// time limit ends the run (3), and a second run against a new dispatcher on the same port
// solves the design.
TEST_F(RemoteRows, ADispatcherKilledMidDesignFailsItsRowsAndASecondRunContinues) {
  // The first row of the design (the least power, the lowest fins) solves; every other row
  // hangs at its first iteration, so that the rows the dispatcher holds at the kill are known
  // to be running there whatever the machine's load.
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 40;
    d["faults"].insert(d["faults"].begin(),
                       Json{{"when", "20.5 < ({Heat Power} + 1000*{FinHeight})"}, {"outcome", "hang"}});
  });
  StartDispatcher();
  const int port = dispatcher->port();
  const fs::path study = RemoteStudy(port);
  const pid_t pid = Start({"--study", study.string(), "--max-solvers", "2", "--save", "--timeout", "20"},
                          {"TARNWELL_STANDIN_RECONNECT_MS=1000"});
  // Killed once the first row is solved and the next two rows were launched there (they hang).
  ASSERT_TRUE(eventually(
      [&] {
        return RemoteReadAll(dir / "err.txt").find("row 1 of 9: Solved") != std::string::npos &&
               RemoteLaunches(dispatcher->log()) >= 3;
      },
      60000))
      << RemoteReadAll(dir / "err.txt") << dispatcher->log();
  dispatcher->stop(SIGKILL);
  const RemoteBatchRun first = Wait(pid);
  ASSERT_TRUE(first.summary.is_object()) << first.errors;
  EXPECT_EQ(first.exitCode, 3) << first.errors;
  EXPECT_EQ(first.summary.value("solved", -1), 1) << first.errors;
  EXPECT_EQ(first.summary.value("failed", 0), 2) << first.errors;
  EXPECT_NE(first.errors.find("the computer 127.0.0.1 does not answer on port " + std::to_string(port)),
            std::string::npos)
      << first.errors;
  for (const auto& row : first.summary["rows"]) {
    SCOPED_TRACE("row " + std::to_string(row.value("row", 0)));
    const std::string status = row.value("statusText", "");
    if (row.value("row", 0) == 1) {
      EXPECT_EQ(status, "Solved");
    }
    if (status != "Solved") continue;
    EXPECT_EQ(row["goals"].size(), 2u) << row.dump();
    EXPECT_TRUE(fs::is_regular_file(fs::path(row.value("folder", "")) / "project_results.xml")) << row.dump();
  }
  // The killed dispatcher's solvers outlive it by design: they are ended before a new one starts.
  EndSolversOfThisTest();
  dispatcher.reset();
  StartDispatcher({{"PortForStandAloneSolver", std::to_string(port)}});
  ASSERT_EQ(dispatcher->port(), port);
  // The rows stop hanging: the document's project (which the first run wrote) loses the fault.
  for (const fs::path& file : {dir / "doc/standin.json", dir / "doc/heatsink/heatsink.sproj"}) {
    if (!fs::exists(file)) continue;
    Json d = platform::ParseJson<Json>(RemoteReadAll(file));
    auto& faults = d["faults"];
    for (auto it = faults.begin(); it != faults.end();)
      it = it->value("outcome", "") == "hang" ? faults.erase(it) : it + 1;
    std::ofstream(file, std::ios::trunc) << platform::DumpJson(d, 2);
  }
  // Failed rows are run again when they are marked for it: the study is edited as a user would.
  std::string text = RemoteReadAll(study);
  for (std::size_t at = text.find("<Recalculate value=\"0\"/>"); at != std::string::npos;
       at = text.find("<Recalculate value=\"0\"/>", at + 1))
    text.replace(at, 24, "<Recalculate value=\"1\"/>");
  std::ofstream(study, std::ios::trunc) << text;
  // A row that still hung would hold the run: the time limit ends it, failed.
  const RemoteBatchRun second = Batch({"--study", study.string(), "--max-solvers", "2", "--timeout", "120"});
  ExpectEveryRowSolvedRemotely(second, port, dir / "ran-here");
}

// A row that names a computer the study's computer list does not hold is refused before any
// row runs: it would wait for that computer for ever.
TEST_F(RemoteRows, ARowOnAComputerTheListDoesNotHoldIsASetUpError) {
  StartDispatcher();
  std::string text = RemoteReadAll(RemoteStudy(dispatcher->port()));
  // The fourth row's computer (the list's entry keeps its name).
  const std::string listed = "<Computer value=\"127.0.0.1\"/>";
  std::size_t at = text.find("<Scenarios");
  for (int row = 0; row < 4 && at != std::string::npos; ++row) at = text.find(listed, at + 1);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, listed.size(), "<Computer value=\"elsewhere.invalid\"/>");
  std::ofstream(dir / "unlisted.qjps", std::ios::trunc) << text;
  const auto started = std::chrono::steady_clock::now();
  const RemoteBatchRun run = WaitAtMost(Start({"--study", (dir / "unlisted.qjps").string()}), std::chrono::seconds(30));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(run.exitCode, 2) << run.errors;
  EXPECT_NE(run.errors.find("study-batch: row 4 names the computer elsewhere.invalid, which the study's computer list "
                            "does not hold"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("row 1 of 9"), std::string::npos) << "no row ran: " << run.errors;
  EXPECT_EQ(RemoteLaunches(dispatcher->log()), 0);
}

// A dispatcher that refuses this computer's secret fails the rows on it at once, with the
// reason, where they once waited as for a computer that does not answer.
TEST_F(RemoteRows, ADispatcherThatRefusesTheSecretFailsItsRowsAtOnce) {
  StartDispatcher({{"service_client_secret", "the dispatcher's own"}});
  const auto started = std::chrono::steady_clock::now();
  const RemoteBatchRun run = WaitAtMost(
      Start({"--study", RemoteStudy(dispatcher->port()).string(), "--timeout", "60"}, {"service_client_secret=another"}),
      std::chrono::seconds(90));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.summary.value("failed", -1), 9) << run.errors;
  const std::string why = "the dispatcher at 127.0.0.1:" + std::to_string(dispatcher->port()) +
                          " refused this computer's secret (service_client_secret)";
  for (const auto& row : run.summary["rows"]) {
    EXPECT_EQ(row.value("statusText", ""), "Refused") << row.dump();
    EXPECT_EQ(row.value("message", ""), why) << row.dump();
  }
  EXPECT_EQ(run.errors.find("does not answer"), std::string::npos) << run.errors;
  EXPECT_EQ(RemoteLaunches(dispatcher->log()), 0);
  EXPECT_TRUE(dispatcher->log_has("refused: wrong or missing secret"));
}

// A solver program the dispatcher cannot start: the rows fail with the dispatcher's own reason,
// read from its log through its file service, not only "ended without a status log".
TEST_F(RemoteRows, ASolverTheDispatcherCannotStartFailsTheRowsWithItsReason) {
  StartDispatcher({{"solver_program", "/nonexistent/solver"}});
  const RemoteBatchRun run = WaitAtMost(
      Start({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "3", "--timeout", "60"}),
      std::chrono::seconds(90));
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.summary.value("failed", -1), 9) << run.errors;
  for (const auto& row : run.summary["rows"]) {
    const std::string why = row.value("message", "") + row.value("reason", "");
    EXPECT_NE(why.find("the dispatcher says: can't start /nonexistent/solver: No such file or directory"),
              std::string::npos)
        << row.dump();
  }
  // A failed row's folder there goes too once what it holds (its inputs, its logs) is here.
  EXPECT_TRUE(eventually(
      [&] {
        for (const auto& e : fs::directory_iterator(dir / "results"))
          if (e.is_directory() && e.path().filename().string().size() == 36) return false;
        return true;
      },
      15000));
}

// A dispatcher that has served long keeps a long log: the reason is still read from its end.
TEST_F(RemoteRows, TheDispatchersReasonIsReadFromTheEndOfALongLog) {
  fs::create_directories(dir / "results");
  {
    std::ofstream log(dir / "results/oxudispatcher.log", std::ios::binary);
    const std::string line = "2026-01-01 00:00:00.000 [0] an earlier run of another client, long since ended\n";
    for (std::size_t written = 0; written < (9u << 20); written += line.size()) log << line;
  }
  StartDispatcher({{"solver_program", "/nonexistent/solver"}});
  const RemoteBatchRun run = WaitAtMost(
      Start({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "3", "--timeout", "60"}),
      std::chrono::seconds(90));
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  ASSERT_EQ(run.summary["rows"].size(), 9u) << run.errors;
  for (const auto& row : run.summary["rows"]) {
    const std::string why = row.value("message", "") + row.value("reason", "");
    EXPECT_NE(why.find("the dispatcher says: can't start /nonexistent/solver"), std::string::npos) << row.dump();
  }
}

// --solver-program and TARNWELL_STANDIN_SOLVER choose the solver of this computer's rows.
TEST_F(RemoteRows, TheLocalSolverIsTheOneAskedFor) {
  fs::copy_file(kRemoteSource / "examples/studies/doe-3x3.qjps", dir / "local.qjps");
  const fs::path marking = MarkingSolver();
  const RemoteBatchRun asked = Batch({"--study", (dir / "local.qjps").string(), "--solver-program", marking.string()});
  EXPECT_EQ(asked.exitCode, 1) << asked.errors;
  EXPECT_TRUE(fs::exists(dir / "ran-here"));
  fs::remove(dir / "ran-here");
  const std::string env = "TARNWELL_STANDIN_SOLVER=" + marking.string();
  const RemoteBatchRun fromEnvironment = Batch({"--study", (dir / "local.qjps").string()}, {env});
  EXPECT_EQ(fromEnvironment.exitCode, 1) << fromEnvironment.errors;
  EXPECT_TRUE(fs::exists(dir / "ran-here"));
  const RemoteBatchRun missing = Batch({"--study", (dir / "local.qjps").string(), "--solver-program", "no-such-solver"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.errors.find("--solver-program no-such-solver is not a program that can be run"),
            std::string::npos)
      << missing.errors;
}

// The dispatcher's run mode changes nothing for the study: through its persistent queue
// (run mode 3) every row is solved there as well.
TEST_F(RemoteRows, ADispatcherThatQueuesItsLaunchesRunsEveryRow) {
  StartDispatcher({{"run_mode", "3"}});
  const RemoteBatchRun run = Batch({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "2",
                              "--solver-program", MarkingSolver().string()});
  ExpectEveryRowSolvedRemotely(run, dispatcher->port(), dir / "ran-here");
  for (const auto& row : run.summary["rows"]) EXPECT_EQ(row["computer"].value("runMode", 0), 3);
}

// A row on a computer whose dispatcher queues its launches, for which the core makes no
// calculation, fails at once: nothing would ever report its end.
TEST_F(RemoteRows, ARemoteRowWithoutACalculationFailsInsteadOfWaiting) {
  EditDocument([](Json& d) { d["coreFaults"]["noCalculation"] = true; });
  StartDispatcher({{"run_mode", "3"}});
  const RemoteBatchRun run =
      WaitAtMost(Start({"--study", RemoteStudy(dispatcher->port()).string(), "--timeout", "20"}), std::chrono::seconds(60));
  ASSERT_NE(run.exitCode, -2) << "the run did not end, not even at its time limit: " << run.errors;
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.summary.value("failed", -1), 9);
  for (const auto& row : run.summary["rows"])
    EXPECT_NE(row.value("message", "").find("127.0.0.1"), std::string::npos) << row.dump();
  EXPECT_EQ(RemoteLaunches(dispatcher->log()), 0);
}

namespace {
// Against a running one-node cluster (tools/slurm-one-node.sh); skipped when no controller
// answers, failed when test.sh expects one.
class RemoteRowsCluster : public RemoteRows {
 protected:
  void SetUp() override {
    const bool answers = std::getenv("SLURM_CONF") && std::system("sinfo --noheader >/dev/null 2>&1") == 0;
    if (!answers) {
      const char* expected = std::getenv("TARNWELL_CLUSTER_EXPECTED");
      if (expected && *expected && std::string(expected) != "0")
        FAIL() << "a cluster was expected (TARNWELL_CLUSTER_EXPECTED), but no controller answers";
      GTEST_SKIP() << "no cluster controller answers";
    }
    RemoteRows::SetUp();
  }
};
}  // namespace

// Run mode 4: every row is a job of the cluster, all solve, the surface and the workbook are
// written, and the goals are those of the design solved here.
TEST_F(RemoteRowsCluster, EveryRowIsAClusterJobAndTheGoalsAreThoseOfALocalRun) {
  const passwd* user = ::getpwuid(::geteuid());
  // The default poll interval, as a user has it.
  StartDispatcher({{"run_mode", "4"}, {"cluster_user", user ? user->pw_name : "root"}});
  const RemoteBatchRun run =
      Batch({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "3", "--surface", "--workbook",
             (dir / "design.xlsx").string(), "--solver-program", MarkingSolver().string()});
  ExpectEveryRowSolvedRemotely(run, dispatcher->port(), dir / "ran-here");
  std::set<int> jobs;
  for (const auto& row : run.summary["rows"]) {
    EXPECT_EQ(row["computer"].value("runMode", 0), 4);
    EXPECT_GT(row["computer"].value("jobId", 0), 0) << row.dump();
    jobs.insert(row["computer"].value("jobId", 0));
  }
  EXPECT_EQ(jobs.size(), 9u) << "one job per row";
  EXPECT_TRUE(fs::is_regular_file(dir / "design.xlsx"));
  ASSERT_TRUE(run.summary.contains("surface"));
  EXPECT_TRUE(run.summary["surface"].value("written", false)) << run.summary["surface"].dump();
  EXPECT_TRUE(fs::is_regular_file(run.summary["surface"].value("path", "")));
  fs::copy_file(kRemoteSource / "examples/studies/doe-3x3.qjps", dir / "local.qjps");
  const RemoteBatchRun here = Batch({"--study", (dir / "local.qjps").string(), "--max-solvers", "2"});
  ASSERT_EQ(here.exitCode, 0) << here.errors;
  for (std::size_t r = 0; r < 9; ++r) {
    const auto a = RowGoals(run.summary["rows"][r]), b = RowGoals(here.summary["rows"][r]);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, value] : a) EXPECT_NEAR(value, b.at(name), 1e-9) << name << " row " << r + 1;
  }
}

namespace {
// The ids of the running jobs whose working folder is `folder` (this test's dispatcher's).
std::vector<std::string> RunningJobsIn(const fs::path& folder) {
  std::vector<std::string> ids;
  FILE* p = ::popen("squeue --noheader --states=RUNNING --format='%i|%Z' 2>/dev/null", "r");
  if (!p) return ids;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const auto bar = text.find('|');
    if (bar != std::string::npos && fs::path(text.substr(bar + 1)) == folder) ids.push_back(text.substr(0, bar));
  }
  ::pclose(p);
  return ids;
}
}  // namespace

// Jobs cancelled outside the study (scancel) fail their rows with the job's end, where they
// were shown as a user's stop.
TEST_F(RemoteRowsCluster, AJobCancelledOutsideFailsItsRowWithTheJobsEnd) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 100000;
  });
  const passwd* user = ::getpwuid(::geteuid());
  StartDispatcher({{"run_mode", "4"}, {"cluster_user", user ? user->pw_name : "root"}});
  const pid_t pid = Start({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "3", "--timeout", "240"});
  // Every job of this run is cancelled as soon as it runs, until the run ends.
  std::set<std::string> cancelled;
  int status = 0;
  const bool ended = eventually(
      [&] {
        for (const auto& id : RunningJobsIn(dir / "results"))
          if (cancelled.insert(id).second) std::system(("scancel " + id).c_str());
        return ::waitpid(pid, &status, WNOHANG) == pid;
      },
      240000);
  if (!ended) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
  ASSERT_TRUE(ended);
  const RemoteBatchRun run = batch_test::CollectBatch(dir, status);
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.summary.value("failed", -1), 9) << run.errors;
  EXPECT_EQ(run.summary.value("stopped", -1), 0) << run.errors;
  for (const auto& row : run.summary["rows"]) {
    SCOPED_TRACE(row.dump());
    EXPECT_EQ(row.value("statusText", ""), "Failed");
    const int job = row["computer"].value("jobId", 0);
    EXPECT_GT(job, 0);
    // The row's reason: its own message, else the run's (the summary's "reason").
    EXPECT_EQ(row.value("message", row.value("reason", "")), "cluster job " + std::to_string(job) + " ended CANCELLED");
  }
}

// The time limit ends a run of cluster rows within about a second of it, at the default poll
// interval: the cancelled jobs' ends are looked for at once, not a poll interval later.
TEST_F(RemoteRowsCluster, TheTimeLimitEndsClusterRowsSoonAfterIt) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 100000;
  });
  const passwd* user = ::getpwuid(::geteuid());
  StartDispatcher({{"run_mode", "4"}, {"cluster_user", user ? user->pw_name : "root"}});
  const auto started = std::chrono::steady_clock::now();
  const RemoteBatchRun run = WaitAtMost(
      Start({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "3", "--timeout", "5"}),
      std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_LT(seconds, 7.0) << "a time limit of 5 s ended the run after " << seconds << " s";
  EXPECT_EQ(run.summary.value("solversLeft", -1), 0) << run.errors;
}

// A cluster job whose solver cannot start: every row fails with its job's id and the job's
// end, read from the dispatcher's log.
TEST_F(RemoteRowsCluster, AJobWhoseSolverCannotStartFailsWithItsJobAndItsEnd) {
  const passwd* user = ::getpwuid(::geteuid());
  StartDispatcher({{"run_mode", "4"}, {"cluster_user", user ? user->pw_name : "root"},
                   {"solver_program", "/nonexistent/solver"}});
  const RemoteBatchRun run = WaitAtMost(
      Start({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "3", "--timeout", "120"}),
      std::chrono::seconds(180));
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.summary.value("failed", -1), 9) << run.errors;
  for (const auto& row : run.summary["rows"]) {
    SCOPED_TRACE(row.dump());
    ASSERT_TRUE(row.contains("computer"));
    const int job = row["computer"].value("jobId", 0);
    EXPECT_GT(job, 0);
    EXPECT_EQ(row.value("message", row.value("reason", "")).rfind("cluster job " + std::to_string(job) + " ended ", 0), 0u);
  }
}
