/*
 * Runs a solver calculation and tells connected listeners its state. Start obtains a calculation
 * from prepare_, subscribes to it and launches it; Suspend and Stop act on that one. The state is
 * worked out from the calculation and the suspended_ flag when asked for. The analysis interval
 * goes into the stored options, apart from any run.
 */
#include "standin/monitor_agent.h"

#include <cmath>
#include <vector>

#include "options/record/convergence_options.h"
#include "platform/core/calculation_control.h"
#include "platform/runtime/executor.h"
#include "standin/calculation.h"

namespace standin {

namespace {
// Holds the calculation weakly: once it is gone, or when the pointer is null, a command is
// dropped.
class Commands : public platform::core::IZNQCalculationCommands {
 public:
  explicit Commands(std::weak_ptr<StandinCalculation> calc) : calc_(std::move(calc)) {}
  void Command(const int* command) override {
    if (auto c = calc_.lock(); c && command) c->Command(*command);
  }

 private:
  std::weak_ptr<StandinCalculation> calc_;
};
}  // namespace

StandinMonitorAgent::StandinMonitorAgent(std::function<std::shared_ptr<StandinCalculation>()> prepare,
                                         platform::runtime::Executor& executor,
                                         std::shared_ptr<platform::core::IZNQCalculationControlStore> options)
    : prepare_(std::move(prepare)), executor_(executor), options_(std::move(options)) {}

StandinMonitorAgent::~StandinMonitorAgent() = default;

// 0 means no live solver process, 1 running, 2 suspended; a finished calculation gives 0 even
// while suspended_ is still set.
IZNQSolver::State StandinMonitorAgent::state() const {
  if (!calculation_ || calculation_->finished() || calculation_->GetSolverProcessId() == 0) return 0;
  return suspended_ ? 2 : 1;
}

bool StandinMonitorAgent::IsRunning() { return state() != 0; }

void StandinMonitorAgent::Notify() { state_changed_(state()); }

// Returns 0 when started, 1 when a run is already active, even a suspended one, and 2 when no
// calculation was prepared or it failed to start.
int StandinMonitorAgent::Start() {
  if (IsRunning()) return 1;
  auto calc = prepare_ ? prepare_() : nullptr;
  if (!calc) return 2;
  calculation_ = calc;
  suspended_ = false;
  // The calculation keeps these callbacks and the agent keeps the calculation, so a strong pointer
  // here would form a cycle.
  std::weak_ptr<StandinMonitorAgent> weak = weak_from_this();
  run_state_ = calc->OnStateChanged([weak] {
    if (auto self = weak.lock()) self->Notify();
  });
  // The end of the solver is learnt on the watcher's thread; the state goes out on the main one.
  platform::runtime::Executor* executor = &executor_;
  calc->SubscribeFinished([weak, executor](int) {
    executor->post([weak] {
      if (auto self = weak.lock()) {
        self->suspended_ = false;
        self->Notify();
      }
    });
  });
  if (!calc->Start()) return 2;
  return 0;
}

void StandinMonitorAgent::Suspend(bool suspend) {
  if (!IsRunning() || suspend == suspended_) return;
  if (calculation_->SuspendResume(suspend)) {
    suspended_ = suspend;
    Notify();
  }
}

// Sends no notice itself; listeners hear of the end through the callbacks set in Start.
void StandinMonitorAgent::Stop(bool) {
  if (!calculation_ || calculation_->finished()) return;
  // A stopped process cannot take the end signal until it runs again.
  if (suspended_) calculation_->SuspendResume(false);
  suspended_ = false;
  calculation_->Stop(0);
}

std::shared_ptr<platform::core::IZNQCalculationCommands> StandinMonitorAgent::CalculationControl() {
  if (!calculation_) return nullptr;
  return std::make_shared<Commands>(calculation_);
}

boost::signals2::connection StandinMonitorAgent::ConnectSolverState(std::function<void(IZNQSolver::State)> f) {
  return state_changed_.connect(std::move(f));
}

void StandinMonitorAgent::SetAnalysisInterval(bool manual, double size, int unit) {
  StoreAnalysisInterval(manual, size, unit);
}

// The interval member takes the values even when they are refused. An automatic interval without a
// usable size keeps the stored size and unit: (false, 0, 1) clears p014 alone in an existing
// record, while (true, 0, 1) returns false.
bool StandinMonitorAgent::StoreAnalysisInterval(bool manual, double size, int unit) {
  interval = {manual, size, unit};
  const bool sized = std::isfinite(size) && size > 0;
  if (!options_ || unit < 0 || unit > 2 || (manual && !sized)) return false;
  stabivo::SConvergenceOptions record;
  std::vector<char> bytes;
  if (options_->LoadOptions(bytes)) {
    // Stored options that cannot be read are left untouched; readable ones are changed and saved
    // whole, so the other settings survive.
    if (!stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), record)) return false;
  } else {
    record.ResetNumerics(false, 3, false, false);
    record.numerics.p002 = record.numerics.p003 = record.numerics.p004 = record.numerics.p005 = 0;
  }
  // The analysis interval's manual switch, size and unit of the numerical block.
  record.numerics.p014 = manual ? 1 : 0;
  if (sized) {
    record.numerics.p016 = size;
    record.numerics.p017 = unit;
  }
  return options_->SaveOptions(stabivo::OptionsToBytes(record));
}

}  // namespace standin
