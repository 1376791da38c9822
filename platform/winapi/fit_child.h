// Keeps a child window filling its parent's client area, fitted again on every size change of
// the parent: what a control does when its container asks it to fit itself.
#pragma once

#include "platform/winapi/winapi.h"

namespace platform::winapi {

/// The child takes the parent's whole client area.
inline void FitChildToParent(HWND parent, HWND child) {
  RECT c;
  GetClientRect(parent, &c);
  SetWindowPos(child, nullptr, 0, 0, c.right, c.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace internal {
inline LRESULT CALLBACK FitChildOnSize(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  const LRESULT r = DefSubclassProc(h, msg, wp, lp);
  // The child may go before its parent: a destroyed one is left alone.
  if (msg == WM_SIZE && IsWindow(reinterpret_cast<HWND>(ref))) FitChildToParent(h, reinterpret_cast<HWND>(ref));
  return r;
}
}  // namespace internal

/// Starts (fit true: fitted at once) or ends keeping child fitted to parent; key tells one
/// keeper's hook on the parent from another's.
inline void KeepChildFitted(HWND parent, HWND child, const void* key, bool fit) {
  const auto id = reinterpret_cast<UINT_PTR>(key);
  if (fit) {
    SetWindowSubclass(parent, &internal::FitChildOnSize, id, reinterpret_cast<DWORD_PTR>(child));
    FitChildToParent(parent, child);
  } else {
    RemoveWindowSubclass(parent, &internal::FitChildOnSize, id);
  }
}

}  // namespace platform::winapi
