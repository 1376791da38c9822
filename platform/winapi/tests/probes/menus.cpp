// The menu loop as its owner sees it when the menu is dismissed: with and without TPM_RETURNCMD
// the result is 0 and no WM_COMMAND follows.
#include "probe.h"

static UINT g_last = 0;

static void Log(const char* text) { printf("%s\n", text); }

static LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Repeats of the same message (an idle loop may tell several times) print once.
  const UINT last = g_last;
  g_last = m;
  switch (m) {
    case WM_ENTERMENULOOP:
      Log("WM_ENTERMENULOOP");
      break;
    case WM_EXITMENULOOP:
      Log("WM_EXITMENULOOP");
      break;
    case WM_INITMENUPOPUP:
      Log("WM_INITMENUPOPUP");
      break;
    case WM_ENTERIDLE:
      if (last != m) printf("WM_ENTERIDLE %s\n", wp == MSGF_MENU ? "MSGF_MENU" : "?");
      break;
    case WM_MENUSELECT:
      if (HIWORD(wp) == 0xFFFF && lp == 0)
        Log("WM_MENUSELECT 0xFFFF 0");
      else
        printf("WM_MENUSELECT item %d\n", (int)LOWORD(wp));
      break;
    case WM_COMMAND:
      printf("WM_COMMAND %d\n", (int)LOWORD(wp));
      break;
    default:
      g_last = last;
  }
  return DefWindowProcW(h, m, wp, lp);
}

// Dismisses the menu from inside its loop, as a user pressing Escape would.
static void CALLBACK Dismiss(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(0, id);
  keybd_event(VK_ESCAPE, 0, 0, 0);
  keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
}

static void Pump(void) {
  MSG m;
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_COMMAND) printf("posted WM_COMMAND %d\n", (int)LOWORD(m.wParam));
    DispatchMessageW(&m);
  }
}

int main() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"MenuOwner";
  RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, L"MenuOwner", L"menus", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                               GetModuleHandleW(0), 0);
  SetForegroundWindow(owner);
  Pump();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 301, L"First");
  AppendMenuW(menu, MF_STRING, 302, L"Second");
  const UINT flags[] = {TPM_RETURNCMD, 0};
  for (int i = 0; i < 2; ++i) {
    printf("-- %s\n", flags[i] ? "TPM_RETURNCMD" : "no TPM_RETURNCMD");
    UINT_PTR timer = SetTimer(0, 0, 100, Dismiss);
    g_last = 0;
    BOOL r = TrackPopupMenu(menu, flags[i], 20, 20, 0, owner, 0);
    KillTimer(0, timer);
    printf("returns %d\n", (int)r);
    Pump();
  }
  DestroyMenu(menu);
  DestroyWindow(owner);
  return 0;
}
