// The stand-in product core's engineering results over a solved project's panel results: the
// flux balance of the solved surfaces' heat flows (drawn into the panel's three panes), and the
// objects of the FEM table, mesh plot and noise prediction panels.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/host/engineering_results.h"
#include "standin/solver/panel_results.h"

namespace standin {

/// One item of the balance: a surface and the heat it passes into the model (W; negative out).
struct FluxItem {
  std::string name;
  double heat = 0;
};

/// The balance's items: every solved surface with its "Heat flow" value.
std::vector<FluxItem> FluxItems(const PanelResults& results);

/// The flux balance host object over the items. Its manipulator fills the left pane with the
/// items, the middle with the table (name, heat, share of the heat in or out) and the right with
/// the totals; button 3 shows or hides the left pane, 11 the pie shares instead of the totals,
/// 27 and 28 sum and separate the table, 6 refreshes, 0 and 1 close the panel. Buttons 22 and 23
/// (electrical) are hidden: the solver writes no electrical results.
boost::shared_ptr<IZNQFluxBalance> MakeFluxBalance(std::vector<FluxItem> items);

}  // namespace standin
