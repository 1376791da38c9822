// The process's one system object and product-dependent functions, kept in a shared library
// so that every module of the process finds the same ones.
#include <atomic>

#include "platform/core/core_interfaces.h"

namespace platform::core {

namespace {
std::atomic<IZNQSystem*> g_instance{nullptr};
std::atomic<IZNQProductDependentFunctions*> g_functions{nullptr};
}  // namespace

IZNQSystem* ZNQInstance() { return g_instance.load(std::memory_order_acquire); }

IZNQSystem* SetZNQInstance(IZNQSystem* system) {
  return g_instance.exchange(system, std::memory_order_acq_rel);
}

IZNQProductDependentFunctions* GetProductDependentFunctionsInterface() {
  return g_functions.load(std::memory_order_acquire);
}

IZNQProductDependentFunctions* SetProductDependentFunctionsInterface(
    IZNQProductDependentFunctions* functions) {
  return g_functions.exchange(functions, std::memory_order_acq_rel);
}

}  // namespace platform::core
