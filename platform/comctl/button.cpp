// The "Button" class: push and default push buttons, check boxes and radio buttons (manual and
// automatic, two- and three-state), group boxes and owner-drawn buttons. BM_SETCHECK and the
// other programmatic changes notify nothing; a click (or BM_CLICK, or the space bar) sends
// BN_CLICKED.
#include <algorithm>
#include <string>

#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace button_control {

struct Button {
  int check = 0;
  bool pushed = false;  // pressed look while the mouse or space bar holds it
  bool focused = false;
  bool tracking = false;  // mouse captured after a button down
  bool space_down = false;
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT image_type = IMAGE_BITMAP;
};

DWORD Type(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & BS_TYPEMASK; }
bool IsCheckType(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsPushType(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX; }
int MaxCheck(DWORD t) {
  return (t == BS_3STATE || t == BS_AUTO3STATE) ? 2 : (IsCheckType(t) || IsRadioType(t)) ? 1 : 0;
}

void SetCheck(HWND h, Button* b, int state) {
  const DWORD t = Type(h);
  if (!IsCheckType(t) && !IsRadioType(t)) return;
  state = std::max(0, std::min(state, MaxCheck(t)));
  if (IsRadioType(t)) {
    // A checked radio button is the group's tab stop.
    const LONG_PTR s = GetWindowLongPtrW(h, GWL_STYLE);
    const LONG_PTR ns = state ? (s | WS_TABSTOP) : (s & ~static_cast<LONG_PTR>(WS_TABSTOP));
    if (ns != s) SetWindowLongPtrW(h, GWL_STYLE, ns);
  }
  if (b->check != state) {
    b->check = state;
    InvalidateRect(h, nullptr, FALSE);
  }
}

// The other automatic radio buttons of h's group: from the last WS_GROUP sibling at or before h
// up to the next one.
void UncheckGroupSiblings(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  HWND first = h;
  while (!(GetWindowLongPtrW(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (GetWindowLongPtrW(c, GWL_STYLE) & WS_GROUP)) break;
    if (c == h) continue;
    wchar_t cls[32];
    GetClassNameW(c, cls, 32);
    if (CompareNoCase(cls, WC_BUTTONW) == 0 && Type(c) == BS_AUTORADIOBUTTON)
      SendMessageW(c, BM_SETCHECK, 0, 0);
  }
}

// What a completed click does: the automatic styles change their check, then BN_CLICKED.
void Clicked(HWND h, Button* b) {
  const DWORD t = Type(h);
  if (t == BS_AUTOCHECKBOX) SetCheck(h, b, b->check ? 0 : 1);
  if (t == BS_AUTO3STATE) SetCheck(h, b, (b->check + 1) % 3);
  if (t == BS_AUTORADIOBUTTON) {
    SetCheck(h, b, 1);
    UncheckGroupSiblings(h);
  }
  NotifyParent(h, BN_CLICKED);
}

void SetPushed(HWND h, Button* b, bool pushed) {
  if (b->pushed == pushed) return;
  b->pushed = pushed;
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

void Paint(HWND h, Button* b, bool direct = false) {
  PAINTSTRUCT ps;
  HDC dc = StartPaint(h, &ps, direct);
  RECT rc;
  GetClientRect(h, &rc);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const DWORD t = style & BS_TYPEMASK;
  const bool disabled = !IsWindowEnabled(h);
  if (t == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState =
        (b->pushed ? ODS_SELECTED : 0) | (b->focused ? ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0) |
        CueItemState(h);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = rc;
    if (HWND parent = NotifyTarget(h))
      SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    FinishPaint(h, dc, &ps, direct);
    return;
  }
  const bool push_look = IsPushType(t) || (style & BS_PUSHLIKE);
  HBRUSH bg = CtlColor(h, dc, push_look ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  // A group box frames controls that lie inside it, so it leaves its inside alone.
  if (t != BS_GROUPBOX) FillRect(dc, &rc, bg);
  HGDIOBJ old_font = UseFont(dc, b->font);
  SetBkMode(dc, TRANSPARENT);
  if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const std::wstring text = WindowText(h);
  const UINT prefix = PrefixFlags(h);
  const bool focus_rect = b->focused && ShowsFocus(h);
  if (push_look) {
    RECT face = rc;
    if (t == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&face, -1, -1);
    }
    const bool down = b->pushed || ((style & BS_PUSHLIKE) && b->check);
    DrawEdge(dc, &face, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    if (b->image && b->image_type == IMAGE_BITMAP) {
      BITMAP bm{};
      GetObjectW(b->image, sizeof bm, &bm);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, b->image);
      BitBlt(dc, (rc.right - bm.bmWidth) / 2, (rc.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0,
             0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    RECT tr = face;
    if (down) OffsetRect(&tr, 1, 1);
    DrawTextW(dc, text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
    if (focus_rect) {
      RECT fr = face;
      InflateRect(&fr, -2, -2);
      DrawFocusRect(dc, &fr);
    }
  } else if (t == BS_GROUPBOX) {
    const int lh = LineHeight(h, b->font);
    RECT frame{rc.left, rc.top + lh / 2, rc.right, rc.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      const SIZE s = MeasureText(h, b->font, text);
      RECT tr{rc.left + 8, rc.top, rc.left + 8 + s.cx + 4, rc.top + lh};
      FillRect(dc, &tr, bg);
      InflateRect(&tr, -2, 0);
      DrawTextW(dc, text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE | prefix);
    }
  } else {
    const int y = (rc.bottom - kCheckSize) / 2;
    const bool left_text = (style & BS_LEFTTEXT) != 0;
    const int box_x = left_text ? rc.right - kCheckSize : 0;
    DrawCheckBox(dc, box_x, y, b->check, disabled, IsRadioType(t));
    RECT tr = rc;
    if (left_text)
      tr.right -= kCheckSize + 4;
    else
      tr.left += kCheckSize + 4;
    if (style & BS_MULTILINE) {
      // Broken between words within the caption's room, the lines centred on the box.
      RECT need{tr.left, 0, tr.right, 0};
      DrawTextW(dc, text.c_str(), -1, &need, DT_LEFT | DT_WORDBREAK | DT_CALCRECT | prefix);
      RECT lines = tr;
      lines.top = std::max(tr.top, tr.top + (tr.bottom - tr.top - (need.bottom - need.top)) / 2);
      DrawTextW(dc, text.c_str(), -1, &lines, DT_LEFT | DT_WORDBREAK | prefix);
    } else {
      DrawTextW(dc, text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | prefix);
    }
    if (focus_rect && !text.empty()) {
      // Around the text, one pixel out.
      RECT need = tr;
      DrawTextW(dc, text.c_str(), -1, &need, DT_LEFT | DT_SINGLELINE | DT_CALCRECT | prefix);
      const int h_text = need.bottom - need.top;
      RECT fr{tr.left - 1, tr.top + (tr.bottom - tr.top - h_text) / 2 - 1, std::min(need.right, tr.right) + 1,
              tr.top + (tr.bottom - tr.top - h_text) / 2 + h_text + 1};
      DrawFocusRect(dc, &fr);
    }
  }
  SelectObject(dc, old_font);
  FinishPaint(h, dc, &ps, direct);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* b = StateFor<Button>(h, msg);
  if (!b) return DefWindowProcW(h, msg, wp, lp);
  const DWORD t = Type(h);
  switch (msg) {
    case WM_NCDESTROY:
      SetState(h, nullptr);
      delete b;
      return 0;
    case WM_NCHITTEST:
      // A group box is a frame around other controls: clicks go to what lies beneath.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(h, msg, wp, lp);
    case WM_GETDLGCODE:
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPushType(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case WM_SETFONT:
      b->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(static_cast<std::uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(b->font);
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcW(h, msg, wp, lp);
      // A shown button repaints at once (its parent is asked for colours during the call); the
      // update region is left as it was.
      if (IsWindowVisible(h))
        Paint(h, b, true);
      else
        InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, b);
      return 0;
    case WM_SETFOCUS:
      b->focused = true;
      InvalidateRect(h, nullptr, FALSE);
      if (GetWindowLongPtrW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focused = false;
      b->space_down = false;
      if (b->pushed) SetPushed(h, b, false);
      InvalidateRect(h, nullptr, FALSE);
      if (GetWindowLongPtrW(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (IsRadioType(t) || t == BS_OWNERDRAW || (GetWindowLongPtrW(h, GWL_STYLE) & BS_NOTIFY)) {
        NotifyParent(h, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (t == BS_GROUPBOX) return 0;
      SetFocus(h);
      SetCapture(h);
      b->tracking = true;
      SetPushed(h, b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking) {
        RECT rc;
        GetClientRect(h, &rc);
        SetPushed(h, b, PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      b->tracking = false;
      RECT rc;
      GetClientRect(h, &rc);
      const bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      SetPushed(h, b, false);
      if (GetCapture() == h) ReleaseCapture();
      if (inside && IsWindow(h)) Clicked(h, b);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (b->tracking && reinterpret_cast<HWND>(lp) != h) {
        b->tracking = false;
        SetPushed(h, b, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && t != BS_GROUPBOX) {
        b->space_down = true;
        SetPushed(h, b, true);
      }
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && b->space_down) {
        b->space_down = false;
        SetPushed(h, b, false);
        Clicked(h, b);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case BM_GETCHECK:
      return b->check;
    case BM_SETCHECK:
      SetCheck(h, b, static_cast<int>(wp));
      return 0;
    case BM_GETSTATE:
      return b->check | (b->pushed ? static_cast<LRESULT>(BST_PUSHED) : 0) |
             (b->focused ? static_cast<LRESULT>(BST_FOCUS) : 0);
    case BM_SETSTATE:
      SetPushed(h, b, wp != 0);
      return 0;
    case BM_SETSTYLE: {
      const LONG_PTR s = GetWindowLongPtrW(h, GWL_STYLE);
      SetWindowLongPtrW(h, GWL_STYLE,
                        (s & ~static_cast<LONG_PTR>(0xFFFF)) | static_cast<LONG_PTR>(wp & 0xFFFF));
      if (LOWORD(static_cast<std::uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // A disabled button does not run its command.
      if (!IsWindowEnabled(h) || t == BS_GROUPBOX) return 0;
      SetPushed(h, b, true);
      SetPushed(h, b, false);
      Clicked(h, b);
      return 0;
    case BM_GETIMAGE:
      return wp == b->image_type ? reinterpret_cast<LRESULT>(b->image) : 0;
    case BM_SETIMAGE: {
      HANDLE old = wp == b->image_type ? b->image : nullptr;
      b->image = reinterpret_cast<HANDLE>(lp);
      b->image_type = static_cast<UINT>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_STANDARD_CLASSES, WC_BUTTONW, ButtonProc, CS_DBLCLKS | CS_PARENTDC);

}  // namespace button_control
}  // namespace
}  // namespace platform::comctl::basic
