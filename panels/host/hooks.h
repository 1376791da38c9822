// Window hooks and keyboard routing: the CAD host runs the message loop, so the panels see
// their messages only through thread hooks installed with the platform's window-API object.
// The get-message hook pre-translates mouse messages over the current control and delivers
// keys of registered input windows straight to them; a call-window hook notices menu loops;
// a keyboard hook base lets a window forward shortcuts to the focused window.
#pragma once

#include <memory>
#include <set>

#include <boost/shared_ptr.hpp>

#include "platform/winapi/iwinapi.h"

namespace tabrix {

/// The module's holder of one hook kind (2 keyboard, 3 get-message, 4 call-window).
template <int N>
class CGlobalWindowHook {
 public:
  /// Installs the hook with the procedure; true when installed (also when it already was).
  static bool Install(HOOKPROC procedure);
  static bool Installed() { return Hook() != nullptr; }
  /// Releases the hook object, which removes the hook.
  static void Release() { Hook().reset(); }
  /// Passes an event on to the next hook; 0 when not installed.
  static LRESULT CallNext(int code, WPARAM wp, LPARAM lp) {
    return Hook() ? Hook()->CallNextHook(code, wp, lp) : 0;
  }
  static boost::shared_ptr<platform::IWinApiHook>& Hook() {
    static boost::shared_ptr<platform::IWinApiHook> hook;
    return hook;
  }
};

/// Writes the product-log line of a hook that could not be installed.
void LogHookFailure(const char* source, int kind);

/// The get-message procedure the application installs at start-up.
LRESULT GetMessageHookProc(int code, WPARAM wp, LPARAM lp);
/// The call-window procedure that watches menu loops.
LRESULT MenuLoopWatchHook(int code, WPARAM wp, LPARAM lp);

/// Registration of a keyboard-input window; destroying it unregisters the window.
class KeyboardInputRegistration {
 public:
  explicit KeyboardInputRegistration(HWND window);
  ~KeyboardInputRegistration();
  KeyboardInputRegistration(const KeyboardInputRegistration&) = delete;
  KeyboardInputRegistration& operator=(const KeyboardInputRegistration&) = delete;

 private:
  HWND window_;
};
/// Registers a window whose key messages go straight to it (a new object owned by the caller).
KeyboardInputRegistration* RegisterKeyboardInputWindow(HWND window);
/// The registered windows and the menu-loop flag (for tests and the hook).
const std::multiset<HWND>& KeyboardInputWindows();
bool InMenuLoop();

/// A window that sees keystrokes through the module's keyboard hook once registered.
template <int N>
class CHookedWindowBase {
 public:
  virtual void OnHook(int code, WPARAM wp, LPARAM lp, bool& handled) = 0;
  virtual ~CHookedWindowBase();
  /// Registers the window, installing the hook when it is the first; true when the hook exists.
  static bool InstallHook(CHookedWindowBase* window);
  static std::set<CHookedWindowBase*>& Registered() {
    static std::set<CHookedWindowBase*> windows;
    return windows;
  }
};

template <>
CHookedWindowBase<2>::~CHookedWindowBase();
template <>
bool CHookedWindowBase<2>::InstallHook(CHookedWindowBase<2>* window);

/// The keyboard hook procedure: registered windows in order, the first that handles ends it.
LRESULT HookedWindowsKeyboardProc(int code, WPARAM wp, LPARAM lp);

class CHookedWindowBase_Keyboard : public CHookedWindowBase<2> {};

/// Forwards Ctrl+A/C/V/X/Y/Z and Shift+any key to the focused window; swallows F1.
class KeystrokeWindowBase : public CHookedWindowBase_Keyboard {
 public:
  struct Options {
    bool install = false;  ///< register with the keyboard hook at construction
  };
  KeystrokeWindowBase() : KeystrokeWindowBase(Options()) {}
  explicit KeystrokeWindowBase(Options options);
  void OnHook(int code, WPARAM wp, LPARAM lp, bool& handled) override;
  virtual void OnKey(WPARAM key, LPARAM flags, bool& handled);
  virtual LRESULT ForwardToFocus(UINT message, WPARAM wp, LPARAM lp);
};

}  // namespace tabrix
