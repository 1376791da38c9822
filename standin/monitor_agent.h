// The calculation agent the solver monitor drives, over the stand-in core's calculations: it
// starts a new calculation of the project when asked, suspends and resumes its solver process,
// stops it, and reports every change of the solver's state on the main thread.
#pragma once

#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "platform/core/project_agent.h"

namespace platform::runtime {
class Executor;
}

namespace standin {

class StandinCalculation;

class StandinMonitorAgent : public platform::core::IProjectCalculationAgent,
                            public std::enable_shared_from_this<StandinMonitorAgent> {
 public:
  /// `prepare` makes a new calculation (not started); null when it cannot.
  StandinMonitorAgent(std::function<std::shared_ptr<StandinCalculation>()> prepare,
                      platform::runtime::Executor& executor);
  ~StandinMonitorAgent() override;

  /// 0 started; 1 one is running already; 2 no calculation could be made or started.
  int Start() override;
  bool IsRunning() override;
  void Suspend(bool suspend) override;
  bool IsSuspended() override { return suspended_; }
  void Stop(bool flag) override;
  std::shared_ptr<platform::core::IZNQCalculationCommands> CalculationControl() override;
  boost::signals2::connection ConnectSolverState(std::function<void(IZNQSolver::State)> f) override;
  void SetAnalysisInterval(bool manual, double size, int unit) override;

  /// The calculation started last (null before the first start).
  const std::shared_ptr<StandinCalculation>& calculation() const { return calculation_; }
  IZNQSolver::State state() const;
  /// The last analysis interval set (manual, size, unit).
  struct Interval {
    bool manual = false;
    double size = 0;
    int unit = 0;
  } interval;

 private:
  void Notify();
  std::function<std::shared_ptr<StandinCalculation>()> prepare_;
  platform::runtime::Executor& executor_;
  std::shared_ptr<StandinCalculation> calculation_;
  boost::signals2::scoped_connection run_state_;
  bool suspended_ = false;
  boost::signals2::signal<void(IZNQSolver::State)> state_changed_;
};

}  // namespace standin
