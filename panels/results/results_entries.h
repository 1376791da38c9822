// The results panels in the panel host's factory: which frames and toolbar each results
// interface of a host object opens.
#pragma once

namespace results_panel {
/// Puts the results panels into the factory (in place of the stand-in frames); Unregister
/// brings the stand-ins back.
void RegisterResultsTabrixEntries();
void UnregisterResultsTabrixEntries();
}  // namespace results_panel
