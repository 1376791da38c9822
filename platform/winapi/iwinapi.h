// The window-API object that in-house modules reach through ZNQSystem::GetWinApi: window
// subclassing and thread hooks behind one interface, so a module that does not own the message
// loop can still see the loop's messages. Its operations are numbered by their slot; the hook
// installer is operation 15 and the hook object's pass-on is its operation 0.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/winapi/winapi.h"

namespace platform {

/// A thread hook installed through IWinApi. Releasing the last reference removes the hook.
class IWinApiHook {
 public:
  /// Operation 0: passes the event on to the next hook of the chain and gives its result.
  virtual LRESULT CallNextHook(int code, WPARAM wp, LPARAM lp) = 0;
  virtual ~IWinApiHook() = default;
};

class IWinApi {
 public:
  virtual BOOL SetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR ref) = 0;  // 0
  virtual BOOL RemoveWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id) = 0;            // 1
  virtual LRESULT DefSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) = 0;              // 2
  virtual BOOL GetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* ref) = 0;  // 3
  virtual HWND GetFocus() = 0;                                                              // 4
  virtual HWND SetFocus(HWND h) = 0;                                                        // 5
  virtual HWND GetCapture() = 0;                                                            // 6
  virtual HWND SetCapture(HWND h) = 0;                                                      // 7
  virtual BOOL ReleaseCapture() = 0;                                                        // 8
  virtual HWND GetActiveWindow() = 0;                                                       // 9
  virtual SHORT GetKeyState(int vk) = 0;                                                    // 10
  virtual DWORD GetMessagePos() = 0;                                                        // 11
  virtual BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) = 0;                     // 12
  virtual LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) = 0;                  // 13
  virtual BOOL GetCursorPos(POINT* p) = 0;                                                  // 14
  /// Operation 15: installs a hook of the calling thread of kind WH_KEYBOARD (2),
  /// WH_GETMESSAGE (3) or WH_CALLWNDPROC (4) running `proc`, and gives its shared hook object
  /// in `out`. False, with `out` empty, for a null procedure or another kind.
  virtual bool InstallHook(boost::shared_ptr<IWinApiHook>& out, int kind, HOOKPROC proc) = 0;  // 15

 protected:
  ~IWinApi() = default;
};

}  // namespace platform

namespace ZNQSystem {
/// The process's window-API object (it lives as long as the process).
PLATFORM_WINAPI_API platform::IWinApi* GetWinApi();
}  // namespace ZNQSystem
