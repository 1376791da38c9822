// Runvale: starts, stops or cleans up the parametric study of a running product from a batch
// script. It reads the study's task file, attaches to the product's API and hands the action
// over; one line per step on the output, the outcome in the exit code.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace runvale {

inline constexpr int kExitDone = 0;
inline constexpr int kExitTaskFile = 1;
inline constexpr int kExitAttach = 2;
inline constexpr int kExitStartFailed = 3;
inline constexpr int kExitUsage = -1;

/// How long the base API object's server may take to come up, and the pause between tests
/// for the exchange file.
struct Timing {
  std::chrono::milliseconds server_start{5000};
  std::chrono::milliseconds poll{1000};
};

/// Runs one command line (the arguments after the program's name); returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, const Timing& timing = {});

namespace internal {

/// What a task file tells: the product's key and the study's work folder.
struct TaskFile {
  std::wstring product_key;
  std::wstring work_path;
};

/// Reads the task file at `path` into `task`, writing the step's lines to `out`: nothing when
/// it was read (a file without any element reads as empty), else the exit code for it.
std::optional<int> ReadTaskFile(const std::string& path, std::ostream& out, TaskFile& task);

}  // namespace internal

}  // namespace runvale
