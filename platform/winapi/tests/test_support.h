// Helpers of the window-core tests: a window class whose procedure records every message and
// lets a test hook in per message.
#pragma once

#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace wintest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

/// Everything the recording procedure saw, in order.
std::vector<Logged>& Log();
/// Only the message numbers of the log, optionally for one window.
std::vector<UINT> Messages(HWND only = nullptr);
/// Per-message behaviour: return a value to answer instead of DefWindowProc.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
std::map<UINT, Handler>& Handlers();
/// Registers "Recorder" (and "RecorderDbl" with CS_DBLCLKS) once; clears the log and handlers.
void ResetRecorder();
/// A child of the recorder class.
HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style = 0, DWORD ex = 0,
           const wchar_t* cls = L"Recorder");
/// A top-level popup of the recorder class.
HWND Popup(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, DWORD ex = 0);

}  // namespace wintest
