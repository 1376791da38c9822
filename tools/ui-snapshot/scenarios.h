// The tools' own scenarios (they use the tools' resources): the demo dialog and the frame
// window, added to the registry of platform/present.
#pragma once

#include "platform/present/scenarios.h"

namespace present {

/// Adds "demo-dialog" and "frame-window" to the registry.
void AddToolScenarios();

}  // namespace present
