// WM_CTLCOLOR*: which message each control sends to its parent when it paints.
#include "controls.h"

// Controls are created one at a time under a visible parent and painted at once, and the parent
// prints the colour messages each one sends. g_seen holds a flag per message kind, indexed by its
// distance from WM_CTLCOLORMSGBOX, and main clears it for each control.
static int g_seen[8];

static const char* ColourMessage(UINT m) {
  switch (m) {
    case WM_CTLCOLOREDIT:
      return "WM_CTLCOLOREDIT";
    case WM_CTLCOLORLISTBOX:
      return "WM_CTLCOLORLISTBOX";
    case WM_CTLCOLORBTN:
      return "WM_CTLCOLORBTN";
    case WM_CTLCOLORDLG:
      return "WM_CTLCOLORDLG";
    case WM_CTLCOLORSTATIC:
      return "WM_CTLCOLORSTATIC";
    default:
      return 0;
  }
}

static LRESULT CALLBACK ColourParent(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // A null name also guards the g_seen index: the named messages run from WM_CTLCOLOREDIT at 1 to
  // WM_CTLCOLORSTATIC at 6, within the 8 slots, while another message could fall far outside.
  const char* name = ColourMessage(m);
  // Each kind once per paint: controls may ask again for the background and the text.
  if (name && !g_seen[m - WM_CTLCOLORMSGBOX]) {
    g_seen[m - WM_CTLCOLORMSGBOX] = 1;
    printf("%s from %d\n", name, (int)GetDlgCtrlID((HWND)lp));
  }
  return DefWindowProcW(h, m, wp, lp);
}

int main() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ColourParent;
  wc.hInstance = GetModuleHandleW(0);
  wc.lpszClassName = L"ColourParent";
  RegisterClassExW(&wc);
  HWND parent = CreateWindowExW(0, L"ColourParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0,
                                GetModuleHandleW(0), 0);
  UpdateWindow(parent);
  struct {
    const char* name;
    const WCHAR* cls;
    DWORD style;
  } controls[] = {
      {"static", L"Static", SS_LEFT},
      {"edit", L"Edit", ES_AUTOHSCROLL},
      {"read-only edit", L"Edit", ES_AUTOHSCROLL | ES_READONLY},
      {"disabled edit", L"Edit", ES_AUTOHSCROLL | WS_DISABLED},
      {"push button", L"Button", BS_PUSHBUTTON},
      {"check box", L"Button", BS_AUTOCHECKBOX},
      {"list box", L"ListBox", 0},
  };
  for (int i = 0; i < (int)(sizeof controls / sizeof controls[0]); ++i) {
    // Ids run from 30 to 36, which tells the controls apart in the output. Tops are 30 apart with
    // a height of 24, so no control overlaps the next.
    HWND c = Child(parent, controls[i].cls, controls[i].style, 30 + i, 10, 10 + 30 * i, 120, 24);
    SetWindowTextW(c, L"text");
    // Cleared after the text is set, so a kind already seen during creation or in an earlier step
    // can print again under this heading.
    memset(g_seen, 0, sizeof g_seen);
    Step(controls[i].name);
    // Sends any pending WM_PAINT now instead of leaving it to a message loop, which this program
    // does not have.
    UpdateWindow(c);
  }
  DestroyWindow(parent);
  return 0;
}
