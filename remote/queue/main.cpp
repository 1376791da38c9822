// Calvora: the per-user calculation queue. Started by the product core with /serverid:<id>;
// answers numbered commands on the socket named by the id, tells events on "events_<id>", and
// lives while a client is connected or a queue has work.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/base/text.h"
#include "remote/queue/commands.h"
#include "remote/queue/events.h"
#include "wire/paths.h"
#include "remote/queue/pipe_channel.h"
#include "remote/queue/queue_log.h"
#include "remote/queue/results_copier.h"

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

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  set_process_command_line(argc, argv);
  queue_log::open();
  ::setenv("QVD_DISABLE_ZNQ_LOG", "1", 1);
  int code = 0;
  void* lib = start_platform();
  if (!lib) {
    code = 2;
  } else {
    const std::string id = platform::ToUtf8(command_line_option(process_command_line(), L"/serverid:"));
    if (id.empty()) {
      queue_log::line("/serverid: is not specified");
      code = 1;
    } else if (!valid_pipe_name(id) || !valid_pipe_name("events_" + id)) {
      queue_log::line("/serverid: is not a valid channel name");
      code = 1;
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
        queue_log::line("can't open the channel: " + command_server.error() + event_server.error());
        code = 1;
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
