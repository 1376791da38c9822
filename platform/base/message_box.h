// Message boxes through a replaceable sink: by default one line on standard error
// and in the product log, answered at once; tests install a capturing sink, and
// the window layer installs a real modal driver.
#pragma once

#include <functional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/wintypes.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDHELP = 9;

namespace platform {

/// One request to show a message box.
struct MessageBoxRequest {
  HWND owner = nullptr;
  std::wstring text;
  std::wstring caption;
  UINT style = MB_OK;
};

/// Answers a request with the id of the pressed button.
using MessageBoxSink = std::function<int(const MessageBoxRequest&)>;

/// Shows a message box through the installed sink and returns the pressed button.
PLATFORM_BASE_API int ShowMessageBox(const MessageBoxRequest& request);
/// Installs a sink (empty: the default) and returns the previous one.
PLATFORM_BASE_API MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

/// The active window of the calling thread; null until a window layer provides one.
PLATFORM_BASE_API HWND GetActiveWindow();
/// Lets the window layer answer GetActiveWindow.
PLATFORM_BASE_API void SetActiveWindowProvider(std::function<HWND()> provider);

}  // namespace platform

/// Narrow and wide forms as the Parts call them.
PLATFORM_BASE_API int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
/// Narrow texts are taken as UTF-8 (the process's code page on Linux).
PLATFORM_BASE_API int MessageBoxA(HWND owner, const char* text, const char* caption, UINT style);
