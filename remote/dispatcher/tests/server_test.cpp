// The dispatcher program over real TCP on loopback with real solver processes: version,
// port, handshake, refused first frames, launches and the relay, solver ends, monitors.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>

#include "wire/tests/dispatcher_fixture.h"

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

// Only exactly "--version" is a word of the dispatcher's own: any other command line is ignored
// and the dispatcher starts.
TEST(Program, AnyOtherCommandLineStartsTheDispatcher) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--bogus"},
                                               {"--version", "again"}, {"--foreground"}}) {
    SCOPED_TRACE(args[0]);
    temp_folder t;
    dispatcher_process d(t.path, {}, {}, args);
    ASSERT_GT(d.port(), 0);
    EXPECT_TRUE(d.log_has("Veltra dispatcher started"));
    const int status = d.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(Program, TheStandInSolverAnswersHelpAndRefusesAnUnknownOption) {
  temp_folder t;
  const std::string out = (t.path / "o.txt").string(), err = (t.path / "e.txt").string();
  struct row {
    std::string program, args;
    int exit;
    bool usage_on_stdout;
  } rows[] = {{"dispatcher_stand_in_solver", "--help", 0, true},
              {"dispatcher_stand_in_solver", "--bogus", 2, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.program + " " + r.args);
    const std::string cmd = "cd '" + t.path.string() + "' && " + bin(r.program) + " " + r.args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, r.exit);
    EXPECT_NE(read_file(r.usage_on_stdout ? out : err).find("usage: " + r.program), std::string::npos)
        << read_file(out) << read_file(err);
    if (r.usage_on_stdout) {
      EXPECT_EQ(read_file(err), "");
    }
  }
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
  // The second cannot bind: it says so, logs and exits 1 on its own.
  const int status = second.stop();
  EXPECT_TRUE(second.log_has("TCP Server initialization error: "));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(second.error_output().find("dispatcher: cannot listen on 127.0.0.1 port " + std::to_string(first.port()) +
                                       ": "),
            std::string::npos)
      << second.error_output();
}

// A setting that cannot be used ends the program with its reason on standard error, before
// anything is served: never another folder or another port than the one set.
TEST(Program, UnusableSettingsAreRefusedWithTheirReason) {
  temp_folder t;
  write_file(t.path / "plain-file", "x");
  const std::string folder = t.path.string();
  struct row {
    const char* name;
    std::string value;
    std::string said;
  } rows[] = {
      {"PathForStandAloneResults", folder + "/missing", "PathForStandAloneResults \"" + folder + "/missing\" does not exist"},
      {"PathForStandAloneResults", folder + "/plain-file", "\" is not a folder"},
      {"PathForStandAloneResults", "relative/folder", "\"relative/folder\" is not an absolute path"},
      {"PortForStandAloneSolver", "abc", "PortForStandAloneSolver \"abc\" is not a port: a whole number from 0 to 65535"},
      {"PortForStandAloneSolver", "65536", "\"65536\" is not a port"},
      {"PortForStandAloneSolver", "-1", "\"-1\" is not a port"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + "=" + r.value);
    temp_folder run;
    dispatcher_process d(run.path, {{r.name, r.value}});
    EXPECT_EQ(d.port(), 0) << "it served";
    const int status = d.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(d.error_output().rfind("dispatcher: ", 0), 0u) << d.error_output();
    EXPECT_NE(d.error_output().find(r.said), std::string::npos) << d.error_output();
  }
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

namespace {
// The bytes of one whole frame: header and body.
std::vector<char> frame_bytes(std::int32_t id, const std::vector<char>& body) {
  CMessage m;
  m.set_tag(dispatcher_message_tag());
  m.set_id(id);
  m.set_size(static_cast<std::uint32_t>(body.size()));
  std::vector<char> all(reinterpret_cast<const char*>(m.header()), reinterpret_cast<const char*>(m.header()) + 24);
  all.insert(all.end(), body.begin(), body.end());
  return all;
}

// The bytes of a request to join the connections of `client` (id 29).
std::vector<char> join_bytes(const GUID& client) {
  DispatcherConnectToExisting join{client, L"", L""};
  CZNQBasicArchive a;
  join.serialize(a);
  return frame_bytes(29, a.bytes());
}
}  // namespace

// The first frame is taken as far as it has arrived and waited for beyond that; what a client
// sends right behind it is left for the connection's own reader and answered after the first
// frame's answer, never before it.
TEST(Handshake, AFirstFrameInPiecesAndRequestsRightBehindItAreServed) {
  temp_folder t;
  dispatcher_process d(t.path);
  const std::vector<char> first = join_bytes(dispatcher_settings::service_client_guid());
  const std::vector<char> run_mode = frame_bytes(45, {});
  struct row {
    const char* what;
    std::vector<std::size_t> cuts;  // where the bytes are cut into separate sends
  } rows[] = {{"whole frame and the next request in one send", {}},
              {"header cut", {5}},
              {"header, then body", {24}},
              {"every part apart", {1, 24, 25, first.size()}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    wire_client c;
    ASSERT_TRUE(c.connect("127.0.0.1", d.port()));
    std::vector<char> all = first;
    all.insert(all.end(), run_mode.begin(), run_mode.end());
    std::size_t from = 0;
    for (std::size_t cut : r.cuts) {
      ASSERT_TRUE(c.send_bytes(all.data() + from, cut - from));
      from = cut;
    }
    ASSERT_TRUE(c.send_bytes(all.data() + from, all.size() - from));
    wire_frame f;
    DispatcherResult result;
    ASSERT_TRUE(c.receive(f));
    ASSERT_EQ(f.id, 30);
    ASSERT_TRUE(decode(f, result));
    EXPECT_EQ(result.result, 0);
    ASSERT_TRUE(c.receive(f));
    EXPECT_EQ(f.id, 46);
  }
}

// Connections that wait in the listening socket's queue together are taken together: each is
// still served as it alone would be, whatever its first frame and however much of it is there.
TEST(Handshake, ConnectionsWaitingTogetherAreEachServed) {
  temp_folder t;
  dispatcher_process d(t.path);
  const std::vector<char> service = join_bytes(dispatcher_settings::service_client_guid());
  const std::vector<char> run_mode = frame_bytes(45, {});
  const std::vector<char> no_client = join_bytes(new_guid());
  CMessage bad;
  bad.set_tag(new_guid());
  bad.set_id(29);
  enum kind { kService, kUnknownClient, kHeaderFirst, kBadHeader, kKinds };
  constexpr int kConnections = 40;
  std::vector<wire_client> clients(kConnections);
  // Stopped, the dispatcher accepts nothing: the connections and their bytes queue up.
  ASSERT_EQ(::kill(d.pid(), SIGSTOP), 0);
  for (int i = 0; i < kConnections; ++i) {
    wire_client& c = clients[static_cast<std::size_t>(i)];
    ASSERT_TRUE(c.connect("127.0.0.1", d.port()));
    switch (i % kKinds) {
      case kService: {
        std::vector<char> all = service;
        all.insert(all.end(), run_mode.begin(), run_mode.end());
        ASSERT_TRUE(c.send_bytes(all.data(), all.size()));
        break;
      }
      case kUnknownClient:
        ASSERT_TRUE(c.send_bytes(no_client.data(), no_client.size()));
        break;
      case kHeaderFirst:
        ASSERT_TRUE(c.send_bytes(service.data(), 24));
        break;
      case kBadHeader:
        ASSERT_TRUE(c.send_bytes(reinterpret_cast<const char*>(bad.header()), 24));
        break;
    }
  }
  ASSERT_EQ(::kill(d.pid(), SIGCONT), 0);
  for (int i = 0; i < kConnections; ++i) {
    SCOPED_TRACE("connection " + std::to_string(i));
    wire_client& c = clients[static_cast<std::size_t>(i)];
    wire_frame f;
    DispatcherResult r;
    switch (i % kKinds) {
      case kService:
        ASSERT_TRUE(c.receive(f));
        ASSERT_TRUE(decode(f, r));
        EXPECT_EQ(r.result, kDone);
        ASSERT_TRUE(c.receive(f));
        EXPECT_EQ(f.id, 46);
        break;
      case kUnknownClient:
        ASSERT_TRUE(c.receive(f));
        ASSERT_TRUE(decode(f, r));
        EXPECT_EQ(r.result, kNoClient);
        break;
      case kHeaderFirst:
        // Nothing is answered before the rest of the frame has come.
        EXPECT_FALSE(c.receive(f, 100));
        ASSERT_TRUE(c.send_bytes(service.data() + 24, service.size() - 24));
        ASSERT_TRUE(c.receive(f));
        ASSERT_TRUE(decode(f, r));
        EXPECT_EQ(r.result, kDone);
        break;
      case kBadHeader:
        EXPECT_TRUE(c.closed_by_peer(3000));
        break;
    }
  }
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
    guid_message g;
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
    const auto found = processes_with_environment("TARNWELL_CLIENT_GUID=" + guid_to_string(client));
    if (!found.empty()) solver_pid = found.front();
    return !found.empty();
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
              // The same launch asked again is answered as made, and starts no second solver.
              {"resent while it runs", 28, client, "s3cret", 0},
              {"resent directly while it runs", 47, client, "s3cret", 0}};
  for (const auto& r : rows) {
    wire_client c;
    EXPECT_EQ(launch(c, d.port(), r.id, r.client, line, r.secret), r.result) << r.what;
  }
  EXPECT_TRUE(d.log_has("launch refused: wrong or missing secret"));
  EXPECT_TRUE(d.log_has("launch refused: no client GUID"));
  EXPECT_TRUE(d.log_has("has a solver already; the request joins it"));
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

namespace {
// A relayed pair as a solver makes it: the solver's control connection (43), a client
// connection (29) and the solver's data connection (44) answering the dispatcher's 42.
struct relayed_pair {
  wire_client control, client, data;
  bool open(int port) {
    const GUID g = new_guid();
    if (!control.connect("127.0.0.1", port)) return false;
    dispatcher_transfer_guid<43> t{g};
    control.send(43, t);
    // The control connection may still be on its way: until it is known the client is told
    // there is no such client, and asks again.
    wire_frame f;
    const bool joined = eventually([&] {
      client.close();
      if (!client.connect("127.0.0.1", port)) return false;
      DispatcherConnectToExisting join{g, L"", L""};
      client.send(29, join);
      DispatcherResult r;
      return client.receive(f) && f.id == 30 && decode(f, r) && r.result == 0;
    });
    if (!joined || !control.receive(f) || f.id != 42) return false;
    if (!data.connect("127.0.0.1", port)) return false;
    return data.send(44, t);
  }
};

// Byte i of a direction's stream.
char relay_byte(std::size_t i, int direction) { return static_cast<char>((i * 31 + i / 7 + direction) & 0xFF); }
}  // namespace

TEST(Relay, BlocksCrossWholeAndInOrderBothWaysWhileTheSocketsAreFull) {
  temp_folder t;
  // Small pool buffers and a short read-ahead: the relay meets full sockets, partial sends
  // and paused readers many times over.
  dispatcher_process d(t.path, {{"buffer_size", "3000"}, {"buffers_per_connection", "2"}});
  relayed_pair p;
  ASSERT_TRUE(p.open(d.port()));
  constexpr std::size_t kBytes = 24 << 20;
  std::atomic<bool> sent_ok[2] = {true, true};
  std::atomic<bool> read_ok[2] = {false, false};
  auto writer = [&](wire_client& w, int direction) {
    std::vector<char> block;
    // Odd sizes, so that block ends fall anywhere in the dispatcher's buffers.
    for (std::size_t at = 0, n = 1; at < kBytes; at += n, n = n * 7 % 65521 + 1) {
      n = std::min(n, kBytes - at);
      block.resize(n);
      for (std::size_t i = 0; i < n; ++i) block[i] = relay_byte(at + i, direction);
      if (!w.send_bytes(block.data(), n)) return void(sent_ok[direction] = false);
    }
  };
  auto reader = [&](wire_client& r, int direction) {
    std::vector<char> block(1 << 16);
    for (std::size_t at = 0; at < kBytes;) {
      const std::size_t n = std::min(block.size(), kBytes - at);
      if (!r.receive_exact(block.data(), n, 60000)) return;
      for (std::size_t i = 0; i < n; ++i)
        if (block[i] != relay_byte(at + i, direction)) return;
      at += n;
    }
    read_ok[direction] = true;
  };
  {
    std::jthread a(writer, std::ref(p.client), 0), b(writer, std::ref(p.data), 1);
    std::jthread ra(reader, std::ref(p.data), 0), rb(reader, std::ref(p.client), 1);
  }
  EXPECT_TRUE(sent_ok[0] && sent_ok[1]);
  EXPECT_TRUE(read_ok[0]) << "client to solver";
  EXPECT_TRUE(read_ok[1]) << "solver to client";
}

TEST(Relay, AReaderThatStopsIsClosedAfterTheStallTimeButASlowOneIsNot) {
  temp_folder t;
  dispatcher_process d(t.path, {{"stall_timeout", "2"}});
  relayed_pair stopped, slow;
  ASSERT_TRUE(stopped.open(d.port()));
  ASSERT_TRUE(slow.open(d.port()));
  // The solver side sends far more than the sockets hold; neither client reads at first.
  std::vector<char> block(1 << 20, 'x');
  std::atomic<bool> stop_sending{false};
  auto flood = [&](wire_client& w) {
    while (!stop_sending && w.send_bytes(block.data(), block.size())) {
    }
  };
  std::jthread f1(flood, std::ref(stopped.data)), f2(flood, std::ref(slow.data));
  // The slow client reads in bursts at intervals well inside the stall time, for longer
  // than the stall time; each burst lets the dispatcher's waiting write move.
  std::vector<char> buf(1 << 20);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool slow_alive = true;
  while (std::chrono::steady_clock::now() < until && slow_alive) {
    slow_alive = slow.client.receive_exact(buf.data(), buf.size(), 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(slow_alive);
  // The dispatcher names a connection by the client's port.
  auto name_of = [](const wire_client& w) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(w.fd(), reinterpret_cast<sockaddr*>(&a), &n);
    return "[connection:" + std::to_string(ntohs(a.sin_port)) + "@127.0.0.1]";
  };
  // Read at once: the slow client stops reading now, and may reach its own stall time later.
  const std::string log = d.log();
  EXPECT_EQ(log.find(name_of(slow.client) + " connection ended"), std::string::npos) << log;
  EXPECT_TRUE(d.log_has(name_of(stopped.client) + " connection ended: Connection timed out")) << d.log();
  // The stopped client's connection is gone: reading it reaches the end after what the
  // sockets held.
  bool ended = false;
  for (int i = 0; i < 4096 && !ended; ++i) ended = !stopped.client.receive_exact(buf.data(), buf.size(), 5000);
  EXPECT_TRUE(ended);
  // Unblocks the senders (shutdown, not close: their threads still use the sockets).
  stop_sending = true;
  for (wire_client* w : {&stopped.data, &slow.data}) ::shutdown(w->fd(), SHUT_RDWR);
}

namespace {
// Resident set of a process in KiB, from /proc (0 when it cannot be read).
long resident_kib(pid_t pid) {
  const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// A connection that announces a first frame of `size` bytes and sends none of its body.
bool announce(wire_client& c, int port, std::uint32_t size) {
  if (!c.connect("127.0.0.1", port)) return false;
  CMessage m;
  m.set_tag(dispatcher_message_tag());
  m.set_id(28);
  m.set_size(size);
  return c.send_bytes(reinterpret_cast<const char*>(m.header()), 24);
}

// A service connection is still answered.
bool service_answers(int port) {
  wire_client service;
  if (connect_service(service, port) != 0) return false;
  service.send_empty(45);
  wire_frame f;
  return service.receive(f) && f.id == 46;
}
}  // namespace

// Hundreds of connections that announce the largest body a frame may have and then say nothing
// cost the dispatcher no more than the few that may wait at once hold, and a good client that
// comes after them is served.
TEST(Handshake, SilentConnectionsAnnouncingLargeFirstFramesHoldLittleMemory) {
  temp_folder t;
  constexpr int kLimit = 16, kCount = 300;
  dispatcher_process d(t.path, {{"handshake_timeout", "120"}, {"max_handshaking_connections", std::to_string(kLimit)}});
  ASSERT_GT(d.port(), 0);
  ASSERT_TRUE(service_answers(d.port()));
  const long before = resident_kib(d.pid());
  ASSERT_GT(before, 0);
  std::vector<std::unique_ptr<wire_client>> hostile;
  for (int i = 0; i < kCount; ++i) {
    hostile.push_back(std::make_unique<wire_client>());
    ASSERT_TRUE(announce(*hostile.back(), d.port(), kMaxBodySize)) << i;
  }
  EXPECT_TRUE(service_answers(d.port()));
  EXPECT_TRUE(hostile.front()->closed_by_peer(10000));
  const long after = resident_kib(d.pid());
  // However large the body they announce, the connections that may wait at once bound it.
  EXPECT_LT(after - before, 3 * kLimit * 1024) << before << " KiB before, " << after << " KiB after";
}

// A first frame's body takes memory as its bytes arrive, not as its header announces: two
// hundred connections that may all wait, each announcing the largest body and sending none of
// it, hold far less than the 200 MiB they announce.
TEST(Handshake, AnnouncedFirstFrameBodiesTakeNoMemoryBeforeTheyArrive) {
  temp_folder t;
  constexpr int kCount = 200;
  dispatcher_process d(t.path, {{"handshake_timeout", "120"}, {"max_handshaking_connections", std::to_string(kCount + 10)}});
  ASSERT_GT(d.port(), 0);
  ASSERT_TRUE(service_answers(d.port()));
  const long before = resident_kib(d.pid());
  ASSERT_GT(before, 0);
  std::vector<std::unique_ptr<wire_client>> hostile;
  for (int i = 0; i < kCount; ++i) {
    hostile.push_back(std::make_unique<wire_client>());
    ASSERT_TRUE(announce(*hostile.back(), d.port(), kMaxBodySize)) << i;
  }
  // Served after them all: every announcement has been read by then.
  EXPECT_TRUE(service_answers(d.port()));
  const long after = resident_kib(d.pid());
  EXPECT_LT(after - before, 64 * 1024) << before << " KiB before, " << after << " KiB after";
  EXPECT_FALSE(hostile.front()->closed_by_peer(0)) << "none of them was closed: all may wait";
}

namespace {
// A first frame whose header announces `size` (the header's int32, so a negative size is one
// above 2^31), with `body` bytes of its body sent.
bool send_first_frame(wire_client& c, int port, std::uint32_t size, std::size_t body) {
  if (!c.connect("127.0.0.1", port)) return false;
  CMessage m;
  m.set_tag(dispatcher_message_tag());
  m.set_id(99);  // no first message's id: the core drops the connection once it has the frame
  m.set_size(size);
  if (!c.send_bytes(reinterpret_cast<const char*>(m.header()), 24)) return false;
  const std::string bytes(body, 'x');
  return body == 0 || c.send_bytes(bytes.data(), bytes.size());
}
}  // namespace

// A first frame may be as large as any frame, 0xFFFFF bytes: one of 1,048,575 bytes is read
// whole and reaches the core; one byte more, or a negative size, is refused at its header.
TEST(Handshake, AFirstFrameMayHaveTheBodyOfAnyFrame) {
  temp_folder t;
  dispatcher_process d(t.path, {{"handshake_timeout", "120"}});
  ASSERT_GT(d.port(), 0);
  wire_client largest, larger, negative;
  ASSERT_TRUE(send_first_frame(largest, d.port(), 0xFFFFF, 0xFFFFF));
  EXPECT_TRUE(d.log_has("initialization error: invalid message id", 10000)) << d.log();
  EXPECT_TRUE(largest.closed_by_peer(10000));
  ASSERT_TRUE(send_first_frame(larger, d.port(), 0x100000, 0));
  EXPECT_TRUE(larger.closed_by_peer(10000));
  ASSERT_TRUE(send_first_frame(negative, d.port(), 0xFFFFFFFFu, 0));
  EXPECT_TRUE(negative.closed_by_peer(10000));
  // The connection closes before its line is logged: both lines are waited for.
  const auto refused = [&] {
    const std::string log = d.log();
    std::size_t n = 0;
    for (auto at = log.find("initialization error: invalid message header"); at != std::string::npos;
         at = log.find("initialization error: invalid message header", at + 1))
      ++n;
    return n;
  };
  EXPECT_TRUE(eventually([&] { return refused() == 2; })) << d.log();
  const std::string log = d.log();
  EXPECT_EQ(log.find("invalid message id"), log.rfind("invalid message id")) << log;
}

// Only connections still without their first frame count against the limit: with a limit of
// two, a silent client, a client that has sent its first frame and another silent client all
// stay; the next silent one closes the first.
TEST(Handshake, AGreetedConnectionDoesNotCountAgainstTheLimit) {
  temp_folder t;
  dispatcher_process d(t.path, {{"handshake_timeout", "120"}, {"max_handshaking_connections", "2"}});
  ASSERT_GT(d.port(), 0);
  wire_client first, greeted, second, third;
  ASSERT_TRUE(announce(first, d.port(), 100));
  ASSERT_EQ(connect_service(greeted, d.port()), 0);
  greeted.send_empty(45);
  wire_frame f;
  ASSERT_TRUE(greeted.receive(f) && f.id == 46);
  ASSERT_TRUE(announce(second, d.port(), 100));
  // The first silent client would be closed at once when the second came; it is not.
  EXPECT_FALSE(first.closed_by_peer(1500));
  ASSERT_TRUE(announce(third, d.port(), 100));
  EXPECT_TRUE(first.closed_by_peer(10000));
  EXPECT_FALSE(second.closed_by_peer(0));
  greeted.send_empty(45);
  EXPECT_TRUE(greeted.receive(f) && f.id == 46) << "the greeted client is still served";
  EXPECT_TRUE(d.log_has("closed for a newer connection, 2 wait for their first frame"));
}

// A limit below 1, or one that is no number, gives the default of 256: a few connections that
// have not greeted yet all stay open.
TEST(Handshake, ALimitBelowOneOrMalformedTakesTheDefault) {
  for (const char* value : {"0", "-5", "abc"}) {
    SCOPED_TRACE(value);
    temp_folder t;
    dispatcher_process d(t.path, {{"handshake_timeout", "120"}, {"max_handshaking_connections", value}});
    ASSERT_GT(d.port(), 0);
    std::vector<std::unique_ptr<wire_client>> waiting;
    for (int i = 0; i < 10; ++i) {
      waiting.push_back(std::make_unique<wire_client>());
      ASSERT_TRUE(announce(*waiting.back(), d.port(), 1024)) << i;
    }
    ASSERT_TRUE(service_answers(d.port()));
    int open = 0;
    for (auto& c : waiting) open += c->closed_by_peer(0) ? 0 : 1;
    EXPECT_EQ(open, 10);
    EXPECT_FALSE(d.log_has("closed for a newer connection"));
  }
}

// Connections without their first frame are bounded in number: beyond the setting, the one
// that has waited longest is closed, long before its handshake time; a newcomer is served.
TEST(Handshake, ConnectionsWaitingForTheirFirstFrameAreBoundedInNumber) {
  temp_folder t;
  constexpr int kLimit = 40, kCount = 400;
  dispatcher_process d(t.path, {{"handshake_timeout", "120"}, {"max_handshaking_connections", std::to_string(kLimit)}});
  ASSERT_GT(d.port(), 0);
  const long before = resident_kib(d.pid());
  std::vector<std::unique_ptr<wire_client>> waiting;
  for (int i = 0; i < kCount; ++i) {
    waiting.push_back(std::make_unique<wire_client>());
    ASSERT_TRUE(announce(*waiting.back(), d.port(), 60 * 1024)) << i;
  }
  ASSERT_TRUE(service_answers(d.port()));
  // At most kLimit still wait (kLimit - 1 when the service connection was taken after all of
  // them); accepts made side by side may reorder neighbours, so no exact order is asked.
  auto open_count = [&] {
    int open = 0;
    for (auto& c : waiting) open += c->closed_by_peer(0) ? 0 : 1;
    return open;
  };
  EXPECT_TRUE(eventually([&] { return open_count() <= kLimit; }, 10000)) << open_count() << " still open";
  EXPECT_GE(open_count(), kLimit - 1);
  EXPECT_TRUE(waiting.front()->closed_by_peer(0));
  EXPECT_FALSE(waiting.back()->closed_by_peer(0));
  const long after = resident_kib(d.pid());
  EXPECT_LT(after - before, 16 * 1024) << before << " KiB before, " << after << " KiB after";
  EXPECT_TRUE(d.log_has("closed for a newer connection, 40 wait for their first frame"));
}

namespace {
struct program_run {
  int exit = -1;
  std::string out, err;
};

// Runs build/bin/dispatcher_client with `args` (shell words) in `folder`.
program_run run_client(const std::filesystem::path& folder, const std::string& args) {
  const std::string out = (folder / "client.out").string(), err = (folder / "client.err").string();
  const std::string cmd = "cd '" + folder.string() + "' && " + bin("dispatcher_client") + " " + args + " >'" + out +
                          "' 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  program_run r;
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}
}  // namespace

// The client's exit status and words follow what the dispatcher did: a refused launch or
// removal fails with the reason, a queued removal says so, and --help never connects.
TEST(Client, RefusalsFailWithTheirReasonAndHelpDoesNotConnect) {
  temp_folder t;
  // No solver program: every launch is refused.
  dispatcher_process d(t.path, {{"solver_program", ""}, {"link_timeout", "1"}});
  ASSERT_GT(d.port(), 0);
  const std::string port = "--port " + std::to_string(d.port()) + " ";
  std::filesystem::create_directories(t.path / "work" / "old");
  write_file(t.path / "work" / "old" / "f.txt", "x");
  struct row {
    std::string args;
    int exit;
    std::string out, err;
  } rows[] = {
      {port + "run " + guid_to_string(new_guid()) + " --now solver /seconds:0", 1, "result 3",
       "the launch was refused: result 3, failed;"},
      {port + "run " + guid_to_string(new_guid()) + " solver /seconds:0", 1, "result 3",
       "the launch was refused: result 3, failed;"},
      // A stop or move of nothing is said: the dispatcher is asked what there is first.
      {port + "stop " + guid_to_string(new_guid()), 1, "", "nothing to stop: no launch of "},
      {port + "move " + guid_to_string(new_guid()) + " " + guid_to_string(new_guid()), 1, "",
       "nothing to move: the launch of "},
      {port + "stop not-a-guid", 2, "", "stop: \"not-a-guid\" is no GUID"},
      {port + "rmdir ..", 1, "", "cannot remove ..: the path leaves the dispatcher's results folder"},
      {port + "rmdir /etc", 1, "", "the path leaves the dispatcher's results folder"},
      {port + "rmdir work", 0, "removal of work queued", ""},
      {port + "ls sub", 1, "", "cannot list sub: no such folder below the dispatcher's results folder"},
      {port + "get sub/none.txt here.txt", 1, "", "no such readable file"},
      {port + "--secret wrong info", 0, "run_mode 0", ""},
      {port + "frobnicate", 2, "", "usage: dispatcher_client"},
      {port + "--bogus info", 2, "", "unknown option --bogus"},
      {"--port abc info", 2, "", "--port \"abc\": a port from 1 to 65535"},
  };
  temp_folder here;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    const program_run got = run_client(here.path, r.args);
    EXPECT_EQ(got.exit, r.exit) << got.out << got.err;
    EXPECT_NE(got.out.find(r.out), std::string::npos) << got.out;
    EXPECT_NE(got.err.find(r.err), std::string::npos) << got.err;
  }
  EXPECT_TRUE(d.log_has("launch refused: no solver program is configured (setting solver_program)"));
  // The queued removal is made at a link check.
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(t.path / "work"); }, 10000));
  EXPECT_TRUE(std::filesystem::exists(t.path.parent_path()));

  // --help prints the usage and connects nowhere: a listening socket sees no connection.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  for (const std::string& args : {std::string("--help"), "--port " + std::to_string(ntohs(a.sin_port)) + " --help",
                                 "--port " + std::to_string(ntohs(a.sin_port)) + " info --help"}) {
    SCOPED_TRACE(args);
    const program_run got = run_client(here.path, args);
    EXPECT_EQ(got.exit, 0);
    EXPECT_EQ(got.out.rfind("usage: dispatcher_client", 0), 0u) << got.out;
    EXPECT_EQ(got.err, "");
  }
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "--help connected";
  // A command that cannot be a request is refused without a connection.
  for (const std::string& words : {std::string("frobnicate"), std::string("get onlyone"), std::string("move x y")}) {
    SCOPED_TRACE(words);
    const program_run got = run_client(here.path, "--port " + std::to_string(ntohs(a.sin_port)) + " " + words);
    EXPECT_EQ(got.exit, 2) << got.err;
    EXPECT_NE(got.err.find("usage: dispatcher_client"), std::string::npos) << got.err;
  }
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "a refused command connected";
  ::close(listener);
}
