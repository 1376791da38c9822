// Runs study-batch as a program of its own for a test: started in a folder, its standard output
// (the JSON summary) and standard error kept there, and what it left read back when it ends.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/json_text.h"

namespace batch_test {

/// What a run of study-batch ended with.
struct BatchRun {
  int exitCode = -1;
  nlohmann::ordered_json summary;
  std::string errors;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Starts `argv` (the program first) in `dir`, standard output into dir/out.json and standard
/// error into dir/err.txt; `inChild` runs in the child just before the program starts.
inline pid_t StartBatch(const std::filesystem::path& dir, std::vector<std::string> argv,
                        const std::function<void()>& inChild = {}) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (inChild) inChild();
    std::freopen((dir / "out.json").c_str(), "w", stdout);
    std::freopen((dir / "err.txt").c_str(), "w", stderr);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  return pid;
}

/// What the run started in `dir` left, once its process `status` (from waitpid) is known.
inline BatchRun CollectBatch(const std::filesystem::path& dir, int status) {
  BatchRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = ReadFile(dir / "err.txt");
  run.summary = platform::ParseJson<nlohmann::ordered_json>(ReadFile(dir / "out.json"), false);
  return run;
}

/// Waits for the run started in `dir` and reads what it left.
inline BatchRun WaitBatch(const std::filesystem::path& dir, pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return CollectBatch(dir, status);
}

}  // namespace batch_test
