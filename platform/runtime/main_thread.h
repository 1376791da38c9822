// The platform's execute-in-main-thread and delayed-call services in the form the product's
// modules call them; both run on the process's executor (platform/runtime/executor.h).
#pragma once

#include <boost/any.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/runtime/executor.h"
#include "platform/runtime/export.h"

/// Services of the platform's utility library: execute in the main thread, and what the
/// machine offers.
class PLATFORM_RUNTIME_API CZNQ_Utils {
 public:
  /// Number of hardware threads of the machine, asked of the system at every call; 1
  /// when the system does not say.
  static int get_max_num_threads();
  /// Queues fn for the main thread and returns at once; false when refused (switched off, or fn
  /// empty). fn never runs inline, even when called on the main thread.
  static bool ExecuteMethodInMainThreadNoWait(const std::function<void()>& fn);
  /// As above for an object held by owner: when the object is gone by the time the call would
  /// run, nothing runs. fn takes T& or no argument.
  template <class T, class F>
  static bool ExecuteMethodInMainThreadNoWait(std::weak_ptr<T> owner, F fn) {
    return platform::runtime::Executor::Main().post_weak(std::move(owner), std::move(fn));
  }
  /// Runs fn on the main thread and returns its result: inline on the main thread, else queued
  /// while the caller waits (the main thread must be pumping). An exception of fn reaches the
  /// caller. Empty when refused.
  static boost::any ExecuteMethodInMainThread(const std::function<boost::any()>& fn);
  /// Switches both services off for this process for good: later requests are refused, and the
  /// first refusal is logged once.
  static void DisableExecuteMethodInMainThread();
};

/// Delayed calls on the main thread, measured on the process clock in milliseconds.
class PLATFORM_RUNTIME_API CDelayedFunctionCall {
 public:
  using DelayedCallId = std::uint64_t;
  /// A delayed call owned by its object: cancelled when the holder is destroyed.
  using Owned = platform::runtime::ScopedDelayedCall;

  /// Requests fn after ms milliseconds (negative: 0); the id of the call, 0 when refused.
  static DelayedCallId Request(const std::function<void()>& fn, std::int64_t ms);
  static DelayedCallId Request(std::int64_t ms, const std::function<void()>& fn) { return Request(fn, ms); }
  /// Takes the call back; true when it had not started and now never will (a guarantee when
  /// called on the main thread).
  static bool CancelDelayedExecution(DelayedCallId id);
};
