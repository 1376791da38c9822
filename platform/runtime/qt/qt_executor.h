// Lets a Qt event loop on the main thread drive the process executor: posts wake the loop,
// delayed calls fire from a Qt timer, and pump_until waits inside Qt's event dispatcher, so Qt
// events keep flowing during nested waits. A small library of its own, so that the runtime
// itself does not depend on Qt.
#pragma once

#include <memory>

#include "platform/runtime/executor.h"

namespace platform::runtime {

/// Installs a Qt owner into an executor for its lifetime; the previous owner comes back after.
class QtExecutorAdapter {
 public:
  /// Needs the Qt application object; the thread it is made on (the Qt main thread) becomes the
  /// executor's main thread. Throws std::logic_error without an application object.
  explicit QtExecutorAdapter(Executor& executor = Executor::Main());
  ~QtExecutorAdapter();
  QtExecutorAdapter(const QtExecutorAdapter&) = delete;
  QtExecutorAdapter& operator=(const QtExecutorAdapter&) = delete;

 private:
  class Pump;
  class Owner;
  Executor& executor_;
  std::unique_ptr<Pump> pump_;
  std::shared_ptr<Owner> owner_;
  std::shared_ptr<LoopOwner> previous_;
};

}  // namespace platform::runtime
