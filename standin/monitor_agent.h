// The calculation agent the solver monitor drives, over the stand-in core's calculations: it
// starts a new calculation of the project when asked, suspends and resumes its solver process,
// stops it, reports every change of the solver's state on the main thread, and writes an
// analysis interval the user sets into the project's calculation-control options record, where
// the options dialog and the next run's solver read it.
#pragma once

#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "platform/core/project_agent.h"

namespace platform::core {
class IZNQCalculationControlStore;
}
namespace platform::runtime {
class Executor;
}

namespace standin {

class StandinCalculation;

class StandinMonitorAgent : public platform::core::IProjectCalculationAgent,
                            public std::enable_shared_from_this<StandinMonitorAgent> {
 public:
  /// `prepare` makes a new calculation (not started); null when it cannot. `options` is the
  /// project's calculation-control store (may be null: an interval is then only remembered).
  StandinMonitorAgent(std::function<std::shared_ptr<StandinCalculation>()> prepare,
                      platform::runtime::Executor& executor,
                      std::shared_ptr<platform::core::IZNQCalculationControlStore> options);
  ~StandinMonitorAgent() override;

  /// 0 started; 1 one is running already; 2 no calculation could be made or started.
  int Start() override;
  bool IsRunning() override;
  void Suspend(bool suspend) override;
  bool IsSuspended() override { return suspended_; }
  void Stop(bool flag) override;
  std::shared_ptr<platform::core::IZNQCalculationCommands> CalculationControl() override;
  boost::signals2::connection ConnectSolverState(std::function<void(IZNQSolver::State)> f) override;
  /// StoreAnalysisInterval, its answer dropped (the interface has none).
  void SetAnalysisInterval(bool manual, double size, int unit) override;
  /// Writes the analysis interval into the project's record: the manual flag always, the size
  /// and unit (0 travels, 1 iterations, 2 physical time) when the size is a positive number.
  /// Every other member of the record stays as stored; a project without a record gets the
  /// default one with no finishing condition switched on, so its runs end as before. False,
  /// and nothing written, without a store, for an unknown unit, a manual interval without a
  /// positive size, a stored record that cannot be read (it is kept, not replaced) or a failed
  /// write.
  bool StoreAnalysisInterval(bool manual, double size, int unit);

  /// The calculation started last (null before the first start).
  const std::shared_ptr<StandinCalculation>& calculation() const { return calculation_; }
  IZNQSolver::State state() const;
  /// The last analysis interval asked for (manual, size, unit), whether stored or not.
  struct Interval {
    bool manual = false;
    double size = 0;
    int unit = 0;
  } interval;

 private:
  void Notify();
  std::function<std::shared_ptr<StandinCalculation>()> prepare_;
  platform::runtime::Executor& executor_;
  std::shared_ptr<platform::core::IZNQCalculationControlStore> options_;
  std::shared_ptr<StandinCalculation> calculation_;
  boost::signals2::scoped_connection run_state_;
  bool suspended_ = false;
  boost::signals2::signal<void(IZNQSolver::State)> state_changed_;
};

}  // namespace standin
