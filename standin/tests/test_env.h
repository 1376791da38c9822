// Fixtures of the stand-in core tests: a private copy of the heatsink document, an executor on
// the test's thread, a core, and helpers that run a calculation to its end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "standin/calculation.h"
#include "standin/standin_core.h"
#include "platform/runtime/executor.h"

namespace standin_test {

namespace fs = std::filesystem;
using standin::Json;

/// The example document's standin.json.
Json ExampleDocument();
/// A new empty folder, removed at process end.
fs::path NewTempDir(const std::string& tag);
/// Runs a shell command line made by the test itself; returns its exit status and output.
int RunCommand(const std::string& command, std::string* output = nullptr);
/// A python3 that can import `module` ("/usr/bin/python3" first, then the one on the PATH);
/// empty when none can.
std::string PythonWith(const std::string& module);
/// Number of open descriptors of this process.
int OpenDescriptors();
/// Children of this process that are zombies, and all its children.
int ZombieChildren();
int ChildProcesses();

/// One core over a private copy of the example (edited by `edit` first).
struct Env {
  explicit Env(standin::CoreOptions options = {}, const std::function<void(Json&)>& edit = {});
  ~Env();
  /// Writes a run configuration for `project` (the host project when null) and makes its
  /// calculation (not started).
  std::shared_ptr<standin::StandinCalculation> Prepare(
      std::shared_ptr<standin::StandinProject> project = nullptr, bool take_previous = false);
  /// Prepare, Start, and pump until finished (30 s at most).
  std::shared_ptr<standin::StandinCalculation> RunToEnd(
      std::shared_ptr<standin::StandinProject> project = nullptr, bool take_previous = false);
  /// Pumps the executor in short slices until `pred` holds (for conditions no posted call
  /// announces, such as a file appearing); false on timeout.
  bool PollUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
  /// Pumps the executor until the calculation has finished; false on timeout.
  bool Wait(const std::shared_ptr<standin::StandinCalculation>& calc,
            std::chrono::milliseconds timeout = std::chrono::seconds(30));

  fs::path dir;
  std::unique_ptr<platform::runtime::Executor> executor;
  std::unique_ptr<standin::StandinCore> core;
  std::shared_ptr<standin::StandinDocument> doc;
};

}  // namespace standin_test
