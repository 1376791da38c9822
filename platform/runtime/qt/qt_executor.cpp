// The Qt owner of the executor's loop.
#include "platform/runtime/qt/qt_executor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::runtime {
namespace {

const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

int CeilMs(std::chrono::nanoseconds d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000));
}

}  // namespace

// Lives on the main thread; drains the executor when a drain event arrives or its timer fires.
class QtExecutorAdapter::Pump : public QObject {
 public:
  explicit Pump(Executor& executor) : executor_(executor) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { drain(); });
  }

  bool event(QEvent* e) override {
    if (e->type() != kDrainEvent) return QObject::event(e);
    drain();
    return true;
  }

 private:
  void drain() {
    executor_.run_pending();
    // Re-armed after every drain: the earliest delayed call may have changed.
    if (auto wait = executor_.real_time_to_next_deadline())
      timer_.start(CeilMs(*wait));
    else
      timer_.stop();
  }

  Executor& executor_;
  QTimer timer_;
};

// The executor's view of the adapter; it may be woken from any thread, also while the adapter
// is going away, so the pump is reached only under a lock and only while it exists.
class QtExecutorAdapter::Owner : public LoopOwner {
 public:
  explicit Owner(Pump* pump) : pump_(pump) {}

  void wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pump_) QCoreApplication::postEvent(pump_, new QEvent(kDrainEvent));
  }

  void wait_for_work(std::chrono::steady_clock::time_point deadline) override {
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher) {
      std::this_thread::sleep_until(deadline);
      return;
    }
    // A timer of this wait's own, so nested waits do not disturb each other's deadlines.
    QTimer deadline_timer;
    deadline_timer.setSingleShot(true);
    deadline_timer.setTimerType(Qt::PreciseTimer);
    deadline_timer.start(CeilMs(deadline - std::chrono::steady_clock::now()));
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }

  void detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    pump_ = nullptr;
  }

 private:
  std::mutex mutex_;
  Pump* pump_;
};

QtExecutorAdapter::QtExecutorAdapter(Executor& executor) : executor_(executor) {
  if (!QCoreApplication::instance())
    throw std::logic_error("the Qt executor adapter needs the Qt application object");
  executor_.bind_to_current_thread();
  pump_ = std::make_unique<Pump>(executor_);
  owner_ = std::make_shared<Owner>(pump_.get());
  previous_ = executor_.set_owner(owner_);  // wakes the new owner for anything already queued
}

QtExecutorAdapter::~QtExecutorAdapter() {
  owner_->detach();
  executor_.set_owner(std::move(previous_));
  pump_.reset();  // Qt drops drain events still queued for it
}

}  // namespace platform::runtime
