// WH_KEYBOARD: keystroke flags as keys are retrieved, a discarded key, the hook's order and
// unhooking; Shift+F10 and the menu key ask for a context menu at (-1, -1).
#include "probe.h"

// Synthetic keystrokes are queued with Key and then retrieved by Pump, while two hooks and the
// window procedure print the flags they receive. The hooks run when a key message is taken from
// the queue, not when Key is called, so each step pumps before the next changes g_discard or the
// hooks. Second is the newer hook, so it sees a key first and decides whether First does.
static HHOOK g_first, g_second;
static UINT g_discard = 0;

static void PrintFlags(const char* who, WPARAM vk, LPARAM lp) {
  // Bits 0-15 hold the repeat count, 29 the Alt state, 30 whether the key was down before and 31 a
  // release: 0xC0000001 prints repeat 1 alt 0 previous 1 up 1.
  printf("%s vk %02X repeat %d alt %d previous %d up %d\n", who, (unsigned)vk, (int)(lp & 0xFFFF),
         (int)((lp >> 29) & 1), (int)((lp >> 30) & 1), (int)((lp >> 31) & 1));
}

static LRESULT CALLBACK First(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) PrintFlags("first hook", wp, lp);
  return CallNextHookEx(g_first, code, wp, lp);
}

static LRESULT CALLBACK Second(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    PrintFlags("second hook", wp, lp);
    // A non-zero return discards the key, and skipping CallNextHookEx also keeps it from First.
    // While g_discard is 0 no key sent here matches.
    if (wp == g_discard) return 1;
  }
  return CallNextHookEx(g_second, code, wp, lp);
}

static LRESULT CALLBACK KeyProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_KEYDOWN:
      PrintFlags("WM_KEYDOWN", wp, lp);
      break;
    case WM_KEYUP:
      PrintFlags("WM_KEYUP", wp, lp);
      break;
    case WM_SYSKEYDOWN:
      PrintFlags("WM_SYSKEYDOWN", wp, lp);
      break;
    case WM_SYSKEYUP:
      PrintFlags("WM_SYSKEYUP", wp, lp);
      return 0;  // no keyboard menu
    case WM_CONTEXTMENU:
      // The casts through short keep the sign, so 0xFFFF prints as -1 and not 65535.
      printf("WM_CONTEXTMENU %d,%d\n", (int)(short)LOWORD(lp), (int)(short)HIWORD(lp));
      return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

static void Pump(void) {
  // TranslateMessage is not called, so no character messages are added to the key messages.
  MSG m;
  while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

static void Key(BYTE vk, int down) { keybd_event(vk, 0, down ? 0 : KEYEVENTF_KEYUP, 0); }

int main() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = KeyProc;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"KeyProbe";
  RegisterClassExW(&wc);
  HWND h = CreateWindowExW(0, L"KeyProbe", L"keys", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0,
                           GetModuleHandleW(0), 0);
  SetForegroundWindow(h);
  SetFocus(h);
  Pump();
  g_first = SetWindowsHookExW(WH_KEYBOARD, First, 0, GetCurrentThreadId());
  g_second = SetWindowsHookExW(WH_KEYBOARD, Second, 0, GetCurrentThreadId());
  printf("-- A down, held, up\n");
  Key('A', 1);
  // A second press without a release stands for a held key, the case where the previous flag
  // should be 1.
  Key('A', 1);
  Key('A', 0);
  Pump();
  printf("-- B discarded by the newest hook\n");
  g_discard = 'B';
  Key('B', 1);
  Key('B', 0);
  Pump();
  g_discard = 0;
  printf("-- Alt+C\n");
  Key(VK_MENU, 1);
  Key('C', 1);
  Key('C', 0);
  Key(VK_MENU, 0);
  Pump();
  UnhookWindowsHookEx(g_second);
  UnhookWindowsHookEx(g_first);
  printf("-- unhooked: D\n");
  Key('D', 1);
  Key('D', 0);
  Pump();
  printf("-- Shift+F10\n");
  // Shift goes down before F10 and up after it, so it is held throughout. KeyProc passes key
  // presses on to DefWindowProcW, which makes the context menu request.
  Key(VK_SHIFT, 1);
  Key(VK_F10, 1);
  Key(VK_F10, 0);
  Key(VK_SHIFT, 0);
  Pump();
  printf("-- menu key\n");
  Key(VK_APPS, 1);
  Key(VK_APPS, 0);
  Pump();
  DestroyWindow(h);
  return 0;
}
