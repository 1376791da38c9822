// What the engineering panels with long work share: the toolbar's command-state map, the
// progress strip as the outer frame's bottom bar, and the pumping of the thread's messages
// between steps so that the stop command can arrive.
#pragma once

#include <boost/shared_ptr.hpp>

#include "common/services/panel_helpers.h"
#include "panels/host/tabrix_frame.h"

namespace znq_controls {
class IZNQProgressCtrl;
}
namespace FlexGrid {
class IFlexGrid;
}

namespace engineering {

/// The enabled state the toolbar keeps per command (the panels' one map).
using CommandStates = services::CommandStateMap;

/// Makes the progress strip in the outer frame's window and hands it to the frame as its bottom
/// bar (shown); empty when the frame has no window.
boost::shared_ptr<znq_controls::IZNQProgressCtrl> MakeBottomProgress(CTabrixFrame* outer);

/// Dispatches the thread's pending messages until the queue is empty.
void PumpPendingMessages();

/// A column width (twips) the panel's rule gives, but never narrower than the longest word of the
/// column's header in the grid's font: in a narrow pane a share of the width cut the header to
/// "Pr...".
int AtLeastHeaderWidth(FlexGrid::IFlexGrid& grid, int col, int twips);

}  // namespace engineering
