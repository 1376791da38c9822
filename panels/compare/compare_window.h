// The compare panel's window: the tab strip (the definition page first when the panel stands
// alone, then one item per compared feature), the definition list with its check boxes, and
// the current tab's table.
#pragma once

#include "panels/compare/compare_frame.h"
#include "platform/winapi/winapi.h"

namespace compare_panel {

/// Makes the window over frame (which must outlive it) as a top-level window; null when it
/// cannot be made.
HWND CreateCompareWindow(CCompareConfigurationsFrame& frame, const wchar_t* title);

}  // namespace compare_panel
