// Pieces of the dispatcher that need no socket: settings, command lines, request paths and
// masks, frame reassembly, the buffer pool, the journal and the internal queue's order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <type_traits>

#include "platform/registry/registry.h"
#include "platform/runtime/main_thread.h"
#include "platform/testgroup/virtual_slot.h"
#include "remote/dispatcher/buffer_pool.h"
#include "remote/dispatcher/command_line.h"
#include "remote/dispatcher/dispatcher.h"
#include "remote/dispatcher/file_buffer.h"
#include "remote/dispatcher/file_paths.h"
#include "remote/dispatcher/launch_queue.h"
#include "remote/dispatcher/mask_expression.h"
#include "remote/dispatcher/message_reader.h"
#include "remote/dispatcher/persistent_journal.h"
#include "remote/dispatcher/process_launcher.h"
#include "remote/dispatcher/processor.h"
#include "wire/connection.h"
#include "wire/message.h"
#include "wire/settings.h"
#include "wire/tests/dispatcher_fixture.h"

using namespace dispatcher_test;

TEST(Settings, WholeNumbersAndFlags) {
  struct row {
    const char* text;
    int expected;
  } rows[] = {{"+7", 7},
              {" 7", 5},
              {"7 ", 5},
              {"0x7", 5},
              {"7.0", 5},
              {"2147483648", 5},
              {"-2147483648", -2147483648},
              {"", 5},
              {"-", 5}};
  for (const auto& r : rows) {
    ::setenv("thread_count", r.text, 1);
    EXPECT_EQ(dispatcher_settings::thread_count(), r.expected) << r.text;
  }
  ::unsetenv("thread_count");
  EXPECT_EQ(dispatcher_settings::thread_count(), 5);
  ::setenv("buffers_per_connection", "-3", 1);
  EXPECT_EQ(dispatcher_settings::buffers_per_connection(), 1);
  ::unsetenv("buffers_per_connection");
  ::setenv("ignore_disc_space", "-1", 1);
  EXPECT_TRUE(dispatcher_settings::ignore_disc_space());
  ::setenv("ignore_disc_space", "yes", 1);
  EXPECT_FALSE(dispatcher_settings::ignore_disc_space());
  ::unsetenv("ignore_disc_space");
  EXPECT_EQ(dispatcher_settings::bind_address(), "127.0.0.1");
  // A connection that has not said who it is may not hold a descriptor for half an hour.
  EXPECT_LE(dispatcher_settings::handshake_timeout(), 30);
  EXPECT_GT(dispatcher_settings::handshake_timeout(), 0);
}

TEST(Settings, RegistryValueWhenTheEnvironmentHasNone) {
  temp_folder t;
  ::setenv("TARNWELL_REGISTRY_DIR", t.path.c_str(), 1);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, dispatcher_settings::kRegistryKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring v = L"4711";
  RegSetValueExW(key, L"link_timeout", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                 static_cast<DWORD>((v.size() + 1) * 2));
  RegCloseKey(key);
  ::unsetenv("link_timeout");
  EXPECT_EQ(dispatcher_settings::link_timeout(), 4711);
  ::setenv("link_timeout", "9", 1);
  EXPECT_EQ(dispatcher_settings::link_timeout(), 9);  // the environment wins
  ::unsetenv("link_timeout");
}

TEST(Settings, ClusterSettings) {
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  ::unsetenv("cluster_name");
  EXPECT_EQ(dispatcher_settings::cluster_name(), platform::FromUtf8(host));
  ::setenv("cluster_name", "", 1);
  EXPECT_EQ(dispatcher_settings::cluster_name(), L"");  // set but empty: empty, not the computer's name
  ::setenv("cluster_name", "head-1", 1);
  EXPECT_EQ(dispatcher_settings::cluster_name(), L"head-1");
  ::unsetenv("cluster_name");
  const std::pair<const char*, bool> flags[] = {{"-1", false}, {"0", false}, {"1", true}, {"7", true}, {"yes", false}};
  for (const auto& [text, expected] : flags) {
    ::setenv("cluster_set_user_name", text, 1);
    EXPECT_EQ(dispatcher_settings::cluster_set_user_name(), expected) << text;
  }
  ::unsetenv("cluster_set_user_name");
  EXPECT_FALSE(dispatcher_settings::cluster_set_user_name());
  ::setenv("cluster_user", "runner", 1);
  ::setenv("cluster_job_template", "Nightly", 1);
  EXPECT_EQ(dispatcher_settings::cluster_user(), L"runner");
  EXPECT_EQ(dispatcher_settings::cluster_job_template(), L"Nightly");
  ::unsetenv("cluster_user");
  ::unsetenv("cluster_job_template");
  EXPECT_EQ(dispatcher_settings::cluster_user(), L"");
  EXPECT_EQ(dispatcher_settings::cluster_job_template(), L"");
}

TEST(Settings, LinkPeriodIsTheSettingInSecondsAndNeverZeroOrLess) {
  const std::pair<int, long> cases[] = {{60, 60}, {1, 1}, {9, 9}, {3600, 3600}, {0, 60}, {-1, 60}, {-30, 60}};
  for (const auto& [setting, seconds] : cases)
    EXPECT_EQ(dispatcher::link_period(setting).count(), seconds) << setting;
}

TEST(Settings, NameReaderAnswersTheDispatcherSettingsAndTheSolverPathOnly) {
  temp_folder t;
  ::setenv("TARNWELL_REGISTRY_DIR", t.path.c_str(), 1);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, dispatcher_settings::kRegistryKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const auto store = [&](const wchar_t* name, const std::wstring& v) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * 2));
  };
  store(L"cluster_user", L"DOMAIN\\runner");
  store(L"cluster_job_template", L"Nightly");
  store(L"max_log_size", L"7");
  store(L"Tarnwell 2026_0", L"/opt/solver/oxusolver");
  store(L"service_client_secret", L"s3cr3t");
  store(L"SECRET_TOKEN", L"abc");
  RegCloseKey(key);
  ::setenv("DispatcherProxyHostname", "proxy.local", 1);
  ::setenv("run_mode", "3", 1);
  ::setenv("PATH_TO_NOTHING", "x", 1);
  ::unsetenv("cluster_name");
  struct row {
    const wchar_t* name;
    const wchar_t* expected;
  } rows[] = {{L"cluster_user", L"DOMAIN\\runner"},
              {L"cluster_job_template", L"Nightly"},
              {L"max_log_size", L"7"},
              {L"DispatcherProxyHostname", L"proxy.local"},
              {L"run_mode", L"3"},
              {L"cluster_name", L""},  // unset: empty, not the default
              {L"Tarnwell 2026_0", L"/opt/solver/oxusolver"},
              {L"service_client_secret", L""},
              {L"SECRET_TOKEN", L""},
              {L"PATH_TO_NOTHING", L""},
              {L"PATH", L""},
              {L"", L""}};
  for (const auto& r : rows)
    EXPECT_EQ(dispatcher_settings::read_string_by_name(r.name), r.expected) << platform::ToUtf8(r.name);
  ::unsetenv("DispatcherProxyHostname");
  ::unsetenv("run_mode");
  ::unsetenv("PATH_TO_NOTHING");
  ::unsetenv("TARNWELL_REGISTRY_DIR");
}

TEST(Settings, CoreLimitsDefaultToTheMachinesThreadsAndTheLongPathIsThePath) {
  ::unsetenv("max_calc_cores");
  ::unsetenv("total_cores");
  const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  EXPECT_EQ(CZNQ_Utils::get_max_num_threads(), threads);
  EXPECT_EQ(dispatcher_settings::machine_threads(), threads);
  EXPECT_EQ(dispatcher_settings::max_calc_cores(), threads);
  EXPECT_EQ(dispatcher_settings::total_cores(), threads);
  ::setenv("total_cores", "2", 1);
  EXPECT_EQ(dispatcher_settings::total_cores(), 2);
  ::unsetenv("total_cores");
  for (const wchar_t* p : {L"/srv/results", L"//share/x", L"\\\\?\\C:\\r", L"a"})
    EXPECT_EQ(dispatcher_settings::to_long_path(p), p);
}

TEST(Settings, TheResultsFolderIsHandedOutAsSetWhenItIsAnExistingAbsoluteFolder) {
  temp_folder t;
  std::filesystem::create_directories(t.path / "real");
  std::filesystem::create_symlink(t.path / "real", t.path / "link");
  std::ofstream(t.path / "plain.txt") << "x";
  std::error_code ec;
  std::string temp = std::filesystem::temp_directory_path(ec).string();
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  const std::string base = t.path.string();
  struct row {
    std::string value;
    std::string expected;
  } rows[] = {
      {base + "/real", base + "/real"},
      {base + "/link", base + "/link"},  // a link is kept as named
      {base + "/real/../real", base + "/real/../real"},
      {base + "/real//", base + "/real"},  // only the trailing separators go
      {base + "\\real", base + "/real"},
      {base + "/missing", temp},
      {base + "/plain.txt", temp},  // a file holds no results
      {"real", temp},               // relative
  };
  for (const row& r : rows) {
    ::setenv("PathForStandAloneResults", r.value.c_str(), 1);
    EXPECT_EQ(dispatcher_settings::results_folder(), r.expected) << r.value;
  }
  ::setenv("PathForStandAloneResults", (base + "/plain.txt").c_str(), 1);
  EXPECT_NE(dispatcher_settings::results_folder_problem().find("is not a folder"), std::string::npos);
  ::unsetenv("PathForStandAloneResults");
}

TEST(CommandLine, RewriteAndProcessorCount) {
  EXPECT_EQ(rewrite_solver_command_line(L"s /host:a /x", L"bob", L""), L"s /host:a /x /user:'bob'");
  EXPECT_EQ(rewrite_solver_command_line(L"s  /host:a /x", L"bob", L"p"), L"s /host:p /x /user:'bob'");
  EXPECT_EQ(rewrite_solver_command_line(L"s /host:p /x", L"", L"p"), L"s /host:p /x /user:''");
  EXPECT_EQ(rewrite_solver_command_line(L"/host:a s", L"n", L"p"), L"/host:a s /host:p /user:'n'");
  EXPECT_EQ(rewrite_solver_command_line(L"s /host: x", L"n", L"p"), L"s /host: x /host:p /user:'n'");
  EXPECT_EQ(processor_count(L"s /processors:8", 16), 8);
  EXPECT_EQ(processor_count(L"s /processors:32", 16), 16);
  EXPECT_EQ(processor_count(L"s /processors:0", 16), 16);
  EXPECT_EQ(processor_count(L"s /processors:x", 16), 16);
  EXPECT_EQ(processor_count(L"s /PROCESSORS:4", 16), 16);
  EXPECT_EQ(processor_count(L"s /processors:99999999999999999999", 16), 16);
}

TEST(CommandLine, SplitsIntoArgumentsWithoutAShell) {
  EXPECT_EQ(split_command_line("solver /a:\"b c\" /user:'x y' ;rm -rf"),
            (std::vector<std::string>{"solver", "/a:b c", "/user:'x y'", ";rm", "-rf"}));
}

TEST(RequestPaths, RefusedAndNormalised) {
  struct row {
    const wchar_t* text;
    const char* expected;  // nullptr: refused
  } rows[] = {{L"sub", "sub"},
              {L"sub\\a/b", "sub/a/b"},
              {L"./a//b/", "a/b"},
              {L"", ""},
              {L"..", nullptr},
              {L"a/../b", nullptr},
              {L"..\\other", nullptr},
              {L"/etc/passwd", nullptr},
              {L"\\\\server\\x", nullptr},
              {L"C:\\x", nullptr},
              {L"a:b", nullptr}};
  for (const auto& r : rows) {
    auto got = normalize_request_path(r.text);
    if (!r.expected) {
      EXPECT_FALSE(got) << platform::ToUtf8(r.text);
    } else {
      ASSERT_TRUE(got) << platform::ToUtf8(r.text);
      EXPECT_EQ(*got, r.expected);
    }
  }
}

TEST(RequestPaths, SymbolicLinksCannotLeaveTheFolder) {
  temp_folder t;
  std::filesystem::create_directories(t.path / "root/in");
  write_file(t.path / "outside.txt", "secret");
  write_file(t.path / "root/in/f.txt", "ok");
  std::filesystem::create_symlink(t.path / "outside.txt", t.path / "root/escape");
  std::filesystem::create_symlink("in/f.txt", t.path / "root/inside");
  const int root = ::open((t.path / "root").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_LT(open_beneath(root, "escape", O_RDONLY), 0);
  const int fd = open_beneath(root, "inside", O_RDONLY);
  EXPECT_GE(fd, 0);
  ::close(fd);
  std::string name;
  std::filesystem::create_symlink(t.path, t.path / "root/up");
  EXPECT_LT(create_parent_beneath(root, "up/x/file", name), 0);
  ::close(root);
}

TEST(RequestPaths, TheCleanerRemovesTreesDeeperThanTheDescriptorLimit) {
  temp_folder t;
  std::filesystem::create_directories(t.path / "root");
  const int root = ::open((t.path / "root").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  // 3000 levels, with a file and a side folder at some of them; made through descriptors,
  // as the full path is longer than a path may be.
  int dir = ::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::mkdirat(dir, "deep", 0755), 0);
  for (int level = 0; level < 3000; ++level) {
    const int next = ::openat(dir, level == 0 ? "deep" : "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0) << level;
    ::close(dir);
    dir = next;
    ASSERT_EQ(::mkdirat(dir, "d", 0755), 0);
    if (level % 500 == 0) {
      ASSERT_EQ(::mkdirat(dir, "side", 0755), 0);
      ::close(::openat(dir, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
  }
  ::close(dir);
  // With few descriptors to spare, a walk that holds one per level cannot finish.
  rlimit old{};
  ::getrlimit(RLIMIT_NOFILE, &old);
  rlimit low = old;
  low.rlim_cur = 64;
  ::setrlimit(RLIMIT_NOFILE, &low);
  const bool removed = remove_tree_beneath(root, "deep");
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(std::filesystem::exists(t.path / "root/deep"));
  ::close(root);
}

TEST(Connections, InterfaceSlotsInTheirFixedOrder) {
  // connection: name, write, write_buffer, post_message, start, set_controller, set_peer,
  // peer, close, the destructor's two entries, then send_file and resume_read.
  using tarnwell_test::VirtualSlot;
  const int base = VirtualSlot(&connection::name);
  const std::pair<int, int> slots[] = {
      {VirtualSlot(&connection::write), 1},          {VirtualSlot(&connection::write_buffer), 2},
      {VirtualSlot(&connection::post_message), 3},   {VirtualSlot(&connection::start), 4},
      {VirtualSlot(&connection::set_controller), 5}, {VirtualSlot(&connection::set_peer), 6},
      {VirtualSlot(&connection::peer), 7},           {VirtualSlot(&connection::close), 8},
      {VirtualSlot(&connection::send_file), 11},     {VirtualSlot(&connection::resume_read), 12}};
  for (std::size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i].first - base, slots[i].second) << i;
  // The holders and the controller: their operations first, the destructor last (the slot
  // reader counts from after a leading destructor, so the first two entries read -2 and -1).
  EXPECT_EQ(VirtualSlot(&controller::on_closed), -2);
  EXPECT_EQ(VirtualSlot(&connection_storage::add_remote_connection), -2);
  EXPECT_EQ(VirtualSlot(&connection_storage::add_solver_connection), -1);
  EXPECT_EQ(VirtualSlot(&connection_storage::set_control_connection), 0);
  EXPECT_EQ(VirtualSlot(&connection_storage::link_connections), 1);
}

TEST(Launcher, InterfaceSlotsInTheirFixedOrder) {
  // launch, start, terminate, suspend, resume, the destructor's two entries, then the
  // launcher's own questions.
  using tarnwell_test::VirtualSlot;
  const int base = VirtualSlot(&client_launcher::launch);
  const std::pair<int, int> slots[] = {
      {VirtualSlot(&client_launcher::start), 1},      {VirtualSlot(&client_launcher::terminate), 2},
      {VirtualSlot(&client_launcher::suspend), 3},    {VirtualSlot(&client_launcher::resume), 4},
      {VirtualSlot(&client_launcher::knows), 7},      {VirtualSlot(&client_launcher::recorded_at_start), 8},
      {VirtualSlot(&client_launcher::can_launch), 9}, {VirtualSlot(&client_launcher::launch_refusal), 10},
      {VirtualSlot(&client_launcher::stop), 11}};
  for (std::size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i].first - base, slots[i].second) << i;
}

namespace {

namespace msg = ZNQCoreMessageUtils;

// A message class derives from the base instantiated on itself; the base is abstract, and its
// table holds `serialize` in the first entry with the destructor's two entries after it (the
// slot reader counts from after a leading destructor, so the first entry reads -2). The class
// adds no virtual of its own ahead of it.
template <class T>
void ExpectMessageClass(const char* name) {
  using Base = msg::BasicDispatcherMessage<T>;
  EXPECT_TRUE((std::is_base_of_v<Base, T>)) << name;
  EXPECT_TRUE(std::is_abstract_v<Base>) << name;
  EXPECT_TRUE(std::has_virtual_destructor_v<Base>) << name;
  EXPECT_EQ(tarnwell_test::VirtualSlot(&Base::serialize), -2) << name;
  bool (T::*own)(CZNQBasicArchive&) = &T::serialize;
  EXPECT_EQ(tarnwell_test::VirtualSlot(own), -2) << name;
}

template <class... T>
void ExpectMessageClasses(std::initializer_list<const char*> names) {
  auto name = names.begin();
  (ExpectMessageClass<T>(*name++), ...);
}

}  // namespace

TEST(Messages, EveryClassDerivesFromItsBaseWithSerializeFirstThenTheDestructor) {
  ExpectMessageClasses<msg::dispatcher_client_info, msg::DispatcherCreateNew, msg::DispatcherConnectToExisting,
                       msg::DispatcherResult, msg::guid_message, msg::text_request, msg::SolverConnectToServer,
                       msg::DispatcherRemoteFilePath, msg::DispatcherCopyFile, msg::DispatcherFileList,
                       msg::DispatcherSystemInfo, msg::DispatcherRunMode, msg::DispatcherSchedulerStdOut,
                       msg::DispatcherStopClient, msg::DispatcherFileSize, msg::DispatcherRecursiveFileList,
                       msg::DispatcherGetFilePart, msg::dispatcher_task_list, msg::DispatcherQueueRearrange>(
      {"dispatcher_client_info", "DispatcherCreateNew", "DispatcherConnectToExisting", "DispatcherResult",
       "guid_message", "text_request", "SolverConnectToServer", "DispatcherRemoteFilePath", "DispatcherCopyFile",
       "DispatcherFileList", "DispatcherSystemInfo", "DispatcherRunMode", "DispatcherSchedulerStdOut",
       "DispatcherStopClient", "DispatcherFileSize", "DispatcherRecursiveFileList", "DispatcherGetFilePart",
       "dispatcher_task_list", "DispatcherQueueRearrange"});
  // The family names are the class of their body; the service greeting is a connect message.
  EXPECT_TRUE((std::is_same_v<msg::DispatcherCreateNew_t<47>, msg::DispatcherCreateNew>));
  EXPECT_TRUE((std::is_same_v<msg::dispatcher_transfer_guid<52>, msg::guid_message>));
  EXPECT_TRUE((std::is_same_v<msg::DispatcherTasks<67>, msg::dispatcher_task_list>));
  EXPECT_TRUE((std::is_base_of_v<msg::BasicDispatcherMessage<msg::DispatcherConnectToExisting>,
                                 msg::DispatcherConnectToService>));
}

TEST(Messages, ThroughTheBaseTheClassesOwnSerializeCarriesTheBodyBothWays) {
  // Built from its fields in order, the later fields at their defaults.
  msg::DispatcherFileList list{0, {{L"a.txt", 5}, {L"b", 0}}};
  std::unique_ptr<msg::BasicDispatcherMessage<msg::DispatcherFileList>> held(new msg::DispatcherFileList(list));
  CZNQOArchive out;
  ASSERT_TRUE(held->serialize(out));
  message_ptr frame = make_frame(36, list);
  ASSERT_EQ(out.bytes(), std::vector<char>(frame->archive().data(), frame->archive().data() + frame->archive().size()));

  msg::DispatcherFileList back;
  msg::BasicDispatcherMessage<msg::DispatcherFileList>& base = back;
  CZNQIArchive in(out.data(), out.size());
  ASSERT_TRUE(base.serialize(in));
  EXPECT_EQ(back.result, 0);
  ASSERT_EQ(back.files.size(), 2u);
  EXPECT_EQ(back.files[0].name, L"a.txt");
  EXPECT_EQ(back.files[0].size, 5u);
  EXPECT_EQ(in.remaining(), 0u);

  const msg::DispatcherSystemInfo info{0, 1024};
  EXPECT_EQ(info.cores, 0);
  EXPECT_FALSE(info.flag);
  const msg::DispatcherResult preset;
  EXPECT_EQ(preset.result, 3);
  held.reset();  // the deleting destructor of the class, through the base
}

namespace {

// The leading int32 of a class as built, and as left by a frame without a body.
template <class T>
std::pair<std::int32_t, std::int32_t> leading_result() {
  T built;
  T read;
  message_ptr empty = create_dispatcher_message(dispatcher_message_tag(), 0);
  EXPECT_TRUE(read_body(*empty, read));
  return {built.result, read.result};
}

}  // namespace

TEST(Messages, OnlyGetFileGetFilePartResultAndFileListStartAtThree) {
  struct row {
    const char* name;
    std::pair<std::int32_t, std::int32_t> got;
    std::int32_t expected;
  } rows[] = {
      {"DispatcherGetFile (34)", leading_result<msg::DispatcherGetFile>(), 3},
      {"DispatcherRemoteFilePath (32, one type with 34)", leading_result<msg::DispatcherRemoteFilePath>(), 3},
      {"DispatcherGetFilePart (61)", leading_result<msg::DispatcherGetFilePart>(), 3},
      {"DispatcherResult (30)", leading_result<msg::DispatcherResult>(), 3},
      {"DispatcherFileList (36)", leading_result<msg::DispatcherFileList>(), 3},
      {"DispatcherSystemInfo (39)", leading_result<msg::DispatcherSystemInfo>(), 0},
      {"DispatcherRunMode (46)", leading_result<msg::DispatcherRunMode>(), 0},
      {"DispatcherSchedulerStdOut (48)", leading_result<msg::DispatcherSchedulerStdOut>(), 0},
      {"DispatcherFileSize (55)", leading_result<msg::DispatcherFileSize>(), 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(r.got.first, r.expected) << r.name;
    EXPECT_EQ(r.got.second, r.expected) << r.name << " without a body";
  }
}

TEST(Messages, TolerantReadingGoesOnWithTheFieldAfterOneThatCannotBeRead) {
  // A record whose name announces more text than the body holds: the name keeps its default and
  // the fields after its count are read in turn.
  const GUID client = platform::GuidFromString(L"{01234567-89AB-CDEF-0123-456789ABCDEF}").value();
  CZNQOArchive out;
  GUID g = client;
  std::int32_t bad_count = 0x7FFFFFFF, empty_info = 0, cores = 5, reserved = 9;
  out.serialize(g);
  out.serialize(bad_count);
  out.serialize(empty_info);
  out.serialize(cores);
  out.serialize(reserved);
  msg::dispatcher_client_info info{{}, L"keep", L"keep too", 1, 1};
  CZNQIArchive in(out.data(), out.size());
  ASSERT_TRUE(info.serialize(in));
  EXPECT_EQ(info.client, client);
  EXPECT_EQ(info.name, L"keep");
  EXPECT_EQ(info.info, L"");
  EXPECT_EQ(info.cores, 5);
  EXPECT_EQ(info.reserved, 9);

  // The connect message likewise: its second text is read after a first that cannot be.
  CZNQOArchive conn;
  GUID g2 = client;
  std::wstring second = L"x";
  conn.serialize(g2);
  conn.serialize(bad_count);
  conn.serialize(second);
  msg::DispatcherConnectToExisting m;
  CZNQIArchive cin(conn.data(), conn.size());
  ASSERT_TRUE(m.serialize(cin));
  EXPECT_EQ(m.client, client);
  EXPECT_EQ(m.first, L"");
  EXPECT_EQ(m.second, L"x");

  // Without the GUID nothing is accepted.
  msg::dispatcher_client_info none;
  CZNQIArchive short_in(out.data(), 15);
  EXPECT_FALSE(none.serialize(short_in));
}

TEST(Launcher, StartTimeOfAProcessThatEndsWhileItIsRead) {
  const std::string full =
      "4242 (solver (x) y) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 10";
  struct row {
    std::string text;
    std::uint64_t expected;
  } rows[] = {{full, 987654},
              {"", 0},
              {"4242 (solver)", 0},
              {"4242 (solver) ", 0},
              {"4242 (solver) S 1 4242", 0},
              {"4242 (solver) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 x", 0},
              {"4242 (solver) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 99999999999999999999999", 0}};
  for (const auto& r : rows) EXPECT_EQ(start_time_from_stat(r.text), r.expected) << r.text;
  EXPECT_GT(process_start_time(::getpid()), 0u);
  EXPECT_EQ(process_start_time(0), 0u);
}

// Sockets are spread over contexts of one thread each, apart from the shared context's pool,
// and stop() ends every thread.
TEST(Processor, EachConnectionContextRunsOnAThreadOfItsOwn) {
  processor p(2);
  ASSERT_EQ(p.connection_contexts(), 3u);
  std::mutex m;
  std::map<boost::asio::io_context*, std::set<std::thread::id>> ran;
  std::set<std::thread::id> shared;
  constexpr int kRounds = 4, kShared = 32;
  std::latch done(static_cast<std::ptrdiff_t>(3 * kRounds + kShared));
  for (int i = 0; i < 3 * kRounds; ++i) {
    boost::asio::io_context* c = &p.connection_io();
    boost::asio::post(*c, [&, c] {
      std::lock_guard lock(m);
      ran[c].insert(std::this_thread::get_id());
      done.count_down();
    });
  }
  for (int i = 0; i < kShared; ++i)
    boost::asio::post(p.io(), [&] {
      std::lock_guard lock(m);
      shared.insert(std::this_thread::get_id());
      done.count_down();
    });
  std::thread runner([&] { p.run(); });
  done.wait();
  p.stop();
  runner.join();
  ASSERT_EQ(ran.size(), 3u) << "the contexts are handed out in turn";
  std::set<std::thread::id> own;
  for (const auto& [context, threads] : ran) {
    ASSERT_EQ(threads.size(), 1u);
    own.insert(*threads.begin());
  }
  EXPECT_EQ(own.size(), 3u);
  for (const auto& id : shared) EXPECT_EQ(own.count(id), 0u) << "a shared thread ran a connection context";
}

TEST(Masks, RegularExpressionsMatchWholeNamesCaseBlind) {
  struct row {
    const wchar_t* mask;
    const wchar_t* name;
    bool match;
  } rows[] = {
      {L".*", L"anything.dat", true},
      {L".*", L"", true},
      {L".*\\.txt", L"a.TXT", true},
      {L".*\\.txt", L"a.txt.bak", false},
      {L".*\\.log", L"solver.log", true},
      {L"solver(_\\d+)?\\.(log|out)", L"Solver_12.OUT", true},
      {L"solver(_\\d+)?\\.(log|out)", L"solver_.log", false},
      {L"r.sult[0-9]\\..*", L"result7.dat", true},
      {L"[^a].*", L"abc", false},
      {L"[^a].*", L"bbc", true},
      {L"a{2,3}", L"aaa", true},
      {L"a{2,3}", L"aaaa", false},
      {L"^ab$", L"ab", true},
      {L"ab", L"xab", false},
      {L"\\w+\\s\\w+", L"two words", true},
      {L"(?:x|y)*z", L"xyxz", true},
  };
  for (const auto& r : rows) {
    mask_expression e;
    ASSERT_TRUE(e.compile(r.mask)) << platform::ToUtf8(r.mask);
    EXPECT_EQ(e.matches(r.name), r.match) << platform::ToUtf8(r.mask) << " / " << platform::ToUtf8(r.name);
  }
  // Invalid, back-tracking-only and oversized expressions are refused.
  for (const std::wstring& bad :
       {std::wstring(L"[abc"), std::wstring(L"*.txt"), std::wstring(L"(a"), std::wstring(L"a)"),
        std::wstring(L"(a)\\1"), std::wstring(L"(?=a)a"), std::wstring(L"\\bword"), std::wstring(300, L'a'),
        std::wstring(L"((a{1000}){1000}){1000}"),
        std::wstring(L"(((((){1000}){1000}){1000}){1000}){1000}")}) {
    mask_expression e;
    EXPECT_FALSE(e.compile(bad)) << platform::ToUtf8(bad);
    EXPECT_FALSE(e.matches(L"a"));
  }
}

TEST(Masks, HostileExpressionsFinishAtOnce) {
  // Patterns that take a back-tracking matcher exponential time against a long name.
  const std::wstring name = std::wstring(255, L'a');
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::wstring& hostile :
       {std::wstring(L"(a+)+b"), std::wstring(L"(a|a)*b"), std::wstring(L"(a*)*b"),
        std::wstring(L"(.*a){20}b"), std::wstring(L"(a?){25}a{25}b")}) {
    mask_expression e;
    ASSERT_TRUE(e.compile(hostile)) << platform::ToUtf8(hostile);
    EXPECT_FALSE(e.matches(name));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

namespace {
std::string frame_bytes(const GUID& tag, int id, const std::string& body) {
  CMessage m;
  m.set_tag(tag);
  m.set_id(id);
  m.set_size(static_cast<std::uint32_t>(body.size()));
  return std::string(reinterpret_cast<const char*>(m.header()), 24) + body;
}
}  // namespace

TEST(MessageReader, ReassemblesFramesFromAnyChunking) {
  std::string stream;
  std::vector<std::string> bodies = {"", "x", std::string(5000, 'b'), "tail"};
  for (std::size_t i = 0; i < bodies.size(); ++i)
    stream += frame_bytes(dispatcher_message_tag(), 40 + int(i), bodies[i]);
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    message_reader r;
    std::vector<std::string> got;
    std::size_t pos = 0;
    while (pos < stream.size()) {
      const std::size_t n = std::min<std::size_t>(stream.size() - pos, 1 + rng() % 40);
      r.data_received(stream.data() + pos, n);
      pos += n;
      while (r.state() == message_reader::message_ready) {
        got.emplace_back(r.message()->body().begin(), r.message()->body().end());
        r.next_message();
      }
    }
    ASSERT_FALSE(r.error());
    ASSERT_EQ(got, bodies);
  }
}

TEST(MessageReader, BadTagOrSizeSetsBadMessage) {
  message_reader r;
  CMessage m;
  m.set_tag(dispatcher_message_tag());
  m.set_size(0x100000);
  r.data_received(reinterpret_cast<const char*>(m.header()), 24);
  EXPECT_EQ(r.error(), make_error_code(boost::system::errc::bad_message));
  message_reader r2;
  const std::string other = frame_bytes(new_guid(), 1, "");
  r2.data_received(other.data(), other.size());
  EXPECT_TRUE(r2.error());
}

TEST(BufferPool, ExhaustionLogsAndReturnedBufferGoesToTheOldestWaiter) {
  boost::asio::io_context io;
  auto pool = boost::make_shared<buffer>(64, 2, io);
  boost::shared_ptr<char> a, b, c;
  ASSERT_TRUE(pool->get(a));
  ASSERT_TRUE(pool->get(b));
  EXPECT_FALSE(pool->get(c));
  struct waiter : buffer_waiter {
    std::vector<char*>* seen;
    bool on_buffer(const boost::shared_ptr<char>& p) override {
      seen->push_back(p.get());
      return true;
    }
  };
  std::vector<char*> seen;
  auto w = boost::make_shared<waiter>();
  w->seen = &seen;
  pool->add_waiter(w);
  char* first = a.get();
  a.reset();
  io.run();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], first);
  EXPECT_EQ(pool->free_count(), 1u);
}

TEST(Journal, TornAndForeignFilesAreSetAsideAndAStaleLogIsNotReplayed) {
  temp_folder t;
  {
    persistent_journal j(t.path.string(), "store", 1);
    std::vector<journal_record> recs;
    std::vector<journal_change> changes;
    EXPECT_TRUE(j.load(recs, changes));
    j.rewrite({});
    for (char c = 'a'; c <= 'c'; ++c)
      j.log_change(
          0, {c}, [] { return std::vector<journal_record>{}; }, false);
  }
  const std::string stale = read_file(t.path / "store.log");
  // A torn last entry: the two before it survive, the file is kept aside.
  const auto log = t.path / "store.log";
  std::filesystem::resize_file(log, std::filesystem::file_size(log) - 1);
  {
    persistent_journal j(t.path.string(), "store", 1);
    std::vector<journal_record> recs;
    std::vector<journal_change> changes;
    EXPECT_FALSE(j.load(recs, changes));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].payload, journal_record{'b'});
    bool aside = false;
    for (auto& e : std::filesystem::directory_iterator(t.path))
      aside = aside || e.path().filename().string().rfind("store.log.bad-", 0) == 0;
    EXPECT_TRUE(aside);
    j.rewrite({{'a'}, {'b'}});
  }
  // A log of an older generation beside a newer dump (a crash between the two) is ignored.
  write_file(t.path / "store.log", stale);
  {
    persistent_journal j(t.path.string(), "store", 1);
    std::vector<journal_record> recs;
    std::vector<journal_change> changes;
    EXPECT_TRUE(j.load(recs, changes));
    EXPECT_EQ(recs.size(), 2u);
    EXPECT_TRUE(changes.empty());
  }
}

TEST(Journal, ALogKilledBeforeItsHeaderIsRemovedNotSetAside) {
  for (const std::string& torn : {std::string(), std::string("TWJL"), std::string("TWJLOG1\n\1\0")}) {
    temp_folder t;
    {
      persistent_journal j(t.path.string(), "store", 1);
      std::vector<journal_record> recs;
      std::vector<journal_change> changes;
      j.load(recs, changes);
      j.rewrite({{'a'}});
    }
    write_file(t.path / "store.log", torn);
    persistent_journal j(t.path.string(), "store", 1);
    std::vector<journal_record> recs;
    std::vector<journal_change> changes;
    EXPECT_TRUE(j.load(recs, changes));
    EXPECT_EQ(recs, (std::vector<journal_record>{{'a'}}));
    EXPECT_TRUE(changes.empty());
    for (auto& e : std::filesystem::directory_iterator(t.path))
      EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
    EXPECT_FALSE(std::filesystem::exists(t.path / "store.log"));
  }
}

TEST(Journal, LogPastItsLimitIsFoldedIntoADump) {
  temp_folder t;
  persistent_journal j(t.path.string(), "q", 0);  // limit 0: every second change compacts
  std::vector<journal_record> recs, now;
  std::vector<journal_change> changes;
  j.load(recs, changes);
  j.rewrite({});
  for (int i = 0; i < 5; ++i) {
    now.push_back({static_cast<char>('0' + i)});
    j.log_change(
        0, now.back(), [&] { return now; }, false);
  }
  persistent_journal k(t.path.string(), "q", 0);
  recs.clear();
  changes.clear();
  k.load(recs, changes);
  std::vector<journal_record> all = recs;
  for (auto& c : changes) all.push_back(c.payload);
  EXPECT_EQ(all, now);
}

TEST(InternalQueue, OrderCoresAndRestart) {
  temp_folder t;
  auto make = [](int cores, const char* name) {
    client_launch_data d;
    d.client = new_guid();
    d.cores = cores;
    d.name = platform::FromUtf8(name);
    return d;
  };
  auto a = make(2, "a"), b = make(2, "b"), c = make(2, "c"), huge = make(3, "huge");
  std::vector<std::string> started;
  {
    launch_queue_internal q(t.path.string(), 2, 1);
    q.set_callbacks(
        [&](const client_launch_data& d, const connection_ptr&, const std::function<void()>& committed) {
          started.push_back(platform::ToUtf8(d.name));
          committed();
        },
        {});
    EXPECT_EQ(q.push(huge), launch_queue::refused);
    EXPECT_EQ(q.push(a), launch_queue::start_now);
    EXPECT_EQ(q.push(b), launch_queue::queued);
    EXPECT_EQ(q.push(c), launch_queue::queued);
    EXPECT_EQ(q.push(c), launch_queue::queued);
    EXPECT_EQ(q.size(), 2u);
    EXPECT_TRUE(q.rearrange(c.client, b.client));
    EXPECT_FALSE(q.rearrange(huge.client, b.client));
    q.release_cores(2);
    EXPECT_EQ(started, std::vector<std::string>{"c"});
  }
  // The restart keeps the waiting launch and the moved order.
  launch_queue_internal q(t.path.string(), 2, 1);
  q.set_callbacks([&](const client_launch_data& d, const connection_ptr&,
                      const std::function<void()>&) { started.push_back(platform::ToUtf8(d.name)); },
                  {});
  EXPECT_TRUE(q.contains(b.client));
  EXPECT_FALSE(q.contains(c.client));
  q.release_cores(0);
  EXPECT_EQ(started, (std::vector<std::string>{"c", "b"}));
}

// An upload's writer: an early stop keeps the bytes received under the target's name; a write
// that fails (here the file-size limit stands for a full disk) removes the file and asks for its
// folder's removal, once.
TEST(FileBuffer, APartIsOpenOnlyWhenItLiesInsideTheFile) {
  temp_folder t;
  const std::string path = (t.path / "part.bin").string();
  std::ofstream(path, std::ios::binary) << std::string(200, 'x');
  struct row {
    std::uint64_t length, offset;
    bool open;
  } rows[] = {{100, 100, true}, {101, 100, false}, {200, 0, true},    {200, 1, false},
              {0, 200, true},   {0, 201, false},   {1, ~0ull, false}, {~0ull, 1, false}};
  for (const auto& r : rows) {
    auto f = file_buffer::open_file_part(::open(path.c_str(), O_RDONLY | O_CLOEXEC), r.length, r.offset);
    EXPECT_EQ(f->is_open(), r.open) << r.length << " at " << r.offset;
    if (!r.open) continue;
    EXPECT_EQ(f->position(), r.offset);
    EXPECT_EQ(f->end_offset(), r.offset + r.length);
  }
}

TEST(FileWriter, AnEarlyStopKeepsItsBytesAndAFailedWriteTakesTheFileAndItsFolder) {
  char pattern[] = "/tmp/tw-writer-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  auto folder_fd = [&] { return ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
  {
    file_writer w(folder_fd(), "part.bin", root + "/part.bin", 10, false);
    EXPECT_TRUE(w.write("abc", 3));
  }
  std::ifstream part(root + "/part.bin");
  std::string kept((std::istreambuf_iterator<char>(part)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "abc");

  int cleanups = 0;
  {
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    file_writer w(folder_fd(), "full.bin", root + "/full.bin", 100, false);
    w.set_folder_cleanup([&] { ++cleanups; });
    struct rlimit tiny = saved;
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    const bool written = w.write(std::string(100, 'x').data(), 100);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
  }
  EXPECT_EQ(cleanups, 1);
  EXPECT_FALSE(std::filesystem::exists(root + "/full.bin"));
  for (const auto& e : std::filesystem::directory_iterator(root))
    EXPECT_EQ(e.path().filename().string().find(".full.bin.upload-"), std::string::npos) << e.path();
  std::filesystem::remove_all(root);
}
