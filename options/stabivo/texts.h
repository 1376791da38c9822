// The options dialog's texts: the module's own strings and the platform UI strings it shows,
// by number, and the caption of its message boxes.
#pragma once

#include <string>

namespace stabivo {

/// A string of the module's resources; empty for an unknown number.
std::wstring ModuleString(int id);
/// A platform UI string; empty for an unknown number.
std::wstring UiString(int id);
/// The caption of every message box of the module: the product name whose last word is
/// replaced by the version text; empty without product-dependent functions.
std::wstring BuildProductCaption();
/// Shows a help topic through the product-dependent functions; nothing without them.
void ShowHelpTopic(unsigned topic, const std::string& name);

}  // namespace stabivo
