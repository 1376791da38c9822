// study-batch with rows on another computer: a dispatcher on loopback (its own launcher, or
// the Slurm cluster in run mode 4) runs every row, the results come back into the rows'
// folders, and the summary says where each row ran. A computer that does not answer, a
// dispatcher killed in the middle of the design, the time limit and SIGTERM end as a local run
// does.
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
#include "wire/tests/dispatcher_fixture.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using dispatcher_test::dispatcher_process;
using dispatcher_test::eventually;

namespace {

const fs::path kSource = TARNWELL_SOURCE_DIR;
const fs::path kBin = fs::path(TARNWELL_BINARY_DIR) / "bin";

std::string ReadAll(const fs::path& p) { return dispatcher_test::read_file(p); }

struct BatchRun {
  int exitCode = -1;
  Json summary;
  std::string errors;
};

class RemoteRows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "study-batch-remote-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(kSource / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
    fs::create_directories(dir / "results");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
  }
  void TearDown() override {
    dispatcher.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A dispatcher on a free loopback port whose solver is the stand-in solver of study rows.
  void StartDispatcher(std::map<std::string, std::string> settings = {}) {
    settings.emplace("solver_program", (kBin / "standin-solver").string());
    settings.emplace("link_timeout", "1");
    dispatcher = std::make_unique<dispatcher_process>(dir / "results", settings);
    ASSERT_GT(dispatcher->port(), 0) << dispatcher->error_output();
  }

  void EditDocument(const std::function<void(Json&)>& edit) {
    Json doc = platform::ParseJson<Json>(ReadAll(dir / "doc/standin.json"));
    edit(doc);
    std::ofstream(dir / "doc/standin.json", std::ios::trunc) << platform::DumpJson(doc, 2);
  }

  // The example study that names a computer on loopback, with that computer's port.
  fs::path RemoteStudy(int port, const char* as = "remote.qjps") {
    std::string text = ReadAll(kSource / "examples/studies/doe-3x3-remote.qjps");
    const std::string from = "<Name value=\"127.0.0.1\"/>\n<Port value=\"30951\"/>";
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
      text.replace(at, from.size(), "<Name value=\"127.0.0.1\"/>\n<Port value=\"" + std::to_string(port) + "\"/>");
    std::ofstream(dir / as, std::ios::trunc) << text;
    return dir / as;
  }

  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {(kBin / "study-batch").string(), "run", "--document", (dir / "doc").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
      for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::freopen((dir / "out.json").c_str(), "w", stdout);
      std::freopen((dir / "err.txt").c_str(), "w", stderr);
      std::vector<char*> raw;
      for (auto& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    return pid;
  }
  BatchRun Wait(pid_t pid) {
    BatchRun run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadAll(dir / "err.txt");
    run.summary = platform::ParseJson<Json>(ReadAll(dir / "out.json"), false);
    return run;
  }
  BatchRun Batch(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return Wait(Start(args, env));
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
int Launches(const std::string& log) {
  int n = 0;
  for (std::size_t at = log.find(" launch /config:"); at != std::string::npos; at = log.find(" launch /config:", at + 1))
    ++n;
  return n;
}

// Every row solved where the summary says, by that dispatcher, with its results here; rows
// in `earlier` were solved by an earlier run and are not run again.
void ExpectEveryRowSolvedThere(const BatchRun& run, int port, const fs::path& ranHere,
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

std::map<std::string, double> Goals(const Json& row) {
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
  const BatchRun run = Batch({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "2",
                              "--surface", "--solver-program", local.string()});
  ExpectEveryRowSolvedThere(run, dispatcher->port(), dir / "ran-here");
  EXPECT_EQ(Launches(dispatcher->log()), 9);
  // The same design solved on this computer gives the same goals.
  fs::copy_file(kSource / "examples/studies/doe-3x3.qjps", dir / "local.qjps");
  const BatchRun here = Batch({"--study", (dir / "local.qjps").string(), "--max-solvers", "2"});
  ASSERT_EQ(here.exitCode, 0) << here.errors;
  for (std::size_t r = 0; r < 9; ++r) {
    const auto a = Goals(run.summary["rows"][r]), b = Goals(here.summary["rows"][r]);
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
  const BatchRun run =
      Batch({"--study", RemoteStudy(dispatcher->port()).string(), "--max-solvers", "2", "--solver-program", local.string()});
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  ASSERT_TRUE(run.summary.is_object()) << run.errors;
  EXPECT_EQ(run.summary.value("solved", -1), 0);
  EXPECT_EQ(run.summary.value("failed", -1), 9);
  for (const auto& row : run.summary["rows"]) {
    const std::string why = row.value("reason", row.value("message", ""));
    EXPECT_NE(why, "") << row.dump();
    EXPECT_NE(why.find("127.0.0.1"), std::string::npos) << why;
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
  const BatchRun run = Batch({"--study", RemoteStudy(port).string(), "--timeout", "3"});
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
  ASSERT_TRUE(eventually([&] { return ReadAll(dir / "err.txt").find("row 1 of 9: Solved") != std::string::npos; }, 60000))
      << ReadAll(dir / "err.txt");
  ::kill(pid, SIGTERM);
  const BatchRun stopped = Wait(pid);
  EXPECT_EQ(stopped.exitCode, 3) << stopped.errors;
  ASSERT_TRUE(stopped.summary.is_object());
  EXPECT_LT(stopped.summary.value("solved", 9), 9);
  std::set<int> solvedBefore;
  for (const auto& row : stopped.summary["rows"])
    if (row.value("statusText", "") == "Solved") solvedBefore.insert(row.value("row", 0));
  EXPECT_FALSE(solvedBefore.empty());
  const BatchRun second = Batch({"--study", study.string(), "--max-solvers", "2"});
  ExpectEveryRowSolvedThere(second, dispatcher->port(), dir / "ran-here", solvedBefore);
}

// The dispatcher killed in the middle of the design: no row is reported solved without its
// results, the rows it held are failed, the rows still to start wait for the computer until the
// time limit ends the run (3), and a second run against a new dispatcher on the same port
// solves the design.
TEST_F(RemoteRows, ADispatcherKilledMidDesignFailsItsRowsAndASecondRunContinues) {
  EditDocument([](Json& d) {
    d["solver"]["msPerIteration"] = 20;
    d["solver"]["iterations"] = 40;
  });
  StartDispatcher();
  const int port = dispatcher->port();
  const fs::path study = RemoteStudy(port);
  const pid_t pid = Start({"--study", study.string(), "--max-solvers", "2", "--save", "--timeout", "20"},
                          {"TARNWELL_STANDIN_RECONNECT_MS=1000"});
  ASSERT_TRUE(eventually([&] { return ReadAll(dir / "err.txt").find(": Solved") != std::string::npos; }, 60000))
      << ReadAll(dir / "err.txt");
  dispatcher->stop(SIGKILL);
  const BatchRun first = Wait(pid);
  ASSERT_TRUE(first.summary.is_object()) << first.errors;
  EXPECT_EQ(first.exitCode, 3) << first.errors;
  EXPECT_GT(first.summary.value("failed", 0), 0) << first.errors;
  EXPECT_NE(first.errors.find("the computer 127.0.0.1 does not answer on port " + std::to_string(port)),
            std::string::npos)
      << first.errors;
  for (const auto& row : first.summary["rows"]) {
    if (row.value("statusText", "") != "Solved") continue;
    EXPECT_EQ(row["goals"].size(), 2u) << row.dump();
    EXPECT_TRUE(fs::is_regular_file(fs::path(row.value("folder", "")) / "project_results.xml")) << row.dump();
  }
  // The killed dispatcher's solvers outlive it by design: they are ended before a new one starts.
  for (const pid_t solver : dispatcher_test::processes_with_environment("PathForStandAloneResults=" +
                                                                         (dir / "results").string()))
    ::kill(solver, SIGKILL);
  dispatcher.reset();
  StartDispatcher({{"PortForStandAloneSolver", std::to_string(port)}});
  ASSERT_EQ(dispatcher->port(), port);
  // Failed rows are run again when they are marked for it: the study is edited as a user would.
  std::string text = ReadAll(study);
  for (std::size_t at = text.find("<Recalculate value=\"0\"/>"); at != std::string::npos;
       at = text.find("<Recalculate value=\"0\"/>", at + 1))
    text.replace(at, 24, "<Recalculate value=\"1\"/>");
  std::ofstream(study, std::ios::trunc) << text;
  const BatchRun second = Batch({"--study", study.string(), "--max-solvers", "2"});
  ExpectEveryRowSolvedThere(second, port, dir / "ran-here");
}

// --solver-program and TARNWELL_STANDIN_SOLVER choose the solver of this computer's rows.
TEST_F(RemoteRows, TheLocalSolverIsTheOneAskedFor) {
  fs::copy_file(kSource / "examples/studies/doe-3x3.qjps", dir / "local.qjps");
  const fs::path marking = MarkingSolver();
  const BatchRun asked = Batch({"--study", (dir / "local.qjps").string(), "--solver-program", marking.string()});
  EXPECT_EQ(asked.exitCode, 1) << asked.errors;
  EXPECT_TRUE(fs::exists(dir / "ran-here"));
  fs::remove(dir / "ran-here");
  const std::string env = "TARNWELL_STANDIN_SOLVER=" + marking.string();
  const BatchRun fromEnvironment = Batch({"--study", (dir / "local.qjps").string()}, {env});
  EXPECT_EQ(fromEnvironment.exitCode, 1) << fromEnvironment.errors;
  EXPECT_TRUE(fs::exists(dir / "ran-here"));
  const BatchRun missing = Batch({"--study", (dir / "local.qjps").string(), "--solver-program", "no-such-solver"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.errors.find("--solver-program no-such-solver is not a program that can be run"),
            std::string::npos)
      << missing.errors;
}
