// Self-registration of control classes: each control's source holds one static registrar, so
// InitCommonControlsEx needs no list of the controls that exist. Also the per-window state slot
// every control class registered here keeps.
#pragma once

#include <cstddef>

#include "platform/winapi/types.h"
#include "platform/winapi/winapi.h"

namespace platform::comctl {

/// Registers one class (or a family) at once, as the library loads, and again whenever
/// InitCommonControlsEx is asked for any of icc_flags.
/// The function returns false when registration failed; a class already registered is success.
class ClassRegistrar {
 public:
  ClassRegistrar(DWORD icc_flags, bool (*register_fn)());
  /// The usual case: one class through RegisterControlClass(name, proc, class_style).
  ClassRegistrar(DWORD icc_flags, const wchar_t* name, WNDPROC proc, UINT class_style);
};

/// Registers a control class whose windows keep one pointer in their extra bytes (the control's
/// state); true when the class exists afterwards.
bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT class_style);

/// The state object stored in a control window (null before WM_NCCREATE or after WM_NCDESTROY).
template <class T>
T* StateOf(HWND h) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(h, 0));
}
template <class T>
void SetState(HWND h, T* state) {
  SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(state));
}
inline void SetState(HWND h, std::nullptr_t) { SetWindowLongPtrW(h, 0, 0); }

/// The state of a control window for its procedure. At WM_NCCREATE a fresh T is attached and
/// null returned, so that message, like every one reaching a window without state, goes on to
/// DefWindowProcW.
template <class T>
T* StateFor(HWND h, UINT msg) {
  if (msg == WM_NCCREATE) {
    SetState(h, new T);
    return nullptr;
  }
  return StateOf<T>(h);
}

}  // namespace platform::comctl
