// calvora-demo: queues the heatsink example in a Calvora of its own and shows where the results
// land. Usage: calvora-demo <example document folder> <work folder> [<dispatcher port>]. With a
// dispatcher, a second copy of the project runs on its computer: the stand-in core uploads it,
// the dispatcher starts its solver, and the queue's copier brings the results back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "platform/base/guid.h"
#include "platform/base/program_usage.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"
#include "wire/queue_log.h"
#include "remote/queue/run_info.h"
#include "standin/standin_core.h"

// Copies the example document once for a local run and, when a port is given, once more for a
// remote one, and writes each copy's run configuration and run information. It then starts Calvora
// as a child process and learns the command socket from the child's first output line. The event
// connection is registered before any project is queued, because the end of a run is known from
// events alone. Projects run one after another, and the exit code combines their outcome with
// Calvora's own.
extern char** environ;
namespace fs = std::filesystem;
using namespace calvora;

namespace {

std::string pstr(const std::wstring& s) {
  std::string out;
  put_pipe_string(out, s);
  return out;
}

// Returns the exit code as well, so that main can report and leave in one statement.
int fail(const std::string& why) {
  std::fprintf(stderr, "calvora-demo: %s\n", why.c_str());
  return 1;
}

}  // namespace

namespace {

// Queues `folder` in the Calvora and waits until its calculation has left; its GUID.
bool run_one(pipe_client& commands, pipe_client& events, const fs::path& folder, GUID& guid, bool& copied) {
  commands.send(3, pstr(L"heatsink") + pstr(platform::WidePath(folder)));
  copied = false;
  for (;;) {
    auto e = events.next_event(std::chrono::seconds(120));
    if (!e) return false;
    if (e->number != 2 || e->bytes.size() != 20) continue;
    std::int32_t v = 0;
    // The number starts at byte 16 of a character buffer; memcpy reads it without relying on
    // alignment.
    std::memcpy(&v, e->bytes.data() + 16, 4);
    guid = platform::GuidFromBytes(reinterpret_cast<const std::uint8_t*>(e->bytes.data()));
    if (v == 2) copied = true;
    if (v == 3) return true;
  }
}

// The first line of the run's status file ("0 solved" for a run that solved).
std::string status_line(const fs::path& folder) {
  // Stays empty when the file is missing or has no line, which then counts as not solved.
  std::string status;
  std::ifstream in(folder / "calculation_status.log");
  std::getline(in, status);
  return status;
}

std::string landed(const fs::path& folder) {
  return (fs::exists(folder / "project_results.xml") ? "project_results.xml" : "no results") +
         std::string(", status \"") + status_line(folder) + "\"";
}

constexpr const char* kUsage =
    "usage: calvora-demo DOCUMENT WORK [PORT]\n"
    "Queues a copy of the example document folder DOCUMENT (examples/standin/heatsink) in a Calvora\n"
    "of its own and runs it here; with PORT, a second copy runs through the dispatcher on\n"
    "127.0.0.1 port PORT and its results are copied back. The copies go below WORK (made when\n"
    "missing); where each run's results landed is printed. Exit 0 when every run solved.\n";

int usage_error(const std::string& problem) { return platform::RefuseCommandLine("calvora-demo", problem, kUsage); }

}  // namespace

int main(int argc, char** argv) {
  // Options are looked at before the arguments are counted, so --help works without folders.
  // Anything else starting with a dash is refused here, a negative port included.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argv[i][0] == '-') return usage_error(std::string("unknown option ") + argv[i]);
  }
  if (argc != 3 && argc != 4) return usage_error("a document folder and a work folder, and optionally a port");
  // Made absolute because the path is also handed to the child process and printed.
  const fs::path work = fs::absolute(argv[2]);
  int port = 0;
  if (argc == 4) {
    char* end = nullptr;
    const long v = std::strtol(argv[3], &end, 10);
    // Refuses text without digits, digits followed by something else such as 80x, and numbers out
    // of range; on overflow strtol returns a limit of long, which is outside the range too.
    if (end == argv[3] || *end != '\0' || v < 1 || v > 65535)
      return usage_error(std::string("port \"") + argv[3] + "\": a port from 1 to 65535");
    port = static_cast<int>(v);
  }
  if (!fs::is_directory(argv[1])) return fail(std::string(argv[1]) + " is not a document folder");
  std::error_code ec;
  fs::create_directories(work, ec);

  // Two copies of the example: one runs here, one on the dispatcher's computer. Each project's
  // run configuration and run information as the product writes them before queueing.
  struct project {
    fs::path folder;
    const char* where;
  };
  std::vector<project> projects;
  for (const char* where : {"local", "remote"}) {
    // Port 0 stands for no dispatcher, so just the local copy is made.
    if (std::strcmp(where, "remote") == 0 && port <= 0) continue;
    const fs::path doc_dir = work / where / "heatsink";
    fs::create_directories(doc_dir, ec);
    // Overwriting lets the same work folder be used again. A folder that could not be made shows
    // up here as well, since the copy sets ec anew.
    fs::copy(argv[1], doc_dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy the example: " + ec.message());
    // The executor is declared before the core that uses it, so it is destroyed after it.
    platform::runtime::Executor executor;
    standin::StandinCore core(standin::CoreOptions{}, executor);
    std::string error;
    auto doc = core.OpenDocument(doc_dir, error);
    if (!doc) return fail("cannot open the example: " + error);
    const bool remote = std::strcmp(where, "remote") == 0;
    const auto rc = doc->HostProject()->GetSetup()->PrepareRunConfiguration(
        remote ? L"127.0.0.1" : L"", remote ? port : 0, 1, false, L"", false);
    if (rc.status != 0) return fail("no run configuration");
    // The configuration's path names a file; the folder around it is what gets queued and where
    // the results are looked for.
    const fs::path folder = platform::PathFromWide(rc.path).parent_path();
    run_info info;
    info.computer_name = remote ? L"127.0.0.1" : L"";
    info.port = remote ? static_cast<std::uint32_t>(port) : 0;
    info.processors_to_use = 1;
    if (!write_run_info(platform::WidePath(folder), info)) return fail("cannot write the run information");
    projects.push_back({folder, where});
  }

  // Calvora, beside this program.
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  // The process id keeps two demos apart. The same text is needed again below to build the name of
  // the event socket.
  const std::string id = "demo" + std::to_string(::getpid());
  std::vector<std::string> args{(bin / "Calvora").string(), "/serverid:" + id};
  // These entries come before the inherited ones, so a lookup that takes the first match finds
  // them even if the environment already has the names.
  std::vector<std::string> env{"TARNWELL_STANDIN_ROOTS=" + work.string(), "TARNWELL_CALVORA_GRACE_MS=200"};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // posix_spawn wants arrays of pointers ended by null. They point into args and env, which must
  // not change or go away before the call.
  std::vector<char*> av, ev;
  for (auto& a : args) av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& e : env) ev.push_back(e.data());
  ev.push_back(nullptr);
  // Carries the child's standard output. The parent closes its copy of the write end after the
  // start, or reading would not see the end of input if Calvora died without a word.
  int out[2];
  if (::pipe(out) != 0) return fail("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  pid_t pid = -1;
  if (posix_spawn(&pid, av[0], &fa, nullptr, av.data(), ev.data()) != 0) return fail("cannot start Calvora");
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  char line[512] = {};
  FILE* from = ::fdopen(out[0], "r");
  // Blocks until the first line arrives. Its first 10 characters are "listening ", and the rest up
  // to the line break is the socket's path.
  if (!from || !std::fgets(line, sizeof line, from) || std::strncmp(line, "listening ", 10) != 0)
    return fail("Calvora did not start");
  const fs::path sock = std::string(line + 10, std::strcspn(line + 10, "\n"));
  pipe_client events, commands;
  // The event socket lies in the same folder as the command socket, under a name built from the
  // server id.
  if (!events.connect(sock.parent_path() / ("events_" + id + ".sock")) || !commands.connect(sock))
    return fail("cannot reach Calvora");
  if (!events.call(0, "")) return fail("the event server does not answer");
  int unsolved = 0;
  for (const auto& p : projects) {
    GUID guid{};
    bool copied = false;
    if (!run_one(commands, events, p.folder, guid, copied)) return fail(std::string("the ") + p.where + " run did not end");
    const std::string g = platform::ToUtf8(platform::GuidToString(guid));
    const bool remote = std::strcmp(p.where, "remote") == 0;
    // Solved means the status says so and the results are here (for a remote run: copied back).
    const bool solved = status_line(p.folder) == "0 solved" && fs::exists(p.folder / "project_results.xml") &&
                        (!remote || copied);
    // An unsolved run is counted and reported, and the next project still gets its turn; a run
    // that does not end stops the program instead.
    if (!solved) {
      ++unsolved;
      std::fprintf(stderr, "calvora-demo: %s run %s not solved%s: %s in %s\n", p.where, g.c_str(),
                   remote ? (" by the dispatcher at 127.0.0.1:" + std::to_string(port)).c_str() : "",
                   landed(p.folder).c_str(), p.folder.c_str());
    } else if (!remote) {
      std::printf("local run %s: results in %s (%s)\n", g.c_str(), p.folder.c_str(), landed(p.folder).c_str());
    } else {
      std::printf("remote run %s: solved by the dispatcher at 127.0.0.1:%d, results copied back into %s (%s)\n",
                  g.c_str(), port, p.folder.c_str(), landed(p.folder).c_str());
    }
  }
  // Both connections are closed before the wait below, which lasts until Calvora has exited.
  commands.close();
  events.close();
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An unsolved run gives 1 whatever Calvora returned. Otherwise its exit code is passed on, and
  // an end by a signal, which has no exit code, also becomes 1.
  if (unsolved > 0) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
