// The user-parameters panel's own texts: button captions, messages and the units pane.
#pragma once

#include <string>

namespace user_params_panel {

/// The text of a string id; empty for an id the panel has no text for.
std::wstring Text(int id);
/// The message boxes' caption: the product's name with its year.
std::wstring Caption();
/// A printf-style text id formatted with up to two numbers, or with a text for "%ls".
std::wstring FormatText(int id, int a, int b);
std::wstring FormatText(int id, const std::wstring& name);

}  // namespace user_params_panel
