// The named scenarios the snapshot tool and the presenter run: each makes its top-level
// windows and returns them.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace present {

/// Makes the scenario's windows; empty when the name is unknown or nothing could be made.
std::vector<HWND> RunScenario(const std::string& name);
/// The known scenario names, sorted.
std::vector<std::string> ScenarioNames();

}  // namespace present
