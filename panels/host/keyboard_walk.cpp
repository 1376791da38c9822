#include "panels/host/keyboard_walk.h"

#include <cwchar>

#include "panels/host/mv_frame.h"
#include "panels/host/tabrix_frame.h"

namespace host {

void MarkControlParents(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!GetWindow(child, GW_CHILD)) continue;
    SetWindowLongPtrW(child, GWL_EXSTYLE, GetWindowLongPtrW(child, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    MarkControlParents(child);
  }
}

namespace {
// Toolbars and tab strips are made without WS_TABSTOP (a click on them leaves the focus where it
// was); in a panel the keyboard reaches them too.
void MakeBarsTabStops(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (std::wcscmp(cls, L"ToolbarWindow32") == 0 || std::wcscmp(cls, L"SysTabControl32") == 0)
      SetWindowLongPtrW(child, GWL_STYLE, GetWindowLongPtrW(child, GWL_STYLE) | WS_TABSTOP);
    MakeBarsTabStops(child);
  }
}
}  // namespace

void OpenKeyboardWalk(CMVFrame& frame) {
  CTabrixFrame* outer = frame.Owner();
  const HWND root = outer && outer->m_hWnd ? outer->m_hWnd : frame.m_hWnd;
  if (!root) return;
  SetWindowLongPtrW(root, GWL_EXSTYLE, GetWindowLongPtrW(root, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
  MarkControlParents(root);
  MakeBarsTabStops(root);
}

}  // namespace host
