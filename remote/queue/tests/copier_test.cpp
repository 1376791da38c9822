// Results copied back from a real dispatcher: a tree of small and large files arrives whole and
// the remote folder goes; a dispatcher killed in the middle of a file is reconnected and the
// file goes on where its data stopped. From a fake dispatcher: a partial local file resumes at
// its last whole block; list replies go to the copy they name, and copies without one end with
// 32; names that would leave the project folder are refused and a file that fails keeps the
// remote folder and leaves no partial file; short space asks, then gives up; an unreachable
// dispatcher ends its copy after its bounded attempts and holds up no copy to another one.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>

#include "platform/base/guid.h"
#include "wire/queue_log.h"
#include "wire/results_copier.h"
#include "wire/tests/dispatcher_fixture.h"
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
  o.max_delay = std::chrono::milliseconds(200);
  o.max_attempts = 200;
  return o;
}

std::string log_text() { return dispatcher_test::read_file(calvora::queue_log::file()); }

// Starts the killed dispatcher again once the copier has logged the loss of its connection to
// it, so that the copy always meets the dispatcher gone, however loaded the machine. `seen`
// tells whether the loss was logged.
std::thread restart_after_loss(dispatcher_test::dispatcher_process& d, const std::string& lost,
                               std::atomic<bool>& seen) {
  return std::thread([&d, lost, &seen] {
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
  fs::create_directories(local);
  dispatcher_test::write_file(local / "big" / "a.fld", "an older result");  // replaced by the copy
  dispatcher_test::dispatcher_process d(res, {{"link_timeout", "1"}});  // its cleaner runs often
  ASSERT_GT(d.port(), 0);
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", d.port(), local, kGuid + L"\\study\\s1\\proj"), 0);
  for (auto& [n, b] : files) EXPECT_TRUE(dispatcher_test::read_file(local / n) == b) << n;
  EXPECT_FALSE(fs::exists(local / fs::path(kGuid)));  // the mirror is gone
  EXPECT_TRUE(dispatcher_test::eventually([&] { return !fs::exists(res / fs::path(kGuid)); }));
  const std::string log = log_text();
  EXPECT_NE(log.find("received file list " + platform::ToUtf8(kGuid) + "\\study\\s1\\proj"), std::string::npos);
  EXPECT_NE(log.find("copied " + platform::ToUtf8(kGuid) + "\\study\\s1\\proj"), std::string::npos);

  // Only log files of a failed run: the dispatcher applies the filter.
  for (auto& [n, b] : files) dispatcher_test::write_file(remote / n, b);
  const fs::path local2 = t.path / "w2" / "study" / "s1" / "proj";
  EXPECT_EQ(copy_and_wait("127.0.0.1", d.port(), local2, kGuid + L"/study/s1/proj",
                          L"^.*\\.(log|info|stdout|o\\d+|e\\d+|sh)$"),
            0);
  EXPECT_TRUE(fs::exists(local2 / "c.log"));
  EXPECT_FALSE(fs::exists(local2 / "big" / "a.fld"));
  remote_results_copier::shutdown();
}

TEST(Copier, AKilledDispatcherIsReconnectedAndTheFileGoesOnWhereItsDataStopped) {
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
  const std::string lost = "connection with /" + platform::ToUtf8(kGuid) + "/a/b/c/big.fld lost";
  o.on_chunk = [&](const std::wstring&, std::uint64_t received) {
    if (received > (5u << 20) + 1000 && !killed.exchange(true)) {
      d.stop(SIGKILL);
      restarter = restart_after_loss(d, lost, loss_told);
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
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests.front(), (std::pair<std::uint64_t, std::uint64_t>{0, big.size()}));
  // After the restart, from the first byte that had not arrived to the end.
  const auto resume = requests.back();
  EXPECT_GT(resume.first, 5u << 20);
  EXPECT_EQ(resume.first + resume.second, big.size());
  remote_results_copier::shutdown();
}

// A file already partly here resumes at its last whole 64 KiB; one as long as listed, or
// longer, is left alone; a listed file of size 0 is made empty; none of these is asked for.
TEST(Copier, ALocalFileResumesAtItsLastWholeBlock) {
  const std::wstring root = L"/" + kGuid + L"/p";
  struct {
    const char* name;
    std::size_t listed;
    std::size_t here;  // bytes of it in the mirror before the copy; SIZE_MAX: none
    bool asked;
    std::uint64_t offset, length;
  } cases[] = {
      {"cut.bin", 200000, 100000, true, 65536, 134464},
      {"block.bin", 65537, 65536, true, 65536, 1},
      {"none.bin", 70000, SIZE_MAX, true, 0, 70000},
      {"same.bin", 5000, 5000, false, 0, 0},
      {"longer.bin", 5000, 9000, false, 0, 0},
      {"empty.bin", 0, SIZE_MAX, false, 0, 0},
  };
  std::vector<DispatcherFileList::entry> list;
  std::map<std::wstring, std::string> data;
  dispatcher_test::temp_folder t;
  unsigned seed = 20;
  std::map<std::string, std::string> expect;
  for (const auto& c : cases) {
    const std::wstring name = root + L"/" + platform::FromUtf8(c.name);
    const std::string bytes = random_bytes(c.listed, ++seed);
    list.push_back({name, c.listed});
    data[name] = bytes;
    expect[c.name] = bytes;
    if (c.here != SIZE_MAX) {
      // What is here agrees with the file up to the listed size; a longer file has more.
      std::string kept = bytes.substr(0, std::min(c.here, c.listed));
      if (c.here > c.listed) kept += random_bytes(c.here - c.listed, 99);
      dispatcher_test::write_file(t.path / fs::path(kGuid) / "p" / c.name, kept);
      if (!c.asked) expect[c.name] = kept;
    }
  }
  fake_dispatcher fake(list, data);
  std::mutex m;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> asked;
  auto o = fast();
  o.on_request = [&](const std::wstring& name, std::uint64_t off, std::uint64_t len) {
    std::lock_guard g(m);
    asked[platform::ToUtf8(name.substr(name.find_last_of(L'/') + 1))] = {off, len};
  };
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", fake.port(), t.path, kGuid + L"/p"), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = asked.find(c.name);
    ASSERT_EQ(it != asked.end(), c.asked);
    if (c.asked) {
      EXPECT_EQ(it->second, (std::pair<std::uint64_t, std::uint64_t>{c.offset, c.length}));
    }
    EXPECT_TRUE(dispatcher_test::read_file(t.path / c.name) == expect[c.name]);
  }
  EXPECT_FALSE(fs::exists(t.path / fs::path(kGuid)));
  // The identifier folder alone, asked for after the copy's end.
  EXPECT_TRUE(dispatcher_test::eventually([&] { return fake.deletes() == 1; }));
  EXPECT_EQ(fake.deleted(), std::vector<std::wstring>{kGuid});
  remote_results_copier::shutdown();
}

// List replies go to the copy whose remote folder begins their first name; the copies left
// waiting once no reply is outstanding end with 32.
TEST(Copier, ListRepliesFindTheirCopyAndCopiesWithoutOneEndWith32) {
  fake_dispatcher fake({}, {{L"/g/a/x.txt", "xyz"}});
  fake.lists_by_folder[L"g/a"] = {{L"/g/a/x.txt", 3}};
  fake.lists_by_folder[L"g/c"] = {{L"/q/r/z.txt", 3}};  // names another folder
  dispatcher_test::temp_folder t;
  remote_results_copier::set_options(fast());
  std::promise<long> a, b, c;
  remote_results_copier::copy_results("127.0.0.1", fake.port(), (t.path / "a").wstring(), L"g\\a", L".*",
                                      [&](long code) { a.set_value(code); });
  remote_results_copier::copy_results("127.0.0.1", fake.port(), (t.path / "b").wstring(), L"g/b", L".*",
                                      [&](long code) { b.set_value(code); });
  remote_results_copier::copy_results("127.0.0.1", fake.port(), (t.path / "c").wstring(), L"g/c", L".*",
                                      [&](long code) { c.set_value(code); });
  auto fa = a.get_future(), fb = b.get_future(), fc = c.get_future();
  for (auto* f : {&fa, &fb, &fc}) ASSERT_EQ(f->wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(fa.get(), 0);
  EXPECT_EQ(fb.get(), remote_results_copier::kNoFileList);
  EXPECT_EQ(fc.get(), remote_results_copier::kNoFileList);
  EXPECT_EQ(dispatcher_test::read_file(t.path / "a" / "x.txt"), "xyz");
  EXPECT_TRUE(dispatcher_test::eventually([&] { return fake.deletes() == 1; }));
  remote_results_copier::shutdown();
  const std::string log = log_text();
  for (const char* line : {"received file list g\\a", "received empty file list", "no informatio where to copy /q/r/z.txt",
                           "remote server doesn't return file list from g/b",
                           "remote server doesn't return file list from g/c", "requesting file list g/b"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(fake.deleted(), std::vector<std::wstring>{L"g"});
}

TEST(Copier, NamesLeavingTheProjectAreRefusedAndFailuresKeepTheRemoteFolder) {
  dispatcher_test::temp_folder t;
  const fs::path local = t.path / "deep" / "x" / "y" / "proj";
  fs::create_directories(local);
  const std::wstring root = L"/" + kGuid + L"/x/y/proj";
  fake_dispatcher fake({{root + L"/ok.txt", 2},
                        {root + L"/../../../../../evil.txt", 4},
                        {root + L"/..\\..\\evil2.txt", 4},
                        {L"/" + kGuid + L"/x/y/projother/evil3.txt", 4},
                        {root + L"/empty.txt", 0}},
                       {{root + L"/ok.txt", "ok"}, {root + L"/empty.txt", ""}});
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", fake.port(), local, kGuid + L"\\x\\y\\proj"),
            remote_results_copier::kFilesFailed);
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
  EXPECT_NE(log_text().find("remote server fail to transmit " + platform::ToUtf8(root) + "/gone.txt"), std::string::npos);
  remote_results_copier::shutdown();
}

TEST(Copier, AListRequestLostWithItsConnectionIsAskedAgain) {
  fake_dispatcher fake({{L"/g/p/a.txt", 3}}, {{L"/g/p/a.txt", "abc"}});
  fake.drop_first_list = true;
  dispatcher_test::temp_folder t;
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", fake.port(), t.path, L"g/p"), 0);
  EXPECT_EQ(fake.lists(), 2);  // the lost one and the answered one
  EXPECT_EQ(dispatcher_test::read_file(t.path / "a.txt"), "abc");
  EXPECT_TRUE(dispatcher_test::eventually([&] { return fake.deletes() == 1; }));
  remote_results_copier::shutdown();
  EXPECT_NE(log_text().find("can't connect to " + std::to_string(fake.port()) + "@127.0.0.1"), std::string::npos);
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
  remote_results_copier::shutdown();  // returns: the receive is given up, the threads joined
  auto f = done.get_future();
  ASSERT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);  // told before it returned
  EXPECT_EQ(f.get(), remote_results_copier::kStopped);
  EXPECT_GT(fs::file_size(t.path / "g" / "p" / "big.fld"), 0u);  // resumable later
  EXPECT_FALSE(fs::exists(t.path / "big.fld"));
  EXPECT_EQ(fake.deletes(), 0);
}

TEST(Copier, RetryThenCancelGivesNoSpace) {
  const std::string data = random_bytes(3145728, 6);
  fake_dispatcher fake({{L"/g/p/a.bin", data.size()}}, {{L"/g/p/a.bin", data}});
  dispatcher_test::temp_folder t;
  auto o = fast();
  int asked = 0;
  o.free_bytes = [](const std::wstring&) { return std::uint64_t{5}; };
  o.on_space = [&](std::uint64_t required, const std::wstring&) {
    EXPECT_EQ(required, data.size());
    return ++asked == 1;  // Retry, then Cancel
  };
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", fake.port(), t.path, L"g/p"), remote_results_copier::kNoSpace);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(fs::exists(t.path / "a.bin"));
  EXPECT_FALSE(fs::exists(t.path / "g"));  // nothing fetched
  EXPECT_EQ(fake.deletes(), 0);
  remote_results_copier::shutdown();
  const std::string log = log_text();
  EXPECT_NE(log.find("size of g/p 3.000000Mb"), std::string::npos);
  EXPECT_NE(log.find("not enough space to copy from g/p to " + t.path.string()), std::string::npos);
}

// Copies to two dispatchers on one computer go side by side: one that cannot be reached holds
// up no copy from the other.
TEST(Copier, ACopyToAnUnreachableDispatcherHoldsUpNoOther) {
  fake_dispatcher good({{L"/g/p/a.txt", 3}}, {{L"/g/p/a.txt", "abc"}});
  dispatcher_test::temp_folder t;
  auto o = fast();
  o.max_delay = std::chrono::hours(1);  // the first copy waits out its failures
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

TEST(Copier, ADispatcherThatStaysUnreachableEndsTheCopyAfterItsAttemptsAndKeepsThePart) {
  fake_dispatcher gone({{L"/g/p/a.txt", 3}}, {{L"/g/p/a.txt", "abc"}});
  gone.hang_up_on_greeting = true;
  dispatcher_test::temp_folder t;
  dispatcher_test::write_file(t.path / "g" / "p" / "a.txt", "ab");  // from an earlier copy
  auto o = fast();
  o.max_delay = std::chrono::milliseconds(4);
  o.max_attempts = 3;
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", gone.port(), t.path, L"g/p"), remote_results_copier::kUnreachable);
  EXPECT_EQ(gone.greetings(), 4);
  EXPECT_EQ(dispatcher_test::read_file(t.path / "g" / "p" / "a.txt"), "ab");  // resumed by a later copy
  remote_results_copier::shutdown();
  EXPECT_NE(log_text().find("gave up on " + std::to_string(gone.port()) + "@127.0.0.1 after 4 failed attempts"),
            std::string::npos);

  // A dispatcher that answers the greeting and hangs up is no nearer.
  fake_dispatcher greets({{L"/g/p/a.txt", 3}}, {{L"/g/p/a.txt", "abc"}});
  greets.hang_up_after_greeting = true;
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", greets.port(), t.path, L"g/p"), remote_results_copier::kUnreachable);
  EXPECT_EQ(greets.greetings(), 4);
  remote_results_copier::shutdown();

  // Nothing listens: the first attempt and a series of three more.
  const int nobody = closed_loopback_port();
  remote_results_copier::set_options(o);
  EXPECT_EQ(copy_and_wait("127.0.0.1", nobody, t.path, L"g/p"), remote_results_copier::kUnreachable);
  remote_results_copier::shutdown();
  EXPECT_NE(log_text().find("gave up on " + std::to_string(nobody) + "@127.0.0.1 after 4 failed attempts"),
            std::string::npos);
}

std::wstring fresh_guid() { return platform::FromUtf8(guid_to_string(platform::NewGuid())); }

TEST(Copier, ACopyThatEndsWithAFailureLeavesNoPartialFileAndIsNotLoggedAsCopied) {
  const std::wstring g = fresh_guid(), root = L"/" + g + L"/x";
  fake_dispatcher failing({{root + L"/ok.txt", 2}, {root + L"/gone.txt", 5}}, {{root + L"/ok.txt", "ok"}});
  dispatcher_test::temp_folder t;
  const fs::path mirror = t.path / fs::path(g);
  dispatcher_test::write_file(mirror / "x" / "gone.txt", "gon");        // resumed, then refused
  dispatcher_test::write_file(mirror / "x" / "sub" / "old.bin", "old");  // no longer listed
  remote_results_copier::set_options(fast());
  EXPECT_EQ(copy_and_wait("127.0.0.1", failing.port(), t.path, g + L"/x"), remote_results_copier::kFilesFailed);
  EXPECT_EQ(dispatcher_test::read_file(t.path / "ok.txt"), "ok");
  EXPECT_FALSE(fs::exists(t.path / "gone.txt"));
  EXPECT_FALSE(fs::exists(t.path / "sub" / "old.bin"));  // not a result of this copy
  EXPECT_FALSE(fs::exists(mirror));                       // partial files and their folders
  EXPECT_EQ(failing.deletes(), 0);
  remote_results_copier::shutdown();
  const std::string log = log_text();
  EXPECT_NE(log.find("requesting file list " + platform::ToUtf8(g)), std::string::npos);
  EXPECT_EQ(log.find("copied " + platform::ToUtf8(g)), std::string::npos);
}

}  // namespace
