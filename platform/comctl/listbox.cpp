// The "ListBox" class, the "CheckListBox" class (a list box with check boxes from the start) and
// the "ComboLBox" drop list of combo boxes. Single, multiple and extended selection; owner-drawn
// fixed and variable items; check boxes with two or three states and disabled items on any list.
// LB_SETCURSEL and the other programmatic changes notify nothing; clicks and keys send
// LBN_SELCHANGE (with LBS_NOTIFY) and CLBN_CHKCHANGE.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/comctl/basic_listbox.h"
#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace listbox_control {

// Runs three window classes through one window procedure, with a heap-allocated state record
// attached to each window from WM_NCCREATE to WM_NCDESTROY. Messages read or change a vector of
// items plus a few indices into it: selection, caret, range anchor and first visible row. Row
// geometry is measured from that first row, and painting, hit testing and scrolling share it.
// Mouse and keyboard input goes through the selection helpers, which report nothing themselves;
// their callers then notify the parent or, for a drop list, message the combo box. Inserting and
// deleting must keep the indices on the same items.
struct Item {
  std::wstring text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;
  int check = 0;
  bool enabled = true;
};

// State of one window. The indices use -1 for "none". In single selection cursel alone tells what
// is selected; in the other modes the items' selected flags do, and IsSelected hides the
// difference.
struct ListBox {
  std::vector<Item> items;
  DWORD style = 0;       // LBS_ bits (a drop list takes them from its combo box)
  HWND combo = nullptr;  // the combo box of a drop list
  int cursel = -1;       // single selection
  int caret = -1;        // focus item
  int anchor = -1;       // start of an extended range
  // Index of the first row shown; ItemRect places this row at y = 0.
  int top = 0;
  int item_height = 13;   // fixed height
  int extent = 0;         // horizontal extent
  DWORD check_style = 0;  // 0: no check boxes
  HFONT font = nullptr;
  bool focused = false;
  // True from a button press until the release or the loss of capture; while it is set, a
  // single-selection list follows the mouse.
  bool tracking = false;
  bool vbar = false;  // made with WS_VSCROLL: the bar comes back whenever the items outgrow the box
};

bool Single(const ListBox* l) { return !(l->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)); }
bool OwnerDraw(const ListBox* l) { return (l->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool Variable(const ListBox* l) { return (l->style & LBS_OWNERDRAWVARIABLE) != 0; }
// Without strings, the value passed when adding an item is stored as its data and the text stays
// empty.
bool HasStrings(const ListBox* l) { return !OwnerDraw(l) || (l->style & LBS_HASSTRINGS); }
int Count(const ListBox* l) { return static_cast<int>(l->items.size()); }
bool Valid(const ListBox* l, int i) { return i >= 0 && i < Count(l); }
int CheckWidth(const ListBox* l) { return l->check_style ? kCheckSize + 4 : 0; }

// Who hears about owner drawing and colours: the combo box's parent for a drop list.
HWND DrawTarget(HWND h, const ListBox* l) { return l->combo ? NotifyTarget(l->combo) : NotifyTarget(h); }
UINT CtlType(const ListBox* l) { return l->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT CtlId(HWND h, const ListBox* l) { return static_cast<UINT>(GetDlgCtrlID(l->combo ? l->combo : h)); }

void Notify(HWND h, const ListBox* l, UINT code) {
  if (l->combo) return;  // the combo box reports for its list
  // These three codes go out even without LBS_NOTIFY; the others need that style.
  const bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == CLBN_CHKCHANGE;
  if (always || (l->style & LBS_NOTIFY)) NotifyParent(h, code);
}

int HeightOf(const ListBox* l, int i) {
  // An invalid index falls back to the common height, which gives an empty list a usable first
  // row.
  return Variable(l) && Valid(l, i) ? l->items[static_cast<std::size_t>(i)].height : l->item_height;
}

// Adds up row heights from the top row, so rows above it get negative coordinates. With top 3 and
// rows of 13, item 1 spans -26 to -13 and item 5 spans 26 to 39. The result may lie outside the
// client area.
RECT ItemRect(HWND h, const ListBox* l, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  int y = 0;
  if (i >= l->top)
    for (int k = l->top; k < i; ++k) y += HeightOf(l, k);
  else
    for (int k = i; k < l->top; ++k) y -= HeightOf(l, k);
  return RECT{0, y, rc.right, y + HeightOf(l, i)};
}

// Counts only rows that fit completely: a client height of 40 with rows of 13 gives 3. It returns
// at least 1, so paging always moves even when a row is taller than the box.
int VisibleCount(HWND h, const ListBox* l) {
  RECT rc;
  GetClientRect(h, &rc);
  int n = 0, y = 0;
  for (int i = l->top; i < Count(l) && y + HeightOf(l, i) <= rc.bottom; ++i, ++n) y += HeightOf(l, i);
  return std::max(1, n);
}

void UpdateScroll(HWND h, ListBox* l) {
  if (!l->vbar) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((l->style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  si.nMin = 0;
  // The range counts items, not pixels. With 10 items and a page of 3 the thumb stops at 9 - 3 + 1
  // = 7, the same value MaxTop gives for equal rows.
  si.nMax = std::max(0, Count(l) - 1);
  si.nPage = static_cast<UINT>(VisibleCount(h, l));
  si.nPos = l->top;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// The last top index that still fills the client area.
int MaxTop(HWND h, const ListBox* l) {
  RECT rc;
  GetClientRect(h, &rc);
  // Walks back from the end while rows still fit: 10 rows of 13 in a height of 40 fit three times,
  // so the result is 7. If even the last row is too tall, the result is capped at the last index.
  int y = 0, top = Count(l);
  while (top > 0 && y + HeightOf(l, top - 1) <= rc.bottom) y += HeightOf(l, --top);
  return std::min(top, std::max(0, Count(l) - 1));
}

void SetTop(HWND h, ListBox* l, int top) {
  const int max_top = MaxTop(h, l);
  // Callers may pass values out of range, such as top - 1 at the start or the item count for
  // "bottom"; they are brought back here.
  top = std::clamp(top, 0, std::max(max_top, 0));
  if (top == l->top) return;
  l->top = top;
  UpdateScroll(h, l);
  InvalidateRect(h, nullptr, TRUE);
}

void EnsureVisible(HWND h, ListBox* l, int i) {
  if (!Valid(l, i)) return;
  if (i < l->top) {
    SetTop(h, l, i);
    return;
  }
  RECT rc;
  GetClientRect(h, &rc);
  // Moves down one row at a time until the item's bottom edge fits. With a height of 40, rows of
  // 13 and top 0, item 5 ends at 78, then 65, 52 and 39, so top stops at 3. The test against i
  // ends the loop for a row taller than the box, which is then shown from its upper edge.
  while (l->top < i && ItemRect(h, l, i).bottom > rc.bottom) {
    ++l->top;
  }
  UpdateScroll(h, l);
  InvalidateRect(h, nullptr, TRUE);
}

// Asks the owner for the height of one variable row. The item must already be in the vector, since
// its data is sent along and the answer is stored in it.
void Measure(HWND h, ListBox* l, int i) {
  if (!Variable(l)) return;
  MEASUREITEMSTRUCT mis;
  mis.CtlType = CtlType(l);
  mis.CtlID = CtlId(h, l);
  mis.itemID = static_cast<UINT>(i);
  // Starts from the common height, which stays in force if the owner does not answer.
  mis.itemHeight = static_cast<UINT>(l->item_height);
  mis.itemData = l->items[static_cast<std::size_t>(i)].data;
  if (HWND t = DrawTarget(h, l)) SendMessageW(t, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  l->items[static_cast<std::size_t>(i)].height = static_cast<int>(std::min<UINT>(mis.itemHeight, 255));
}

void DeleteNotice(HWND h, ListBox* l, int i) {
  // Only owner-drawn lists without strings announce deletions, as there the item data belongs to
  // the owner, who may have to free it.
  if (!OwnerDraw(l) || HasStrings(l)) return;
  DELETEITEMSTRUCT dis;
  dis.CtlType = CtlType(l);
  dis.CtlID = CtlId(h, l);
  dis.itemID = static_cast<UINT>(i);
  dis.hwndItem = l->combo ? l->combo : h;
  dis.itemData = l->items[static_cast<std::size_t>(i)].data;
  if (HWND t = DrawTarget(h, l)) SendMessageW(t, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

LRESULT Insert(HWND h, ListBox* l, int index, LPARAM lp, bool sorted) {
  Item it;
  if (HasStrings(l)) {
    auto* t = reinterpret_cast<LPCWSTR>(lp);
    it.text = t ? t : L"";
  } else {
    it.data = static_cast<ULONG_PTR>(lp);
  }
  if (sorted && (l->style & LBS_SORT) && HasStrings(l)) {
    index = 0;
    // Goes past equal texts, so a new item lands after those it ties with: adding "pear" to
    // "apple", "Pear" gives index 2.
    while (index < Count(l) && CompareNoCase(l->items[static_cast<std::size_t>(index)].text, it.text) <= 0)
      ++index;
  } else if (index < 0 || index > Count(l)) {
    // An index past the end is refused, while a negative one appends.
    if (index > Count(l)) return LB_ERR;
    index = Count(l);
  }
  l->items.insert(l->items.begin() + index, it);
  // Keeps each index on its item: with cursel 3, inserting at 2 or at 3 makes it 4, while
  // inserting at 4 leaves it alone. An index of -1 is never touched, because the insertion point
  // is at least 0.
  if (l->cursel >= index) ++l->cursel;
  if (l->caret >= index) ++l->caret;
  if (l->anchor >= index) ++l->anchor;
  Measure(h, l, index);
  UpdateScroll(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return index;
}

LRESULT Delete(HWND h, ListBox* l, int i) {
  if (!Valid(l, i)) return LB_ERR;
  // The notice reads the item's data, so it has to go out before the erase.
  DeleteNotice(h, l, i);
  l->items.erase(l->items.begin() + i);
  // After deleting item 2, an index of 2 becomes -1 and an index of 4 becomes 3. The selection
  // does not pass to a neighbour.
  auto shift = [&](int& v) {
    if (v == i)
      v = -1;
    else if (v > i)
      --v;
  };
  shift(l->cursel);
  shift(l->caret);
  shift(l->anchor);
  if (l->top >= Count(l)) l->top = std::max(0, Count(l) - 1);
  UpdateScroll(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return Count(l);
}

void Reset(HWND h, ListBox* l) {
  // The owner gets its notices while the items still exist; clearing first would lose the data
  // they carry.
  for (int i = 0; i < Count(l); ++i) DeleteNotice(h, l, i);
  l->items.clear();
  l->cursel = l->caret = l->anchor = -1;
  l->top = 0;
  UpdateScroll(h, l);
  InvalidateRect(h, nullptr, TRUE);
}

int Find(const ListBox* l, int start, const std::wstring& s, bool exact) {
  const int n = Count(l);
  if (n == 0) return static_cast<int>(LB_ERR);
  // A start out of range counts as -1, so the search begins at item 0.
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    // Starts after the given item, wraps round and tries that item last: with 5 items and start 3
    // the order is 4, 0, 1, 2, 3.
    const int i = (start + k) % n;
    const auto& it = l->items[static_cast<std::size_t>(i)];
    if (!HasStrings(l)) {
      if (it.data == reinterpret_cast<ULONG_PTR>(s.c_str())) return i;
      continue;
    }
    if (exact ? CompareNoCase(it.text, s) == 0 : StartsWithNoCase(it.text, s)) return i;
  }
  return static_cast<int>(LB_ERR);
}

// Selection changes, all without notifications; true when something changed.
bool SelectOnly(ListBox* l, int i) {
  bool changed = false;
  for (int k = 0; k < Count(l); ++k) {
    const bool want = k == i;
    if (l->items[static_cast<std::size_t>(k)].selected != want) changed = true;
    l->items[static_cast<std::size_t>(k)].selected = want;
  }
  return changed;
}

// Makes i current, or clears the selection if i is invalid, and moves the caret with it. Sends no
// notification; the result tells the caller whether the index changed.
bool SetCurSel(HWND h, ListBox* l, int i) {
  const int old = l->cursel;
  l->cursel = Valid(l, i) ? i : -1;
  l->caret = l->cursel;
  if (l->cursel >= 0) EnsureVisible(h, l, l->cursel);
  InvalidateRect(h, nullptr, TRUE);
  return old != l->cursel;
}

bool IsSelected(const ListBox* l, int i) {
  if (!Valid(l, i)) return false;
  return Single(l) ? l->cursel == i : l->items[static_cast<std::size_t>(i)].selected;
}

// Needs a valid index, which both callers check first. Only the row concerned is repainted.
void SetCheck(HWND h, ListBox* l, int i, int state) {
  l->items[static_cast<std::size_t>(i)].check = state;
  RECT r = ItemRect(h, l, i);
  InvalidateRect(h, &r, TRUE);
}

// The user's toggle of item i's check box, as the check style says.
void ToggleCheck(HWND h, ListBox* l, int i) {
  if (!Valid(l, i) || !l->items[static_cast<std::size_t>(i)].enabled) return;
  const int states = (l->check_style == BS_AUTO3STATE || l->check_style == BS_3STATE) ? 3 : 2;
  // The automatic styles advance the state themselves, and with three states 2 wraps to 0. With
  // the other styles the state stays as it is, but the notification still goes out, so the parent
  // can set a new state.
  if (l->check_style == BS_AUTOCHECKBOX || l->check_style == BS_AUTO3STATE)
    SetCheck(h, l, i, (l->items[static_cast<std::size_t>(i)].check + 1) % states);
  Notify(h, l, CLBN_CHKCHANGE);
}

// Maps a point to the nearest row and reports separately whether it missed. With three rows of 13
// and top 0, y = 20 gives 1, y = 50 gives 2 with outside set, and a negative y gives the top row
// with outside set. An empty list gives -1. Callers must test both results.
int ItemAt(HWND h, const ListBox* l, POINT pt, bool* outside) {
  RECT rc;
  GetClientRect(h, &rc);
  *outside = !PtInRect(&rc, pt);
  if (Count(l) == 0) return -1;
  int y = 0;
  for (int i = l->top; i < Count(l); ++i) {
    const int hgt = HeightOf(l, i);
    if (pt.y < y + hgt) {
      if (pt.y < 0) {
        *outside = true;
        return l->top;
      }
      return i;
    }
    y += hgt;
  }
  *outside = true;
  return Count(l) - 1;
}

// A click (or a keyboard move) on item i; returns true when the selection changed.
bool UserSelect(HWND h, ListBox* l, int i, bool shift, bool ctrl, bool toggle_multi) {
  if (!Valid(l, i) || (l->style & LBS_NOSEL)) return false;
  bool changed = false;
  if (Single(l)) {
    changed = SetCurSel(h, l, i);
  } else if (l->style & LBS_MULTIPLESEL) {
    if (toggle_multi) {
      auto& it = l->items[static_cast<std::size_t>(i)];
      it.selected = !it.selected;
      changed = true;
    }
    // In multiple selection the caret moves even when nothing is toggled, so arrow keys can walk
    // the list without changing the selection.
    l->caret = i;
  } else {
    if (shift && Valid(l, l->anchor)) {
      const int a = std::min(l->anchor, i), b = std::max(l->anchor, i);
      for (int k = 0; k < Count(l); ++k) {
        // Shift selects from the anchor to i and leaves the anchor in place: with anchor 2, item 5
        // selects 2 to 5, and item 1 after that selects 1 to 2. Ctrl as well keeps what was
        // selected outside the range.
        const bool want = (k >= a && k <= b) || (ctrl && l->items[static_cast<std::size_t>(k)].selected);
        changed |= l->items[static_cast<std::size_t>(k)].selected != want;
        l->items[static_cast<std::size_t>(k)].selected = want;
      }
    } else if (ctrl) {
      auto& it = l->items[static_cast<std::size_t>(i)];
      it.selected = !it.selected;
      changed = true;
      l->anchor = i;
    } else {
      changed = SelectOnly(l, i);
      // The item becomes the anchor that a later Shift click or key measures from.
      l->anchor = i;
    }
    l->caret = i;
  }
  EnsureVisible(h, l, i);
  InvalidateRect(h, nullptr, TRUE);
  return changed;
}

void Paint(HWND h, ListBox* l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bg = CtlColor(h, dc, WM_CTLCOLORLISTBOX, l->combo);
  FillRect(dc, &rc, bg);
  // Reads the text colour that the colour request may have set in the DC: SetTextColor returns the
  // previous value, and the next line puts it back. Rows that are neither selected nor disabled
  // use it.
  const COLORREF text_color = SetTextColor(dc, 0);
  SetTextColor(dc, text_color);
  const bool disabled = !IsWindowEnabled(l->combo ? l->combo : h);
  HGDIOBJ old = UseFont(dc, l->font);
  for (int i = l->top; i < Count(l); ++i) {
    RECT r = ItemRect(h, l, i);
    // Rows are laid out from top to bottom, so nothing below this one can be visible.
    if (r.top >= rc.bottom) break;
    const Item& it = l->items[static_cast<std::size_t>(i)];
    const bool sel = IsSelected(l, i);
    if (l->check_style) {
      DrawCheckBox(dc, r.left + 2, r.top + std::max<LONG>(0, (r.bottom - r.top - kCheckSize) / 2), it.check,
                   disabled || !it.enabled, false);
      // Moved before the owner-draw branch, so the owner's rectangle, the highlight and the text
      // start to the right of the check box.
      r.left += CheckWidth(l);
    }
    if (OwnerDraw(l)) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = CtlType(l);
      dis.CtlID = CtlId(h, l);
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (sel ? ODS_SELECTED : 0) | (l->focused && i == l->caret ? ODS_FOCUS : 0) |
                      (disabled || !it.enabled ? ODS_DISABLED : 0) | (l->combo ? 0 : CueItemState(h));
      dis.hwndItem = l->combo ? l->combo : h;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      if (HWND t = DrawTarget(h, l)) SendMessageW(t, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    SetBkMode(dc, TRANSPARENT);
    if (sel) {
      FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, (disabled || !it.enabled) ? GetSysColor(COLOR_GRAYTEXT) : text_color);
    }
    RECT tr = r;
    tr.left += 2;
    // DT_NOPREFIX makes an ampersand appear as itself instead of underlining the next letter.
    DrawTextW(dc, it.text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (l->focused && i == l->caret && !l->combo && ShowsFocus(h)) DrawFocusRect(dc, &r);
  }
  // An empty list holding the focus frames the row where its first item would be.
  if (Count(l) == 0 && l->focused && !l->combo && ShowsFocus(h)) {
    RECT r{rc.left, rc.top, rc.right, rc.top + std::max(1, l->item_height)};
    DrawFocusRect(dc, &r);
  }
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

void OnKey(HWND h, ListBox* l, UINT vk) {
  if (Count(l) == 0) return;
  const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  const bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
  // The starting row is the selected item in single selection and the caret in the other modes; -1
  // means there is none yet.
  int from = Single(l) ? l->cursel : l->caret;
  int to;
  switch (vk) {
    case VK_UP:
      to = from < 0 ? 0 : from - 1;
      break;
    case VK_DOWN:
      to = from < 0 ? 0 : from + 1;
      break;
    case VK_PRIOR:
      // May go far below 0, and the paging case below may pass the end; the clamp after the switch
      // handles both.
      to = from - VisibleCount(h, l);
      break;
    case VK_NEXT:
      to = from + VisibleCount(h, l);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = Count(l) - 1;
      break;
    case VK_SPACE:
      // With check boxes on, Space acts on the box at the caret and never reaches the selection
      // toggle below.
      if (l->check_style && Valid(l, l->caret)) {
        ToggleCheck(h, l, l->caret);
        return;
      }
      if ((l->style & LBS_MULTIPLESEL) && Valid(l, l->caret)) {
        if (UserSelect(h, l, l->caret, false, false, true)) Notify(h, l, LBN_SELCHANGE);
      }
      return;
    default:
      return;
  }
  to = std::clamp(to, 0, Count(l) - 1);
  if (to == from) return;
  // A move in a single or extended list is reported even if UserSelect saw no change; in a
  // multiple list, where arrows move only the caret, nothing is sent.
  if (UserSelect(h, l, to, shift, ctrl && !shift, false) || (l->style & LBS_MULTIPLESEL) == 0) {
    if (!l->combo) Notify(h, l, LBN_SELCHANGE);
  }
}

LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool drop_list, bool checks) {
  auto* l = StateOf<ListBox>(h);
  if (msg == WM_NCCREATE) {
    auto* nl = new ListBox;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
    // The low 16 bits of a window style belong to the control class; the upper half holds the
    // general WS_ bits.
    nl->style = static_cast<DWORD>(cs->style) & 0xFFFF;
    nl->vbar = (cs->style & WS_VSCROLL) != 0;
    if (drop_list && cs->lpCreateParams) {
      const auto* init = static_cast<const ComboListInit*>(cs->lpCreateParams);
      nl->combo = init->combo;
      // Replaces the bits taken from the window style, so a drop list behaves as its combo box
      // asked.
      nl->style = init->list_style;
    }
    if (checks) nl->check_style = BS_AUTOCHECKBOX;
    // Attached before default processing, so messages sent from here on find the state. Earlier
    // ones take the default path below.
    SetState(h, nl);
    return DefWindowProcW(h, msg, wp, lp);
  }
  if (!l) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: {
      l->item_height = std::max(1, LineHeight(h, l->font));
      // Fixed owner-drawn rows are measured once for the whole list, here; variable rows are
      // measured one by one as they are inserted.
      if (OwnerDraw(l) && !Variable(l)) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = CtlType(l);
        mis.CtlID = CtlId(h, l);
        mis.itemID = 0;
        mis.itemHeight = static_cast<UINT>(l->item_height);
        if (HWND t = DrawTarget(h, l))
          SendMessageW(t, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0) l->item_height = static_cast<int>(std::min<UINT>(mis.itemHeight, 255));
      }
      // Done after the owner's answer, so a smaller measured height cannot cut off the check
      // boxes.
      if (l->check_style) l->item_height = std::max(l->item_height, kCheckSize + 2);
      UpdateScroll(h, l);
      return 0;
    }
    case WM_DESTROY:
      // Clears the items while the window still exists, so the delete notices can carry a valid
      // window handle.
      Reset(h, l);
      return 0;
    case WM_NCDESTROY:
      // Detached before the delete, so a later message finds no state instead of a freed one.
      SetState(h, nullptr);
      delete l;
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      l->font = reinterpret_cast<HFONT>(wp);
      // Owner-drawn lists keep their measured height when the font changes.
      if (!OwnerDraw(l))
        l->item_height = std::max(LineHeight(h, l->font), l->check_style ? kCheckSize + 2 : 1);
      if (LOWORD(static_cast<std::uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(l->font);
    case WM_SIZE:
      UpdateScroll(h, l);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased; Paint fills the whole client area itself, which avoids a
      // flash between the two.
      return 1;
    case WM_PAINT:
      Paint(h, l);
      return 0;
    case WM_SETFOCUS:
      l->focused = true;
      // A list entered with no caret puts it on its selection or its first visible item, so
      // the focus frame shows where the keys (Space toggles a check) will act.
      if (!Valid(l, l->caret) && Count(l) > 0 && !l->combo)
        l->caret = Valid(l, l->cursel) ? l->cursel : std::clamp(l->top, 0, Count(l) - 1);
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l->focused = false;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, l, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool outside = false;
      const int i = ItemAt(h, l, pt, &outside);
      // Without WS_CHILD the list is the popup that drops down. A press there only moves the
      // highlight or, outside the list, cancels; the pick is made on release. A child list of a
      // combo box goes on to the ordinary code and picks on the press.
      if (l->combo && !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) {
        if (outside) {
          SendMessageW(l->combo, kComboListCancel, 0, 0);
          return 0;
        }
        if (Valid(l, i) && l->items[static_cast<std::size_t>(i)].enabled) SetCurSel(h, l, i);
        l->tracking = true;
        return 0;
      }
      if (!l->combo && GetFocus() != h) SetFocus(h);
      if (outside || !Valid(l, i)) return 0;
      Item& it = l->items[static_cast<std::size_t>(i)];
      // Checked before the check box test, so a click on a disabled item changes neither its box
      // nor the selection. The focus has already moved by then.
      if (!it.enabled) return 0;  // a disabled item takes no clicks
      if (l->check_style && pt.x < CheckWidth(l)) {
        ToggleCheck(h, l, i);
        return 0;
      }
      const bool changed = UserSelect(h, l, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
      if (l->combo) {
        SendMessageW(l->combo, kComboListPick, static_cast<WPARAM>(i), 0);
        return 0;
      }
      // A single-selection list also reports a click on the item that is already selected.
      if (changed || Single(l)) Notify(h, l, LBN_SELCHANGE);
      // The parent may destroy the window while handling the notification. The state is then
      // freed, so it must not be touched before this test.
      if (IsWindow(h)) {
        l->tracking = true;
        SetCapture(h);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      bool outside = false;
      const int i = ItemAt(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
      if (l->combo && !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) {
        // The dropped list follows the mouse without telling anyone.
        if (!outside && Valid(l, i) && l->items[static_cast<std::size_t>(i)].enabled && i != l->cursel)
          SetCurSel(h, l, i);
        return 0;
      }
      // Dragging with the button held moves a single selection and notifies for each new item;
      // disabled rows are skipped and the last choice stays.
      if (l->tracking && Single(l) && !outside && Valid(l, i) && i != l->cursel &&
          l->items[static_cast<std::size_t>(i)].enabled) {
        SetCurSel(h, l, i);
        Notify(h, l, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      bool outside = false;
      const int i = ItemAt(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
      if (l->combo && !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) {
        // A release outside the rows or on a disabled item picks nothing and leaves the list open.
        if (!outside && Valid(l, i) && l->items[static_cast<std::size_t>(i)].enabled)
          SendMessageW(l->combo, kComboListPick, static_cast<WPARAM>(i), 0);
        return 0;
      }
      if (l->tracking) {
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // back to this window.
        l->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != h) l->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      bool outside = false;
      const int i = ItemAt(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
      if (outside || !Valid(l, i)) return 0;
      // The second of two quick clicks arrives as a double click, not as a button press; toggling
      // here as well makes both clicks count.
      if (l->check_style && GET_X_LPARAM(lp) < CheckWidth(l)) {
        ToggleCheck(h, l, i);
        return 0;
      }
      Notify(h, l, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN:
      OnKey(h, l, static_cast<UINT>(wp));
      return 0;
    case WM_CHAR:
      return 0;
    case WM_MOUSEWHEEL:
      // One wheel notch is 120 and moves three rows: 120 lowers top by 3, and -240 raises it by 6.
      // SetTop clamps the result.
      SetTop(h, l, l->top - static_cast<SHORT>(HIWORD(wp)) / 120 * 3);
      return 0;
    case WM_VSCROLL: {
      switch (LOWORD(wp)) {
        case SB_LINEUP:
          SetTop(h, l, l->top - 1);
          break;
        case SB_LINEDOWN:
          SetTop(h, l, l->top + 1);
          break;
        case SB_PAGEUP:
          SetTop(h, l, l->top - VisibleCount(h, l));
          break;
        case SB_PAGEDOWN:
          SetTop(h, l, l->top + VisibleCount(h, l));
          break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          SetTop(h, l, HIWORD(wp));
          break;
        case SB_TOP:
          SetTop(h, l, 0);
          break;
        case SB_BOTTOM:
          SetTop(h, l, Count(l));
          break;
        default:
          break;
      }
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(h, l, -1, lp, true);
    case LB_INSERTSTRING:
      return Insert(h, l, static_cast<int>(wp), lp, false);
    case LB_DELETESTRING:
      return Delete(h, l, static_cast<int>(wp));
    case LB_RESETCONTENT:
      Reset(h, l);
      return 0;
    case LB_GETCOUNT:
      return Count(l);
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
      const int i = static_cast<int>(wp);
      if (!Valid(l, i)) return LB_ERR;
      const Item& it = l->items[static_cast<std::size_t>(i)];
      if (!HasStrings(l)) {
        // Without strings the buffer receives the item's data value, and the reported length is
        // the size of that value in bytes.
        if (msg == LB_GETTEXT && lp) *reinterpret_cast<ULONG_PTR*>(lp) = it.data;
        return static_cast<LRESULT>(sizeof(ULONG_PTR));
      }
      if (msg == LB_GETTEXT && lp) {
        auto* out = reinterpret_cast<LPWSTR>(lp);
        // No buffer size is passed, so the caller must provide room for LB_GETTEXTLEN + 1
        // characters; the returned length leaves out the terminator.
        it.text.copy(out, it.text.size());
        out[it.text.size()] = 0;
      }
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETITEMDATA: {
      const int i = static_cast<int>(wp);
      return Valid(l, i) ? static_cast<LRESULT>(l->items[static_cast<std::size_t>(i)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
      const int i = static_cast<int>(wp);
      if (!Valid(l, i)) return LB_ERR;
      l->items[static_cast<std::size_t>(i)].data = static_cast<ULONG_PTR>(lp);
      return TRUE;
    }
    case LB_SETCURSEL: {
      if (!Single(l)) return LB_ERR;
      const int i = static_cast<int>(wp);
      SetCurSel(h, l, i);
      // Clearing the selection with -1 also returns LB_ERR, although the change has been made.
      return Valid(l, i) ? i : LB_ERR;
    }
    case LB_GETCURSEL:
      // In the multiple modes this is the caret item, whether or not it is selected.
      return Single(l) ? l->cursel : (Valid(l, l->caret) ? l->caret : LB_ERR);
    case LB_SETSEL: {
      if (Single(l)) return LB_ERR;
      const int i = static_cast<int>(lp);
      if (i == -1) {
        // Index -1 sets or clears every item and leaves caret and anchor where they are; a single
        // item takes both with it.
        for (auto& it : l->items) it.selected = wp != 0;
      } else {
        if (!Valid(l, i)) return LB_ERR;
        l->items[static_cast<std::size_t>(i)].selected = wp != 0;
        l->caret = i;
        l->anchor = i;
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL: {
      const int i = static_cast<int>(wp);
      return Valid(l, i) ? (IsSelected(l, i) ? 1 : 0) : LB_ERR;
    }
    case LB_GETSELCOUNT: {
      if (Single(l)) return LB_ERR;
      return std::count_if(l->items.begin(), l->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (Single(l)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lp);
      int n = 0;
      // Stops at the caller's capacity in wp, so the array is never overrun; indices come out in
      // ascending order.
      for (int i = 0; i < Count(l) && n < static_cast<int>(wp); ++i)
        if (l->items[static_cast<std::size_t>(i)].selected) {
          if (out) out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_SELITEMRANGE: {
      if (Single(l)) return LB_ERR;
      const int a = LOWORD(static_cast<std::uintptr_t>(lp)), b = HIWORD(static_cast<std::uintptr_t>(lp));
      // The ends may come in either order, and an end past the last item is cut off: 7 and 3 in a
      // list of six changes items 3 to 5.
      for (int i = std::min(a, b); i <= std::max(a, b) && i < Count(l); ++i)
        l->items[static_cast<std::size_t>(i)].selected = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_SETCARETINDEX:
      if (!Valid(l, static_cast<int>(wp))) return LB_ERR;
      l->caret = static_cast<int>(wp);
      EnsureVisible(h, l, l->caret);
      return 0;
    case LB_GETCARETINDEX:
      return Single(l) ? l->cursel : l->caret;
    case LB_SETANCHORINDEX:
      if (!Valid(l, static_cast<int>(wp))) return LB_ERR;
      l->anchor = static_cast<int>(wp);
      return 0;
    case LB_GETANCHORINDEX:
      return l->anchor;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      std::wstring s;
      if (HasStrings(l)) s = lp ? reinterpret_cast<LPCWSTR>(lp) : L"";
      int i;
      if (!HasStrings(l)) {
        i = static_cast<int>(LB_ERR);
        // Items without strings are matched by their data value, from the first item on; the start
        // index is not used.
        for (int k = 0; k < Count(l); ++k)
          if (l->items[static_cast<std::size_t>(k)].data == static_cast<ULONG_PTR>(lp)) {
            i = k;
            break;
          }
      } else {
        i = Find(l, static_cast<int>(wp), s, msg == LB_FINDSTRINGEXACT);
      }
      // Selects without notifying. In a list with LBS_MULTIPLESEL the last argument keeps the
      // item's flag as it is, so only the caret moves there.
      if (msg == LB_SELECTSTRING && i >= 0) {
        if (Single(l))
          SetCurSel(h, l, i);
        else
          UserSelect(h, l, i, false, false, false);
      }
      return i;
    }
    case LB_GETTOPINDEX:
      return l->top;
    case LB_SETTOPINDEX:
      // An empty list accepts any index, and SetTop turns it into 0.
      if (Count(l) && !Valid(l, static_cast<int>(wp))) return LB_ERR;
      SetTop(h, l, static_cast<int>(wp));
      return 0;
    case LB_GETITEMRECT: {
      const int i = static_cast<int>(wp);
      // Index 0 is accepted for an empty list and yields the rectangle its first row would have.
      if (!(Valid(l, i) || (i == 0 && Count(l) == 0))) return LB_ERR;
      if (auto* r = reinterpret_cast<RECT*>(lp)) *r = ItemRect(h, l, i);
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int i = ItemAt(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
      if (i < 0) return MAKELONG(0, 1);
      // The low word holds the nearest item and the high word is 1 if the point missed the rows;
      // an empty list answers 0 with the flag set.
      return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_SETITEMHEIGHT: {
      const int hgt = LOWORD(static_cast<std::uintptr_t>(lp));
      // Heights run from 1 to 255, the same upper limit that is applied to owner-measured rows.
      if (hgt <= 0 || hgt > 255) return LB_ERR;
      // With variable rows wp selects the one to change; otherwise wp is ignored and the height
      // applies to the whole list.
      if (Variable(l)) {
        const int i = static_cast<int>(wp);
        if (!Valid(l, i)) return LB_ERR;
        l->items[static_cast<std::size_t>(i)].height = hgt;
      } else {
        l->item_height = hgt;
      }
      UpdateScroll(h, l);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETITEMHEIGHT: {
      const int i = static_cast<int>(wp);
      if (Variable(l)) return Valid(l, i) ? l->items[static_cast<std::size_t>(i)].height : LB_ERR;
      return l->item_height;
    }
    case LB_SETHORIZONTALEXTENT:
      l->extent = static_cast<int>(wp);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return l->extent;
    case CLB_SETCHECKSTYLE: {
      const DWORD st = static_cast<DWORD>(wp);
      if (st != 0 && st != BS_CHECKBOX && st != BS_AUTOCHECKBOX && st != BS_3STATE && st != BS_AUTO3STATE)
        return FALSE;
      l->check_style = st;
      // Rows grow to hold the boxes if needed; turning the boxes off again does not shrink them.
      if (st) l->item_height = std::max(l->item_height, kCheckSize + 2);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case CLB_GETCHECKSTYLE:
      return l->check_style;
    case CLB_SETCHECK: {
      const int i = static_cast<int>(wp);
      // State 2 exists only in the two three-state styles; a higher or negative value is refused
      // and the old state stays.
      const int max = (l->check_style == BS_3STATE || l->check_style == BS_AUTO3STATE) ? 2 : 1;
      if (!Valid(l, i) || lp < 0 || lp > max) return LB_ERR;
      SetCheck(h, l, i, static_cast<int>(lp));
      return 0;
    }
    case CLB_GETCHECK: {
      const int i = static_cast<int>(wp);
      return Valid(l, i) ? l->items[static_cast<std::size_t>(i)].check : LB_ERR;
    }
    case CLB_ENABLEITEM: {
      const int i = static_cast<int>(wp);
      if (!Valid(l, i)) return LB_ERR;
      l->items[static_cast<std::size_t>(i)].enabled = lp != 0;
      // Only this row looks different, so only it is repainted; the item keeps its selection and
      // check state.
      RECT r = ItemRect(h, l, i);
      InvalidateRect(h, &r, TRUE);
      return 0;
    }
    case CLB_ISITEMENABLED: {
      const int i = static_cast<int>(wp);
      return Valid(l, i) ? (l->items[static_cast<std::size_t>(i)].enabled ? TRUE : FALSE) : LB_ERR;
    }
    case CLB_GETCHECKWIDTH:
      return CheckWidth(l);
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return Proc(h, msg, wp, lp, false, false);
}
LRESULT CALLBACK CheckListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return Proc(h, msg, wp, lp, false, true);
}
// Passing true for drop_list makes WM_NCCREATE read the creation parameter as a ComboListInit, so
// whoever creates this class must pass one or null.
LRESULT CALLBACK ComboListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // A click in the dropped list must not take activation (and the focus) from the combo box's
  // window, or the combo box would cancel the pick it is receiving.
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return Proc(h, msg, wp, lp, true, false);
}

// Registration stops at the first class that fails. CS_DBLCLKS is what makes the system send the
// double-click message handled above.
const ClassRegistrar registrar(ICC_STANDARD_CLASSES, [] {
  return RegisterControlClass(WC_LISTBOXW, ListBoxProc, CS_DBLCLKS | CS_PARENTDC) &&
         RegisterControlClass(WC_CHECKLISTBOXW, CheckListBoxProc, CS_DBLCLKS | CS_PARENTDC) &&
         RegisterControlClass(WC_COMBOLBOXW, ComboListProc, CS_DBLCLKS);
});

}  // namespace listbox_control
}  // namespace
}  // namespace platform::comctl::basic
