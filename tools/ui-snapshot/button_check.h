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

/// One fault of a pane's layout: `key` names it the same from run to run (the kind and the
/// controls, no pixels), `detail` gives the rectangles.
struct LayoutFault {
  std::string key, detail;
};

/// Walks the shown controls inside `pane` (a task pane) of the top-level window `top`: a control
/// with no area, one that overlaps a shown sibling, one its parent or the pane cuts, and a label
/// whose text does not fit. Containers (dialogs, frames, panes) count only as parents.
std::vector<LayoutFault> CheckLayout(HWND top, HWND pane);

}  // namespace present
