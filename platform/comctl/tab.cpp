// The tab control ("SysTabControl32"): a row of tabs sized to their texts. TCM_SETCURSEL is
// silent; a click on another tab asks the owner with TCN_SELCHANGING (a non-zero answer keeps
// the selection) and then tells it with TCN_SELCHANGE. With TCS_OWNERDRAWFIXED the owner draws
// each tab's label (WM_DRAWITEM, the control's when the owner answers 0); the control draws the
// tabs around them.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {

constexpr int kPadX = 6;

struct Item {
  std::wstring text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

struct Tab {
  std::vector<Item> items;
  int sel = -1;
  int focus = -1;
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
  SIZE fixed{0, 0};  // TCM_SETITEMSIZE
};

int RowHeight(const Tab* t) { return t->fixed.cy > 0 ? t->fixed.cy : LineHeight(t->font) + 7; }

RECT ItemRect(HWND h, const Tab* t, int i) {
  int x = 2;
  const bool fixed = (GetWindowLongW(h, GWL_STYLE) & TCS_FIXEDWIDTH) && t->fixed.cx > 0;
  RECT r{};
  for (int k = 0; k <= i && k < static_cast<int>(t->items.size()); ++k) {
    const auto& it = t->items[static_cast<std::size_t>(k)];
    int w = fixed ? t->fixed.cx : TextSize(t->font, it.text).cx + 2 * kPadX;
    if (!fixed && t->images && it.image >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(t->images, &cx, &cy);
      w += cx + 3;
    }
    r = RECT{x, 2, x + w, 2 + RowHeight(t)};
    x += w;
  }
  return r;
}

int HitTest(HWND h, const Tab* t, POINT p) {
  for (int i = 0; i < static_cast<int>(t->items.size()); ++i) {
    RECT r = ItemRect(h, t, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

void Fill(Item& it, const TCITEMW* ti) {
  if (ti->mask & TCIF_TEXT) it.text = TextArg(ti->pszText);
  if (ti->mask & TCIF_IMAGE) it.image = ti->iImage;
  if (ti->mask & TCIF_PARAM) it.param = ti->lParam;
  if (ti->mask & TCIF_STATE) it.state = (it.state & ~ti->dwStateMask) | (ti->dwState & ti->dwStateMask);
}

void Paint(HWND h, Tab* t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillSys(dc, c, COLOR_3DFACE);
  RECT page{0, 2 + RowHeight(t), c.right, c.bottom};
  DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
  for (int i = 0; i < static_cast<int>(t->items.size()); ++i) {
    RECT r = ItemRect(h, t, i);
    if (i == t->sel) InflateRect(&r, 2, 2);
    r.bottom = std::min<LONG>(r.bottom, page.top + (i == t->sel ? 1 : 0));
    FillSys(dc, r, COLOR_3DFACE);
    DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    const auto& it = t->items[static_cast<std::size_t>(i)];
    RECT tr = r;
    tr.left += kPadX;
    if (t->images && it.image >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(t->images, &cx, &cy);
      ImageList_Draw(t->images, it.image, dc, tr.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
      tr.left += cx + 3;
    }
    if (GetWindowLongW(h, GWL_STYLE) & TCS_OWNERDRAWFIXED) {
      // The owner draws the label, in the rectangle the label takes.
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_TAB;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = i == t->sel ? ODS_SELECTED : 0;
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = tr;
      dis.itemData = static_cast<ULONG_PTR>(it.param);
      // An owner that does not draw it leaves the label to the control.
      if (!SendMessageW(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis)))
        DrawLabel(dc, t->font, it.text, tr, GetSysColor(COLOR_BTNTEXT));
    } else {
      DrawLabel(dc, t->font, it.text, tr, GetSysColor(COLOR_BTNTEXT));
    }
  }
  EndPaint(h, &ps);
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* t = StateFor<Tab>(h, msg);
  if (!t) return DefWindowProcW(h, msg, wp, lp);
  const int count = static_cast<int>(t->items.size());
  const int i = static_cast<int>(wp);
  switch (msg) {
    case WM_NCDESTROY:
      SetState<Tab>(h, nullptr);
      delete t;
      return DefWindowProcW(h, msg, wp, lp);
    case TCM_INSERTITEMW: {
      const auto* ti = reinterpret_cast<const TCITEMW*>(lp);
      if (!ti || i < 0) return -1;
      Item it;
      Fill(it, ti);
      const int at = std::min(i, count);
      t->items.insert(t->items.begin() + at, it);
      if (t->sel >= at) ++t->sel;
      if (t->sel < 0) t->sel = 0;  // the first tab is selected on insertion
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* ti = reinterpret_cast<TCITEMW*>(lp);
      if (!ti || i < 0 || i >= count) return FALSE;
      auto& it = t->items[static_cast<std::size_t>(i)];
      if (msg == TCM_SETITEMW) {
        Fill(it, ti);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if (ti->mask & TCIF_TEXT) CopyOut(it.text, ti->pszText, ti->cchTextMax);
      if (ti->mask & TCIF_IMAGE) ti->iImage = it.image;
      if (ti->mask & TCIF_PARAM) ti->lParam = it.param;
      if (ti->mask & TCIF_STATE) ti->dwState = it.state & ti->dwStateMask;
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (i < 0 || i >= count) return FALSE;
      t->items.erase(t->items.begin() + i);
      if (t->sel == i)
        t->sel = -1;
      else if (t->sel > i)
        --t->sel;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->sel = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_GETCURSEL:
      return t->sel;
    case TCM_SETCURSEL: {
      if (i < 0 || i >= count) return -1;
      const int old = t->sel;
      t->sel = i;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return t->focus >= 0 ? t->focus : t->sel;
    case TCM_SETCURFOCUS:
      t->focus = i;
      return 0;
    case TCM_GETITEMRECT:
      if (i < 0 || i >= count || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = ItemRect(h, t, i);
      return TRUE;
    case TCM_HITTEST: {
      auto* hi = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!hi) return -1;
      const int hit = HitTest(h, t, hi->pt);
      hi->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return hit;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      const int top = 2 + RowHeight(t);
      if (wp) {  // display rectangle -> window rectangle
        r->top -= top;
        InflateRect(r, 2, 2);
        r->top += 2;
      } else {
        r->top += top;
        InflateRect(r, -2, -2);
        r->top -= 2;
        r->top += 2;
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      const LRESULT old = MAKELONG(static_cast<WORD>(t->fixed.cx), static_cast<WORD>(t->fixed.cy));
      t->fixed = SIZE{LOWORD(static_cast<std::uintptr_t>(lp)), HIWORD(static_cast<std::uintptr_t>(lp))};
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETROWCOUNT:
      return count ? 1 : 0;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(t->images);
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, t);
      return 0;
    case WM_LBUTTONDOWN: {
      const int hit = HitTest(h, t, PointOf(lp));
      if (!(GetWindowLongW(h, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(h);
      if (hit < 0 || hit == t->sel) return 0;
      NMHDR hdr;
      if (Notify(h, TCN_SELCHANGING, &hdr) != 0) return 0;  // the owner keeps the selection
      if (!IsWindow(h) || hit >= static_cast<int>(t->items.size())) return 0;
      t->sel = hit;
      t->focus = hit;
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, TCN_SELCHANGE, &hdr);
      return 0;
    }
    case WM_KEYDOWN: {
      if (wp != VK_LEFT && wp != VK_RIGHT) return DefWindowProcW(h, msg, wp, lp);
      const int next = t->sel + (wp == VK_LEFT ? -1 : 1);
      if (next < 0 || next >= count) return 0;
      NMHDR hdr;
      if (Notify(h, TCN_SELCHANGING, &hdr) != 0) return 0;
      if (!IsWindow(h)) return 0;
      t->sel = next;
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, TCN_SELCHANGE, &hdr);
      return 0;
    }
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_TAB_CLASSES, WC_TABCONTROLW, Proc, CS_DBLCLKS);

}  // namespace
}  // namespace platform::comctl::views
