// Runs one cluster command (sbatch, squeue, scancel, ...) as a child process from an argv
// array, never through a shell, and hands back its exit code and output. The asynchronous
// form waits on the caller's I/O context (pipes and a pidfd), so the loop is never blocked.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// Outcome of one command: `exit_code` is -1 when it could not be started, was killed by
/// a signal, ran past its time limit or its exit status was lost (then `error` says why).
struct tool_result {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::string error;
  bool ok() const { return exit_code == 0; }
};

/// Starts argv[0] (looked up on PATH) with `argv`; calls `done` on `io` once the process has
/// ended and both of its output pipes are closed. Once `limit` has passed, a process still
/// running is killed and the run ends even if something else still holds its pipes.
void run_tool_async(boost::asio::io_context& io, const std::vector<std::string>& argv,
                    std::chrono::milliseconds limit, std::function<void(const tool_result&)> done);

/// The same, waiting for the result (for start-up checks, before the loop runs).
tool_result run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds limit);
