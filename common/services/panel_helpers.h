// Small helpers the panels share: a guard that runs a function when it ends, and the enabled
// state of a toolbar's commands.
#pragma once

#include <map>

#include <boost/function.hpp>

namespace services {

/// Runs its function once, when it ends; an empty function runs nothing.
class ScopeGuard {
 public:
  explicit ScopeGuard(boost::function<void()> f) : f_(std::move(f)) {}
  ~ScopeGuard() {
    if (f_) {
      auto f = std::move(f_);
      f_.clear();
      f();
    }
  }
  /// Lets it end without running the function.
  void Dismiss() { f_.clear(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  boost::function<void()> f_;
};

/// A toolbar's commands and whether each is enabled; a command never stored counts as enabled.
class CommandStateMap {
 public:
  void SetCommandEnabled(int id, bool enabled) { states_[id] = enabled; }
  bool IsCommandEnabled(int id) const {
    const auto it = states_.find(id);
    return it == states_.end() || it->second;
  }

 private:
  std::map<int, bool> states_;
};

}  // namespace services
