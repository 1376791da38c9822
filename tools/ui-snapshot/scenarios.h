// The named scenarios the snapshot tool and the presenter run: each makes its top-level
// windows and returns them.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace present {

/// What a scenario made: its top-level windows (the first is the main one; the others are
/// popups it owns) and notes on what it could not make.
struct Scene {
  std::vector<HWND> windows;
  std::vector<std::string> notes;  ///< e.g. template controls whose class is not registered
};

/// Makes the scenario's windows; no window when the name is unknown or nothing could be made.
Scene RunScenario(const std::string& name);
/// The known scenario names, sorted.
std::vector<std::string> ScenarioNames();
/// Prints "<what> ended with <code>" when a scenario's dialog ends (the presenter's script
/// reads it); the default prints nothing.
void SetEndReporter(void (*report)(int code));

}  // namespace present
