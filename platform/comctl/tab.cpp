// The tab control ("SysTabControl32"): a row of tabs sized to their texts. TCM_SETCURSEL is
// silent; a click on another tab asks the owner with TCN_SELCHANGING (a non-zero answer keeps
// the selection) and then tells it with TCN_SELCHANGE. With TCS_OWNERDRAWFIXED the owner draws
// each tab's label (WM_DRAWITEM, the control's when the owner answers 0); the control draws the
// tabs around them. When the tabs are wider than the control, an up-down pair of arrows at the
// right end of the row scrolls the row by one tab per click; a selection brings its tab into
// view, and so does a row that narrows or is measured again.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace tab_control {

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
  int first = 0;             // the first tab in view while the row is scrolled
  HWND arrows = nullptr;     // the scroll arrows, made when the tabs first overflow
  bool overflowing = false;  // the arrows are shown
};

int RowHeight(const Tab* t) { return t->fixed.cy > 0 ? t->fixed.cy : LineHeight(t->font) + 7; }

int ItemWidth(HWND h, const Tab* t, int k) {
  const bool fixed = (GetWindowLongW(h, GWL_STYLE) & TCS_FIXEDWIDTH) && t->fixed.cx > 0;
  const auto& it = t->items[static_cast<std::size_t>(k)];
  int w = fixed ? t->fixed.cx : TextSize(t->font, it.text).cx + 2 * kPadX;
  if (!fixed && t->images && it.image >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(t->images, &cx, &cy);
    w += cx + 3;
  }
  return w;
}

// The tabs are laid out from x = 2, shifted left by the tabs scrolled out of view.
RECT ItemRect(HWND h, const Tab* t, int i) {
  int x = 2;
  for (int k = 0; k < t->first && k < static_cast<int>(t->items.size()); ++k) x -= ItemWidth(h, t, k);
  RECT r{};
  for (int k = 0; k <= i && k < static_cast<int>(t->items.size()); ++k) {
    const int w = ItemWidth(h, t, k);
    r = RECT{x, 2, x + w, 2 + RowHeight(t)};
    x += w;
  }
  return r;
}

// The arrows' place: a pair of squares as tall as the row allows, at the right end of the row.
RECT ArrowsRect(HWND h, const Tab* t) {
  RECT c;
  GetClientRect(h, &c);
  const int side = std::max(8, std::min(RowHeight(t) - 2, GetSystemMetrics(SM_CYHSCROLL) + 2));
  return RECT{c.right - 2 * side, 2 + RowHeight(t) - side, c.right, 2 + RowHeight(t)};
}

// The right edge the tabs may reach: the control's, or the arrows' left edge while they show.
int TabsRight(HWND h, const Tab* t) {
  if (t->overflowing) return ArrowsRect(h, t).left;
  RECT c;
  GetClientRect(h, &c);
  return c.right;
}

// The last first tab worth scrolling to: from it on, every remaining tab is in view.
int LastFirst(HWND h, const Tab* t) {
  const int count = static_cast<int>(t->items.size());
  const int room = TabsRight(h, t) - 2;
  int width = 0;
  for (int k = count - 1; k >= 0; --k) {
    width += ItemWidth(h, t, k);
    if (width > room) return std::min(k + 1, std::max(0, count - 1));
  }
  return 0;
}

// Shows the arrows while the tabs are wider than the control, hides them (and scrolls back to
// the first tab) when they all fit, and keeps the scrolled position in range.
void UpdateArrows(HWND h, Tab* t) {
  RECT c;
  GetClientRect(h, &c);
  int total = 2;
  for (int k = 0; k < static_cast<int>(t->items.size()); ++k) total += ItemWidth(h, t, k);
  // A control not laid out yet (no width) has nothing to scroll.
  const bool overflow = !t->items.empty() && c.right > 0 && total > c.right;
  if (overflow != t->overflowing) InvalidateRect(h, nullptr, TRUE);
  t->overflowing = overflow;
  if (!overflow) {
    t->first = 0;
    if (t->arrows && IsWindow(t->arrows)) ShowWindow(t->arrows, SW_HIDE);
    return;
  }
  if (!t->arrows || !IsWindow(t->arrows))
    t->arrows = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | UDS_HORZ, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
  const int last = LastFirst(h, t);
  t->first = std::clamp(t->first, 0, last);
  if (!t->arrows) return;
  const RECT a = ArrowsRect(h, t);
  MoveWindow(t->arrows, a.left, a.top, a.right - a.left, a.bottom - a.top, TRUE);
  SendMessageW(t->arrows, UDM_SETRANGE32, 0, last);
  SendMessageW(t->arrows, UDM_SETPOS32, 0, t->first);
  ShowWindow(t->arrows, SW_SHOWNA);
}

// Scrolls the row so that the tab is wholly in view (as far as the row has room for it).
void BringIntoView(HWND h, Tab* t, int i) {
  if (!t->overflowing || i < 0 || i >= static_cast<int>(t->items.size())) return;
  const int old = t->first;
  if (i < t->first) t->first = i;
  while (t->first < i && ItemRect(h, t, i).right > TabsRight(h, t)) ++t->first;
  if (t->first == old) return;
  UpdateArrows(h, t);
  InvalidateRect(h, nullptr, TRUE);
}

// The tabs measured again (the control sized, its font, item size or pictures changed): the
// arrows follow, and the selected tab stays wholly in view, as a row narrowed under a tab
// chosen while every tab fitted would otherwise hide it.
void Remeasure(HWND h, Tab* t) {
  UpdateArrows(h, t);
  BringIntoView(h, t, t->sel);
}

int HitTest(HWND h, const Tab* t, POINT p) {
  // Past the tabs' right edge there are only the arrows.
  if (p.x >= TabsRight(h, t)) return -1;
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
  const int right = TabsRight(h, t);
  for (int i = 0; i < static_cast<int>(t->items.size()); ++i) {
    RECT r = ItemRect(h, t, i);
    // Tabs scrolled out to the left are not drawn, nor those that start under the arrows.
    if (r.right <= 0 || r.left >= right) continue;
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
    // The tab with the focus shows a dotted frame inside it, once the keyboard is in use.
    const int focused = t->focus >= 0 ? t->focus : t->sel;
    if (i == focused && GetFocus() == h && !(SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      if (f.right > f.left && f.bottom > f.top) DrawFocusRect(dc, &f);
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
      UpdateArrows(h, t);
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
        UpdateArrows(h, t);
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
      UpdateArrows(h, t);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->sel = -1;
      UpdateArrows(h, t);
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
      BringIntoView(h, t, i);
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
      Remeasure(h, t);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETROWCOUNT:
      return count ? 1 : 0;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(lp);
      Remeasure(h, t);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(t->images);
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      Remeasure(h, t);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SIZE:
      Remeasure(h, t);
      return 0;
    case WM_HSCROLL:
      // The arrows scroll the row one tab per click.
      if (t->arrows && reinterpret_cast<HWND>(lp) == t->arrows && LOWORD(wp) == SB_THUMBPOSITION) {
        const int first = std::clamp(static_cast<int>(static_cast<short>(HIWORD(wp))), 0, LastFirst(h, t));
        if (first != t->first) {
          t->first = first;
          InvalidateRect(h, nullptr, TRUE);
        }
        SendMessageW(t->arrows, UDM_SETPOS32, 0, t->first);
      }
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
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_UPDATEUISTATE: {
      const LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, FALSE);
      return r;
    }
    case WM_LBUTTONDOWN: {
      const int hit = HitTest(h, t, PointOf(lp));
      if (!(GetWindowLongW(h, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(h);
      if (hit < 0 || hit == t->sel) return 0;
      NMHDR hdr;
      if (Notify(h, TCN_SELCHANGING, &hdr) != 0) return 0;  // the owner keeps the selection
      if (!IsWindow(h) || hit >= static_cast<int>(t->items.size())) return 0;
      t->sel = hit;
      t->focus = hit;
      BringIntoView(h, t, hit);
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
      t->focus = next;  // the keyboard moves the focus with the selection
      BringIntoView(h, t, next);
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, TCN_SELCHANGE, &hdr);
      return 0;
    }
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

const ClassRegistrar registrar(ICC_TAB_CLASSES, WC_TABCONTROLW, Proc, CS_DBLCLKS);

}  // namespace tab_control
}  // namespace
}  // namespace platform::comctl::views
