// A results panel's use of the CAD host's selection: the filter it sets through its host
// selection, lifted again when the panel (or its pane) lets the guard go, and the newest pick.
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

/// The item the user picked last in the host's current selection, null when nothing is picked;
/// 3 when the host has no selection to read (nor a selection object at all).
inline long NewestPick(const boost::shared_ptr<HostSelection>& selection, boost::shared_ptr<SelectionItem>& item) {
  item.reset();
  boost::shared_ptr<SelectionSet> set;
  if (selection) selection->GetSelection(set);
  if (!set) return 3;
  int n = 0;
  set->GetCount(n);
  if (n > 0) set->GetItem(n, -1, item);
  return 0;
}

}  // namespace results_panel
