// Non-client sizes: the client rectangle a 100 x 50 window keeps under each style.
#include "probe.h"

// Prints how much client area is left inside windows of one fixed size as their styles change.
// main walks a table of these cases, creating and destroying one child of a hidden parent per row,
// then measures a captioned popup and ends with the opposite calculation, from client to window
// rectangle.
struct Case {
  const char* name;
  DWORD style;
  DWORD exstyle;
};

int main() {
  RegisterProbeClass();
  // Keeps ProbeProc from printing creation messages among the sizes.
  g_log_enabled = 0;
  HWND parent = CreateWindowExW(0, L"ProbeWindow", L"parent", WS_POPUP, 0, 0, 400, 300, 0, 0, GetModuleHandleW(0), 0);
  const Case cases[] = {
      {"plain", 0, 0},
      {"WS_BORDER", WS_BORDER, 0},
      {"WS_EX_CLIENTEDGE", 0, WS_EX_CLIENTEDGE},
      {"WS_EX_STATICEDGE", 0, WS_EX_STATICEDGE},
      {"WS_BORDER+WS_EX_CLIENTEDGE", WS_BORDER, WS_EX_CLIENTEDGE},
      {"WS_DLGFRAME", WS_DLGFRAME, 0},
      {"WS_THICKFRAME", WS_THICKFRAME, 0},
      {"WS_VSCROLL", WS_VSCROLL, 0},
      {"WS_HSCROLL+WS_VSCROLL", WS_HSCROLL | WS_VSCROLL, 0},
  };
  for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    HWND h = CreateWindowExW(cases[i].exstyle, L"ProbeWindow", L"", WS_CHILD | cases[i].style, 0, 0, 100, 50, parent,
                             (HMENU)(INT_PTR)(100 + i), GetModuleHandleW(0), 0);
    RECT r;
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    GetClientRect(h, &r);
    printf("child %s: client %dx%d\n", cases[i].name, (int)r.right, (int)r.bottom);
    DestroyWindow(h);
  }
  HWND captioned = CreateWindowExW(0, L"ProbeWindow", L"", WS_POPUP | WS_CAPTION, 0, 0, 100, 50, 0, 0,
                                   GetModuleHandleW(0), 0);
  RECT r;
  GetClientRect(captioned, &r);
  printf("popup WS_CAPTION: client %dx%d\n", (int)r.right, (int)r.bottom);
  DestroyWindow(captioned);
  // Here 100 x 50 is the client area wanted: the frame is added outside it, so left and top come
  // out negative.
  RECT a = {0, 0, 100, 50};
  AdjustWindowRectEx(&a, WS_POPUP | WS_CAPTION | WS_THICKFRAME, FALSE, WS_EX_CLIENTEDGE);
  printf("AdjustWindowRectEx caption+thickframe+clientedge: %d,%d,%d,%d\n", (int)a.left, (int)a.top, (int)a.right,
         (int)a.bottom);
  DestroyWindow(parent);
  return 0;
}
