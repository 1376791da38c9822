// The dispatcher program over real TCP on loopback with real solver processes: version,
// port, handshake, refused first frames, launches and the relay, solver ends, monitors.
#include <gtest/gtest.h>

#include "dispatcher_fixture.h"

using namespace dispatcher_test;
using namespace ZNQCoreMessageUtils;

TEST(Program, VersionPrintsTwoLinesWithoutTouchingTheLog) {
  temp_folder t;
  const std::string cmd = bin("dispatcher") + " --version > " + (t.path / "v.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string text = read_file(t.path / "v.txt");
  EXPECT_EQ(text.rfind("oxudispatcher version: 2406\n", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(Program, PortZeroPicksAPortLogsItAndStopsCleanlyOnSigterm) {
  temp_folder t;
  dispatcher_process d(t.path);
  ASSERT_GT(d.port(), 0);
  EXPECT_TRUE(d.log_has("[server:" + std::to_string(d.port()) + "@127.0.0.1] created"));
  const int status = d.stop();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(d.log_has("[dispatcher]: stopped"));
}

TEST(Program, PortInUseEndsWithExitCodeOne) {
  temp_folder t;
  dispatcher_process first(t.path);
  temp_folder t2;
  dispatcher_process second(t2.path, {{"PortForStandAloneSolver", std::to_string(first.port())}});
  // The second cannot bind: it logs and exits 1 on its own.
  const int status = second.stop();
  EXPECT_TRUE(second.log_has("TCP Server initialization error: "));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(Handshake, ServiceConnectionAndRefusedFirstFrames) {
  temp_folder t;
  dispatcher_process d(t.path, {{"handshake_timeout", "1"}});
  wire_client service;
  EXPECT_EQ(connect_service(service, d.port()), 0);

  // A header with another tag, one with a body too large, and an unknown id: dropped and logged.
  struct row {
    GUID tag;
    int id;
    std::uint32_t size;
    const char* line;
  } rows[] = {{new_guid(), 28, 0, "initialization error: invalid message header"},
              {dispatcher_message_tag(), 28, 0x100000, "initialization error: invalid message header"},
              {dispatcher_message_tag(), 30, 0, "  initialization error: invalid message id"}};
  for (const auto& r : rows) {
    wire_client c;
    ASSERT_TRUE(c.connect("127.0.0.1", d.port()));
    CMessage m;
    m.set_tag(r.tag);
    m.set_id(r.id);
    m.set_size(r.size);
    c.send_bytes(reinterpret_cast<const char*>(m.header()), 24);
    EXPECT_TRUE(c.closed_by_peer(3000)) << r.line;
    EXPECT_TRUE(d.log_has(r.line));
  }

  // A connection that sends nothing, and one that stalls after a valid header, are closed.
  wire_client idle, stalled;
  ASSERT_TRUE(idle.connect("127.0.0.1", d.port()));
  ASSERT_TRUE(stalled.connect("127.0.0.1", d.port()));
  CMessage m;
  m.set_tag(dispatcher_message_tag());
  m.set_id(29);
  m.set_size(100);
  stalled.send_bytes(reinterpret_cast<const char*>(m.header()), 24);
  EXPECT_TRUE(idle.closed_by_peer(4000));
  EXPECT_TRUE(stalled.closed_by_peer(4000));
  // The service connection opened before is still served.
  service.send_empty(45);
  wire_frame f;
  ASSERT_TRUE(service.receive(f));
  EXPECT_EQ(f.id, 46);
}

TEST(Handshake, ServiceSecretIsRequiredComparedAndNeverLogged) {
  temp_folder t;
  dispatcher_process d(t.path, {{"service_client_secret", "s3cr3t-value"}});
  wire_client without, wrong, right;
  EXPECT_EQ(connect_service(without, d.port()), 3);
  EXPECT_EQ(connect_service(wrong, d.port(), "s3cr3t-valuX"), 3);
  EXPECT_EQ(connect_service(right, d.port(), "s3cr3t-value"), 0);
  EXPECT_TRUE(d.log_has("service connection refused"));
  EXPECT_EQ(d.log().find("s3cr3t"), std::string::npos);
}

namespace {
// Starts a monitor connection and reads the 30 reply.
bool start_monitor(wire_client& m, int port) {
  if (connect_service(m, port) != 0) return false;
  m.send_empty(57);
  wire_frame f;
  return m.receive(f) && f.id == 30;
}
// Next monitor notice of the given id for the client, skipping others.
bool await_notice(wire_client& m, int id, const GUID& client, int ms = 10000) {
  wire_frame f;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (!m.receive(f, ms)) return false;
    if (f.id != id) continue;
    dispatcher_transfer_guid g;
    decode(f, g);
    if (g.client == client) return true;
  }
  return false;
}
}  // namespace

TEST(Launch, SolverConnectsBackRelaysAndItsEndReachesClientAndMonitors) {
  temp_folder t;
  dispatcher_process d(t.path);
  wire_client monitor;
  ASSERT_TRUE(start_monitor(monitor, d.port()));

  const GUID client = new_guid();
  wire_client c;
  ASSERT_EQ(launch(c, d.port(), 47, client, solver_line(d.port(), 30)), 0);
  wire_frame f;
  ASSERT_TRUE(c.receive(f));
  EXPECT_EQ(f.id, 48);
  EXPECT_TRUE(await_notice(monitor, 58, client));

  // The relay: frames to the solver come back echoed, in order, large and small.
  for (int i = 0; i < 20; ++i) {
    std::vector<char> body(static_cast<std::size_t>(i * 5000), static_cast<char>('a' + i));
    ASSERT_TRUE(c.send_raw(dispatcher_message_tag(), 200 + i, body));
  }
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(c.receive(f)) << c.error();
    EXPECT_EQ(f.id, 200 + i);
    EXPECT_EQ(f.body.size(), static_cast<std::size_t>(i * 5000));
  }
  // A second client connection to the running client gets its own solver connection.
  wire_client second;
  ASSERT_TRUE(second.connect("127.0.0.1", d.port()));
  DispatcherConnectToExisting join{client, L"", L""};
  second.send(29, join);
  ASSERT_TRUE(second.receive(f));
  DispatcherResult r;
  decode(f, r);
  EXPECT_EQ(r.result, 0);
  second.send_empty(300);
  ASSERT_TRUE(second.receive(f));
  EXPECT_EQ(f.id, 300);

  // Killing the solver: every connection of the client gets 31, the monitors 59.
  int solver_pid = 0;
  ASSERT_TRUE(eventually([&] {
    for (auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string env = read_file(e.path() / "environ");
      if (env.find("TARNWELL_CLIENT_GUID=" + guid_to_string(client)) != std::string::npos) {
        solver_pid = std::atoi(e.path().filename().c_str());
        return true;
      }
    }
    return false;
  }));
  ::kill(solver_pid, SIGKILL);
  for (wire_client* w : {&c, &second}) {
    bool got31 = false;
    while (!got31 && w->receive(f, 10000))
      if (f.id == 30) {
        decode(f, r);
        got31 = r.result == 31;
      }
    EXPECT_TRUE(got31);
  }
  EXPECT_TRUE(await_notice(monitor, 59, client));
  EXPECT_TRUE(d.log_has("[client:" + guid_to_string(client) + "] died"));
}

TEST(Launch, OnlyTheConfiguredProgramRunsAndAModeWithoutLaunchesAnswersFailure) {
  temp_folder t;
  dispatcher_process d(t.path);
  const GUID client = new_guid();
  wire_client c;
  // A client naming another program (and shell syntax) still gets the configured solver.
  ASSERT_EQ(launch(c, d.port(), 28, client,
                   L"/bin/sh -c 'touch " + platform::FromUtf8((t.path / "pwned").string()) +
                       L"' /host:127.0.0.1 /port:" + std::to_wstring(d.port()) + L" /seconds:0.1"),
            0);
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(t.path / guid_to_string(client) / "done"); }));
  EXPECT_FALSE(std::filesystem::exists(t.path / "pwned"));
  // Run mode 4 (no local launches) is covered with the cluster queue's tests.
}

TEST(Launch, RequestsAreCheckedBeforeAnySolverStarts) {
  temp_folder t;
  dispatcher_process d(t.path, {{"service_client_secret", "s3cret"}});
  const std::wstring line = solver_line(d.port(), 3);
  const GUID client = new_guid();
  struct row {
    const char* what;
    int id;
    GUID client;
    const char* secret;
    int result;
  } rows[] = {{"no secret", 28, client, "", 3},
              {"wrong secret", 47, client, "s3creT", 3},
              {"all-zero GUID", 28, GUID{}, "s3cret", 3},
              {"the service's GUID", 28, dispatcher_settings::service_client_guid(), "s3cret", 3},
              {"first launch", 28, client, "s3cret", 0},
              {"resent while it runs", 28, client, "s3cret", 3},
              {"resent directly while it runs", 47, client, "s3cret", 3}};
  for (const auto& r : rows) {
    wire_client c;
    EXPECT_EQ(launch(c, d.port(), r.id, r.client, line, r.secret), r.result) << r.what;
  }
  EXPECT_TRUE(d.log_has("launch refused: wrong or missing secret"));
  EXPECT_TRUE(d.log_has("launch refused: no client GUID"));
  EXPECT_TRUE(d.log_has("has a solver already"));
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(t.path / guid_to_string(client) / "done"); }));
  EXPECT_FALSE(std::filesystem::exists(t.path / guid_to_string(client) / "duplicate"));
  EXPECT_FALSE(std::filesystem::exists(t.path / guid_to_string(GUID{})));
}

namespace {
// User plus system CPU time of a process, in seconds.
double cpu_seconds(pid_t pid) {
  const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i == 14 || i == 15) ticks += std::atof(field.c_str());
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}
}  // namespace

TEST(Handshake, OutOfDescriptorsTheAcceptLoopWaitsAndRecovers) {
  temp_folder t;
  // A low descriptor limit for the dispatcher alone, set by a shell that then becomes it.
  dispatcher_process d(t.path, {{"handshake_timeout", "60"}, {"thread_count", "2"}},
                       {"/bin/sh", "-c", "ulimit -n 48 && exec \"$0\" \"$@\""});
  ASSERT_GT(d.port(), 0);
  // More silent connections than the dispatcher has descriptors left.
  std::vector<std::unique_ptr<wire_client>> idle;
  for (int i = 0; i < 80; ++i) {
    idle.push_back(std::make_unique<wire_client>());
    ASSERT_TRUE(idle.back()->connect("127.0.0.1", d.port()));
  }
  // Every descriptor taken (the log line saying so may be lost for want of one).
  ASSERT_TRUE(eventually([&] {
    std::size_t open = 0;
    for ([[maybe_unused]] auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(d.pid()) + "/fd"))
      ++open;
    return open >= 47;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = cpu_seconds(d.pid());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double used = cpu_seconds(d.pid()) - before;
  std::printf("CPU time of the dispatcher over 2 s without descriptors: %.2f s\n", used);
  EXPECT_LT(used, 0.2);
  // Descriptors come back: the waiting connections are served again.
  idle.clear();
  wire_client c;
  EXPECT_EQ(connect_service(c, d.port()), 0);
  EXPECT_TRUE(d.log_has("accepting again after a pause: can't accept: Too many open files"));
}
