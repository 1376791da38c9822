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
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"
#include "remote/queue/queue_log.h"
#include "remote/queue/run_info.h"
#include "standin/standin_core.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace calvora;

namespace {

std::string pstr(const std::wstring& s) {
  std::string out;
  put_pipe_string(out, s);
  return out;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "calvora-demo: %s\n", why.c_str());
  return 1;
}

}  // namespace

namespace {

// Queues `folder` in the Calvora and waits until its calculation has left; its GUID.
bool run_one(pipe_client& commands, pipe_client& events, const fs::path& folder, GUID& guid, bool& copied) {
  commands.send(3, pstr(L"heatsink") + pstr(folder.wstring()));
  copied = false;
  for (;;) {
    auto e = events.next_event(std::chrono::seconds(120));
    if (!e) return false;
    if (e->number != 2 || e->bytes.size() != 20) continue;
    std::int32_t v = 0;
    std::memcpy(&v, e->bytes.data() + 16, 4);
    guid = platform::GuidFromBytes(reinterpret_cast<const std::uint8_t*>(e->bytes.data()));
    if (v == 2) copied = true;
    if (v == 3) return true;
  }
}

std::string landed(const fs::path& folder) {
  std::string status;
  std::ifstream in(folder / "calculation_status.log");
  std::getline(in, status);
  return (fs::exists(folder / "project_results.xml") ? "project_results.xml" : "no results") +
         std::string(", status \"") + status + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return fail("usage: calvora-demo <document> <work> [<dispatcher port>]");
  const fs::path work = fs::absolute(argv[2]);
  const int port = argc == 4 ? std::atoi(argv[3]) : 0;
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
    if (std::strcmp(where, "remote") == 0 && port <= 0) continue;
    const fs::path doc_dir = work / where / "heatsink";
    fs::create_directories(doc_dir, ec);
    fs::copy(argv[1], doc_dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy the example: " + ec.message());
    platform::runtime::Executor executor;
    standin::StandinCore core(standin::CoreOptions{}, executor);
    std::string error;
    auto doc = core.OpenDocument(doc_dir, error);
    if (!doc) return fail("cannot open the example: " + error);
    const bool remote = std::strcmp(where, "remote") == 0;
    const auto rc = doc->HostProject()->GetSetup()->PrepareRunConfiguration(
        remote ? L"127.0.0.1" : L"", remote ? port : 0, 1, false, L"", false);
    if (rc.status != 0) return fail("no run configuration");
    const fs::path folder = platform::PathFromWide(rc.path).parent_path();
    run_info info;
    info.computer_name = remote ? L"127.0.0.1" : L"";
    info.port = remote ? static_cast<std::uint32_t>(port) : 0;
    info.processors_to_use = 1;
    if (!write_run_info(folder.wstring(), info)) return fail("cannot write the run information");
    projects.push_back({folder, where});
  }

  // Calvora, beside this program.
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  const std::string id = "demo" + std::to_string(::getpid());
  std::vector<std::string> args{(bin / "Calvora").string(), "/serverid:" + id};
  std::vector<std::string> env{"TARNWELL_STANDIN_ROOTS=" + work.string(), "TARNWELL_CALVORA_GRACE_MS=200"};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> av, ev;
  for (auto& a : args) av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& e : env) ev.push_back(e.data());
  ev.push_back(nullptr);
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
  if (!from || !std::fgets(line, sizeof line, from) || std::strncmp(line, "listening ", 10) != 0)
    return fail("Calvora did not start");
  const fs::path sock = std::string(line + 10, std::strcspn(line + 10, "\n"));
  pipe_client events, commands;
  if (!events.connect(sock.parent_path() / ("events_" + id + ".sock")) || !commands.connect(sock))
    return fail("cannot reach Calvora");
  if (!events.call(0, "")) return fail("the event server does not answer");
  for (const auto& p : projects) {
    GUID guid{};
    bool copied = false;
    if (!run_one(commands, events, p.folder, guid, copied)) return fail(std::string("the ") + p.where + " run did not end");
    const std::string g = platform::ToUtf8(platform::GuidToString(guid));
    if (std::strcmp(p.where, "local") == 0)
      std::printf("local run %s: results in %s (%s)\n", g.c_str(), p.folder.c_str(), landed(p.folder).c_str());
    else
      std::printf("remote run %s: solved by the dispatcher at 127.0.0.1:%d, %s into %s (%s)\n", g.c_str(), port,
                  copied ? "results copied back" : "nothing copied back", p.folder.c_str(), landed(p.folder).c_str());
  }
  commands.close();
  events.close();
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
