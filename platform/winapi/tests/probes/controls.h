// Shared by the control probes: a parent window that prints the notifications its controls
// send, by name where the probes expect them, between steps the probe announces.
#pragma once

#include "probe.h"

#include <commctrl.h>

// What UDN_DELTAPOS answers (non-zero cancels the move).
static LRESULT g_deltapos_answer = 0;

// Class names compared without case, ASCII only (no C library: the wide character differs).
static inline int SameClass(const WCHAR* a, const WCHAR* b) {
  // The strings advance in step, so a zero x after the equality test means both ended together.
  // "EDIT" matches "Edit"; "Edi" against "Edit" stops at 0 versus 't' and never reads past the
  // shorter string.
  for (;; ++a, ++b) {
    WCHAR x = *a >= 'A' && *a <= 'Z' ? (WCHAR)(*a + 32) : *a;
    WCHAR y = *b >= 'A' && *b <= 'Z' ? (WCHAR)(*b + 32) : *b;
    if (x != y) return 0;
    if (!x) return 1;
  }
}

static inline const char* CommandName(HWND ctl, WORD code) {
  // Zeroed so that a failed GetClassNameW leaves an empty name, which matches none of the classes
  // below.
  WCHAR cls[32] = {0};
  GetClassNameW(ctl, cls, 32);
  // The class must be settled before the code, because codes repeat between classes: CBN_SELCHANGE
  // and LBN_SELCHANGE are both 1.
  if (SameClass(cls, L"Edit")) {
    if (code == EN_UPDATE) return "EN_UPDATE";
    if (code == EN_CHANGE) return "EN_CHANGE";
    if (code == EN_SETFOCUS) return "EN_SETFOCUS";
    if (code == EN_KILLFOCUS) return "EN_KILLFOCUS";
  } else if (SameClass(cls, L"ComboBox")) {
    if (code == CBN_SELCHANGE) return "CBN_SELCHANGE";
    if (code == CBN_EDITCHANGE) return "CBN_EDITCHANGE";
    if (code == CBN_EDITUPDATE) return "CBN_EDITUPDATE";
  } else if (SameClass(cls, L"ListBox")) {
    if (code == LBN_SELCHANGE) return "LBN_SELCHANGE";
  } else if (SameClass(cls, L"Button")) {
    if (code == BN_CLICKED) return "BN_CLICKED";
  }
  return 0;
}

static inline const char* NotifyName(UINT code) {
  if (code == UDN_DELTAPOS) return "UDN_DELTAPOS";
  if (code == TVN_SELCHANGINGW) return "TVN_SELCHANGING";
  if (code == TVN_SELCHANGEDW) return "TVN_SELCHANGED";
  if (code == TCN_SELCHANGE) return "TCN_SELCHANGE";
  if (code == TCN_SELCHANGING) return "TCN_SELCHANGING";
  if (code == TBN_DROPDOWN) return "TBN_DROPDOWN";
  return 0;
}

static inline LRESULT CALLBACK NotifyParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // For WM_COMMAND a non-zero lp is the control's handle; menu and accelerator commands carry 0
  // there and are not printed.
  if (m == WM_COMMAND && lp) {
    const char* name = CommandName((HWND)lp, HIWORD(wp));
    // A code without a name is printed only when it is 0, the plain click or command; other
    // unnamed codes stay silent.
    if (name)
      printf("WM_COMMAND %d %s\n", (int)LOWORD(wp), name);
    else if (HIWORD(wp) == 0)
      printf("WM_COMMAND %d\n", (int)LOWORD(wp));
  } else if (m == WM_NOTIFY) {
    const NMHDR* n = (const NMHDR*)lp;
    const char* name = NotifyName(n->code);
    // Leaves before anything is printed, because the next printf starts a line that each path
    // below has to finish.
    if (!name) return DefWindowProcW(h, m, wp, lp);
    printf("WM_NOTIFY %d %s", (int)n->idFrom, name);
    if (n->code == UDN_DELTAPOS) {
      const NMUPDOWN* u = (const NMUPDOWN*)lp;
      printf(" iPos %d iDelta %d\n", u->iPos, u->iDelta);
      return g_deltapos_answer;
    }
    // Both codes carry an NMTREEVIEWW, so one cast serves them. An item handle differs from run to
    // run, so only its presence is printed.
    if (n->code == TVN_SELCHANGINGW || n->code == TVN_SELCHANGEDW) {
      const NMTREEVIEWW* t = (const NMTREEVIEWW*)lp;
      printf(" action %u old %s new %s\n", t->action, t->itemOld.hItem ? "item" : "null",
             t->itemNew.hItem ? "item" : "null");
      // For TVN_SELCHANGINGW a zero answer lets the selection change go ahead.
      return 0;
    }
    if (n->code == TBN_DROPDOWN) {
      printf(" button %d\n", ((const NMTOOLBARW*)lp)->iItem);
      return TBDDRET_DEFAULT;
    }
    printf("\n");
  } else if (m == WM_HSCROLL && lp) {
    // The low word is the scroll code; a thumb position in the high word is left out.
    printf("WM_HSCROLL %d\n", (int)LOWORD(wp));
  } else if (m == WM_VSCROLL && lp) {
    printf("WM_VSCROLL %d\n", (int)LOWORD(wp));
  }
  return DefWindowProcW(h, m, wp, lp);
}

static inline HWND CreateNotifyParent(void) {
  // The common control classes have to be registered before Child can create a window of one by
  // name.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = NotifyParentProc;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"ProbeParent";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, L"ProbeParent", L"parent", WS_POPUP, 0, 0, 400, 300, 0, 0, GetModuleHandleW(0),
                         0);
}

static inline HWND Child(HWND parent, const WCHAR* cls, DWORD style, int id, int x, int y, int w, int h) {
  // For a child window the menu argument holds the control id, which comes back as LOWORD(wp) in
  // WM_COMMAND and as idFrom in WM_NOTIFY.
  return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                         GetModuleHandleW(0), 0);
}

static inline void Step(const char* what) { printf("-- %s\n", what); }
