// The equation-goal panel's texts by their numeric ids (the product's resource strings and the
// panel library's module strings), the caption of its message boxes, and its message box.
#pragma once

#include <string>

#include "platform/winapi/types.h"

namespace equation_goal_panel {

/// Message box styles the panel adds to MB_OK.
inline constexpr unsigned kTaskModal = 0x00002000, kIconExclamation = 0x00000030;

/// The text of a string id; empty for an id the panel does not use.
std::wstring Text(int id);
/// The product name with year, the caption of every message box of the panel.
std::wstring Caption();
/// A message box over the window with the text of the id, captioned with the product name.
int Message(HWND owner, int textId, unsigned style);

}  // namespace equation_goal_panel
