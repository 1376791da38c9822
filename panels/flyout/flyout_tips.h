// The tips of the flyouts' buttons and fields: one tip window per owner, made on first use,
// naming each tool window by its text.
#pragma once

#include <string>

#include "platform/winapi/winapi.h"

namespace ParametricStudy::Flyout {

/// Names `tool` (a child of `owner`) with `text` in the owner's tip window, made into `tips`
/// when it is null; a tool named before gets the new text. False when no tip could be made.
bool SetFlyoutTip(HWND& tips, HWND owner, HWND tool, const std::wstring& text);
/// The text the tip window holds for the tool; empty when none.
std::wstring FlyoutTipText(HWND tips, HWND owner, HWND tool);

}  // namespace ParametricStudy::Flyout
