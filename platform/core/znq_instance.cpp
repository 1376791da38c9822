// The process's one system object, kept in a shared library so that every module of the
// process finds the same one.
#include <atomic>

#include "platform/core/core_interfaces.h"

namespace platform::core {

namespace {
std::atomic<IZNQSystem*> g_instance{nullptr};
}  // namespace

IZNQSystem* ZNQInstance() { return g_instance.load(std::memory_order_acquire); }

IZNQSystem* SetZNQInstance(IZNQSystem* system) {
  return g_instance.exchange(system, std::memory_order_acq_rel);
}

}  // namespace platform::core
