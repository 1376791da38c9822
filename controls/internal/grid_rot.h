// Publishing grid windows for GUI test drivers (see grid_rot.cpp).
#pragma once

#include <string>

#include "platform/winapi/types.h"

namespace gridkit {
struct IGridControl;
}

namespace widgora {
/// "TEQ_FLEXGRID_HWND_" and the handle as 16 upper-case hexadecimal digits.
std::wstring GridMonikerName(HWND window);
void RegisterGridInRunningObjectTable(gridkit::IGridControl* grid, HWND window);
void RevokeGridFromRunningObjectTable(gridkit::IGridControl* grid, HWND window);
/// Has every grid window of the process call the two functions above (done when Widgora loads).
void InstallGridRotHooks();
}  // namespace widgora
