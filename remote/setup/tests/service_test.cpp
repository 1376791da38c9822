// Remsetta's command-line mode against the real dispatcher started as a service: both values
// written, the dispatcher restarted (new pid, new port listening per ss -ltn); refused
// arguments and failed writes or restarts said in the exit code, with the old values kept.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "remote/setup/registry_access.h"
#include "remote/setup/service_control.h"
#include "remote/setup/settings.h"
#include "remote/setup/tests/setup_fixture.h"

extern char** environ;

using namespace remsetta;
using remsetta_test::FreePort;
using remsetta_test::kProductKey;
using remsetta_test::Read;
using remsetta_test::SetupFolders;

namespace {

const std::string kService = "Remote Solver for Tarnwell 2026";

// Whether ss lists a TCP socket listening on the port.
bool Listening(int port) {
  FILE* p = ::popen("ss -ltnH", "r");
  if (!p) return false;
  std::string all;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
  ::pclose(p);
  return all.find(":" + std::to_string(port) + " ") != std::string::npos;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool Alive(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

// Runs the program; `unset` names variables its environment goes without.
int RunRemsetta(const std::vector<std::string>& args, std::string* err = nullptr,
                const std::vector<std::string>& unset = {}) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool keep = true;
    for (const auto& name : unset) keep = keep && entry.rfind(name + "=", 0) != 0;
    if (keep) env_text.push_back(entry);
  }
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 2);
  std::vector<std::string> copy(args);
  std::vector<char*> argv{const_cast<char*>(REMSETTA_PROGRAM)};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, REMSETTA_PROGRAM, &fa, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipefd[1]);
  std::string text;
  char buf[1024];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  if (err) *err = text;
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the service's instance at the end of a test: the process its pid file names.
struct StopAtEnd {
  explicit StopAtEnd(const SetupFolders& folders) : pid_file(folders.root() / "run" / (kService + ".pid")) {}
  ~StopAtEnd() {
    std::ifstream in(pid_file);
    long pid = 0;
    if (!(in >> pid) || pid <= 0) return;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    WaitFor([&] { return !Alive(pid) || ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) > 0; });
  }
  std::filesystem::path pid_file;
};

// The service's temporary folder is the test's own: a dispatcher given no usable results
// folder falls back to it.
void WriteUnit(const SetupFolders& f, const std::string& exec_start) {
  std::ofstream(f.root() / "units" / (kService + ".service"))
      << "[Service]\nExecStart=" << exec_start << "\nEnvironment=thread_count=2\n"
      << "Environment=TMPDIR=" << f.root().string() << "\n";
}

}  // namespace

TEST(RemsettaService, AUnitFileWithANulCharacterIsRefused) {
  SetupFolders folders;
  const struct {
    std::string text;
    const char* why;  // nothing: read
  } cases[] = {
      {std::string("[Service]\nExecStart=/opt/bin/dispatcher --service\nEnvironment=A=b\n"), nullptr},
      {std::string("[Service]\nExecStart=/opt/bin/dispatcher\0-x --service\n", 53), "holds a NUL character"},
      {std::string("[Service]\nExecStart=/opt/bin/dispatcher\nEnvironment=A=b\0c\n", 58),
       "holds a NUL character"},
      {std::string("[Service]\n\0\nExecStart=/opt/bin/dispatcher\n", 42), "holds a NUL character"},
  };
  for (const auto& c : cases) {
    std::ofstream(folders.root() / "units" / (kService + ".service"), std::ios::binary) << c.text;
    std::string why;
    const auto unit = read_service_unit(kService, &why);
    EXPECT_EQ(unit.has_value(), c.why == nullptr) << c.text;
    if (c.why) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(RemsettaService, CommandLineModeRestartsTheDispatcherOnTheNewPort) {
  SetupFolders folders;
  StopAtEnd stop(folders);
  WriteUnit(folders, DISPATCHER_PROGRAM);
  const std::string results = (folders.root() / "results").string();
  const int first = FreePort();
  ASSERT_EQ(RunRemsetta({std::to_string(first), results}), 0);
  const long first_pid = service_pid(kService);
  ASSERT_GT(first_pid, 0);
  ASSERT_TRUE(WaitFor([&] { return Listening(first); })) << "the dispatcher does not listen on " << first;
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), std::to_wstring(first));
  EXPECT_EQ(Read(L"PathForStandAloneResults"), platform::FromUtf8(results));

  const int second = FreePort();
  std::string err;
  ASSERT_EQ(RunRemsetta({std::to_string(second), results}, &err), 0) << err;
  EXPECT_EQ(err, "") << "a dispatcher that says it listens is restarted without a word";
  const long second_pid = service_pid(kService);
  EXPECT_GT(second_pid, 0);
  EXPECT_NE(second_pid, first_pid);
  EXPECT_FALSE(Alive(first_pid) && ::waitpid(static_cast<pid_t>(first_pid), nullptr, WNOHANG) == 0);
  ASSERT_TRUE(WaitFor([&] { return Listening(second); })) << "the dispatcher does not listen on " << second;
  EXPECT_FALSE(Listening(first));
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), std::to_wstring(second));
}

// On a machine without the service: --install-service writes its unit, and then the command
// line sets the port and folder and starts the dispatcher with the study rows' solver.
TEST(RemsettaService, TheInstalledServiceIsTheOneTheCommandLineRestarts) {
  SetupFolders folders;
  StopAtEnd stop(folders);
  const std::string results = (folders.root() / "results").string();
  std::string err;
  EXPECT_EQ(RunRemsetta({std::to_string(FreePort()), results}, &err), kExitRestartFailed);
  EXPECT_NE(err.find("is not installed"), std::string::npos) << err;
  ASSERT_EQ(RunRemsetta({"--install-service"}, &err), 0) << err;
  const auto unit = read_service_unit(kService);
  ASSERT_TRUE(unit);
  const std::filesystem::path bin = std::filesystem::path(REMSETTA_PROGRAM).parent_path();
  EXPECT_EQ(unit->argv.front(), (bin / "dispatcher").string());
  EXPECT_EQ(unit->environment.at("solver_program"), (bin / "standin-solver").string());
  const int port = FreePort();
  ASSERT_EQ(RunRemsetta({std::to_string(port), results}, &err), 0) << err;
  EXPECT_GT(service_pid(kService), 0);
  ASSERT_TRUE(WaitFor([&] { return Listening(port); })) << "the dispatcher does not listen on " << port;
  // A solver that cannot be run is refused, and the unit stays as it was.
  EXPECT_EQ(RunRemsetta({"--install-service", "--solver", "/no/such/solver"}, &err), kExitWriteFailed);
  EXPECT_NE(err.find("/no/such/solver is not a program that can be run"), std::string::npos) << err;
  EXPECT_EQ(read_service_unit(kService)->environment.at("solver_program"), (bin / "standin-solver").string());
}

TEST(RemsettaService, RefusedArgumentsWriteNothingAndSaySo) {
  SetupFolders folders;
  WriteUnit(folders, DISPATCHER_PROGRAM);
  const std::string results = (folders.root() / "results").string();
  const std::string file = (folders.root() / "a-file").string();
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"0", results}, 1},
      {{"65535", results}, 1},
      {{"65536", results}, 1},
      {{"abc", results}, 1},
      {{"-8080", results}, 1},
      {{"30951", results + "/missing"}, 1},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(RunRemsetta(c.args, &err), c.code) << c.args[0] << " " << c.args[1];
    EXPECT_NE(err.find("nothing written"), std::string::npos) << err;
  }
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"");
  EXPECT_EQ(service_pid(kService), 0) << "nothing was started";
  // Two arguments are a port and a folder, whatever they look like: an option is a port with
  // no leading number.
  std::string err_text;
  EXPECT_EQ(RunRemsetta({"--bogus", results}, &err_text), 1);
  EXPECT_NE(err_text.find("nothing written"), std::string::npos) << err_text;
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"");
}

// The port's leading number is what is checked, and the text is written as it was given; a
// file passes the folder check (the dispatcher itself then says what it makes of them).
TEST(RemsettaService, APortIsReadByItsLeadingNumberAndWrittenAsGiven) {
  SetupFolders folders;
  StopAtEnd stop(folders);
  const std::string armed = (folders.root() / "armed").string();
  WriteUnit(folders, "/bin/sh -c \"touch " + armed + "; while :; do sleep 0.05; done\"");
  const std::string file = (folders.root() / "a-file").string();
  std::ofstream(file) << "x";
  std::string err;
  ASSERT_EQ(RunRemsetta({"8080x", file}, &err), 0) << err;
  // A program that still runs but never says it listens is counted as started, and that it
  // is not known to serve is said.
  EXPECT_NE(err.find("still runs but has not said that it listens"), std::string::npos) << err;
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"8080x");
  EXPECT_EQ(Read(L"PathForStandAloneResults"), platform::FromUtf8(file));
}

// A dispatcher that ends at its start (its port taken, a results folder it refuses) is not
// reported started: its reason is said, the exit status is 3, and the settings stay written.
TEST(RemsettaService, ADispatcherThatEndsAtItsStartIsSaidAndExitsThree) {
  SetupFolders folders;
  StopAtEnd stop(folders);
  WriteUnit(folders, DISPATCHER_PROGRAM);
  const std::string results = (folders.root() / "results").string();
  const std::string file = (folders.root() / "a-file").string();
  std::ofstream(file) << "x";
  // A port held by a listening socket of the test's own.
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(held, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(held, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(held, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string taken = std::to_string(ntohs(a.sin_port));
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{taken, results}, "Address already in use"},
      {{std::to_string(FreePort()), file}, "is not a folder"},
      // A port with more than digits passes the check and is written as given; the dispatcher
      // refuses it.
      {{std::to_string(FreePort()) + "x", results}, "is not a port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunRemsetta(c.args, &err), kExitRestartFailed) << err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "the end is seen at once";
    EXPECT_NE(err.find("did not start"), std::string::npos) << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_NE(err.find("the settings are written"), std::string::npos) << err;
    EXPECT_EQ(Read(L"PortForStandAloneSolver"), platform::FromUtf8(c.args[0]));
    EXPECT_EQ(Read(L"PathForStandAloneResults"), platform::FromUtf8(c.args[1]));
    EXPECT_EQ(service_pid(kService), 0) << "no dispatcher runs";
  }
  ::close(held);
}

TEST(RemsettaService, AKeyThatCannotBeWrittenExitsTwo) {
  SetupFolders folders;
  ASSERT_TRUE(create_registry_key(L"SOFTWARE\\UVEK").handle());
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\UVEK", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  ASSERT_TRUE(create_registry_key(kProductKey).handle());
  ASSERT_EQ(platform::SetRegistryKeyDenied(parent, L"PELTAR_Halvex 2026", true), ERROR_SUCCESS);
  RegCloseKey(parent);
  std::string err;
  EXPECT_EQ(RunRemsetta({"30951", (folders.root() / "results").string()}, &err), 2);
  EXPECT_NE(err.find("cannot be opened for writing"), std::string::npos) << err;
}

TEST(RemsettaService, ASlowServiceIsWaitedForAndOneThatDoesNotStopIsSaid) {
  SetupFolders folders;
  StopAtEnd stop(folders);
  const std::string results = (folders.root() / "results").string();
  // Takes a second to end on SIGTERM: longer than a fixed half second of waiting. The shell
  // says when its trap is set.
  const std::string armed = (folders.root() / "armed").string();
  WriteUnit(folders,
            "/bin/sh -c \"trap 'sleep 1; exit 0' TERM; touch " + armed + "; while :; do sleep 0.05; done\"");
  ASSERT_EQ(RunRemsetta({"31001", results}), 0);
  long slow = 0;
  ASSERT_TRUE(WaitFor([&] { return (slow = service_pid(kService)) > 0; }));
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(armed); }));
  ASSERT_EQ(RunRemsetta({"31002", results}), 0);
  const long next = service_pid(kService);
  EXPECT_GT(next, 0);
  EXPECT_NE(next, slow);
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"31002");

  // One that ignores SIGTERM is not restarted within the limit: the old values come back.
  // Its own marker: a `touch` left by the killed shell could otherwise announce a trap not yet set.
  ::kill(static_cast<pid_t>(next), SIGKILL);
  const std::string stubborn_armed = (folders.root() / "stubborn-armed").string();
  WriteUnit(folders, "/bin/sh -c \"trap '' TERM; touch " + stubborn_armed + "; while :; do sleep 0.05; done\"");
  ASSERT_TRUE(restart_service(kService, {}, std::chrono::seconds(1)).started);
  const long stubborn = service_pid(kService);
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(stubborn_armed); }));
  std::ostringstream err;
  EXPECT_EQ(run_command_line(remsetta_test::Identity(), L"31003", platform::FromUtf8(results), err,
                             std::chrono::milliseconds(300)),
            kExitRestartFailed);
  EXPECT_NE(err.str().find("did not end within 300 ms"), std::string::npos) << err.str();
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"31003") << "the settings stay written";
  EXPECT_EQ(service_pid(kService), stubborn);
}

TEST(RemsettaService, AServiceThatIsNotInstalledIsSaidAndTheSettingsStayWritten) {
  SetupFolders folders;
  std::string err;
  EXPECT_EQ(RunRemsetta({"31005", (folders.root() / "results").string()}, &err), 3);
  EXPECT_NE(err.find("is not installed"), std::string::npos) << err;
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"31005");
}

TEST(RemsettaService, AnyOtherCommandLineOpensTheDialogAndWithoutADisplaySaysSo) {
  SetupFolders folders;
  const std::string results = (folders.root() / "results").string();
  // Not two arguments: the dialog, whatever they say; here there is nothing to show it on.
  const std::vector<std::string> lines[] = {{},          {"30951"},           {"30951", results, "extra"},
                                            {"--help"},  {"--bogus"},         {"--bogus", "-x", "-y"}};
  for (const auto& args : lines) {
    std::string err;
    EXPECT_EQ(RunRemsetta(args, &err, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}), 1) << args.size();
    EXPECT_NE(err.find("no display to show the setup dialog on"), std::string::npos) << err;
  }
  EXPECT_EQ(Read(L"PortForStandAloneSolver"), L"");
}
