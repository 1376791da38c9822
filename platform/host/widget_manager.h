// The host's widget manager of a compared image's view, as the host stand-in offers it: it
// takes each request to bring its view up and keeps it, so that a caller can be checked.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/comparer.h"

namespace host {

class WidgetManager : public znq_compare::IZNQWidget, public znq_compare::IZNQWidgetMngr {
 public:
  void Activate(int mode, int flags) override { activations_.emplace_back(mode, flags); }
  /// The (mode, flags) of every request, in order.
  const std::vector<std::pair<int, int>>& Activations() const { return activations_; }

 private:
  std::vector<std::pair<int, int>> activations_;
};

}  // namespace host
