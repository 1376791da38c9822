// The core's link to a real dispatcher process on a loopback port: its figures, its refusal,
// a port where nothing listens, a port that accepts and never answers, and folder checks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "standin/dispatcher_link.h"
#include "standin/tests/test_env.h"
#include "wire/tests/dispatcher_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using dispatcher_test::dispatcher_process;
using dispatcher_test::temp_folder;

/// Sets an environment variable for the test's life, restoring the previous value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// A loopback socket bound to a free port; listening (accepting nothing) when asked.
struct LoopbackSocket {
  int fd = -1;
  int port = 0;
  explicit LoopbackSocket(bool listen) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), n);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    if (listen) ::listen(fd, 8);
  }
  ~LoopbackSocket() { ::close(fd); }
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uint64_t PhysicalMemory() {
  return static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
         static_cast<std::uint64_t>(::sysconf(_SC_PAGE_SIZE));
}

TEST(DispatcherLink, FiguresComeFromTheDispatchersSettings) {
  temp_folder results;
  struct Case {
    std::string run_mode;
    std::string max_cores;
  };
  for (const Case& c : {Case{"0", "4096"}, Case{"3", "777"}}) {
    SCOPED_TRACE("run mode " + c.run_mode);
    dispatcher_process d(results.path, {{"run_mode", c.run_mode}, {"max_calc_cores", c.max_cores}});
    ASSERT_GT(d.port(), 0);
    standin_test::Env env;
    auto computer = env.core->ConnectDispatcher("127.0.0.1", d.port());
    ASSERT_TRUE(computer);
    std::wstring error = L"untouched";
    EXPECT_FALSE(computer->GetError(error));
    EXPECT_EQ(error, L"untouched");
    EXPECT_EQ(computer->RunMode(), std::stoi(c.run_mode));
    // The larger of the configured cores and the machine's threads: the configured ones here.
    EXPECT_EQ(computer->Cores(), std::stoi(c.max_cores));
    EXPECT_EQ(computer->MemoryBytes(), PhysicalMemory());
  }
}

TEST(DispatcherLink, SecretComesFromTheSharedSetting) {
  temp_folder results;
  // The core reads the same setting as the dispatcher; a dispatcher expecting another secret
  // refuses, and the refusal is the computer's error.
  ScopedEnv secret("service_client_secret", "tidewater-7");
  {
    dispatcher_process d(results.path);
    ASSERT_GT(d.port(), 0);
    const auto answer = standin::AskDispatcher("127.0.0.1", d.port());
    EXPECT_TRUE(answer.reached);
    EXPECT_TRUE(answer.error.empty()) << platform::ToUtf8(answer.error);
  }
  dispatcher_process other(results.path, {{"service_client_secret", "another"}});
  ASSERT_GT(other.port(), 0);
  standin_test::Env env;
  auto computer = env.core->ConnectDispatcher("127.0.0.1", other.port());
  ASSERT_TRUE(computer);
  std::wstring error;
  EXPECT_TRUE(computer->GetError(error));
  EXPECT_NE(error.find(L"refuses"), std::wstring::npos) << platform::ToUtf8(error);
  EXPECT_FALSE(env.core->ServiceConnection("127.0.0.1", other.port()));
  EXPECT_TRUE(other.log_has("service connection refused"));
}

TEST(DispatcherLink, NothingListeningFailsAtOnce) {
  int port = 0;
  {
    LoopbackSocket probe(false);
    port = probe.port;
  }
  const auto start = Clock::now();
  const auto answer = standin::AskDispatcher("127.0.0.1", port);
  EXPECT_LT(SecondsSince(start), 1.0);
  EXPECT_FALSE(answer.reached);
  EXPECT_NE(answer.error.find(L"cannot connect"), std::wstring::npos) << platform::ToUtf8(answer.error);

  standin_test::Env env;
  EXPECT_FALSE(env.core->ConnectDispatcher("127.0.0.1", port));
  EXPECT_FALSE(env.core->ServiceConnection("localhost", port));
}

TEST(DispatcherLink, SilentPeerTimesOutAfterTwoSeconds) {
  // The kernel completes the handshake into the backlog; nobody ever reads or answers.
  LoopbackSocket silent(true);
  standin_test::Env env;
  for (int service = 0; service < 2; ++service) {
    SCOPED_TRACE(service ? "service connection" : "computer");
    const auto start = Clock::now();
    const bool got = service ? bool(env.core->ServiceConnection("127.0.0.1", silent.port))
                             : bool(env.core->ConnectDispatcher("127.0.0.1", silent.port));
    const double took = SecondsSince(start);
    EXPECT_FALSE(got);
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 3.5);
  }
  const auto answer = standin::AskDispatcher("127.0.0.1", silent.port, std::chrono::milliseconds(300));
  EXPECT_FALSE(answer.reached);
  EXPECT_NE(answer.error.find(L"no answer"), std::wstring::npos) << platform::ToUtf8(answer.error);
}

TEST(DispatcherLink, CheckFolderThroughTheDispatcher) {
  temp_folder results;
  fs::create_directories(results.path / "sub" / "deeper");
  temp_folder elsewhere;
  // The results folder as the dispatcher and this core both read it.
  ScopedEnv setting("PathForStandAloneResults", results.path.string());
  dispatcher_process d(results.path);
  ASSERT_GT(d.port(), 0);
  standin_test::Env env;
  auto service = env.core->ServiceConnection("localhost", d.port());
  ASSERT_TRUE(service);
  struct Case {
    std::wstring folder;
    int expected;
  };
  const Case cases[] = {
      {L"sub", 0},
      {L"sub/deeper", 0},
      {L"missing", 3},
      {L"sub/missing", 3},
      {L"../escape", 3},
      {results.path.wstring(), 0},
      {(results.path / "sub" / "deeper").wstring(), 0},
      {(results.path / "absent").wstring(), 3},
      // A full path outside its results folder is not the dispatcher's to check.
      {elsewhere.path.wstring(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.folder));
    EXPECT_EQ(service->CheckFolder(c.folder), c.expected);
  }
  // The probe files are gone again.
  std::size_t left = 0;
  for (auto it = fs::recursive_directory_iterator(results.path / "sub"); it != fs::end(it); ++it)
    left += it->is_regular_file() ? 1 : 0;
  EXPECT_EQ(left, 0u);
}

TEST(DispatcherLink, CheckFolderAfterTheDispatcherEndedFails) {
  temp_folder results;
  fs::create_directories(results.path / "sub");
  dispatcher_process d(results.path);
  ASSERT_GT(d.port(), 0);
  standin_test::Env env;
  auto service = env.core->ServiceConnection("127.0.0.1", d.port());
  ASSERT_TRUE(service);
  EXPECT_EQ(service->CheckFolder(L"sub"), 0);
  d.stop();
  const auto start = Clock::now();
  EXPECT_EQ(service->CheckFolder(L"sub"), 3);
  EXPECT_EQ(service->CheckFolder(L"sub"), 3);
  EXPECT_LT(SecondsSince(start), 12.0);
}

}  // namespace
