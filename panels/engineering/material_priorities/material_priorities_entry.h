// The materials priorities panel's factory entry, apart from the frame (whose property pane's
// headers the panel host library does not take in).
#pragma once

namespace material_priorities {

/// Puts the panel into the panel host's factory entry of the materials priorities;
/// Unregister brings the stand-in entry back.
void RegisterMaterialPrioritiesTabrixEntry();
void UnregisterMaterialPrioritiesTabrixEntry();
inline constexpr int kMaterialPrioritiesTabrixEntry = 18;

}  // namespace material_priorities
