// The internal launch queue through the program: cores, order, reordering seen by monitors,
// the next launch starting when one ends.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "remote/dispatcher/launch_queue.h"
#include "wire/tests/dispatcher_fixture.h"

using namespace dispatcher_test;
using namespace ZNQCoreMessageUtils;

namespace {
struct notice {
  int id;
  GUID client;
};
bool next_notice(wire_client& m, notice& n, int ms = 15000) {
  wire_frame f;
  if (!m.receive(f, ms)) return false;
  n.id = f.id;
  guid_message g;
  decode(f, g);
  n.client = g.client;
  return true;
}
}  // namespace

TEST(InternalQueueProgram, ThreeTwoCoreLaunchesOnTwoCores) {
  temp_folder t;
  dispatcher_process d(t.path, {{"run_mode", "3"}, {"total_cores", "2"}, {"max_calc_cores", "2"}});
  wire_client monitor;
  ASSERT_EQ(connect_service(monitor, d.port()), 0);
  monitor.send_empty(57);
  wire_frame f;
  ASSERT_TRUE(monitor.receive(f));

  const GUID a = new_guid(), b = new_guid(), c = new_guid();
  wire_client ca, cb, cc;
  ASSERT_EQ(launch(ca, d.port(), 28, a, solver_line(d.port(), 1.5, 2)), 0);
  ASSERT_EQ(launch(cb, d.port(), 28, b, solver_line(d.port(), 0.2, 2)), 33);
  ASSERT_EQ(launch(cc, d.port(), 28, c, solver_line(d.port(), 0.2, 2)), 33);
  notice n{};
  std::vector<int> ids;
  for (int i = 0; i < 3 && next_notice(monitor, n); ++i) ids.push_back(n.id);
  EXPECT_EQ(ids, (std::vector<int>{58, 68, 68}));

  // C before B: the monitors see the move, the queue lists C first.
  wire_client service;
  ASSERT_EQ(connect_service(service, d.port()), 0);
  DispatcherQueueRearrange move{c, b};
  service.send(70, move);
  ASSERT_TRUE(next_notice(monitor, n));
  EXPECT_EQ(n.id, 70);
  EXPECT_EQ(n.client, c);
  service.send_empty(66);
  ASSERT_TRUE(service.receive(f));
  DispatcherTasks<67> tasks;
  decode(f, tasks);
  ASSERT_EQ(tasks.tasks.size(), 2u);
  EXPECT_EQ(tasks.tasks[0].client, c);
  EXPECT_EQ(tasks.tasks[1].client, b);

  DispatcherResult r;
  // State of B while it waits.
  dispatcher_transfer_guid<71> q{b};
  service.send(71, q);
  ASSERT_TRUE(service.receive(f));
  EXPECT_EQ(f.id, 68);

  // A's end starts C (not B).
  bool a_ended = false, c_started = false, b_started = false;
  while ((!a_ended || !c_started) && next_notice(monitor, n)) {
    a_ended = a_ended || (n.id == 59 && n.client == a);
    c_started = c_started || (n.id == 58 && n.client == c);
    b_started = b_started || (n.id == 58 && n.client == b);
  }
  EXPECT_TRUE(a_ended);
  EXPECT_TRUE(c_started);
  EXPECT_FALSE(b_started);
  (void)r;
}

TEST(InternalQueueProgram, RefusesMoreCoresThanTheMachineAndRestoresWaitingLaunches) {
  temp_folder t;
  std::map<std::string, std::string> s{{"run_mode", "3"}, {"total_cores", "2"}, {"max_calc_cores", "8"}};
  const GUID big = new_guid(), a = new_guid(), b = new_guid();
  {
    dispatcher_process d(t.path, s);
    wire_client c1, c2, c3;
    EXPECT_EQ(launch(c1, d.port(), 28, big, solver_line(d.port(), 0.1, 4)), 3);
    EXPECT_TRUE(d.log_has("launch refused"));
    ASSERT_EQ(launch(c2, d.port(), 28, a, solver_line(d.port(), 2, 2)), 0);
    ASSERT_EQ(launch(c3, d.port(), 28, b, solver_line(d.port(), 0.1, 2)), 33);
    d.stop(SIGKILL);
  }
  // After the restart A's solver is adopted; when it ends, B starts on the free cores.
  dispatcher_process d(t.path, s);
  EXPECT_TRUE(d.log_has("adopted"));
  EXPECT_TRUE(
      eventually([&] { return std::filesystem::exists(t.path / guid_to_string(b) / "done"); }, 15000));
  EXPECT_FALSE(std::filesystem::exists(t.path / guid_to_string(big)));
}

// Launches submitted together share disk syncs and their answers are sent together, yet each
// is answered once, only when it is on disk: killed right after the last answer, the
// dispatcher leaves every acknowledged launch in the queue, once, and each client's launches
// in the order it sent them. The monitor hears of each queued launch once.
TEST(InternalQueueProgram, ConcurrentSubmissionsAreAnsweredOnceEachAndSurviveAKill) {
  temp_folder t;
  const std::map<std::string, std::string> s{{"run_mode", "3"}, {"total_cores", "1"}, {"max_calc_cores", "1"}};
  constexpr int kClients = 32, kEach = 4;
  const GUID holder = new_guid();
  std::vector<std::vector<GUID>> sent(kClients);
  std::vector<std::vector<int>> answers(kClients);
  std::map<GUID, int> notices;
  {
    dispatcher_process d(t.path, s);
    ASSERT_GT(d.port(), 0);
    wire_client monitor;
    ASSERT_EQ(connect_service(monitor, d.port()), 0);
    monitor.send_empty(57);
    wire_frame f;
    ASSERT_TRUE(monitor.receive(f));
    // The one core is held for longer than the test runs: every further launch waits.
    wire_client hold;
    ASSERT_EQ(launch(hold, d.port(), 28, holder, solver_line(d.port(), 120, 1)), 0);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
      clients.emplace_back([&, i] {
        for (int k = 0; k < kEach; ++k) {
          const GUID g = new_guid();
          sent[static_cast<std::size_t>(i)].push_back(g);
          wire_client c;
          answers[static_cast<std::size_t>(i)].push_back(launch(c, d.port(), 28, g, solver_line(d.port(), 1, 1)));
          // Nothing follows the answer on a launch's own connection.
          wire_frame more;
          if (c.receive(more, 50)) answers[static_cast<std::size_t>(i)].push_back(-more.id);
        }
      });
    for (auto& c : clients) c.join();
    // The monitor's notices: the holder's start, then one per queued launch.
    int queued = 0;
    while (queued < kClients * kEach && monitor.receive(f, 10000)) {
      if (f.id != 68) continue;
      guid_message g;
      decode(f, g);
      ++notices[g.client];
      ++queued;
    }
    d.stop(SIGKILL);
  }
  // The holder outlives its dispatcher by design; it is ended here.
  for (const pid_t pid : processes_with_environment("TARNWELL_CLIENT_GUID=" + guid_to_string(holder)))
    ::kill(pid, SIGKILL);

  std::vector<GUID> kept;
  {
    launch_queue_internal q(t.path.string(), 1, 1);
    q.for_each([&](const client_launch_data& l) { kept.push_back(l.client); });
  }
  std::map<std::string, std::size_t> at;
  for (std::size_t n = 0; n < kept.size(); ++n) at[guid_to_string(kept[n])] = n;
  EXPECT_EQ(at.size(), kept.size()) << "a launch is in the queue twice";
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(kClients * kEach));
  for (int i = 0; i < kClients; ++i) {
    const auto& mine = sent[static_cast<std::size_t>(i)];
    EXPECT_EQ(answers[static_cast<std::size_t>(i)], std::vector<int>(kEach, 33)) << "client " << i;
    for (std::size_t k = 0; k < mine.size(); ++k) {
      const auto found = at.find(guid_to_string(mine[k]));
      ASSERT_NE(found, at.end()) << "client " << i << " launch " << k << " was answered but is not on disk";
      EXPECT_EQ(notices[mine[k]], 1) << "client " << i << " launch " << k;
      if (k > 0) {
        EXPECT_LT(at[guid_to_string(mine[k - 1])], found->second) << "client " << i << " order";
      }
    }
  }
}
