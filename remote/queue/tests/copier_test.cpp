// Results copied back from a real dispatcher: a tree of small and large files arrives whole and
// the remote folder goes; a dispatcher killed in the middle of a file is reconnected and the
// file resumes at a whole block; a remote file written during the copy is copied again before
// the remote folder goes. From a fake dispatcher: names that would leave the project folder are
// refused and a file that fails keeps the remote folder and leaves no partial file; short space
// asks, then gives up; an unreachable dispatcher ends its copy after a series of attempts and
// holds up no copy to another one. And the messenger's series, keep-alive and interruption.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <future>
#include <random>

#include "wire/tests/dispatcher_fixture.h"
#include "platform/base/guid.h"
#include "wire/blocking_messenger.h"
#include "wire/queue_log.h"
#include "wire/results_copier.h"
#include "wire/tests/fake_dispatcher.h"

using namespace ZNQCoreMessageUtils;
namespace fs = std::filesystem;

using calvora_test::closed_loopback_port;
using calvora_test::fake_dispatcher;

namespace {

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}


remote_results_copier::copier_options fast() {
  calvora::queue_log::open();  // the copier's lines, in the temporary folder
  remote_results_copier::copier_options o;
  o.first_delay = std::chrono::milliseconds(20);
  o.max_delay = std::chrono::milliseconds(200);
  o.max_attempts = 200;
  o.reply_timeout = std::chrono::milliseconds(5000);
  return o;
}

std::string log_text() { return dispatcher_test::read_file(calvora::queue_log::file()); }

// Starts the killed dispatcher again once the copier has told the loss of its connection to it,
// so that the copy always meets the dispatcher gone, however loaded the machine. `seen` tells
// whether the loss was told.
std::thread restart_after_loss(dispatcher_test::dispatcher_process& d, int port, std::atomic<bool>& seen) {
  return std::thread([&d, port, &seen] {
    const std::string lost = "connection with " + std::to_string(port) + "@127.0.0.1 lost";
    seen = dispatcher_test::eventually([&] { return log_text().find(lost) != std::string::npos; }, 60000);
    d.start();
  });
}

long copy_and_wait(const std::string& host, int port, const fs::path& local, const std::wstring& remote,
                   const std::wstring& filter = L".*") {
  std::promise<long> done;
  auto f = done.get_future();
  remote_results_copier::copy_results(host, port, local.wstring(), remote, filter,
                                      [&](long code) { done.set_value(code); });
  if (f.wait_for(std::chrono::seconds(120)) != std::future_status::ready) return -1;
  return f.get();
}

const std::wstring kGuid = L"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

TEST(Copier, ATreeArrivesWholeAndTheRemoteFolderGoes) {
  dispatcher_test::temp_folder t;
  const fs::path res = t.path / "res", local = t.path / "work" / "study" / "s1" / "proj";
  const fs::path remote = res / fs::path(kGuid) / "study" / "s1" / "proj";
  std::map<std::string, std::string> files;
  for (int i = 0; i < 40; ++i) files["small/f" + std::to_string(i) + ".txt"] = random_bytes(100 + i * 37, i);
  files["big/a.fld"] = random_bytes(200000, 7);
  files["big/b.fld"] = random_bytes((1 << 20) + 3, 8);
  files["c.log"] = random_bytes(65536, 9);
  for (auto& [n, b] : files) dispatcher_test::write_file(remote / n, b);
  dispatcher_test::write_file(remote / "empty.txt", "");
  fs::create_directories(local);
  dispatcher_test::write_file(local / "big" / "a.fld", "an older result");  // replaced by the verified copy
  dispatcher_test::dispatcher_process d(res, {{"link_timeout", "1"}});  // its cleaner runs often
  ASSERT_GT(d.port(), 0);
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", d.port(), local, kGuid + L"\\study\\s1\\proj"), 0);
  for (auto& [n, b] : files) EXPECT_EQ(dispatcher_test::read_file(local / n), b) << n;
  EXPECT_FALSE(fs::exists(local / fs::path(kGuid)));  // the mirror is gone
  EXPECT_TRUE(dispatcher_test::eventually([&] { return !fs::exists(res / fs::path(kGuid)); }));

  // Only log files of a failed run.
  for (auto& [n, b] : files) dispatcher_test::write_file(remote / n, b);
  const fs::path local2 = t.path / "w2" / "study" / "s1" / "proj";
  EXPECT_EQ(copy_and_wait("127.0.0.1", d.port(), local2, kGuid + L"/study/s1/proj",
                          L"^.*\\.(log|info|stdout|o\\d+|e\\d+|sh)$"),
            0);
  EXPECT_TRUE(fs::exists(local2 / "c.log"));
  EXPECT_FALSE(fs::exists(local2 / "big" / "a.fld"));
  remote_results_copier::shutdown();
}

TEST(Copier, AKilledDispatcherResumesAtAWholeBlock) {
  dispatcher_test::temp_folder t;
  const fs::path res = t.path / "res", local = t.path / "w" / "a" / "b" / "c";
  const std::string big = random_bytes(48u << 20, 3);
  dispatcher_test::write_file(res / fs::path(kGuid) / "a" / "b" / "c" / "big.fld", big);
  const int port = closed_loopback_port();
  dispatcher_test::dispatcher_process d(res, {{"PortForStandAloneSolver", std::to_string(port)}});
  ASSERT_EQ(d.port(), port);
  std::mutex m;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> requests;
  std::atomic<bool> killed{false}, loss_told{false};
  std::thread restarter;
  auto o = fast();
  o.on_request = [&](const std::wstring&, std::uint64_t off, std::uint64_t len) {
    std::lock_guard g(m);
    requests.emplace_back(off, len);
  };
  o.on_chunk = [&](const std::wstring&, std::uint64_t written) {
    if (written > (5u << 20) + 1000 && !killed.exchange(true)) {
      d.stop(SIGKILL);
      restarter = restart_after_loss(d, port, loss_told);
    }
  };
  remote_results_copier::set_options(o);
  fs::create_directories(local);
  EXPECT_EQ(copy_and_wait("127.0.0.1", port, local, kGuid + L"\\a\\b\\c"), 0);
  if (restarter.joinable()) restarter.join();
  ASSERT_TRUE(killed);
  EXPECT_TRUE(loss_told);
  EXPECT_TRUE(dispatcher_test::read_file(local / "big.fld") == big);
  std::lock_guard g(m);
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests.front(), (std::pair<std::uint64_t, std::uint64_t>{0, big.size()}));
  // After the restart: the kept bytes read again for comparison, then the rest from a block.
  const auto resume = requests.back();
  EXPECT_GT(resume.first, 0u);
  EXPECT_EQ(resume.first % remote_results_copier::kResumeBlock, 0u);
  EXPECT_EQ(resume.first + resume.second, big.size());
  EXPECT_EQ(requests[requests.size() - 2], (std::pair<std::uint64_t, std::uint64_t>{0, resume.first}));
  remote_results_copier::shutdown();
}

TEST(Copier, FilesAskedForAheadKeepTheirAnswersThroughAPartialFileAndALostDispatcher) {
  dispatcher_test::temp_folder t;
  const fs::path res = t.path / "res", local = t.path / "w" / "a" / "b" / "c";
  const fs::path remote = res / fs::path(kGuid) / "a" / "b" / "c";
  std::map<std::string, std::string> files;
  for (int i = 10; i < 40; ++i) files["f" + std::to_string(i) + ".bin"] = random_bytes(300000 + i * 1000, i);
  for (auto& [n, b] : files) dispatcher_test::write_file(remote / n, b);
  // One file in the middle was partly fetched before: it resumes with requests of its own.
  fs::create_directories(local);
  dispatcher_test::write_file(local / fs::path(kGuid) / "a" / "b" / "c" / "f20.bin.part",
                              files["f20.bin"].substr(0, remote_results_copier::kResumeBlock + 100));
  const int port = closed_loopback_port();
  dispatcher_test::dispatcher_process d(res, {{"PortForStandAloneSolver", std::to_string(port)}});
  ASSERT_EQ(d.port(), port);
  std::mutex m;
  std::vector<std::pair<std::wstring, std::uint64_t>> requests;  // name, offset
  std::atomic<bool> killed{false}, loss_told{false};
  std::thread restarter;
  auto o = fast();
  o.on_request = [&](const std::wstring& name, std::uint64_t off, std::uint64_t) {
    std::lock_guard g(m);
    requests.emplace_back(name.substr(name.find_last_of(L'/') + 1), off);
  };
  // The dispatcher goes in the middle of a later file, with files after it asked for already.
  std::atomic<bool> asked_ahead{false};
  o.on_chunk = [&](const std::wstring& name, std::uint64_t written) {
    {
      std::lock_guard g(m);
      const std::wstring base = name.substr(name.find_last_of(L'/') + 1);
      for (std::size_t i = requests.size(); i-- > 0;)
        if (requests[i].first == base) {
          if (i + 1 < requests.size()) asked_ahead = true;
          break;
        }
    }
    if (name.ends_with(L"/f30.bin") && written > 100000 && !killed.exchange(true)) {
      d.stop(SIGKILL);
      restarter = restart_after_loss(d, port, loss_told);
    }
  };
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", port, local, kGuid + L"/a/b/c"), 0);
  if (restarter.joinable()) restarter.join();
  ASSERT_TRUE(killed);
  EXPECT_TRUE(loss_told);
  for (auto& [n, b] : files) EXPECT_TRUE(dispatcher_test::read_file(local / n) == b) << n;
  std::lock_guard g(m);
  // The partial file: its kept block read again, then the rest from that block.
  std::vector<std::uint64_t> f20;
  for (auto& [n, off] : requests)
    if (n == L"f20.bin") f20.push_back(off);
  EXPECT_EQ(f20, (std::vector<std::uint64_t>{0, remote_results_copier::kResumeBlock}));
  EXPECT_TRUE(asked_ahead);  // other files were asked for while one was read
  remote_results_copier::shutdown();
}

TEST(Copier, NamesLeavingTheProjectAreRefusedAndFailuresKeepTheRemoteFolder) {
  dispatcher_test::temp_folder t;
  const fs::path local = t.path / "deep" / "x" / "y" / "proj";
  fs::create_directories(local);
  const std::wstring root = L"/" + kGuid + L"/x/y/proj";
  fake_dispatcher fake({{root + L"/../../../../../evil.txt", 4},
                        {root + L"/..\\..\\evil2.txt", 4},
                        {L"/" + kGuid + L"/x/y/projother/evil3.txt", 4},
                        {root + L"/ok.txt", 2},
                        {root + L"/empty.txt", 0}},
                       {{root + L"/ok.txt", "ok"}, {root + L"/empty.txt", ""}});
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", fake.port(), local, kGuid + L"\\x\\y\\proj"), remote_results_copier::kFilesFailed);
  EXPECT_EQ(dispatcher_test::read_file(local / "ok.txt"), "ok");
  EXPECT_TRUE(fs::exists(local / "empty.txt"));
  EXPECT_EQ(fs::file_size(local / "empty.txt"), 0u);
  for (auto& p : fs::recursive_directory_iterator(t.path))
    EXPECT_EQ(p.path().filename().string().find("evil"), std::string::npos) << p.path();
  EXPECT_EQ(fake.deletes(), 0);  // not every file came: the remote folder stays

  // One file the dispatcher fails to send: nothing is deleted there either.
  fake_dispatcher failing({{root + L"/ok.txt", 2}, {root + L"/gone.txt", 5}}, {{root + L"/ok.txt", "ok"}});
  const fs::path local2 = t.path / "d2" / "x" / "y" / "proj";
  EXPECT_EQ(copy_and_wait("127.0.0.1", failing.port(), local2, kGuid + L"\\x\\y\\proj"),
            remote_results_copier::kFilesFailed);
  EXPECT_EQ(failing.deletes(), 0);
  remote_results_copier::shutdown();
}

TEST(Copier, AListRequestLostWithItsConnectionIsAskedAgain) {
  fake_dispatcher fake({{L"/g/p/a.txt", 3}}, {{L"/g/p/a.txt", "abc"}});
  fake.drop_first_list = true;
  dispatcher_test::temp_folder t;
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", fake.port(), t.path, L"g/p"), 0);
  EXPECT_EQ(fake.lists(), 3);  // the lost one, the answered one, and the one before the delete
  EXPECT_EQ(dispatcher_test::read_file(t.path / "a.txt"), "abc");
  EXPECT_EQ(fake.deletes(), 1);
  remote_results_copier::shutdown();
  // The loss is logged with the reason the messenger told.
  EXPECT_NE(log_text().find("connection with " + std::to_string(fake.port()) + "@127.0.0.1 lost: connection closed"),
            std::string::npos);
}

TEST(Copier, ShutdownInTheMiddleOfAFileEndsTheCopyAndKeepsThePart) {
  const std::string data = random_bytes(1 << 20, 5);
  fake_dispatcher fake({{L"/g/p/big.fld", data.size()}}, {{L"/g/p/big.fld", data}});
  fake.stall_parts = true;
  dispatcher_test::temp_folder t;
  auto o = fast();
  std::promise<void> started;
  std::atomic<bool> once{false};
  o.on_chunk = [&](const std::wstring&, std::uint64_t) {
    if (!once.exchange(true)) started.set_value();
  };
  remote_results_copier::set_options(o);
  std::promise<long> done;
  remote_results_copier::copy_results("127.0.0.1", fake.port(), t.path.wstring(), L"g/p", L".*",
                                      [&](long code) { done.set_value(code); });
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  remote_results_copier::shutdown();  // returns: the waiting receive is given up, the thread joined
  auto f = done.get_future();
  ASSERT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);  // told before it returned
  EXPECT_EQ(f.get(), remote_results_copier::kStopped);
  EXPECT_TRUE(fs::exists(t.path / "g" / "p" / "big.fld.part"));  // resumable later
  EXPECT_FALSE(fs::exists(t.path / "big.fld"));
  EXPECT_EQ(fake.deletes(), 0);
}

TEST(Copier, RetryThenCancelGivesNoSpace) {
  fake_dispatcher fake({{L"/g/p/a.txt", 10}}, {{L"/g/p/a.txt", "0123456789"}});
  dispatcher_test::temp_folder t;
  auto o = fast();
  int asked = 0;
  o.free_bytes = [](const std::wstring&) { return std::uint64_t{5}; };
  o.on_space = [&](std::uint64_t required, const std::wstring&) {
    EXPECT_EQ(required, 10u);
    return ++asked == 1;  // Retry, then Cancel
  };
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", fake.port(), t.path, L"g/p"), remote_results_copier::kNoSpace);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(fs::exists(t.path / "a.txt"));
  EXPECT_EQ(fake.deletes(), 0);
  remote_results_copier::shutdown();
}

std::wstring fresh_guid() { return platform::FromUtf8(guid_to_string(platform::NewGuid())); }

TEST(Messenger, ReconnectWaitsDoubleUpToTheirBound) {
  const calvora::reconnect_series s{std::chrono::seconds(1), std::chrono::seconds(60), 100000};
  const int expect[] = {1, 2, 4, 8, 16, 32, 60, 60};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.wait_after(i + 1), std::chrono::seconds(expect[i])) << i;
  EXPECT_EQ(s.wait_after(5000), std::chrono::seconds(60));
  EXPECT_EQ(s.wait_after(100001), std::chrono::seconds(60));
}

TEST(Messenger, KeepAliveASeriesOfAttemptsAndAnInterruptedWait) {
  fake_dispatcher fake({}, {});
  calvora::blocking_messenger m;
  ASSERT_TRUE(m.connect("127.0.0.1", fake.port(), 5000)) << m.error();
  struct opt {
    int level, name, value;
  } opts[] = {{SOL_SOCKET, SO_KEEPALIVE, 1},
              {IPPROTO_TCP, TCP_KEEPIDLE, calvora::kKeepAliveIdleSeconds},
              {IPPROTO_TCP, TCP_KEEPINTVL, calvora::kKeepAliveIntervalSeconds},
              {IPPROTO_TCP, TCP_KEEPCNT, calvora::kKeepAliveProbes}};
  for (const auto& o : opts) {
    int v = 0;
    socklen_t len = sizeof v;
    ASSERT_EQ(::getsockopt(m.fd(), o.level, o.name, &v, &len), 0);
    EXPECT_EQ(v, o.value) << o.name;
  }
  EXPECT_EQ(calvora::kKeepAliveIdleSeconds, 300);
  EXPECT_EQ(calvora::kKeepAliveIntervalSeconds, 1);

  // A dispatcher that hangs up on every greeting: attempts + 1 attempts, then no more.
  fake_dispatcher gone({}, {});
  gone.hang_up_on_greeting = true;
  for (int attempts : {0, 3}) {
    const int before = gone.greetings();
    calvora::blocking_messenger lost;
    int failed = 0, told = 0;
    EXPECT_FALSE(lost.connect_series("127.0.0.1", gone.port(), 5000,
                                     {std::chrono::milliseconds(1), std::chrono::milliseconds(4), attempts}, failed,
                                     [&](int) { ++told; }));
    EXPECT_EQ(failed, attempts + 1);
    EXPECT_EQ(told, attempts + 1);
    EXPECT_EQ(gone.greetings() - before, attempts + 1);
  }

  // An interrupt ends a wait at once, whenever it comes.
  calvora::blocking_messenger waiting;
  auto paused = std::async(std::launch::async, [&] { return waiting.pause(std::chrono::hours(1)); });
  waiting.interrupt();
  EXPECT_FALSE(paused.get());
  int failed = 1;
  EXPECT_FALSE(waiting.connect_series("127.0.0.1", fake.port(), 5000, {}, failed));
}

TEST(Copier, ACopyToAnUnreachableDispatcherHoldsUpNoOther) {
  fake_dispatcher good({{L"/g/p/a.txt", 3}}, {{L"/g/p/a.txt", "abc"}});
  dispatcher_test::temp_folder t;
  auto o = fast();
  o.first_delay = o.max_delay = std::chrono::hours(1);  // the first copy waits out its first failure
  remote_results_copier::set_options(o);
  std::promise<long> stuck;
  remote_results_copier::copy_results("127.0.0.1", closed_loopback_port(), (t.path / "a").wstring(), L"h/p", L".*",
                                      [&](long code) { stuck.set_value(code); });
  EXPECT_EQ(copy_and_wait("127.0.0.1", good.port(), t.path / "b", L"g/p"), 0);
  EXPECT_EQ(dispatcher_test::read_file(t.path / "b" / "a.txt"), "abc");
  auto f = stuck.get_future();
  EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::timeout);  // still waiting
  remote_results_copier::shutdown();  // its wait ends at once
  EXPECT_EQ(f.get(), remote_results_copier::kStopped);
}

TEST(Copier, ADispatcherThatStaysUnreachableEndsTheCopyAfterItsSeriesAndKeepsThePart) {
  fake_dispatcher gone({{L"/g/p/a.txt", 3}}, {{L"/g/p/a.txt", "abc"}});
  gone.hang_up_on_greeting = true;
  dispatcher_test::temp_folder t;
  dispatcher_test::write_file(t.path / "g" / "p" / "a.txt.part", "ab");  // from an earlier copy
  auto o = fast();
  o.first_delay = std::chrono::milliseconds(1);
  o.max_delay = std::chrono::milliseconds(4);
  o.max_attempts = 3;
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", gone.port(), t.path, L"g/p"), remote_results_copier::kUnreachable);
  EXPECT_EQ(gone.greetings(), 4);
  EXPECT_EQ(dispatcher_test::read_file(t.path / "g" / "p" / "a.txt.part"), "ab");  // resumed by a later copy
  EXPECT_NE(log_text().find("gave up on " + std::to_string(gone.port()) + "@127.0.0.1 after 4 failed attempts"),
            std::string::npos);
  remote_results_copier::shutdown();
}

TEST(Copier, ACopyThatEndsWithAFailureLeavesNoPartialFileAndIsNotLoggedAsCopied) {
  const std::wstring g = fresh_guid(), root = L"/" + g + L"/x";
  fake_dispatcher failing({{root + L"/ok.txt", 2}, {root + L"/gone.txt", 5}}, {{root + L"/ok.txt", "ok"}});
  dispatcher_test::temp_folder t;
  const fs::path mirror = t.path / fs::path(g);
  dispatcher_test::write_file(mirror / "x" / "gone.txt.part", "gon");        // resumed, then refused
  dispatcher_test::write_file(mirror / "x" / "sub" / "old.bin.part", "old");  // no longer listed
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", failing.port(), t.path, g + L"/x"), remote_results_copier::kFilesFailed);
  EXPECT_EQ(dispatcher_test::read_file(t.path / "ok.txt"), "ok");
  EXPECT_FALSE(fs::exists(mirror));  // partial files and the folders they left empty
  EXPECT_EQ(failing.deletes(), 0);
  const std::string log = log_text();
  EXPECT_NE(log.find("requesting file list " + platform::ToUtf8(g)), std::string::npos);
  EXPECT_EQ(log.find("copied " + platform::ToUtf8(g)), std::string::npos);
  remote_results_copier::shutdown();
}

// A remote file written while the copy runs (same size, or grown) is seen when the folder is
// listed again before it goes, and copied again; one that keeps changing keeps the folder there.
TEST(Copier, ARemoteFileWrittenDuringTheCopyIsCopiedAgainBeforeTheFolderGoes) {
  enum class change { rewrite, grow, always };
  for (change how : {change::rewrite, change::grow, change::always}) {
    dispatcher_test::temp_folder t;
    const fs::path res = t.path / "res", local = t.path / "w" / "a" / "b" / "c";
    const fs::path remote = res / fs::path(kGuid) / "a" / "b" / "c";
    const std::string first = random_bytes(300000, 1), log = random_bytes(100000, 2);
    dispatcher_test::write_file(remote / "r.fld", first);
    dispatcher_test::write_file(remote / "r.log", log);
    fs::create_directories(local);
    dispatcher_test::dispatcher_process d(res, {{"link_timeout", "1"}});  // its cleaner runs often
    ASSERT_GT(d.port(), 0);
    std::string latest = first;
    int completed = 0, asked = 0;
    auto o = fast();
    o.max_rounds = 3;
    o.on_request = [&](const std::wstring& name, std::uint64_t, std::uint64_t) {
      if (name.ends_with(L"/r.fld")) ++asked;
    };
    o.on_chunk = [&](const std::wstring& name, std::uint64_t written) {
      if (!name.ends_with(L"/r.fld") || written != latest.size()) return;
      if (++completed > 1 && how != change::always) return;
      // Written there once this copy of it is whole; its time moves on as a write's would.
      const auto when = fs::last_write_time(remote / "r.fld");
      latest = how == change::grow ? latest + "more" : random_bytes(latest.size(), 10 + completed);
      dispatcher_test::write_file(remote / "r.fld", latest);
      fs::last_write_time(remote / "r.fld", when + std::chrono::seconds(2));
    };
    remote_results_copier::set_options(o);
    const long code = copy_and_wait("127.0.0.1", d.port(), local, kGuid + L"/a/b/c");
    if (how == change::always) {
      EXPECT_EQ(code, remote_results_copier::kFilesFailed);
      EXPECT_EQ(asked, 3);
      EXPECT_TRUE(fs::exists(remote / "r.fld"));  // kept there as it is
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(asked, 2);
      EXPECT_TRUE(dispatcher_test::read_file(local / "r.fld") == latest);
      EXPECT_TRUE(dispatcher_test::eventually([&] { return !fs::exists(res / fs::path(kGuid)); }));
    }
    EXPECT_TRUE(dispatcher_test::read_file(local / "r.log") == log);
    remote_results_copier::shutdown();
  }
}

}  // namespace
