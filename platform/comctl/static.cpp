// The "Static" class: text (left, centred, right, with or without word wrap), bitmaps and icons
// set with STM_SETIMAGE, filled and framed rectangles, etched lines, owner drawing, and clicks
// reported only with SS_NOTIFY.
#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace static_control {

struct Static {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // bitmap or icon, as the style says
  bool owned = false;      // loaded from the creation text, so destroyed with the control
};

void ReleaseOwned(HWND h, Static* s) {
  if (!s->owned || !s->image) return;
  if ((static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & SS_TYPEMASK) == SS_ICON)
    DestroyIcon(static_cast<HICON>(s->image));
  else
    DeleteObject(s->image);
  s->owned = false;
}

DWORD Type(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & SS_TYPEMASK; }

HANDLE SetImage(HWND h, Static* s, UINT type, HANDLE image) {
  const DWORD t = Type(h);
  if ((type == IMAGE_BITMAP && t != SS_BITMAP) || (type == IMAGE_ICON && t != SS_ICON)) return nullptr;
  HANDLE old = s->image;
  s->image = image;
  s->owned = false;  // a replaced image of our own now belongs to the caller
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  if (image && !(style & (SS_CENTERIMAGE | SS_REALSIZEIMAGE))) {
    // Without centring the control takes the image's size.
    SIZE size{0, 0};
    BITMAP bm{};
    if (type == IMAGE_ICON)
      size = gdi::IconSize(static_cast<HICON>(image));
    else if (GetObjectW(image, sizeof bm, &bm))
      size = SIZE{bm.bmWidth, bm.bmHeight};
    if (size.cx > 0)
      SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

void Paint(HWND h, Static* s, bool direct = false) {
  PAINTSTRUCT ps;
  HDC dc = StartPaint(h, &ps, direct);
  RECT rc;
  GetClientRect(h, &rc);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const DWORD t = style & SS_TYPEMASK;
  switch (t) {
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_STATIC;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = rc;
      if (HWND parent = NotifyTarget(h))
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      break;
    }
    case SS_BLACKRECT:
      FillSolid(dc, rc, GetSysColor(COLOR_3DDKSHADOW));
      break;
    case SS_GRAYRECT:
      FillSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW));
      break;
    case SS_WHITERECT:
      FillSolid(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT));
      break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      const int c = t == SS_BLACKFRAME  ? COLOR_3DDKSHADOW
                    : t == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                        : COLOR_BTNHIGHLIGHT;
      FrameRect(dc, &rc, GetSysColorBrush(c));
      break;
    }
    case SS_ETCHEDHORZ: {
      RECT r{rc.left, rc.top, rc.right, rc.top + 2};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT r{rc.left, rc.top, rc.left + 2, rc.bottom};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
      break;
    }
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
      break;
    case SS_BITMAP: {
      HBRUSH bg = CtlColor(h, dc, WM_CTLCOLORSTATIC);
      FillRect(dc, &rc, bg);
      if (s->image) {
        BITMAP bm{};
        GetObjectW(s->image, sizeof bm, &bm);
        int x = 0, y = 0;
        if (style & SS_CENTERIMAGE) {
          x = (rc.right - bm.bmWidth) / 2;
          y = (rc.bottom - bm.bmHeight) / 2;
        }
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s->image);
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      break;
    }
    case SS_ICON: {
      FillRect(dc, &rc, CtlColor(h, dc, WM_CTLCOLORSTATIC));
      const auto icon = static_cast<HICON>(s->image);
      const SIZE size = gdi::IconSize(icon);
      if (size.cx > 0) {
        int x = 0, y = 0;
        if (style & SS_CENTERIMAGE) {
          x = (rc.right - size.cx) / 2;
          y = (rc.bottom - size.cy) / 2;
        }
        DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
      }
      break;
    }
    default: {
      HBRUSH bg = CtlColor(h, dc, WM_CTLCOLORSTATIC);
      FillRect(dc, &rc, bg);
      if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      HGDIOBJ old = UseFont(dc, s->font);
      UINT fmt = (style & SS_NOPREFIX) ? DT_NOPREFIX : PrefixFlags(h);
      if (t == SS_CENTER) fmt |= DT_CENTER;
      if (t == SS_RIGHT) fmt |= DT_RIGHT;
      if (t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP)
        fmt |= DT_SINGLELINE;
      else if (style & SS_CENTERIMAGE)
        fmt |= DT_SINGLELINE | DT_VCENTER;
      else
        fmt |= DT_WORDBREAK;
      const std::wstring text = WindowText(h);
      DrawTextW(dc, text.c_str(), -1, &rc, fmt);
      SelectObject(dc, old);
      break;
    }
  }
  if (style & SS_SUNKEN) DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
  FinishPaint(h, dc, &ps, direct);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = StateFor<Static>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: {
      // A bitmap or icon static's text names the image resource of the creating module.
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
      if (!cs || !cs->lpszName || !(IS_INTRESOURCE(cs->lpszName) || *cs->lpszName)) return 0;
      HANDLE image = nullptr;
      if (Type(h) == SS_BITMAP && (image = LoadBitmapW(cs->hInstance, cs->lpszName)))
        SetImage(h, s, IMAGE_BITMAP, image);
      if (Type(h) == SS_ICON && (image = LoadIconW(cs->hInstance, cs->lpszName)))
        SetImage(h, s, IMAGE_ICON, image);
      s->owned = image != nullptr;
      return 0;
    }
    case WM_NCDESTROY:
      ReleaseOwned(h, s);
      SetState(h, nullptr);
      delete s;
      return 0;
    case WM_NCHITTEST:
      // Without SS_NOTIFY a static is part of its parent's surface.
      if (!(GetWindowLongPtrW(h, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(h, msg, wp, lp);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(static_cast<std::uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      const DWORD t = Type(h);
      if (t == SS_BITMAP || t == SS_ICON) return TRUE;
      const LRESULT r = DefWindowProcW(h, msg, wp, lp);
      // A shown label repaints at once (its parent is asked for colours during the call); the
      // update region is left as it was.
      if (IsWindowVisible(h))
        Paint(h, s, true);
      else
        InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      if (GetWindowLongPtrW(h, GWL_STYLE) & SS_NOTIFY) NotifyParent(h, wp ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, s);
      return 0;
    case WM_LBUTTONDOWN:
      if (GetWindowLongPtrW(h, GWL_STYLE) & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongPtrW(h, GWL_STYLE) & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
      return reinterpret_cast<LRESULT>(SetImage(h, s, static_cast<UINT>(wp), reinterpret_cast<HANDLE>(lp)));
    case STM_GETIMAGE: {
      const DWORD t = Type(h);
      const bool match = (wp == IMAGE_BITMAP && t == SS_BITMAP) || (wp == IMAGE_ICON && t == SS_ICON);
      return match ? reinterpret_cast<LRESULT>(s->image) : 0;
    }
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetImage(h, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wp)));
    case STM_GETICON:
      return Type(h) == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_STANDARD_CLASSES, WC_STATICW, StaticProc, CS_DBLCLKS | CS_PARENTDC);

}  // namespace static_control
}  // namespace
}  // namespace platform::comctl::basic
