// calvora-demo: queues the heatsink example in a Calvora of its own and shows where the results
// land. Usage: calvora-demo <example document folder> <work folder> [<dispatcher port>
// <dispatcher results folder>]. With a dispatcher, the finished run's results are also laid in
// the dispatcher's results folder as a remote run leaves them and brought back by the results
// copier, into a second project folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"
#include "remote/queue/queue_log.h"
#include "remote/queue/results_copier.h"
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

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return fail("usage: calvora-demo <document> <work> [<port> <results folder>]");
  const fs::path work = fs::absolute(argv[2]);
  const fs::path doc_dir = work / "heatsink";
  std::error_code ec;
  fs::create_directories(work, ec);
  fs::copy(argv[1], doc_dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) return fail("cannot copy the example: " + ec.message());

  // The project's run configuration, as the product writes it before queueing.
  fs::path folder, config;
  {
    platform::runtime::Executor executor;
    standin::StandinCore core(standin::CoreOptions{}, executor);
    std::string error;
    auto doc = core.OpenDocument(doc_dir, error);
    if (!doc) return fail("cannot open the example: " + error);
    const auto rc = doc->HostProject()->GetSetup()->PrepareRunConfiguration(L"", 0, 1, false, L"", false);
    if (rc.status != 0) return fail("no run configuration");
    config = platform::PathFromWide(rc.path);
    folder = config.parent_path();
  }
  run_info info;
  info.port = 0;
  info.processors_to_use = 1;
  if (!write_run_info(folder.wstring(), info)) return fail("cannot write the run information");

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
  commands.send(3, pstr(L"heatsink") + pstr(folder.wstring()));
  GUID guid{};
  for (;;) {
    auto e = events.next_event(std::chrono::seconds(120));
    if (!e) return fail("the queued run did not end");
    if (e->number != 2 || e->bytes.size() != 20) continue;
    std::int32_t v = 0;
    std::memcpy(&v, e->bytes.data() + 16, 4);
    guid = platform::GuidFromBytes(reinterpret_cast<const std::uint8_t*>(e->bytes.data()));
    if (v == 3) break;
  }
  std::printf("local run %s: results in %s (%s)\n", platform::ToUtf8(platform::GuidToString(guid)).c_str(),
              folder.c_str(), fs::exists(folder / "project_results.xml") ? "project_results.xml" : "no results");
  commands.close();
  events.close();
  int status = 0;
  ::waitpid(pid, &status, 0);

  if (argc == 5) {
    // The same results as a remote run leaves them on the dispatcher's computer, copied back.
    const int port = std::atoi(argv[3]);
    const fs::path results = argv[4];
    const fs::path local = work / "remote" / "study" / "scenario" / "heatsink";
    std::string remote = platform::ToUtf8(guid_text(guid, false)) + "/study/scenario/heatsink";
    fs::create_directories(results / remote, ec);
    for (auto& f : fs::directory_iterator(folder))
      if (f.is_regular_file()) fs::copy_file(f.path(), results / remote / f.path().filename(), fs::copy_options::overwrite_existing, ec);
    fs::create_directories(local, ec);
    std::promise<long> done;
    remote_results_copier::copy_results("127.0.0.1", port, local.wstring(), platform::FromUtf8(remote), L".*",
                                        [&](long code) { done.set_value(code); });
    const long code = done.get_future().get();
    remote_results_copier::shutdown();
    std::printf("remote run %s: results copied from 127.0.0.1:%d into %s (code %ld, %s)\n",
                platform::ToUtf8(platform::GuidToString(guid)).c_str(), port, local.c_str(), code,
                fs::exists(local / "project_results.xml") ? "project_results.xml" : "no results");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
