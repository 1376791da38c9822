// Services as this system runs them on Linux: a unit file names the service's program
// ("<name>.service" with ExecStart= and Environment= lines, in TARNWELL_SERVICE_DIR or
// ~/.config/tarnwell/services), and the running instance is recorded in a pid file under the
// user's runtime folder (TARNWELL_SERVICE_RUN_DIR, else $XDG_RUNTIME_DIR/tarnwell-services,
// else /tmp/tarnwell-services-UID; 0700). A restart stops the recorded instance with SIGTERM,
// waits for its end through a pidfd for a bounded time, and only then starts the program again.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace remsetta {

/// What a unit file says.
struct service_unit {
  std::vector<std::string> argv;  ///< ExecStart split at blanks (double quotes group), no shell
  std::map<std::string, std::string> environment;
};

/// The folder of the unit files.
std::string service_unit_folder();
/// The folder of the pid files (made 0700 when missing); empty when it is not private.
std::string service_run_folder();
/// Reads "<name>.service"; nullopt (with why) when it is missing or names no absolute program.
std::optional<service_unit> read_service_unit(const std::string& name, std::string* why = nullptr);
/// The pid of the running instance of the service, or 0.
long service_pid(const std::string& name);

/// How a restart went.
struct restart_result {
  bool started = false;
  /// Whether the started program said it listens; false for one that still ran at the limit
  /// without saying so (counted as started, as a program with other words may be).
  bool said_listening = false;
  long old_pid = 0;
  long new_pid = 0;
  std::string why;  ///< why it was not started
  std::string log;  ///< where the started program's output goes
};

/// Stops the running instance (when one runs) and waits for its end at most stop_limit; then
/// starts the program with the unit's environment and `environment` over the process's own.
/// Nothing is started when the old instance is still running at the limit. The new instance is
/// then watched until it says it listens ("listening on" in its log), ends, or start_limit
/// passes (then it counts as started): one that ends is not started, and `why` carries the
/// last words of its log (the dispatcher's reason: a port in use, a results folder it refuses).
restart_result restart_service(const std::string& name, const std::map<std::string, std::string>& environment,
                               std::chrono::milliseconds stop_limit = std::chrono::seconds(10),
                               std::chrono::milliseconds start_limit = std::chrono::seconds(5));

}  // namespace remsetta
