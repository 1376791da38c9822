/*
 * Shows a help topic through a temporary object and loads module strings by number, keeping no
 * state itself.
 */
#include "panels/results/results_help.h"

#include "common/services/help_strings.h"
#include "panels/host/tabrix_module.h"

namespace results_panel {

bool ShowHelpTopic(int id, const char* name) {
  services::HelpTopic{id, name}.Show();
  return true;
}

std::wstring ModuleText(unsigned id) { return LoadModuleString(id).GetString(); }

}  // namespace results_panel
