// The cluster queue against stand-in workload-manager commands: what it submits, how it
// follows jobs through their states, cancellation, option files, the user rules and a
// restart in the middle of a job's life.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/base/text.h"
#include "remote/dispatcher/cluster_queue.h"
#include "remote/dispatcher/tests/cluster_fake_tools.h"

using namespace dispatcher_test;

namespace {

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class ClusterQueue : public ::testing::Test {
 protected:
  fake_cluster_tools tools;
  temp_folder results;
  temp_folder config_dir;
  boost::asio::io_context io;
  std::unique_ptr<std::thread> loop;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
  std::mutex m;
  std::vector<GUID> started;
  std::vector<GUID> died;

  cluster_config config(unsigned uid = 1000, const std::string& user = "") {
    cluster_config c;
    c.results_folder = results.path.string();
    c.config_folder = config_dir.path.string();
    c.solver_program = "/opt/solver/bin/solver";
    c.run_as_user = user;
    c.effective_uid = uid;
    c.poll_interval = std::chrono::milliseconds(100);
    c.tool_limit = std::chrono::milliseconds(10000);
    return c;
  }
  // The queue's handlers run on the loop's thread: the loop stops before the queue goes.
  struct stop_loop_first {
    ClusterQueue* fixture;
    void operator()(launch_queue_cluster* q) const {
      fixture->stop_loop();
      delete q;
    }
  };
  using queue_ptr = std::unique_ptr<launch_queue_cluster, stop_loop_first>;
  void stop_loop() {
    if (!loop) return;
    work.reset();
    io.stop();
    loop->join();
    loop.reset();
  }
  queue_ptr open(const cluster_config& c) {
    queue_ptr q(new launch_queue_cluster(io, c), stop_loop_first{this});
    q->set_callbacks(
        [this](const client_launch_data& d, const connection_ptr& conn, const std::function<void()>&) {
          EXPECT_TRUE(conn != nullptr);
          std::lock_guard<std::mutex> lock(m);
          started.push_back(d.client);
        },
        [this](const GUID& g) {
          std::lock_guard<std::mutex> lock(m);
          died.push_back(g);
        });
    io.restart();
    work.emplace(io.get_executor());
    loop = std::make_unique<std::thread>([this] { io.run(); });
    return q;
  }
  void close(queue_ptr& q) { q.reset(); }
  std::size_t count(const std::vector<GUID>& v, const GUID& g) {
    std::lock_guard<std::mutex> lock(m);
    return static_cast<std::size_t>(std::count(v.begin(), v.end(), g));
  }
  void TearDown() override { stop_loop(); }
  // Waits until `n` polls begun after the call have been handled, so that whatever they were
  // to report has been reported. A poll records its squeue call as it begins, and the next
  // one begins only after the reports of the one before.
  void await_polls(int n) {
    const std::size_t from = tools.calls("squeue").size();
    ASSERT_TRUE(eventually([&] { return tools.calls("squeue").size() >= from + n + 1; }, 60000));
  }
  client_launch_data launch(const std::wstring& line = L"-x /host:h", int cores = 0) {
    return {new_guid(), cores, line, L"tester", L"info"};
  }
};

TEST(ClusterStates, MapsEveryStateName) {
  const std::pair<const char*, cluster_job_state> cases[] = {
      {"PENDING", cluster_job_state::waiting},    {"CONFIGURING", cluster_job_state::waiting},
      {"REQUEUED", cluster_job_state::waiting},   {"RUNNING", cluster_job_state::running},
      {"COMPLETING", cluster_job_state::running}, {"SUSPENDED", cluster_job_state::running},
      {"COMPLETED", cluster_job_state::ended},    {"FAILED", cluster_job_state::ended},
      {"CANCELLED", cluster_job_state::ended},    {"TIMEOUT", cluster_job_state::ended},
      {"NODE_FAIL", cluster_job_state::ended},    {"OUT_OF_MEMORY", cluster_job_state::ended},
      {"PREEMPTED", cluster_job_state::ended},    {"SOMETHING_NEW", cluster_job_state::waiting},
  };
  for (const auto& [name, state] : cases) EXPECT_EQ(map_cluster_state(name), state) << name;
  EXPECT_EQ(cluster_job_name(L"a\nb [c]"), "VELTRA [ab [c]]");
}

TEST(ClusterStates, ReadsEndStatesFromAccountingAndController) {
  struct read_case {
    bool scontrol;
    const char* out;
    bool found;
    const char* state;
    const char* exit_code;
  };
  const read_case cases[] = {
      {false, "101|COMPLETED|0:0\n", true, "COMPLETED", "0:0"},
      {false, "101|CANCELLED by 0|0:15\n", true, "CANCELLED", "0:15"},
      // Another job whose id starts alike, and a step line, are not the job.
      {false, "1011|FAILED|1:0\n101.batch|FAILED|2:0\n101|TIMEOUT|0:1\n", true, "TIMEOUT", "0:1"},
      {false, "101.batch|COMPLETED|0:0\n", false, "", ""},
      {false, "", false, "", ""},
      {false, "Slurm accounting storage is disabled\n", false, "", ""},
      {false, "101||\n", false, "", ""},
      {true,
       "JobId=101 JobName=VELTRA [x] UserId=root(0) JobState=FAILED Reason=NonZeroExitCode Requeue=1 "
       "ExitCode=3:0 DerivedExitCode=0:0 RunTime=00:00:01\n",
       true, "FAILED", "3:0"},
      {true, "JobId=1010 JobState=COMPLETED ExitCode=0:0\n", false, "", ""},
      {true, "JobId=100 JobState=RUNNING ExitCode=0:0\nJobId=101 JobState=PENDING ExitCode=0:0\n", true,
       "PENDING", "0:0"},
      {true, "slurm_load_jobs error: Invalid job id specified\n", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string state, code;
    const bool found = c.scontrol ? parse_scontrol_state(c.out, 101, state, code)
                                  : parse_sacct_state(c.out, 101, state, code);
    EXPECT_EQ(found, c.found) << c.out;
    if (!found) continue;
    EXPECT_EQ(state, c.state) << c.out;
    EXPECT_EQ(code, c.exit_code) << c.out;
  }
}

// The dispatcher's loop runs on several threads: every command still reports once, with
// all of its output and its exit code, and every command past its time limit is killed. The
// limited ones are spread among the quick ones, whose descriptors come and go around them.
TEST(ClusterTools, CommandsOnALoopOfSeveralThreadsReportOnceAndWhole) {
  boost::asio::io_context io;
  auto work = boost::asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { io.run(); });
  constexpr int kRuns = 300;
  constexpr int kLateEvery = 15;
  std::mutex m;
  std::map<int, int> calls;
  std::map<int, tool_result> late;
  std::atomic<int> wrong{0};
  for (int i = 0; i < kRuns; ++i) {
    if (i % kLateEvery == kLateEvery - 1) {
      run_tool_async(io, {"sleep", "30"}, std::chrono::milliseconds(200), [&, i](const tool_result& r) {
        std::lock_guard<std::mutex> lock(m);
        late[i] = r;
        ++calls[i];
      });
      continue;
    }
    run_tool_async(io, {"sh", "-c", "echo out$0; echo err$0 >&2; exit 3", std::to_string(i)},
                   std::chrono::seconds(60), [&, i](const tool_result& r) {
                     if (r.exit_code != 3 || r.out != "out" + std::to_string(i) + "\n" ||
                         r.err != "err" + std::to_string(i) + "\n")
                       ++wrong;
                     std::lock_guard<std::mutex> lock(m);
                     ++calls[i];
                   });
  }
  const bool all = eventually(
      [&] {
        std::lock_guard<std::mutex> lock(m);
        return calls.size() == static_cast<std::size_t>(kRuns);
      },
      60000);
  // Without the guard the loop ends only once every handler has run, so a second report of
  // any command would have come by then; a loop still stuck is stopped.
  work.reset();
  if (!all) io.stop();
  for (auto& t : threads) t.join();
  ASSERT_TRUE(all) << calls.size() << " of " << kRuns << " reported";
  for (const auto& [i, n] : calls) EXPECT_EQ(n, 1) << i;
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(late.size(), static_cast<std::size_t>(kRuns / kLateEvery));
  for (const auto& [i, r] : late) {
    EXPECT_EQ(r.exit_code, -1) << i;
    EXPECT_EQ(r.error, "no answer in time") << i;
  }
}

// Short of descriptors, the runs that cannot get their pipes or cannot start say so at once,
// the others report whole, and a limited run among them is still killed in time.
TEST(ClusterTools, RunsShortOfDescriptorsFailClearlyAndTheOthersStayWhole) {
  boost::asio::io_context io;
  constexpr int kRuns = 80;
  std::map<int, tool_result> quick;
  tool_result first_late, last_late;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlim_t open_now = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++open_now;
  rlimit low = old;
  low.rlim_cur = open_now + 24;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // The loop does not run yet, so no run gives its descriptors back while the next starts.
  run_tool_async(io, {"sleep", "30"}, std::chrono::milliseconds(200),
                 [&](const tool_result& r) { first_late = r; });
  for (int i = 0; i < kRuns; ++i)
    run_tool_async(io, {"sh", "-c", "echo out$0; exit 3", std::to_string(i)}, std::chrono::seconds(60),
                   [&, i](const tool_result& r) { quick[i] = r; });
  run_tool_async(io, {"sleep", "30"}, std::chrono::milliseconds(200),
                 [&](const tool_result& r) { last_late = r; });
  ::setrlimit(RLIMIT_NOFILE, &old);
  io.run();
  EXPECT_EQ(first_late.exit_code, -1);
  EXPECT_EQ(first_late.error, "no answer in time");
  EXPECT_EQ(last_late.exit_code, -1);
  EXPECT_EQ(last_late.error, "sleep: Too many open files");
  ASSERT_EQ(quick.size(), static_cast<std::size_t>(kRuns));
  int whole = 0, refused = 0;
  for (const auto& [i, r] : quick) {
    if (r.exit_code == 3 && r.out == "out" + std::to_string(i) + "\n" && r.error.empty()) {
      ++whole;
    } else {
      EXPECT_EQ(r.exit_code, -1) << i;
      EXPECT_EQ(r.error, "sh: Too many open files") << i;
      ++refused;
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(refused, 0);
}

// With SIGCHLD ignored the kernel reaps the children itself: the run cannot learn how its
// command ended and says so, rather than passing for a success or a failure without a reason.
TEST(ClusterTools, AnExitStatusTakenElsewhereIsReportedAsLost) {
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &old), 0);
  const tool_result r = run_tool({"true"}, std::chrono::seconds(30));
  ::sigaction(SIGCHLD, &old, nullptr);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(r.error.rfind("exit status lost: ", 0), 0u) << r.error;
}

// A command that leaves a child of its own holding its output open still ends at its limit
// (the child writes down its pid, so the test can end it afterwards).
TEST(ClusterTools, AChildLeftHoldingTheOutputDoesNotOutlastTheLimit) {
  temp_folder t;
  const auto pid_file = t.path / "left.pid";
  const tool_result r = run_tool({"sh", "-c", "sleep 30 & echo $! > \"$0\"", pid_file.string()},
                                 std::chrono::milliseconds(300));
  pid_t left = 0;
  std::ifstream(pid_file) >> left;
  if (left > 0) ::kill(left, SIGKILL);
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(r.error, "no answer in time");
}

TEST_F(ClusterQueue, SubmitsOneJobWithTheLaunchAsArgv) {
  auto q = open(config());
  client_launch_data d{new_guid(), 4, L"-x \"a b\" /user:'o; rm -rf /' $(id)", L"it's me; `x`", L"info"};
  EXPECT_EQ(q->push(d), launch_queue::queued);
  ASSERT_TRUE(eventually([&] { return q->job_id(d.client) == 101; }));
  const auto calls = tools.calls("sbatch");
  ASSERT_EQ(calls.size(), 1u);
  const auto& a = calls[0];
  EXPECT_TRUE(has(a, "--parsable"));
  EXPECT_TRUE(has(a, "--job-name=VELTRA [it's me; `x`]"));
  EXPECT_TRUE(has(a, "--comment=tarnwell:" + guid_to_string(d.client)));
  EXPECT_TRUE(has(a, "--cpus-per-task=4"));
  EXPECT_TRUE(has(a, "--nodes=1"));
  EXPECT_FALSE(
      std::any_of(a.begin(), a.end(), [](const std::string& s) { return s.rfind("--uid", 0) == 0; }));
  // The job's argv: the fixed script, the solver program, then the launch's arguments.
  const auto script = std::find(a.begin(), a.end(), (results.path / "dispatcher_job.sh").string());
  ASSERT_NE(script, a.end());
  const std::vector<std::string> tail(script + 1, a.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"/opt/solver/bin/solver", "-x", "a b", "/user:'o; rm -rf /'",
                                            "$(id)"}));
  EXPECT_TRUE(q->contains(d.client));
  // No cores asked: no fixed count.
  auto d2 = launch(L"-y", 0);
  q->push(d2);
  ASSERT_TRUE(eventually([&] { return q->job_id(d2.client) == 102; }));
  EXPECT_FALSE(has(tools.calls("sbatch")[1], "--cpus-per-task=0"));
}

TEST_F(ClusterQueue, RootNeedsTheRunAsUserSetting) {
  EXPECT_THROW(launch_queue_cluster(io, config(0, "")), std::runtime_error);
  auto q = open(config(0, "solveruser"));
  auto d = launch();
  q->push(d);
  ASSERT_TRUE(eventually([&] { return q->job_id(d.client) > 0; }));
  EXPECT_TRUE(has(tools.calls("sbatch")[0], "--uid=solveruser"));
  EXPECT_TRUE(has(tools.calls("squeue").back(), "--user=solveruser"));
}

TEST_F(ClusterQueue, ControllerDownAtStartIsAnError) {
  tools.flag("squeue.fail");
  try {
    launch_queue_cluster q(io, config());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("failed to connect cluster"), std::string::npos) << e.what();
  }
}

TEST_F(ClusterQueue, FollowsAJobThroughItsStatesAndReportsItsEndOnce) {
  auto q = open(config());
  auto d = launch();
  q->push(d);
  ASSERT_TRUE(eventually([&] { return q->job_id(d.client) == 101; }));
  int listed = 0;
  q->for_each([&](const client_launch_data& x) { listed += x.client == d.client; });
  EXPECT_EQ(listed, 1);
  tools.set_state(101, "RUNNING");
  ASSERT_TRUE(eventually([&] { return count(started, d.client) == 1; }));
  // Running jobs are not waiting ones.
  EXPECT_FALSE(q->contains(d.client));
  EXPECT_EQ(q->size(), 0u);
  tools.set_state(101, "COMPLETED");
  ASSERT_TRUE(eventually([&] { return count(died, d.client) == 1; }));
  tools.forget(101);
  await_polls(2);
  EXPECT_EQ(count(started, d.client), 1u);
  EXPECT_EQ(count(died, d.client), 1u);
  EXPECT_EQ(q->job_id(d.client), -1);
}

// A job's output file goes with the job when it is empty; one with output stays.
TEST_F(ClusterQueue, AnEndedJobsEmptyOutputFileGoesWithIt) {
  auto q = open(config());
  auto quiet = launch(), talkative = launch();
  q->push(quiet);
  ASSERT_TRUE(eventually([&] { return q->job_id(quiet.client) > 0; }));
  q->push(talkative);
  ASSERT_TRUE(eventually([&] { return q->job_id(talkative.client) > 0; }));
  const int quiet_id = q->job_id(quiet.client), talkative_id = q->job_id(talkative.client);
  const auto output = [&](int id) { return results.path / ("cluster-" + std::to_string(id) + ".out"); };
  std::ofstream(output(quiet_id)).flush();
  std::ofstream(output(talkative_id)) << "solver said something\n";
  for (const int id : {quiet_id, talkative_id}) tools.set_state(id, "COMPLETED");
  ASSERT_TRUE(eventually([&] { return count(died, quiet.client) == 1 && count(died, talkative.client) == 1; }));
  EXPECT_FALSE(std::filesystem::exists(output(quiet_id)));
  EXPECT_TRUE(std::filesystem::exists(output(talkative_id)));
}

TEST_F(ClusterQueue, AJobThatRanBetweenTwoPollsIsReportedRunningOnceBeforeItsEnd) {
  auto q = open(config());
  auto d = launch();
  q->push(d);
  ASSERT_TRUE(eventually([&] { return q->job_id(d.client) == 101; }));
  tools.set_state(101, "COMPLETED");
  ASSERT_TRUE(eventually([&] { return count(died, d.client) == 1; }));
  EXPECT_EQ(count(started, d.client), 1u);
  // A job cancelled while it waited, by the queue's own remove, is not reported at all.
  auto w = launch();
  q->push(w);
  ASSERT_TRUE(eventually([&] { return q->job_id(w.client) == 102; }));
  ASSERT_TRUE(q->remove(w.client));
  ASSERT_TRUE(eventually([&] { return q->job_id(w.client) == -1; }));
  EXPECT_EQ(count(started, w.client), 0u);
  EXPECT_EQ(count(died, w.client), 0u);
}

TEST(ClusterOptions, TheProjectFileIsFoundBesideItsConfiguration) {
  struct row {
    const wchar_t* line;
    const char* path;
  } rows[] = {{L"solver /config:/r/p/7.xmlconfig", "/r/p/job.options"},
              {L"solver /CONFIG:\"/r/my p/7.xmlconfig\" /x", "/r/my p/job.options"},
              {L"solver /config:/r/p/model12.XmlConfig -y", "/r/p/model1job.options"},
              {L"solver /x /config:/r/p/x.xmlconfig", ""},
              {L"solver /x", ""},
              {L"solver /config:7.xmlconfig", ""}};
  for (const auto& r : rows) EXPECT_EQ(project_job_options_path(r.line), r.path) << platform::ToUtf8(r.line);
}

TEST_F(ClusterQueue, ProjectJobOptionsComeOnlyFromBelowTheResultsFolder) {
  const std::string res = results.path.string();
  write_file(results.path / "proj/job.options", "# the project's needs\n--time=0:10:00\n--mem=2G\n");
  write_file(results.path / "bad/job.options", "--output=/etc/cron.d/x\n");
  write_file(config_dir.path / "elsewhere/job.options", "--time=9:00:00\n");
  std::filesystem::create_symlink(config_dir.path / "elsewhere", results.path / "link");
  write_file(config_dir.path / "site.options", "--account=cfd\n");
  auto c = config();
  c.job_template = "short";
  c.job_options = "site.options";
  launch_queue_cluster q(io, c);
  auto args_for = [&](const std::string& folder) {
    auto d = launch(platform::FromUtf8("-x /config:" + folder + "/3.xmlconfig"));
    return q.submit_arguments(d);
  };
  auto a = args_for(res + "/proj");
  EXPECT_TRUE(has(a, "--time=0:10:00"));
  EXPECT_TRUE(has(a, "--mem=2G"));
  // In the template's place, before the configuration's own options (which win) and before
  // the program (they are sbatch's, not the solver's).
  auto at = [&](const char* arg) { return std::find(a.begin(), a.end(), arg) - a.begin(); };
  EXPECT_FALSE(has(a, "--partition=short"));
  EXPECT_LT(at("--mem=2G"), at("--account=cfd"));
  EXPECT_LT(at("--account=cfd"), at("/opt/solver/bin/solver"));
  // A project without its own file gets the template.
  EXPECT_TRUE(has(args_for(res + "/none"), "--partition=short"));
  // A folder outside, a link that leads out, an option that names a path: nothing is taken.
  for (const std::string& folder : {(config_dir.path / "elsewhere").string(), res + "/link", res + "/bad",
                                    res + "/../" + results.path.filename().string() + "/proj"}) {
    a = args_for(folder);
    for (const auto& arg : a) {
      EXPECT_NE(arg.rfind("--time=", 0), 0u) << folder;
      EXPECT_NE(arg.rfind("--output=/etc", 0), 0u) << folder;
    }
  }
}

TEST_F(ClusterQueue, AJobTheControllerNoLongerListsHasEnded) {
  auto q = open(config());
  auto d = launch();
  q->push(d);
  ASSERT_TRUE(eventually([&] { return q->job_id(d.client) == 101; }));
  tools.forget(101);
  ASSERT_TRUE(eventually([&] { return count(died, d.client) == 1; }));
}

TEST_F(ClusterQueue, TheEndOfAJobGoneFromTheListingIsLookedUp) {
  // Polls far enough apart that a loaded machine checks a job between two of them.
  auto cfg = config();
  cfg.poll_interval = std::chrono::milliseconds(300);
  auto q = open(cfg);
  // Accounting kept: its record says how the job ended.
  auto a = launch();
  q->push(a);
  ASSERT_TRUE(eventually([&] { return q->job_id(a.client) == 101; }));
  write_file(tools.dir() / "sacct.table", "101|FAILED|3:0\n");
  tools.forget(101);
  ASSERT_TRUE(eventually([&] { return count(died, a.client) == 1; }));
  const auto sacct = tools.calls("sacct");
  ASSERT_FALSE(sacct.empty());
  EXPECT_TRUE(has(sacct[0], "--jobs=101"));
  EXPECT_TRUE(tools.calls("scontrol").empty());
  if (const char* log = std::getenv("TARNWELL_LOG_FILE")) {
    EXPECT_NE(read_file(log).find("job 101 ended (FAILED, exit code 3:0, from sacct)"), std::string::npos);
  }
  std::filesystem::remove(tools.dir() / "sacct.table");

  // No accounting: the controller's record. A job it still knows as running is not ended; it
  // started meanwhile, and its end comes later.
  auto b = launch();
  q->push(b);
  ASSERT_TRUE(eventually([&] { return q->job_id(b.client) == 102; }));
  write_file(tools.dir() / "scontrol.table", "JobId=102 JobName=x JobState=RUNNING ExitCode=0:0\n");
  tools.forget(102);
  ASSERT_TRUE(eventually([&] { return count(started, b.client) == 1; }));
  EXPECT_EQ(count(died, b.client), 0u);
  EXPECT_TRUE(has(tools.calls("scontrol")[0], "102"));
  write_file(tools.dir() / "scontrol.table", "JobId=102 JobName=x JobState=COMPLETED ExitCode=0:0\n");
  ASSERT_TRUE(eventually([&] { return count(died, b.client) == 1; }));
  EXPECT_EQ(count(started, b.client), 1u);

  // A record that says running for ever, while the listing lacks the job, is not believed for ever.
  auto c = launch();
  q->push(c);
  ASSERT_TRUE(eventually([&] { return q->job_id(c.client) == 103; }));
  write_file(tools.dir() / "scontrol.table", "JobId=103 JobName=x JobState=RUNNING ExitCode=0:0\n");
  tools.forget(103);
  ASSERT_TRUE(eventually([&] { return count(died, c.client) == 1; }));
  EXPECT_EQ(count(started, c.client), 1u);
  EXPECT_GE(tools.calls("scontrol").size(), static_cast<std::size_t>(kMaxUnlistedPolls));
}

TEST_F(ClusterQueue, AFailedSubmissionEndsTheLaunch) {
  tools.flag("sbatch.fail");
  auto q = open(config());
  auto d = launch();
  EXPECT_EQ(q->push(d), launch_queue::queued);
  ASSERT_TRUE(eventually([&] { return count(died, d.client) == 1; }));
  EXPECT_FALSE(q->contains(d.client));
}

TEST_F(ClusterQueue, CancelsInEveryState) {
  auto q = open(config());
  // While sbatch runs: taken out at once (the caller reports it), and the job that sbatch
  // makes is cancelled when it appears.
  tools.flag("sbatch.delay", "1");
  auto a = launch();
  q->push(a);
  ASSERT_TRUE(eventually([&] { return tools.calls("sbatch").size() == 1; }));
  EXPECT_TRUE(q->remove(a.client));
  EXPECT_FALSE(q->contains(a.client));
  ASSERT_TRUE(eventually([&] {
    auto c = tools.calls("scancel");
    return c.size() == 1 && c[0] == std::vector<std::string>{"101"};
  }));
  tools.unflag("sbatch.delay");
  // Waiting: taken out and cancelled; its end is not reported a second time.
  // Running: not a waiting launch; terminate cancels it and its end is reported once.
  auto b = launch();
  auto c = launch();
  q->push(b);
  q->push(c);
  ASSERT_TRUE(eventually([&] { return q->job_id(b.client) > 0 && q->job_id(c.client) > 0; }));
  tools.set_state(q->job_id(c.client), "RUNNING");
  ASSERT_TRUE(eventually([&] { return count(started, c.client) == 1; }));
  const int jb = q->job_id(b.client), jc = q->job_id(c.client);
  EXPECT_FALSE(q->terminate(b.client));
  EXPECT_TRUE(q->remove(b.client));
  EXPECT_FALSE(q->contains(b.client));
  EXPECT_FALSE(q->remove(c.client));
  EXPECT_TRUE(q->terminate(c.client));
  ASSERT_TRUE(eventually([&] { return count(died, c.client) == 1 && q->job_id(b.client) == -1; }));
  // The cancels run as processes of their own: wait until both were called.
  const auto cancelled = [&](int job) {
    const auto calls = tools.calls("scancel");
    return std::any_of(calls.begin(), calls.end(),
                       [&](auto& x) { return x == std::vector<std::string>{std::to_string(job)}; });
  };
  EXPECT_TRUE(eventually([&] { return cancelled(jb); }));
  EXPECT_TRUE(eventually([&] { return cancelled(jc); }));
  await_polls(2);
  EXPECT_EQ(count(died, a.client), 0u);
  EXPECT_EQ(count(died, b.client), 0u);
  EXPECT_EQ(count(died, c.client), 1u);
  EXPECT_FALSE(q->remove(b.client));
  EXPECT_FALSE(q->terminate(c.client));
}

TEST_F(ClusterQueue, TemplatesAndJobOptionsComeFromTheConfigurationFolder) {
  write_file(config_dir.path / "gpu.options", "# the GPU nodes\n--partition=gpu\n\n--time=1:00:00\n");
  write_file(config_dir.path / "site.options", "--account=cfd\n");
  auto c = config();
  c.job_template = "gpu";
  c.job_options = "site.options";
  {
    auto q = open(c);
    auto d = launch();
    q->push(d);
    ASSERT_TRUE(eventually([&] { return q->job_id(d.client) > 0; }));
    const auto a = tools.calls("sbatch")[0];
    EXPECT_TRUE(has(a, "--partition=gpu"));
    EXPECT_TRUE(has(a, "--time=1:00:00"));
    EXPECT_TRUE(has(a, "--account=cfd"));
    close(q);
  }
  // A template without a file is a partition.
  c.job_template = "short";
  c.job_options.clear();
  EXPECT_EQ(launch_queue_cluster(io, c).submit_arguments(launch())[8], "--partition=short");
  // Missing files, names that leave the folder and options that pick the user are refused.
  const std::pair<std::string, std::string> bad[] = {
      {"", "missing.options"}, {"", "../gpu.options"}, {"../x", ""}, {"", "uid.options"}};
  write_file(config_dir.path / "uid.options", "--uid=root\n");
  for (const auto& [tmpl, opts] : bad) {
    c.job_template = tmpl;
    c.job_options = opts;
    EXPECT_THROW(launch_queue_cluster(io, c), std::runtime_error) << tmpl << " " << opts;
  }
}

TEST_F(ClusterQueue, ARestartKeepsFollowingJobsAndReportsEachEndOnce) {
  auto c = config();
  auto q = open(c);
  auto waiting = launch();
  auto running = launch();
  q->push(waiting);
  q->push(running);
  ASSERT_TRUE(eventually([&] { return q->job_id(waiting.client) > 0 && q->job_id(running.client) > 0; }));
  const int jw = q->job_id(waiting.client), jr = q->job_id(running.client);
  tools.set_state(jr, "RUNNING");
  ASSERT_TRUE(eventually([&] { return count(started, running.client) == 1; }));
  close(q);

  // Meanwhile the running job ends.
  tools.set_state(jr, "COMPLETED");
  q = open(c);
  EXPECT_EQ(q->job_id(waiting.client), jw);
  EXPECT_TRUE(q->contains(waiting.client));
  ASSERT_TRUE(eventually([&] { return count(died, running.client) == 1; }));
  EXPECT_EQ(count(started, running.client), 1u);  // not started a second time
  tools.set_state(jw, "RUNNING");
  ASSERT_TRUE(eventually([&] { return count(started, waiting.client) == 1; }));
  close(q);

  q = open(c);
  await_polls(2);
  EXPECT_EQ(count(started, waiting.client), 1u);
  EXPECT_EQ(count(died, running.client), 1u);
  tools.set_state(jw, "FAILED");
  ASSERT_TRUE(eventually([&] { return count(died, waiting.client) == 1; }));
  close(q);
  q = open(c);
  await_polls(2);
  EXPECT_EQ(count(died, waiting.client), 1u);
  EXPECT_EQ(q->job_id(waiting.client), -1);
}

}  // namespace

namespace {

// The dispatcher program in run mode 4 ends with exit code 1, without a crash, when the
// cluster queue cannot work.
TEST(ClusterDispatcher, StartsOnlyWhenTheClusterQueueCanWork) {
  fake_cluster_tools tools;
  const bool root = ::geteuid() == 0;
  {
    temp_folder folder;
    tools.flag("squeue.fail");
    dispatcher_process p(folder.path, {{"run_mode", "4"}, {"cluster_user", "nobody"}});
    const int status = p.stop();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(p.log_has("failed to connect cluster"));
    EXPECT_TRUE(p.log_has("Try other run_mode"));
    tools.unflag("squeue.fail");
  }
  if (root) {
    temp_folder folder;
    dispatcher_process p(folder.path, {{"run_mode", "4"}});
    const int status = p.stop();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(p.log_has("set cluster_user"));
  }
  {
    temp_folder folder;
    dispatcher_process p(folder.path,
                         {{"run_mode", "4"}, {"cluster_user", "nobody"}, {"cluster_poll_interval", "200"}});
    ASSERT_GT(p.port(), 0);
    EXPECT_TRUE(p.log_has("dispatcher will use slurm scheduler"));
    // A job asks for the cores its line names, and for no fixed count (not this machine's
    // threads) when the line names none.
    wire_client a, b, direct;
    // A direct launch (first message 47) has no local launcher in this mode: refused.
    EXPECT_EQ(launch(direct, p.port(), 47, new_guid(), L"solver"), 3);
    ASSERT_EQ(launch(a, p.port(), 28, new_guid(), L"solver /processors:3"), 33);
    ASSERT_EQ(launch(b, p.port(), 28, new_guid(), L"solver /host:x"), 33);
    ASSERT_TRUE(eventually([&] { return tools.calls("sbatch").size() == 2; }));
    int with_three = 0, with_count = 0;
    for (const auto& call : tools.calls("sbatch"))
      for (const auto& arg : call) {
        with_three += arg == "--cpus-per-task=3";
        with_count += arg.rfind("--cpus-per-task=", 0) == 0;
      }
    EXPECT_EQ(with_three, 1);
    EXPECT_EQ(with_count, 1);
  }
}

// Waits for `ticks` ticks of the dispatcher's link timer. The cleaner runs on every tick, in
// every run mode: a folder the file service was asked to remove is gone once a tick has run
// after the request, and each request follows the previous removal, so each is a later tick.
void await_link_ticks(wire_client& service, const std::filesystem::path& results, int ticks) {
  for (int i = 0; i < ticks; ++i) {
    const std::wstring name = L"tick-" + std::to_wstring(i);
    std::filesystem::create_directories(results / name);
    ZNQCoreMessageUtils::text_request remove{name};
    ASSERT_TRUE(service.send(37, remove));
    wire_frame reply;
    ASSERT_TRUE(service.receive(reply, 60000)) << service.error();
    ASSERT_EQ(reply.id, 30);
    ASSERT_TRUE(eventually([&] { return !std::filesystem::exists(results / name); }, 60000)) << "tick " << i;
  }
}

TEST(ClusterDispatcher, TheLinkCheckLeavesRunningJobsToTheClusterQueue) {
  fake_cluster_tools tools;
  temp_folder folder;
  dispatcher_process p(folder.path, {{"run_mode", "4"},
                                     {"cluster_user", "nobody"},
                                     {"cluster_poll_interval", "100"},
                                     {"link_timeout", "1"}});
  ASSERT_GT(p.port(), 0);
  wire_client mon, service;
  ASSERT_EQ(connect_service(mon, p.port()), 0);
  ASSERT_EQ(connect_service(service, p.port()), 0);
  mon.send_empty(57);
  wire_frame f;
  ASSERT_TRUE(mon.receive(f));
  const GUID client = new_guid(), later = new_guid();
  // Reads the monitor up to notice `id` for `who`; the notices for `client` on the way, in order.
  auto notices_until = [&](const GUID& who, int id) {
    std::vector<int> ids;
    while (mon.receive(f, 60000)) {
      ZNQCoreMessageUtils::guid_message g;
      decode(f, g);
      if (g.client == client) ids.push_back(f.id);
      if (g.client == who && f.id == id) return ids;
    }
    ADD_FAILURE() << "no notice " << id << ": " << mon.error();
    return ids;
  };
  wire_client c;
  ASSERT_EQ(launch(c, p.port(), 28, client, L"solver /host:x"), 33);
  c.close();
  ASSERT_TRUE(eventually([&] { return tools.lists(101); }, 60000));
  tools.set_state(101, "RUNNING");
  // Reported running; its solver is slow to connect back, which the link check must not take
  // for an end: over six link periods (four sweep a record whose activator waits unanswered)
  // nothing but its queueing and its start reach the monitor. A later launch's queueing marks
  // the end of what those periods sent.
  std::vector<int> seen = notices_until(client, 58);
  await_link_ticks(service, folder.path, 6);
  ASSERT_EQ(launch(c, p.port(), 28, later, L"solver /host:x"), 33);
  c.close();
  for (int id : notices_until(later, 68)) seen.push_back(id);
  ASSERT_TRUE(eventually([&] { return tools.lists(102); }, 60000));
  EXPECT_EQ(seen, (std::vector<int>{68, 58}));

  // Its end comes from the cluster queue, once: later polls and link periods add nothing
  // before the other job's start.
  tools.set_state(101, "COMPLETED");
  EXPECT_EQ(notices_until(client, 59), (std::vector<int>{59}));
  const std::size_t polls = tools.calls("squeue").size();
  await_link_ticks(service, folder.path, 2);
  ASSERT_TRUE(eventually([&] { return tools.calls("squeue").size() >= polls + 3; }, 60000));
  tools.set_state(102, "RUNNING");
  EXPECT_EQ(notices_until(later, 58), std::vector<int>{});
}

}  // namespace

// The start notice of a cluster launch names its job (in the record's last field), also for a
// job seen only once it had ended; a client learns from it which job ran its launch.
TEST(ClusterDispatcher, TheStartNoticeNamesTheJob) {
  fake_cluster_tools tools;
  temp_folder folder;
  dispatcher_process p(folder.path, {{"run_mode", "4"}, {"cluster_user", "nobody"}, {"cluster_poll_interval", "200"}});
  ASSERT_GT(p.port(), 0);
  wire_client monitor;
  ASSERT_EQ(connect_service(monitor, p.port()), 0);
  monitor.send_empty(57);
  wire_frame f;
  ASSERT_TRUE(monitor.receive(f));
  // The job of each launch, as the start notices name it.
  auto started_job = [&](const GUID& client) {
    for (;;) {
      if (!monitor.receive(f, 20000)) return -1;
      if (f.id != 58) continue;
      ZNQCoreMessageUtils::dispatcher_client_info info;
      if (decode(f, info) && info.client == client) return static_cast<int>(info.reserved);
    }
  };
  struct row {
    const char* what;
    const char* state;
  } rows[] = {{"seen running", "RUNNING"}, {"seen only once it had ended", "COMPLETED"}};
  int id = 101;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    wire_client c;
    const GUID client = new_guid();
    ASSERT_EQ(launch(c, p.port(), 28, client, L"solver"), 33);
    ASSERT_TRUE(eventually([&] { return tools.lists(id); }));
    tools.set_state(id, r.state);
    EXPECT_EQ(started_job(client), id);
    ++id;
  }
}
