// The dispatcher program: reads its settings, builds the launch queue and the launcher of
// its run mode, the core and the listening server, and serves until SIGTERM or SIGINT.
#include <signal.h>
#include <unistd.h>

#include <boost/asio/signal_set.hpp>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/base/product_log.h"
#include "remote/dispatcher/cluster_queue.h"
#include "remote/dispatcher/dispatcher.h"
#include "remote/dispatcher/log.h"
#include "remote/dispatcher/service_client.h"
#include "wire/settings.h"
#include "remote/dispatcher/tcp_server.h"

namespace {
constexpr const char* kVersion = "2406";
constexpr const char* kNotice = "Tarnwell remote solver dispatcher. Copyright the Tarnwell developers.";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("oxudispatcher version: %s\n%s\n", kVersion, kNotice);
    return 0;
  }
  // Any other command line is ignored: the service host's words (--foreground among them)
  // start the dispatcher as they always have.

  // A peer that resets its connection during a write must end that connection, not the
  // process: writes report EPIPE instead (solvers get the default back before exec).
  ::signal(SIGPIPE, SIG_IGN);

  // A setting that cannot be used is refused: serving another folder or port than the one
  // configured would put clients' files where nobody looks, or answer where nobody asks.
  for (const std::string& problem : {dispatcher_settings::port_problem(), dispatcher_settings::results_folder_problem()})
    if (!problem.empty()) {
      std::fprintf(stderr, "dispatcher: %s\n", problem.c_str());
      return 1;
    }
  const std::string folder = dispatcher_settings::results_folder();
  if (!std::getenv("TARNWELL_LOG_FILE")) platform::SetProductLogFile(folder + "/oxudispatcher.log");
  dlog(0, "Veltra dispatcher started");

  auto proc = std::make_shared<processor>(dispatcher_settings::thread_count());
  boost::shared_ptr<launch_queue> queue;
  boost::shared_ptr<client_launcher> launcher;
  try {
    const int mode = dispatcher_settings::run_mode();
    if (mode == 3) {
      dlog(0, "dispatcher will use queue");
      queue = boost::make_shared<launch_queue_internal>(folder, dispatcher_settings::total_cores(),
                                                        dispatcher_settings::max_log_size());
      launcher = boost::make_shared<process_launcher>(folder, dispatcher_settings::solver_program(),
                                                      dispatcher_settings::max_log_size());
    } else if (mode == 4) {
      dlog(0, "dispatcher will use slurm scheduler");
      queue = boost::make_shared<launch_queue_cluster>(proc->io(), cluster_config::from_settings());
      launcher = boost::make_shared<dummy_launcher>();
    } else {
      dlog(0, "dispatcher will run solvers");
      queue = boost::make_shared<launch_queue_dummy>();
      launcher = boost::make_shared<process_launcher>(folder, dispatcher_settings::solver_program(),
                                                      dispatcher_settings::max_log_size());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dispatcher: %s (run_mode %d)\n", e.what(), dispatcher_settings::run_mode());
    dlog(2, e.what());
    dlog(2, "Try other run_mode");
    return 1;
  }

  const int link = dispatcher_settings::link_timeout();
  auto core =
      boost::make_shared<dispatcher>(proc, launcher, queue, dispatcher::link_period(link));
  core->start();

  std::unique_ptr<tcp_server> server;
  try {
    const int port = dispatcher_settings::port();
    server = std::make_unique<tcp_server>(dispatcher_settings::bind_address(),
                                          static_cast<unsigned short>(port), core, proc);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dispatcher: cannot listen on %s port %d: %s\n", dispatcher_settings::bind_address().c_str(),
                 dispatcher_settings::port(), e.what());
    dlog(2, std::string("TCP Server initialization error: ") + e.what());
    service_client::reset();
    return 1;
  }
  // The chosen port, for whoever started us with port 0.
  std::printf("listening on %s port %u\n", dispatcher_settings::bind_address().c_str(), server->port());
  std::fflush(stdout);

  boost::asio::signal_set signals(proc->io(), SIGTERM, SIGINT);
  signals.async_wait([&](const boost::system::error_code& ec, int sig) {
    if (ec) return;
    dlog(0, std::string("[dispatcher]: stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
    server->close();
    core->stop();
    proc->stop();
  });
  proc->run();
  server.reset();
  service_client::reset();
  dlog(0, "[dispatcher]: stopped");
  return 0;
}
