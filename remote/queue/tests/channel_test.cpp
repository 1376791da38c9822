// The program over its socket: commands and events with a scripted client and with raw socat,
// the private socket, a refused foreign user, exit codes and the end after the grace period.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstring>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "remote/queue/tests/calvora_process.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"
#include "remote/queue/run_info.h"

using namespace calvora;
using namespace calvora_test;

namespace {

std::string pstr(const std::wstring& s) {
  std::string out;
  put_pipe_string(out, s);
  return out;
}
std::string u32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string project(const fs::path& dir, const std::string& name) {
  fs::create_directories(dir / name);
  run_info r;
  r.port = 0;
  EXPECT_TRUE(write_run_info((dir / name).wstring(), r));
  return (dir / name).string();
}

TEST(Channel, CommandsAndEventsOverThePrivateSocket) {
  temp_dir t;
  calvora_process p(t.path, {"/serverid:chan1"});
  ASSERT_TRUE(p.listening());
  // The socket is the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(p.socket("chan1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(p.socket("chan1").parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  pipe_client events, c;
  ASSERT_TRUE(events.connect(p.socket("events_chan1")));
  ASSERT_TRUE(c.connect(p.socket("chan1")));
  ASSERT_EQ(events.call(0, ""), std::string(4, '\0'));  // registered for events
  const std::wstring q = L"q";
  const std::string f1 = project(t.path, "p1"), f10 = project(t.path, "p10");
  ASSERT_TRUE(c.send(8, pstr(q) + u32(0)));  // nothing starts: the folders stay waiting
  ASSERT_TRUE(c.send(3, pstr(q) + pstr(platform::FromUtf8(f1))));
  ASSERT_TRUE(c.send(3, pstr(q) + pstr(platform::FromUtf8(f10))));
  ASSERT_TRUE(c.send(3, pstr(q) + pstr(L"/no/such/folder")));
  auto e = events.next_event();
  ASSERT_TRUE(e);
  std::string expect = pstr(platform::FromUtf8(f1)) + u32(0);
  EXPECT_EQ(e->number, 1u);
  EXPECT_EQ(e->bytes, expect);
  std::string list;
  put_pipe_string_list(list, {platform::FromUtf8(f1), platform::FromUtf8(f10)});
  EXPECT_EQ(c.call(6, pstr(q)), list);
  EXPECT_EQ(c.call(1, ""), list);
  EXPECT_EQ(c.call(9, pstr(q)), u32(0));
  EXPECT_EQ(c.call(7, pstr(q) + std::string(16, '\0')), u32(0));
  // 7 without a GUID answers nothing; the next command is answered as usual.
  EXPECT_FALSE(c.call(7, pstr(q) + "short", std::chrono::milliseconds(300)));
  EXPECT_EQ(c.call(9, pstr(L"nope")), u32(0));
  // Whole components: removing p1 leaves p10.
  ASSERT_TRUE(c.send(4, pstr(q) + pstr(platform::FromUtf8(f1))));
  std::string rest;
  put_pipe_string_list(rest, {platform::FromUtf8(f10)});
  EXPECT_EQ(c.call(6, pstr(q)), rest);

  // Raw bytes with socat: command 9 for queue "q" after a maximum of 5.
  ASSERT_TRUE(c.send(8, pstr(q) + u32(5)));
  EXPECT_EQ(c.call(9, pstr(q)), u32(5));
  const std::string cmd = "printf '\\001\\000\\000\\000\\011\\000\\000\\000\\010\\000\\000\\000\\002\\000\\000\\000q\\000\\000\\000'"
                          " | socat -t 1 - UNIX-CONNECT:" + p.socket("chan1").string() + " | od -An -tu1";
  FILE* out = ::popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buf[256] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, out);
  ::pclose(out);
  std::string text(buf, n);
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  EXPECT_EQ(text.substr(text.find_first_not_of(' ')), "2   0   0   0   9   0   0   0   4   0   0   0   5   0   0   0");

  // A truncated frame and an oversized one end only that client.
  pipe_client bad;
  ASSERT_TRUE(bad.connect(p.socket("chan1")));
  const std::string oversized = u32(1) + u32(9) + u32(kMaxPipeBody + 1);
  ASSERT_EQ(::send(bad.fd(), oversized.data(), oversized.size(), MSG_NOSIGNAL), 12);
  char x;
  EXPECT_EQ(::recv(bad.fd(), &x, 1, 0), 0);
  EXPECT_EQ(c.call(9, pstr(q)), u32(5));

  // Command 2 ends the program with 1, without the log's closing line.
  ASSERT_TRUE(c.send(2, ""));
  EXPECT_EQ(p.wait_exit(), 1);
  const std::string log = p.log();
  EXPECT_NE(log.find("queue q created"), std::string::npos);
  EXPECT_NE(log.find("can't load info for project /no/such/folder"), std::string::npos);
  EXPECT_NE(log.find(f1 + " removed from queue"), std::string::npos);
  EXPECT_EQ(log.find(f10 + " removed from queue"), std::string::npos);
  EXPECT_EQ(log.find("\n} "), std::string::npos);
}

TEST(Channel, EndsAfterTheGracePeriodOnceIdle) {
  temp_dir t;
  calvora_process p(t.path, {"/serverid:idle1"});
  ASSERT_TRUE(p.listening());
  {
    pipe_client c;
    ASSERT_TRUE(c.connect(p.socket("idle1")));
    EXPECT_EQ(c.call(9, pstr(L"x")), u32(0));
    EXPECT_EQ(p.wait_exit(600), -1);  // a connected client keeps it alive
  }
  EXPECT_EQ(p.wait_exit(), 0);
  const std::string log = p.log();
  EXPECT_EQ(log.substr(0, 2), "{ ");
  EXPECT_NE(log.find("\r\n} "), std::string::npos);
  EXPECT_NE(log.find("\t["), std::string::npos);
  EXPECT_FALSE(fs::exists(p.socket("idle1")));
}

TEST(Channel, ExitCodes) {
  temp_dir t;
  {
    calvora_process p(t.path / "a", {"/serverid:"});
    EXPECT_EQ(p.wait_exit(), 1);
    EXPECT_NE(p.log().find("] /serverid: is not specified\r\n"), std::string::npos);
  }
  {
    calvora_process p(t.path / "b", {"/serverid:../../x"});
    EXPECT_EQ(p.wait_exit(), 1);  // a name that would leave the private folder
  }
  {
    // A program without its platform library beside it.
    fs::create_directories(t.path / "lonely");
    fs::copy_file(bin_dir() / "Calvora", t.path / "lonely" / "Calvora");
    calvora_process p(t.path / "c", {"/serverid:abc"}, {{"LD_LIBRARY_PATH", bin_dir().string()}},
                      t.path / "lonely" / "Calvora");
    EXPECT_EQ(p.wait_exit(), 2);
    EXPECT_NE(p.log().find("can't load "), std::string::npos);
    EXPECT_FALSE(fs::exists(p.socket("abc")));
  }
}

TEST(Channel, AClientOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  temp_dir t;
  ::setenv("XDG_RUNTIME_DIR", t.path.c_str(), 1);
  auto group = std::make_shared<transport_group>();
  std::atomic<int> handled{0};
  group->set_handler([&](std::uint32_t, const std::string&) -> std::optional<std::string> {
    ++handled;
    return std::string("ok");
  });
  pipe_server server("peer1", group);
  ASSERT_TRUE(server.start()) << server.error();
  // Open the file modes so that only the peer check stands between the other user and us.
  ::chmod(t.path.c_str(), 0711);
  ::chmod(server.path().parent_path().c_str(), 0711);
  ::chmod(server.path().c_str(), 0666);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    pipe_client c;
    if (!c.connect(server.path())) ::_exit(4);
    c.send(2, "");
    char x;
    ::_exit(::recv(c.fd(), &x, 1, 0) <= 0 ? 0 : 5);  // closed (or reset) without an answer
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(handled.load(), 0);
  EXPECT_EQ(server.refused(), 1);
  pipe_client me;
  ASSERT_TRUE(me.connect(server.path()));
  EXPECT_EQ(me.call(1, ""), "ok");
  server.stop();
  ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(Channel, AnUnsafeRuntimeFolderIsRefused) {
  temp_dir t;
  ::setenv("XDG_RUNTIME_DIR", t.path.c_str(), 1);
  fs::create_directories(t.path / "tarnwell-calvora");
  ::chmod((t.path / "tarnwell-calvora").c_str(), 0777);
  pipe_server server("x", std::make_shared<transport_group>());
  EXPECT_FALSE(server.start());
  EXPECT_NE(server.error().find("not a private folder"), std::string::npos);
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
