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

#include "platform/base/text.h"
#include "wire/client_lib.h"
#include "wire/settings.h"

using namespace ZNQCoreMessageUtils;

namespace {
int fail(const std::string& text) {
  std::fprintf(stderr, "dispatcher_client: %s\n", text.c_str());
  return 1;
}

bool connect_service(wire_client& c, const std::string& host, int port, const std::string& secret) {
  return c.connect(host, port) && greet_service(c, secret) == 0;
}

GUID parse_guid(const std::string& text) {
  return platform::GuidFromString(platform::FromUtf8(text)).value_or(GUID{});
}

void print_info(const char* what, const wire_frame& f) {
  if (f.id == 59) {
    dispatcher_transfer_guid g;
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
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 30951;
  std::string secret;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--host" && i + 1 < argc)
      host = argv[++i];
    else if (a == "--port" && i + 1 < argc)
      port = std::atoi(argv[++i]);
    else if (a == "--secret" && i + 1 < argc)
      secret = argv[++i];
    else
      args.push_back(a);
  }
  if (args.empty()) return fail("no command");
  const std::string cmd = args[0];
  wire_client c;
  wire_frame f;

  if (cmd == "run") {
    if (args.size() < 3) return fail("run GUID [--now] COMMAND-LINE...");
    bool now = false;
    std::string line;
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--now") {
        now = true;
        continue;
      }
      line += (line.empty() ? "" : " ") + args[i];
    }
    if (!c.connect(host, port)) return fail(c.error());
    DispatcherCreateNew m{platform::FromUtf8(line),
                          {parse_guid(args[1]), L"dispatcher_client", L"", 0, 0},
                          platform::FromUtf8(secret)};
    c.send(now ? 47 : 28, m);
    if (!c.receive(f)) return fail(c.error());
    DispatcherResult r;
    decode(f, r);
    std::printf("result %d\n", r.result);
    return r.result == 0 || r.result == 33 ? 0 : 1;
  }

  if (!connect_service(c, host, port, secret)) return fail("service connection refused: " + c.error());
  if (cmd == "ls" && args.size() >= 2) {
    text_request req{platform::FromUtf8(args[1])};
    c.send(35, req);
    DispatcherFileList list;
    if (!c.receive(f) || !decode(f, list) || list.result != 0) return fail("cannot list " + args[1]);
    for (auto& e : list.files)
      std::printf("%llu %s\n", static_cast<unsigned long long>(e.size), platform::ToUtf8(e.name).c_str());
    return 0;
  }
  if (cmd == "tree" && args.size() >= 3) {
    DispatcherRecursiveFileList req{platform::FromUtf8(args[1]), platform::FromUtf8(args[2])};
    c.send(60, req);
    DispatcherFileList list;
    if (!c.receive(f) || !decode(f, list) || list.result != 0) return fail("cannot list " + args[1]);
    for (auto& e : list.files)
      std::printf("%llu %s\n", static_cast<unsigned long long>(e.size), platform::ToUtf8(e.name).c_str());
    return 0;
  }
  if (cmd == "get" && args.size() >= 3) {
    text_request req{platform::FromUtf8(args[1])};
    c.send(54, req);
    DispatcherFileSize size;
    if (!c.receive(f) || !decode(f, size) || size.result != 0) return fail("cannot get " + args[1]);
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
    if (!c.receive(f) || !decode(f, reply) || reply.result != 0) return fail("cannot put " + args[2]);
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
    return c.receive(f) && decode(f, r) && r.result == 0 ? 0 : fail("rmdir refused");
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
      DispatcherStopClient req{parse_guid(args[1]), false};
      c.send(51, req);
      DispatcherResult r;
      return c.receive(f) && decode(f, r) && r.result == 0 ? 0 : fail("stop failed");
    }
    dispatcher_transfer_guid req{parse_guid(args[1])};
    c.send(71, req);
    if (!c.receive(f)) return fail(c.error());
    std::printf("%s\n", f.id == 68 ? "queued" : f.id == 58 ? "running" : "unknown");
    return 0;
  }
  if (cmd == "queue") {
    c.send_empty(66);
    DispatcherTasks t;
    if (!c.receive(f) || !decode(f, t)) return fail(c.error());
    for (auto& i : t.tasks) std::printf("%s %d\n", guid_to_string(i.client).c_str(), i.cores);
    return 0;
  }
  if (cmd == "move" && args.size() >= 3) {
    DispatcherQueueRearrange req{parse_guid(args[1]), parse_guid(args[2])};
    c.send(70, req);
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
  return fail("unknown command or missing arguments: " + cmd);
}
