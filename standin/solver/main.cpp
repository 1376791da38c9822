// standin-solver: the stand-in solver program. Runs the engine on a run configuration; SIGTERM
// and SIGINT stop it after the current iteration, SIGUSR1 saves the state now.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "standin/solver/dispatcher_return.h"
#include "standin/solver/engine.h"

namespace {

standin::EngineControl* g_control = nullptr;

extern "C" void OnStop(int) {
  if (g_control) g_control->stop.store(true);
}
extern "C" void OnSave(int) {
  if (g_control) g_control->save_now.store(true);
}

void Install(int sig, void (*fn)(int)) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocking read of the gate returns to see the flag
  sigaction(sig, &sa, nullptr);
}

}  // namespace

const char kUsage[] =
    "usage: standin-solver --config FILE | /config:FILE [--iterations N] [--ms-per-iteration N]\n"
    "                      [--seed N] [--fault OUTCOME[@ITERATION]] [--events-fd FD] [--gate-fd FD]\n"
    "Runs the stand-in solver on a run configuration; SIGTERM or SIGINT stops it after the\n"
    "current iteration, SIGUSR1 saves its state. Exit status: the finish code of the run (0 solved,\n"
    "3 solved with warnings, 5 stopped, 1 mesh failed or aborted early, 2 diverged or crashed,\n"
    "7 refused, a bad command line too).\n";

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  std::string error;
  auto options = standin::ParseCommandLine(argc - 1, argv + 1, error);
  if (!options) {
    // The core reads the exit status as the run's finish code: a command line the solver cannot
    // take is a refused run (7), never one that diverged (2).
    std::fprintf(stderr, "standin-solver: %s\n", error.c_str());
    std::fputs(kUsage, stderr);
    return 7;
  }
  static standin::EngineControl control;
  g_control = &control;
  signal(SIGPIPE, SIG_IGN);
  Install(SIGTERM, OnStop);
  Install(SIGINT, OnStop);
  Install(SIGUSR1, OnSave);
  // The core starts us with these held so that none arrives before its handler.
  sigset_t held;
  sigemptyset(&held);
  for (int s : {SIGTERM, SIGINT, SIGUSR1}) sigaddset(&held, s);
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
  control.on_hang = [] {
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    for (;;) pause();
  };
  // Launched by a dispatcher: it hears from us while we run.
  std::unique_ptr<standin::DispatcherReturn> dispatcher;
  if (options->dispatcher_port > 0) {
    const char* env_guid = std::getenv("TARNWELL_CLIENT_GUID");
    const std::string text = !options->client_guid.empty() ? options->client_guid : env_guid ? env_guid : "";
    if (const auto client = platform::GuidFromString(platform::FromUtf8(text)))
      dispatcher = std::make_unique<standin::DispatcherReturn>(
          options->dispatcher_host.empty() ? "127.0.0.1" : options->dispatcher_host, options->dispatcher_port,
          *client);
  }
  const standin::EngineResult result = standin::RunEngine(*options, control);
  dispatcher.reset();
  if (!result.refusal.empty()) std::fprintf(stderr, "standin-solver: %s\n", result.refusal.c_str());
  if (result.abort_process) std::abort();
  return result.exit_code();
}
