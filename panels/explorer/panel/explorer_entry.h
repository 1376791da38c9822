// The panel factory's entry of the component explorer (what the panel host's library calls when
// it loads; kept apart from the frame's header, which carries the grid frames).
#pragma once

namespace component_explorer_panel {

/// Registers the component explorer for a host object that answers the core's component-explorer
/// object.
void RegisterExplorerTabrixEntry();
/// The factory entry's number.
inline constexpr int kExplorerTabrixEntry = 15;

}  // namespace component_explorer_panel
