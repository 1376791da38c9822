// The project's calculation agent as the solver monitor drives it: start, run state, suspend,
// resume, stop, the calculation-control object, the solver-state notification and the analysis
// interval. Everything on the UI thread.
#pragma once

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <vector>
#include <functional>
#include <memory>

namespace IZNQSolver {
/// 1 running, 2 suspended; every other value counts as stopped.
using State = int;
}  // namespace IZNQSolver

namespace platform::core {

/// The calculation-control object: its ninth operation takes a command.
class IZNQCalculationCommands {
 public:
  virtual ~IZNQCalculationCommands() = default;
  virtual void Command(const int* command) = 0;
  /// 28th: the identifiers of the watched parameters the monitor shows.
  virtual void SetWatchedIdentifiers(const std::vector<std::int32_t>& /*ids*/) {}
};

class IProjectCalculationAgent {
 public:
  virtual ~IProjectCalculationAgent() = default;
  /// 4th: starts a calculation; 0 when started.
  virtual int Start() = 0;
  /// 5th.
  virtual bool IsRunning() = 0;
  /// 6th: suspends (true) or resumes (false).
  virtual void Suspend(bool suspend) = 0;
  /// 7th.
  virtual bool IsSuspended() = 0;
  /// 8th.
  virtual void Stop(bool flag) = 0;
  /// 9th: may be null.
  virtual std::shared_ptr<IZNQCalculationCommands> CalculationControl() = 0;
  /// 10th: the new solver state after each change.
  virtual boost::signals2::connection ConnectSolverState(std::function<void(IZNQSolver::State)> f) = 0;
  /// 11th: the analysis interval (manual flag, size, control unit).
  virtual void SetAnalysisInterval(bool manual, double size, int unit) = 0;
};

}  // namespace platform::core
