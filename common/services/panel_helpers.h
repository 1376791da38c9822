// Small helpers the panels share: a guard that runs a function when it ends, a guard that owns
// a selection filter in the CAD host, and the enabled state of a toolbar's commands.
#pragma once

#include <map>
#include <string>
#include <vector>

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

/// A selection filter an owner set in the CAD host: the host's filter operation (owner name,
/// kinds; no kinds clears) is called by `Set`, and once more with no kinds when the guard goes,
/// but only when the guard had set a filter, so an owner that never filtered leaves the host's
/// filter alone.
class CSelectionFilterGuard {
 public:
  using Setter = boost::function<void(const std::wstring& owner, const std::vector<int>& kinds)>;
  CSelectionFilterGuard(Setter setter, std::wstring owner) : setter_(std::move(setter)), owner_(std::move(owner)) {}
  ~CSelectionFilterGuard() {
    if (set_ && setter_) setter_(owner_, {});
  }
  CSelectionFilterGuard(const CSelectionFilterGuard&) = delete;
  CSelectionFilterGuard& operator=(const CSelectionFilterGuard&) = delete;
  /// Sets the host's filter to the kinds (an empty list clears it); nothing without a setter.
  void Set(const std::vector<int>& kinds) {
    if (!setter_) return;
    setter_(owner_, kinds);
    set_ = true;
  }
  bool IsSet() const { return set_; }
  const std::wstring& Owner() const { return owner_; }

 private:
  Setter setter_;
  std::wstring owner_;
  bool set_ = false;
};

/// A toolbar's commands and whether each is enabled; a command never stored counts as enabled,
/// or as disabled for a map made with `unstoredEnabled` false.
class CommandStateMap {
 public:
  explicit CommandStateMap(bool unstoredEnabled = true) : unstoredEnabled_(unstoredEnabled) {}
  void SetCommandEnabled(int id, bool enabled) { states_[id] = enabled; }
  bool IsCommandEnabled(int id) const {
    const auto it = states_.find(id);
    return it == states_.end() ? unstoredEnabled_ : it->second;
  }

 private:
  std::map<int, bool> states_;
  bool unstoredEnabled_;
};

}  // namespace services
