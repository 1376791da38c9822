#include "standin/monitor_agent.h"

#include "platform/runtime/executor.h"
#include "standin/calculation.h"

namespace standin {

namespace {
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
                                         platform::runtime::Executor& executor)
    : prepare_(std::move(prepare)), executor_(executor) {}

StandinMonitorAgent::~StandinMonitorAgent() = default;

IZNQSolver::State StandinMonitorAgent::state() const {
  if (!calculation_ || calculation_->finished() || calculation_->GetSolverProcessId() == 0) return 0;
  return suspended_ ? 2 : 1;
}

bool StandinMonitorAgent::IsRunning() { return state() != 0; }

void StandinMonitorAgent::Notify() { state_changed_(state()); }

int StandinMonitorAgent::Start() {
  if (IsRunning()) return 1;
  auto calc = prepare_ ? prepare_() : nullptr;
  if (!calc) return 2;
  calculation_ = calc;
  suspended_ = false;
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
  interval = {manual, size, unit};
}

}  // namespace standin
