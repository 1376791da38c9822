// The dispatcher in run mode 4 against a real one-node cluster (tools/slurm-one-node.sh).
// Skipped when no controller answers (SLURM_CONF unset or sinfo failing), unless
// TARNWELL_CLUSTER_EXPECTED is set: test.sh sets it when it starts a cluster for these tests, and
// then a missing cluster is a failure, not a skip.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <boost/asio/ip/tcp.hpp>
#include <sstream>

#include "remote/dispatcher/slurm_tool.h"
#include "wire/tests/dispatcher_fixture.h"

using namespace dispatcher_test;
using namespace ZNQCoreMessageUtils;

namespace {

// How long a job may take to be launched, run its solver and end: a loaded two-core machine
// can take many seconds from a job's allocation to its start.
constexpr int kJobWait = 90000;

class ClusterLive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("SLURM_CONF") && run_tool({"sinfo", "--noheader"}, std::chrono::seconds(10)).ok()) return;
    const char* expected = std::getenv("TARNWELL_CLUSTER_EXPECTED");
    if (expected && *expected && std::string(expected) != "0")
      FAIL() << "a cluster was expected (TARNWELL_CLUSTER_EXPECTED), but no controller answers";
    GTEST_SKIP() << "no cluster controller answers";
  }
  std::map<std::string, std::string> settings() {
    const passwd* p = ::getpwuid(::geteuid());
    return {{"run_mode", "4"}, {"cluster_user", p ? p->pw_name : "root"}, {"cluster_poll_interval", "300"}};
  }
  /// The job id and name of the launch of `client`, from the controller's listing.
  static bool find_job(const GUID& client, int& id, std::string& name, std::string& state) {
    const auto r =
        run_tool({"squeue", "--noheader", "--states=all", "--format=%i|%T|%k|%j"}, std::chrono::seconds(10));
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("|tarnwell:" + guid_to_string(client) + "|") == std::string::npos) continue;
      id = std::atoi(line.c_str());
      const auto a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
      state = line.substr(a + 1, b - a - 1);
      name = line.substr(c + 1);
      return true;
    }
    return false;
  }
  static bool await_notice(wire_client& m, int id, const GUID& client, int ms = kJobWait) {
    wire_frame f;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (!m.receive(f, ms)) return false;
      if (f.id != id) continue;
      guid_message g;
      decode(f, g);
      if (g.client == client) return true;
    }
    return false;
  }
  /// Counts the dispatcher's listing polls: an squeue first on the PATH of the dispatchers
  /// started from now on notes each call and runs the real one.
  struct poll_counter {
    temp_folder dir;
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    poll_counter() {
      std::string real = run_tool({"sh", "-c", "command -v squeue"}, std::chrono::seconds(10)).out;
      real = real.substr(0, real.find('\n'));
      const auto tool = dir.path / "squeue";
      write_file(tool, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + (dir.path / "calls").string() + "'\nexec '" +
                           real + "' \"$@\"\n");
      ::chmod(tool.c_str(), 0755);
      ::setenv("PATH", (dir.path.string() + ":" + old_path).c_str(), 1);
    }
    ~poll_counter() { ::setenv("PATH", old_path.c_str(), 1); }
    /// The polls begun so far (the test's own listings have another format).
    std::size_t polls() const {
      std::istringstream in(read_file(dir.path / "calls"));
      std::size_t n = 0;
      for (std::string line; std::getline(in, line);) n += line.ends_with("--format=%i|%T|%k");
      return n;
    }
  };
  static void monitor(wire_client& m, int port) {
    ASSERT_EQ(connect_service(m, port), 0);
    m.send_empty(57);
    wire_frame f;
    ASSERT_TRUE(m.receive(f));
  }
};

TEST_F(ClusterLive, ALaunchRunsAsAJobWhoseSolverConnectsBackAndEnds) {
  temp_folder t;
  ::chmod(t.path.c_str(), 0755);
  dispatcher_process d(t.path, settings());
  ASSERT_GT(d.port(), 0) << d.log();
  wire_client mon;
  monitor(mon, d.port());
  const GUID client = new_guid();
  wire_client c;
  ASSERT_EQ(launch(c, d.port(), 28, client, solver_line(d.port(), 10)), 33);
  int id = 0;
  std::string name, state;
  ASSERT_TRUE(eventually([&] { return find_job(client, id, name, state); }, 30000));
  EXPECT_EQ(name, "VELTRA [tester]");
  // Once the job runs, the solver connects back: a frame of the client reaches it and returns.
  ASSERT_TRUE(await_notice(mon, 58, client));
  wire_client second;
  wire_frame f;
  ASSERT_TRUE(eventually(
      [&] {
        second.close();
        if (!second.connect("127.0.0.1", d.port())) return false;
        DispatcherConnectToExisting m{client, L"", L""};
        second.send(29, m);
        DispatcherResult r;
        return second.receive(f) && f.id == 30 && decode(f, r) && r.result == 0;
      },
      kJobWait));
  // The job may run a while before its solver process starts and connects.
  ASSERT_TRUE(d.log_has("connected to [solver activator]", kJobWait)) << d.log();
  second.send_empty(300);
  ASSERT_TRUE(second.receive(f, 15000)) << d.log();
  EXPECT_EQ(f.id, 300);
  // Its end: 31 to the client, 59 to the monitors.
  bool got31 = false;
  while (!got31 && second.receive(f, kJobWait))
    if (f.id == 30) {
      DispatcherResult r;
      decode(f, r);
      got31 = r.result == 31;
    }
  EXPECT_TRUE(got31) << d.log();
  EXPECT_TRUE(await_notice(mon, 59, client));
  EXPECT_TRUE(std::filesystem::exists(t.path / guid_to_string(client) / "done"));
  // The log says how the job ended.
  EXPECT_TRUE(d.log_has("job " + std::to_string(id) + " ended (COMPLETED")) << d.log();
}

TEST_F(ClusterLive, CancelAndExternalCancelEndTheLaunch) {
  temp_folder t;
  ::chmod(t.path.c_str(), 0755);
  dispatcher_process d(t.path, settings());
  ASSERT_GT(d.port(), 0) << d.log();
  wire_client mon;
  monitor(mon, d.port());
  const GUID mine = new_guid(), theirs = new_guid();
  wire_client c1, c2;
  ASSERT_EQ(launch(c1, d.port(), 28, mine, solver_line(d.port(), 120)), 33);
  ASSERT_EQ(launch(c2, d.port(), 28, theirs, solver_line(d.port(), 120)), 33);
  ASSERT_TRUE(await_notice(mon, 58, mine));
  // The stop is meant for a running solver: a job still waiting is only taken out of the
  // queue, and its end is not reported as a death. The scheduler says RUNNING well before the
  // solver runs, so the gate is the solver's own connection: a frame sent to the client comes
  // back from it.
  {
    wire_client client;
    wire_frame f;
    ASSERT_TRUE(eventually(
        [&] {
          client.close();
          if (!client.connect("127.0.0.1", d.port())) return false;
          DispatcherConnectToExisting m{mine, L"", L""};
          client.send(29, m);
          DispatcherResult r;
          return client.receive(f) && f.id == 30 && decode(f, r) && r.result == 0;
        },
        kJobWait));
    ASSERT_TRUE(client.send_empty(301));
    bool echoed = false;
    while (!echoed && client.receive(f, kJobWait)) echoed = f.id == 301;
    ASSERT_TRUE(echoed) << d.log();
  }
  // The dispatcher learns that the job runs from the scheduler's next listing, which may come
  // after the solver has connected: until then a stop only takes the job out of the queue.
  ASSERT_TRUE(eventually(
      [&] {
        wire_client s;
        if (connect_service(s, d.port()) != 0) return false;
        dispatcher_transfer_guid<71> req{mine};
        wire_frame f;
        return s.send(71, req) && s.receive(f) && f.id == 58;
      },
      kJobWait))
      << d.log();
  // The client's own stop cancels the job.
  wire_client service;
  ASSERT_EQ(connect_service(service, d.port()), 0);
  DispatcherStopClient stop{mine, false};
  service.send(51, stop);
  EXPECT_TRUE(await_notice(mon, 59, mine));
  EXPECT_TRUE(d.log_has("[client:" + guid_to_string(mine) + "] died", kJobWait));
  int id = 0;
  std::string name, state;
  EXPECT_TRUE(eventually([&] { return find_job(mine, id, name, state) && state == "CANCELLED"; }, kJobWait))
      << state;
  // A cancel from outside is reported as the launch's death.
  ASSERT_TRUE(eventually([&] { return find_job(theirs, id, name, state); }, 30000));
  ASSERT_TRUE(run_tool({"scancel", std::to_string(id)}, std::chrono::seconds(10)).ok());
  EXPECT_TRUE(await_notice(mon, 59, theirs));
  EXPECT_TRUE(d.log_has("[client:" + guid_to_string(theirs) + "] died"));
}

TEST_F(ClusterLive, ARestartDuringAJobStillReportsItsEndOnce) {
  temp_folder t;
  ::chmod(t.path.c_str(), 0755);
  // A fixed port, so that the solver finds the dispatcher again after the restart.
  int port = 0;
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::address_v4::loopback(), 0});
    port = a.local_endpoint().port();
  }
  auto s = settings();
  s["PortForStandAloneSolver"] = std::to_string(port);
  dispatcher_process d(t.path, s);
  ASSERT_EQ(d.port(), port) << d.log();
  const GUID client = new_guid();
  {
    wire_client mon;
    monitor(mon, d.port());
    wire_client c;
    ASSERT_EQ(launch(c, d.port(), 28, client, solver_line(d.port(), 6)), 33);
    ASSERT_TRUE(await_notice(mon, 58, client));
  }
  ASSERT_EQ(d.stop(), 0);
  poll_counter counter;
  d.start();
  ASSERT_EQ(d.port(), port) << d.log();
  const std::string died = "[client:" + guid_to_string(client) + "] died";
  ASSERT_TRUE(d.log_has(died, kJobWait));
  // Some more polls, each begun after the one before was handled: the end is not reported again.
  const std::size_t polls = counter.polls();
  ASSERT_TRUE(eventually([&] { return counter.polls() >= polls + 4; }, kJobWait));
  const std::string log = d.log();
  EXPECT_EQ(log.find(died), log.rfind(died));
  int id = 0;
  std::string name, state;
  ASSERT_TRUE(find_job(client, id, name, state));
  EXPECT_EQ(log.find("job " + std::to_string(id) + " ended"),
            log.rfind("job " + std::to_string(id) + " ended"));
}

TEST_F(ClusterLive, AControllerThatIsDownEndsTheStartWithExitCodeOne) {
  temp_folder t;
  // The same cluster, but a controller port where nothing listens.
  std::string conf = read_file(std::getenv("SLURM_CONF"));
  const auto at = conf.find("SlurmctldPort=");
  ASSERT_NE(at, std::string::npos);
  conf.replace(at, conf.find('\n', at) - at, "SlurmctldPort=9");
  write_file(t.path / "down.conf", conf);
  auto s = settings();
  s["SLURM_CONF"] = (t.path / "down.conf").string();
  dispatcher_process d(t.path, s);
  const int status = d.stop();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(d.log_has("failed to connect cluster"));
}

}  // namespace
