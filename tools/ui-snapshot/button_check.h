// The snapshot tool's button check (see button_check.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace present {

/// Walks the shown windows below each window: every toolbar button (not separators, not hidden)
/// and push button shows a picture or its whole text, and a toolbar button showing only a
/// picture has a tip. One line per fault.
std::vector<std::string> CheckButtons(const std::vector<HWND>& windows);

}  // namespace present
