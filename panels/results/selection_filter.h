// The selection filter a results panel sets in the CAD host through its host selection, lifted
// again when the panel (or its pane) lets the guard go.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "common/services/panel_helpers.h"
#include "platform/host/equation_goal.h"  // HostSelection

namespace results_panel {

/// A guard for the owner's filter on the selection; without a selection its Set does nothing.
inline std::unique_ptr<services::CSelectionFilterGuard> MakeSelectionFilterGuard(
    const boost::shared_ptr<HostSelection>& selection, std::wstring owner) {
  services::CSelectionFilterGuard::Setter setter;
  if (selection)
    setter = [selection](const std::wstring& who, const std::vector<int>& kinds) {
      znq_shared_array<int> list;
      for (int k : kinds) list.push_back(k);
      selection->SetSelectionFilter(who.c_str(), list);
    };
  return std::make_unique<services::CSelectionFilterGuard>(std::move(setter), std::move(owner));
}

}  // namespace results_panel
