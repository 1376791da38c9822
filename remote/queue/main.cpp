// Calvora: the per-user calculation queue. Started by the product core with /serverid:<id>;
// answers numbered commands on the socket named by the id, tells events on "events_<id>", and
// lives while a client is connected or a queue has work.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include "platform/base/text.h"
#include "remote/queue/commands.h"
#include "remote/queue/events.h"
#include "wire/paths.h"
#include "remote/queue/pipe_channel.h"
#include "wire/queue_log.h"
#include "wire/results_copier.h"

using namespace calvora;

namespace {

// Loads the platform library from the platform folder and starts the platform through the
// entry at ordinal 2; null when any step fails (logged).
void* start_platform() {
  const std::wstring folder = platform_folder();
  queue_log::line(L"Veltra path:" + folder);
  const std::string path = platform::ToUtf8(join_path(folder, L"libTEQPlatformClientInterfacesImpl.so"));
  void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    queue_log::line("can't load " + path);
    return nullptr;
  }
  using lookup_fn = void* (*)(int);
  auto lookup = reinterpret_cast<lookup_fn>(::dlsym(lib, "TEQPlatformClientInterfacesImpl_ordinal"));
  using init_fn = int (*)(std::shared_ptr<void>*);
  auto init = lookup ? reinterpret_cast<init_fn>(lookup(2)) : nullptr;
  if (!init) {
    queue_log::line("can't load InitZNQPlatform from " + path);
    ::dlclose(lib);
    return nullptr;
  }
  std::shared_ptr<void> object;
  const int rc = init(&object);
  object.reset();
  if (rc != 0) {
    queue_log::line("znq initialization failed");
    ::dlclose(lib);
    return nullptr;
  }
  return lib;
}

std::chrono::milliseconds env_ms(const char* name, std::chrono::milliseconds def) {
  const char* v = std::getenv(name);
  if (!v || !*v) return def;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return *end == 0 && n >= 0 ? std::chrono::milliseconds(n) : def;
}

constexpr const char* kUsage =
    "usage: Calvora /serverid:ID\n"
    "The per-user calculation queue. Answers numbered commands on the Unix-domain socket ID and\n"
    "tells events on events_ID, both in its private runtime folder ($XDG_RUNTIME_DIR/tarnwell-calvora);\n"
    "prints \"listening SOCKET\" when they are up, and lives while a client is connected or a queue\n"
    "has work. Its log is calvora.log in $TMPDIR.\n";

// A reason to end: into the log, and on standard error for whoever started the program.
int fail(int code, const std::string& why, const std::string& hint = {}) {
  queue_log::line(why);
  std::fprintf(stderr, "Calvora: %s%s\n", why.c_str(), hint.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "Calvora: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  set_process_command_line(argc, argv);
  queue_log::open();
  ::setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);
  int code = 0;
  void* lib = start_platform();
  if (!lib) {
    code = fail(2, "the platform library could not be started (see calvora.log in $TMPDIR)");
  } else {
    const std::string id = platform::ToUtf8(command_line_option(process_command_line(), L"/serverid:"));
    if (id.empty()) {
      code = fail(1, "/serverid: is not specified", " (usage: Calvora /serverid:ID)");
    } else if (!valid_pipe_name(id) || !valid_pipe_name("events_" + id)) {
      code = fail(1, "/serverid: is not a valid channel name");
    } else {
      auto commands = std::make_shared<transport_group>();
      commands->set_handler(dispatch_command);
      auto events = std::make_shared<transport_group>();
      // Any request on the event server is answered with four zero bytes: a client that has its
      // answer knows it is registered and will hear every event from then on.
      events->set_handler([](std::uint32_t, const std::string&) { return std::optional<std::string>(std::string(4, '\0')); });
      pipe_server command_server(id, commands);
      pipe_server event_server("events_" + id, events);
      if (!command_server.start() || !event_server.start()) {
        code = fail(1, "can't open the channel: " + command_server.error() + event_server.error());
      } else {
        set_events_channel(events);
        // The product learns that the servers are up from this line on standard output.
        std::printf("listening %s\n", command_server.path().c_str());
        std::fflush(stdout);
        // Lives while a client is connected or a queue has work; then a grace period.
        program_locks::instance().wait_unlock(env_ms("TARNWELL_CALVORA_GRACE_MS", std::chrono::seconds(5)),
                                              env_ms("TARNWELL_CALVORA_FIRST_WAIT_MS", std::chrono::seconds(60)));
        commands->clear_handler();
        event_server.stop();
        command_server.stop();
        set_events_channel(nullptr);
        queue_registry::instance().close_all();
        remote_results_copier::shutdown();
      }
    }
    ::dlclose(lib);
  }
  queue_log::close();
  return code;
}
