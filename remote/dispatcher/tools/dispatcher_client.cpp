// Command-line client of the dispatcher: file service requests, launches and monitoring.
//   dispatcher_client [--host H] [--port P] [--secret S] COMMAND ...
//   ls DIR | tree DIR MASK | get REMOTE LOCAL | put LOCAL REMOTE | rmdir DIR | info |
//   run GUID [--now] COMMAND-LINE... | stop GUID | state GUID | queue | move GUID BEFORE |
//   monitor [COUNT]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/program_usage.h"
#include "platform/base/text.h"
#include "wire/client_lib.h"
#include "wire/settings.h"

using namespace ZNQCoreMessageUtils;

namespace {
int fail(const std::string& text) {
  std::fprintf(stderr, "dispatcher_client: %s\n", text.c_str());
  return 1;
}

GUID parse_guid(const std::string& text) {
  return platform::GuidFromString(platform::FromUtf8(text)).value_or(GUID{});
}

void print_info(const char* what, const wire_frame& f) {
  if (f.id == 59) {
    dispatcher_transfer_guid<59> g;
    decode(f, g);
    std::printf("%s %s\n", what, guid_to_string(g.client).c_str());
    return;
  }
  if (f.id == 70) {
    DispatcherQueueRearrange q;
    decode(f, q);
    std::printf("%s %s %s\n", what, guid_to_string(q.moved).c_str(), guid_to_string(q.before).c_str());
    return;
  }
  dispatcher_client_info i;
  decode(f, i);
  std::printf("%s %s %s %d\n", what, guid_to_string(i.client).c_str(), platform::ToUtf8(i.name).c_str(),
              i.cores);
}

constexpr const char* kUsage =
    "usage: dispatcher_client [--host HOST] [--port PORT] [--secret TEXT] COMMAND ...\n"
    "Speaks to a dispatcher (default 127.0.0.1 port 30951). Paths are below its results folder.\n"
    "  ls DIR                     the files of DIR: size and name per line\n"
    "  tree DIR MASK              the files below DIR whose names match MASK (a regular expression)\n"
    "  get REMOTE LOCAL           copies the file REMOTE to LOCAL\n"
    "  put LOCAL REMOTE           copies LOCAL to REMOTE; prints where it landed\n"
    "  rmdir DIR                  asks for DIR's removal (queued: made at the dispatcher's next link check)\n"
    "  info                       memory, cores, core limit and run mode\n"
    "  run GUID [--now] LINE...   launches the solver command line LINE for client GUID\n"
    "  stop GUID                  stops client GUID's solver or drops its queued launch\n"
    "  state GUID                 queued, running or unknown\n"
    "  queue                      the queued launches: client and cores per line\n"
    "  move GUID BEFORE           moves a queued launch before another\n"
    "  monitor [COUNT]            prints launches started, ended, queued and moved as they happen\n"
    "--secret is the dispatcher's service_client_secret (also sent with a launch).\n";

int usage_error(const std::string& problem) { return platform::RefuseCommandLine("dispatcher_client", problem, kUsage); }

// A path the dispatcher refuses whatever its folder holds: it must stay below the results folder.
bool leaves_results_folder(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t to = path.find_first_of("/\\", from);
    const std::string part = path.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (part == "..") return true;
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return false;
}

std::string refused_path(const std::string& what, const std::string& path, const std::string& otherwise) {
  if (leaves_results_folder(path))
    return "cannot " + what + " " + path + ": the path leaves the dispatcher's results folder";
  return "cannot " + what + " " + path + ": " + otherwise;
}

// The commands and the fewest words each takes (itself included).
int command_words(const std::string& cmd) {
  static const std::pair<const char*, int> commands[] = {
      {"ls", 2},   {"tree", 3},  {"get", 3},   {"put", 3},  {"rmdir", 2}, {"info", 1},
      {"run", 3},  {"stop", 2},  {"state", 2}, {"queue", 1}, {"move", 3},  {"monitor", 1}};
  for (const auto& [name, words] : commands)
    if (cmd == name) return words;
  return 0;
}

bool is_guid(const std::string& text) { return platform::GuidFromString(platform::FromUtf8(text)).has_value(); }

// The state of a client's launch as the dispatcher answers request 71: 68 queued, 58 running,
// 59 unknown; 0 when no answer came.
int launch_state(wire_client& c, const GUID& client) {
  dispatcher_transfer_guid<71> req{client};
  wire_frame f;
  if (!c.send(71, req) || !c.receive(f)) return 0;
  return f.id;
}
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 30951;
  std::string secret;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Options come before the command; what follows it is the command's own.
    if (!args.empty()) {
      args.push_back(a);
      continue;
    }
    if (a == "--host" || a == "--port" || a == "--secret") {
      if (i + 1 >= argc) return usage_error(a + " needs a value");
      const std::string v = argv[++i];
      if (a == "--host") host = v;
      if (a == "--secret") secret = v;
      if (a == "--port") {
        const auto n = dispatcher_settings::parse_whole_number(platform::FromUtf8(v));
        if (!n || *n < 1 || *n > 65535) return usage_error("--port \"" + v + "\": a port from 1 to 65535");
        port = *n;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option " + a);
    } else {
      args.push_back(a);
    }
  }
  if (args.empty()) return usage_error("no command");
  const std::string cmd = args[0];
  // A command line that cannot be a request is refused before any connection is made.
  const int words = command_words(cmd);
  if (words == 0) return usage_error("unknown command " + cmd);
  if (static_cast<int>(args.size()) < words) return usage_error("missing arguments: " + cmd);
  if ((cmd == "run" || cmd == "stop" || cmd == "state" || cmd == "move") && !is_guid(args[1]))
    return usage_error(cmd + ": \"" + args[1] + "\" is no GUID");
  if (cmd == "move" && !is_guid(args[2])) return usage_error("move: \"" + args[2] + "\" is no GUID");
  if (cmd == "run" && args.size() == 3 && args[2] == "--now") return usage_error("run: no command line to launch");
  wire_client c;
  wire_frame f;

  if (cmd == "run") {
    bool now = false;
    std::string line;
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--now") {
        now = true;
        continue;
      }
      line += (line.empty() ? "" : " ") + args[i];
    }
    if (!c.connect(host, port)) return fail("cannot reach the dispatcher at " + host + " port " + std::to_string(port) + ": " + c.error());
    DispatcherCreateNew m{platform::FromUtf8(line),
                          {parse_guid(args[1]), L"dispatcher_client", L"", 0, 0},
                          platform::FromUtf8(secret)};
    c.send(now ? 47 : 28, m);
    if (!c.receive(f) || f.id != 30) return fail("no answer to the launch: " + c.error());
    DispatcherResult r;
    decode(f, r);
    std::printf("result %d\n", r.result);
    if (r.result == kDone || r.result == kQueued) return 0;
    return fail("the launch was refused: result " + std::to_string(r.result) + ", " + DispatcherResultMeaning(r.result) +
                "; the dispatcher's log oxudispatcher.log in its results folder says why (no solver_program,"
                " a wrong --secret, a client that has a solver already, more cores than it has)");
  }

  if (!c.connect(host, port))
    return fail("cannot reach the dispatcher at " + host + " port " + std::to_string(port) + ": " + c.error());
  if (greet_service(c, secret) != 0)
    return fail("the dispatcher refused the service connection: a wrong or missing --secret");
  if (cmd == "ls" && args.size() >= 2) {
    text_request req{platform::FromUtf8(args[1])};
    c.send(35, req);
    DispatcherFileList list;
    if (!c.receive(f) || !decode(f, list)) return fail("no answer to the listing: " + c.error());
    if (list.result != 0) return fail(refused_path("list", args[1], "no such folder below the dispatcher's results folder"));
    for (auto& e : list.files)
      std::printf("%llu %s\n", static_cast<unsigned long long>(e.size), platform::ToUtf8(e.name).c_str());
    return 0;
  }
  if (cmd == "tree" && args.size() >= 3) {
    DispatcherRecursiveFileList req{platform::FromUtf8(args[1]), platform::FromUtf8(args[2])};
    c.send(60, req);
    DispatcherFileList list;
    if (!c.receive(f) || !decode(f, list)) return fail("no answer to the listing: " + c.error());
    if (list.result != 0)
      return fail(refused_path("list", args[1],
                               "no such folder below the dispatcher's results folder, or a mask that is not a regular expression"));
    for (auto& e : list.files)
      std::printf("%llu %s\n", static_cast<unsigned long long>(e.size), platform::ToUtf8(e.name).c_str());
    return 0;
  }
  if (cmd == "get" && args.size() >= 3) {
    text_request req{platform::FromUtf8(args[1])};
    c.send(54, req);
    DispatcherFileSize size;
    if (!c.receive(f) || !decode(f, size)) return fail("no answer to the request: " + c.error());
    if (size.result != 0)
      return fail(refused_path("get", args[1], "no such readable file below the dispatcher's results folder"));
    std::ofstream out(args[2], std::ios::binary);
    std::vector<char> buf(1 << 20);
    for (std::uint64_t left = size.size; left > 0;) {
      const std::size_t n = static_cast<std::size_t>(left < buf.size() ? left : buf.size());
      if (!c.receive_exact(buf.data(), n)) return fail(c.error());
      out.write(buf.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
    return out ? 0 : fail("cannot write " + args[2]);
  }
  if (cmd == "put" && args.size() >= 3) {
    std::ifstream in(args[1], std::ios::binary);
    if (!in) return fail("cannot read " + args[1]);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DispatcherCopyFile req{platform::FromUtf8(args[2]), data.size()};
    c.send(33, req);
    DispatcherRemoteFilePath reply;
    if (!c.receive(f) || !decode(f, reply)) return fail("no answer to the request: " + c.error());
    if (reply.result != 0)
      return fail(refused_path("put", args[2],
                               "the dispatcher cannot write it there (no room on its disk, a name that is a folder, or"
                               " no rights)"));
    if (!c.send_bytes(data.data(), data.size())) return fail(c.error());
    // A request after the bytes shows that they were taken.
    c.send_empty(45);
    if (!c.receive(f)) return fail(c.error());
    std::printf("%s\n", platform::ToUtf8(reply.path).c_str());
    return 0;
  }
  if (cmd == "rmdir" && args.size() >= 2) {
    text_request req{platform::FromUtf8(args[1])};
    c.send(37, req);
    DispatcherResult r;
    if (!c.receive(f) || !decode(f, r)) return fail("no answer to the request: " + c.error());
    if (r.result != 0)
      return fail(refused_path("remove", args[1], "the dispatcher keeps its folders (setting disable_temp_clean)"));
    std::printf("removal of %s queued: the dispatcher removes it at its next link check (setting link_timeout, "
                "default 60 s)\n",
                args[1].c_str());
    return 0;
  }
  if (cmd == "info") {
    c.send_empty(38);
    DispatcherSystemInfo info;
    if (!c.receive(f) || !decode(f, info)) return fail(c.error());
    c.send_empty(45);
    DispatcherRunMode mode;
    if (!c.receive(f) || !decode(f, mode)) return fail(c.error());
    std::printf("memory %llu\ncores %d\ncore_limit %d\nrun_mode %d\n",
                static_cast<unsigned long long>(info.memory), info.cores, info.core_limit, mode.run_mode);
    return 0;
  }
  if ((cmd == "stop" || cmd == "state") && args.size() >= 2) {
    if (cmd == "stop") {
      // The reply to a stop is the same whatever it stopped: what there is to stop is asked first.
      const int state = launch_state(c, parse_guid(args[1]));
      if (state == 0) return fail("no answer to the request: " + c.error());
      if (state == 59) return fail("nothing to stop: no launch of " + args[1] + " is queued or running");
      DispatcherStopClient req{parse_guid(args[1]), false};
      c.send(51, req);
      DispatcherResult r;
      if (!c.receive(f) || !decode(f, r)) return fail("no answer to the request: " + c.error());
      return r.result == 0 ? 0 : fail("the dispatcher refused to stop " + args[1]);
    }
    dispatcher_transfer_guid<71> req{parse_guid(args[1])};
    c.send(71, req);
    if (!c.receive(f)) return fail(c.error());
    std::printf("%s\n", f.id == 68 ? "queued" : f.id == 58 ? "running" : "unknown");
    return 0;
  }
  if (cmd == "queue") {
    c.send_empty(66);
    DispatcherTasks<67> t;
    if (!c.receive(f) || !decode(f, t)) return fail(c.error());
    for (auto& i : t.tasks) std::printf("%s %d\n", guid_to_string(i.client).c_str(), i.cores);
    return 0;
  }
  if (cmd == "move" && args.size() >= 3) {
    // A move has no reply: that both launches wait in the queue is asked first.
    for (std::size_t i = 1; i <= 2; ++i) {
      const int state = launch_state(c, parse_guid(args[i]));
      if (state == 0) return fail("no answer to the request: " + c.error());
      if (state != 68)
        return fail("nothing to move: the launch of " + args[i] + " is " +
                    (state == 58 ? "running, not queued" : "neither queued nor running"));
    }
    DispatcherQueueRearrange req{parse_guid(args[1]), parse_guid(args[2])};
    if (!c.send(70, req)) return fail("the move could not be sent: " + c.error());
    return 0;
  }
  if (cmd == "monitor") {
    const int count = args.size() >= 2 ? std::atoi(args[1].c_str()) : -1;
    c.send_empty(57);
    if (!c.receive(f)) return fail(c.error());
    for (int seen = 0; count < 0 || seen < count; ++seen) {
      if (!c.receive(f, 3600 * 1000)) return fail(c.error());
      print_info(f.id == 58 ? "started" : f.id == 59 ? "ended" : f.id == 68 ? "queued" : "moved", f);
      std::fflush(stdout);
    }
    return 0;
  }
  return usage_error("unknown command or missing arguments: " + cmd);
}
