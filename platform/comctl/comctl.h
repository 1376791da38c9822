// Common controls: InitCommonControlsEx and the messages, styles and notifications of every
// control class. The edit, button, static, list and combo family lives in comctl_basic.h; the
// bars, trees, lists, tabs, tips and image lists in comctl_views.h.
#pragma once

#include "platform/winapi/winapi.h"

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};

inline constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
inline constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
inline constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
inline constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
inline constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;

/// Registers the control classes the flags name (every class for ICC_WIN95_CLASSES |
/// ICC_STANDARD_CLASSES); TRUE when they are all registered. Repeated calls are harmless.
PLATFORM_WINAPI_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
/// Registers every control class.
PLATFORM_WINAPI_API void InitCommonControls();

#if __has_include("platform/comctl/comctl_basic.h")
#include "platform/comctl/comctl_basic.h"
#endif
#if __has_include("platform/comctl/comctl_views.h")
#include "platform/comctl/comctl_views.h"
#endif
