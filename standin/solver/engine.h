// The stand-in solver's engine: reads a run configuration, computes each goal's history from
// its formula, and writes the result files, the status log and the monitor feed. The program
// `standin-solver` runs it in a process of its own; the core's inline mode on a worker thread.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/outcome.h"

namespace standin {

/// What the command line (or the inline caller) sets.
struct EngineOptions {
  std::string config_path;           // the ".xmlconfig"
  int events_fd = -1;                // NDJSON feed, one line per event
  int gate_fd = -1;                  // held before the final write until a byte or EOF
  std::optional<std::string> fault;  // outcome name, overrides the document's faults
  std::optional<int> fault_at;       // iteration of the fault
  std::optional<int> iterations;
  std::optional<int> ms_per_iteration;
  // Started by a dispatcher: where to report back, and the client this run is there.
  std::string dispatcher_host;
  int dispatcher_port = 0;
  std::string client_guid;
};

/// Flags another thread (or a signal handler) sets while the engine runs.
struct EngineControl {
  std::atomic<bool> stop{false};      // finish this iteration, write partial results as stopped
  std::atomic<bool> save_now{false};  // write an intermediate ".cpt"
  std::atomic<bool> kill{false};      // inline mode: the end of a hang
  /// Called at a "hang" fault: never returns in a process (it ignores SIGTERM and waits to be
  /// killed); when empty, the engine waits for `kill` and returns as a crash.
  std::function<void()> on_hang;
};

/// How the run ended; `abort_process` asks a process to end by abort() (the crash fault).
struct EngineResult {
  platform::core::Outcome outcome = platform::core::Outcome::kCrash;
  bool abort_process = false;
  /// Why the run was refused before it began (the configuration could not be read); empty else.
  std::string refusal;
  int exit_code() const { return platform::core::FinishCode(outcome); }
};

/// Runs one calculation. Never throws.
EngineResult RunEngine(const EngineOptions& options, EngineControl& control);

/// Parses the solver's command line (without argv[0]); empty with `error` on a bad one.
std::optional<EngineOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error);

}  // namespace standin
