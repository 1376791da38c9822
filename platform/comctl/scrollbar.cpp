// The scroll-bar control ("ScrollBar"): a bar of its own (SBS_VERT or SBS_HORZ) whose presses
// notify the parent with WM_VSCROLL / WM_HSCROLL and the control's handle; the parent moves the
// position, as with the standard bars. The window core keeps the scroll information (SB_CTL).
#include "platform/comctl/comctl.h"
#include "platform/comctl/registrar.h"
#include "platform/gdi/gdi.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace scrollbar_control {

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  platform::winapi::ScrollBarParts parts;
  if (platform::winapi::ScrollBarPartsOf(h, SB_CTL, &parts))
    gdi::DrawScrollBar(dc, parts, platform::winapi::PressedScrollBarPart(h, SB_CTL));
  EndPaint(h, &ps);
}

void NotifyKey(HWND h, WORD code) {
  HWND parent = GetParent(h);
  if (!parent) return;
  const UINT msg = (GetWindowLongPtrW(h, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(parent, msg, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(h));
  SendMessageW(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(h));
}

LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: Paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(h, &p);
      if (GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) SetFocus(h);
      platform::winapi::TrackScrollBar(h, SB_CTL, p);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wp) {
        case VK_UP:
        case VK_LEFT: NotifyKey(h, SB_LINEUP); return 0;
        case VK_DOWN:
        case VK_RIGHT: NotifyKey(h, SB_LINEDOWN); return 0;
        case VK_PRIOR: NotifyKey(h, SB_PAGEUP); return 0;
        case VK_NEXT: NotifyKey(h, SB_PAGEDOWN); return 0;
        case VK_HOME: NotifyKey(h, SB_TOP); return 0;
        case VK_END: NotifyKey(h, SB_BOTTOM); return 0;
        default: return 0;
      }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return 0;
    case SBM_SETPOS: return SetScrollPos(h, SB_CTL, static_cast<int>(wp), static_cast<BOOL>(lp));
    case SBM_GETPOS: return GetScrollPos(h, SB_CTL);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int old = GetScrollPos(h, SB_CTL);
      SetScrollRange(h, SB_CTL, static_cast<int>(wp), static_cast<int>(lp), msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      GetScrollRange(h, SB_CTL, reinterpret_cast<int*>(wp), reinterpret_cast<int*>(lp));
      return 0;
    case SBM_ENABLE_ARROWS: return EnableScrollBar(h, SB_CTL, static_cast<UINT>(wp));
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(h, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lp), static_cast<BOOL>(wp));
    case SBM_GETSCROLLINFO: return GetScrollInfo(h, SB_CTL, reinterpret_cast<SCROLLINFO*>(lp));
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_STANDARD_CLASSES, WC_SCROLLBARW, ScrollBarProc, CS_DBLCLKS | CS_PARENTDC);

}  // namespace scrollbar_control
}  // namespace
}  // namespace platform::comctl::basic
