// The help topics of the results panels and their module strings.
#pragma once

#include <string>

namespace results_panel {
/// Shows the topic {id, name}; true, so that no other help is shown.
bool ShowHelpTopic(int id, const char* name);
/// A module string as a wide string; empty when no library has it.
std::wstring ModuleText(unsigned id);
}  // namespace results_panel
