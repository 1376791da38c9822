// The "ComboBox" class: simple, drop-down and drop-down list, owner-drawn fixed and variable.
// The list is a "ComboLBox" window (a popup while dropped, a child in a simple combo box) that
// GetComboBoxInfo reaches. CB_SETCURSEL and the other programmatic changes notify nothing; a
// pick with the mouse sends CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE. The owner-drawn
// selection field is drawn with ODS_COMBOBOXEDIT, plus ODS_SELECTED | ODS_FOCUS while focused
// and ODS_NOACCEL | ODS_NOFOCUSRECT until the user navigates with the keyboard; list items
// never carry ODS_COMBOBOXEDIT. Index -1 of CB_SETITEMHEIGHT / CB_GETITEMHEIGHT and itemID -1 of
// WM_MEASUREITEM address the selection field.
#include <algorithm>
#include <string>

#include "platform/comctl/basic_listbox.h"
#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace combobox_control {

constexpr int kBorder = 3;  // sunken edge and gap around the selection field
constexpr UINT kF4 = 0x73;

// Per-window state: allocated in WM_NCCREATE, attached to the window with SetState, and deleted in
// WM_NCDESTROY. The items and the current selection are not kept here. They live in the list
// window, and the functions below ask for them with LB_ messages.
struct Combo {
  HWND list = nullptr;
  HWND edit = nullptr;
  DWORD type = CBS_DROPDOWNLIST;
  bool dropped = false;
  // Saved by Drop just before the list opens, and put back by Close when the drop is cancelled. -1
  // means nothing was selected.
  int sel_at_drop = -1;
  int field_h = 15;
  int drop_total = 100;  // height of the combo box with its list dropped
  // A lower limit, not the real width. 0 leaves the list as wide as the box; see DroppedWidth.
  int dropped_width = 0;
  int min_visible = 30;
  HFONT font = nullptr;
  // Set by WM_SETFOCUS in a drop-down list. In the kinds with an edit, which holds the real focus,
  // it follows EN_SETFOCUS and EN_KILLFOCUS instead.
  bool focused = false;
  bool cues_hidden = true;
  // True while Resize sets the window size, so that WM_WINDOWPOSCHANGING does not take that height
  // for a new drop_total.
  bool sizing = false;
};

// The border counts above and below the field: a field_h of 15 gives a closed box 21 high.
int ClosedHeight(const Combo* c) { return c->field_h + 2 * kBorder; }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// With a client width of 100 and a 17 wide button, the field of a drop-down box runs from x = 3 to
// 80. The clamp keeps right from falling below left when the box is narrower than its button and
// borders.
RECT FieldRect(HWND h, const Combo* c) {
  RECT rc;
  GetClientRect(h, &rc);
  const int right = c->type == CBS_SIMPLE ? rc.right - kBorder : rc.right - kBorder - ButtonWidth();
  return RECT{kBorder, kBorder, std::max<LONG>(kBorder, right), kBorder + c->field_h};
}
// A simple box has no button and gets an empty rectangle, so no point hits it. Otherwise the
// bottom is the smaller of two limits: with field_h 15 and a client height of 21, both are 19.
RECT ButtonRect(HWND h, const Combo* c) {
  RECT rc;
  GetClientRect(h, &rc);
  if (c->type == CBS_SIMPLE) return RECT{};
  return RECT{rc.right - 2 - ButtonWidth(), 2, rc.right - 2,
              std::min<LONG>(rc.bottom - 2, 2 + c->field_h + 2)};
}

void Notify(HWND h, UINT code) { NotifyParent(h, code); }
int CurSel(const Combo* c) { return static_cast<int>(SendMessageW(c->list, LB_GETCURSEL, 0, 0)); }

// Works in two steps: ask for the length, then copy into a buffer one character longer, because
// LB_GETTEXT also writes the terminator. The last resize drops that extra character again. A
// negative length, the answer for a bad index, gives an empty string.
std::wstring ItemText(const Combo* c, int i) {
  const LRESULT n = SendMessageW(c->list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return {};
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  SendMessageW(c->list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// False only for an owner-drawn box without CBS_HASSTRINGS, whose items are bare data values.
// ShowSelection must not read text from those.
bool HasStrings(HWND h) {
  const LONG_PTR s = GetWindowLongPtrW(h, GWL_STYLE);
  return !(s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (s & CBS_HASSTRINGS);
}

// Shows the selection in the field: the edit's text, or the window text of a drop-down list.
void ShowSelection(HWND h, Combo* c) {
  // With no selection (-1) the text is empty, so this also clears the field.
  const int i = CurSel(c);
  const std::wstring text = i >= 0 && HasStrings(h) ? ItemText(c, i) : std::wstring();
  if (c->edit) {
    SetWindowTextW(c->edit, text.c_str());
    SendMessageW(c->edit, EM_SETSEL, 0, -1);
  }
  // Stores the window text by calling the default procedure directly. Sending WM_SETTEXT to h
  // would enter ComboProc, which for a drop-down list finds the item and calls ShowSelection
  // again, without end.
  DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(h, nullptr, FALSE);
}

// A simple box stacks the edit over its list, both at full width. In the other kinds only the edit
// is placed here; the popup list gets its position in Drop, in screen coordinates.
void Layout(HWND h, Combo* c) {
  RECT rc;
  GetClientRect(h, &rc);
  if (c->type == CBS_SIMPLE) {
    const int eh = ClosedHeight(c);
    if (c->edit) MoveWindow(c->edit, 0, 0, rc.right, eh, TRUE);
    // A box shorter than its edit part, say 10 high with eh 21, gives the list a height of 0
    // instead of -11.
    MoveWindow(c->list, 0, eh, rc.right, std::max<LONG>(0, rc.bottom - eh), TRUE);
    return;
  }
  if (c->edit) {
    const RECT f = FieldRect(h, c);
    MoveWindow(c->edit, f.left, f.top, f.right - f.left, f.bottom - f.top, TRUE);
  }
}

// Brings the window to the height that field_h now calls for and keeps its width. To be called
// after field_h changes. A simple box keeps the size it was given.
void Resize(HWND h, Combo* c) {
  if (c->type == CBS_SIMPLE) return;
  RECT wr;
  GetWindowRect(h, &wr);
  c->sizing = true;
  SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, ClosedHeight(c),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  c->sizing = false;
  Layout(h, c);
}

// The list is never narrower than the box: a dropped_width of 50 on a box 120 wide gives 120, and
// 200 gives 200.
int DroppedWidth(HWND h, const Combo* c) {
  RECT wr;
  GetWindowRect(h, &wr);
  return std::max<int>(c->dropped_width, wr.right - wr.left);
}

// Opens the popup list under the box. Does nothing when it is open already or when the box is
// simple, whose list is on show all the time.
void Drop(HWND h, Combo* c) {
  if (c->dropped || c->type == CBS_SIMPLE) return;
  // Sent before the list is counted and measured, so items the parent adds while handling it are
  // included in the height below. The handler may also destroy the box, which frees c, hence the
  // IsWindow test before c is used again.
  Notify(h, CBN_DROPDOWN);
  if (!IsWindow(h)) return;
  RECT wr;
  GetWindowRect(h, &wr);
  const int count = static_cast<int>(SendMessageW(c->list, LB_GETCOUNT, 0, 0));
  const int item_h = static_cast<int>(SendMessageW(c->list, LB_GETITEMHEIGHT, 0, 0));
  // Starting height: with drop_total 100 and a closed height of 21 this is 79, but at least one
  // item plus 2 for the list's border. It stands for an empty list or under CBS_NOINTEGRALHEIGHT.
  int height = std::max(c->drop_total - ClosedHeight(c), item_h + 2);
  if (!(GetWindowLongPtrW(h, GWL_STYLE) & CBS_NOINTEGRALHEIGHT) && count > 0) {
    // The list shows whole items, as many as CB_SETMINVISIBLE asks (30 by default) or as
    // there are, whatever the height the combo box was given.
    const int shown = std::min(count, c->min_visible);
    int items_h = 0;
    // Heights are added item by item because an owner-drawn variable list may differ from row to
    // row. Three items of 16 with min_visible 30 give 48, and a list 50 high.
    for (int i = 0; i < shown; ++i)
      items_h += static_cast<int>(SendMessageW(c->list, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    height = items_h + 2;
  }
  // Must be read before the user can move the selection in the open list, as a cancelling Close
  // returns to this index.
  c->sel_at_drop = CurSel(c);
  c->dropped = true;
  SetWindowPos(c->list, HWND_TOP, wr.left, wr.bottom, DroppedWidth(h, c), height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (c->sel_at_drop >= 0) SendMessageW(c->list, LB_SETTOPINDEX, static_cast<WPARAM>(c->sel_at_drop), 0);
  // While the list holds the capture, mouse messages go to it even when the pointer is outside it.
  // Close gives the capture back.
  SetCapture(c->list);
  InvalidateRect(h, nullptr, FALSE);
}

// Closes the list and keeps the selection made in it when ok is true, or returns to sel_at_drop
// when it is false. The parent hears CBN_SELENDOK or CBN_SELENDCANCEL first and CBN_CLOSEUP last,
// once the list is hidden. With the list closed it does nothing, so callers need not check.
void Close(HWND h, Combo* c, bool ok) {
  if (!c->dropped) return;
  Notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(h)) return;
  // Cleared before the window is hidden and the capture released, so a Close reached from either
  // call returns at once.
  c->dropped = false;
  if (!ok) SendMessageW(c->list, LB_SETCURSEL, static_cast<WPARAM>(c->sel_at_drop), 0);
  ShowWindow(c->list, SW_HIDE);
  // Released only if the list still has it; the capture may have passed to another window by now.
  if (GetCapture() == c->list) ReleaseCapture();
  InvalidateRect(h, nullptr, FALSE);
  Notify(h, CBN_CLOSEUP);
}

// The user chose item i (mouse or keyboard).
void Pick(HWND h, Combo* c, int i) {
  // The new selection is set before Close, so a parent that asks for it on CBN_SELENDOK or
  // CBN_CLOSEUP already gets item i.
  SendMessageW(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  if (c->dropped) {
    Close(h, c, true);
    // Close notified the parent, which may have destroyed the box and with it c.
    if (!IsWindow(h)) return;
  }
  ShowSelection(h, c);
  Notify(h, CBN_SELCHANGE);
}

// Draws the field of a drop-down list; Paint calls it for no other kind. An owner-drawn box hands
// the whole field to the parent through WM_DRAWITEM and adds nothing of its own.
void DrawField(HWND h, Combo* c, HDC dc) {
  const RECT f = FieldRect(h, c);
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  const bool disabled = !IsWindowEnabled(h);
  const int sel = CurSel(c);
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    // With nothing selected the -1 turns into the largest UINT. The parent has to test for it
    // before using itemID as an index.
    dis.itemID = static_cast<UINT>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (c->focused ? ODS_SELECTED | ODS_FOCUS : 0) |
                    (c->cues_hidden ? ODS_NOACCEL | ODS_NOFOCUSRECT : 0) | (disabled ? ODS_DISABLED : 0);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = f;
    dis.itemData =
        sel >= 0 ? static_cast<ULONG_PTR>(SendMessageW(c->list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0))
                 : 0;
    if (HWND parent = NotifyTarget(h))
      SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  // While the list is open the field loses its highlight, even though the box still has the focus.
  if (c->focused && !c->dropped) {
    FillSolid(dc, f, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (sel >= 0) {
    const std::wstring text = ItemText(c, sel);
    RECT tr = f;
    tr.left += 2;
    HGDIOBJ old = UseFont(dc, c->font);
    DrawTextW(dc, text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The earlier font goes back into the DC, so the box's own font is not left selected after
    // painting.
    SelectObject(dc, old);
  }
}

// Draws frame, arrow and field of a drop-down box; the edit and the list paint themselves. direct
// is true only for CB_SETCURSEL, which draws at once instead of waiting for WM_PAINT. StartPaint
// and FinishPaint must get the same value.
void Paint(HWND h, Combo* c, bool direct = false) {
  PAINTSTRUCT ps;
  HDC dc = StartPaint(h, &ps, direct);
  RECT rc;
  GetClientRect(h, &rc);
  if (c->type != CBS_SIMPLE) {
    HBRUSH bg = CtlColor(h, dc, WM_CTLCOLOREDIT);
    RECT inner{0, 0, rc.right, ClosedHeight(c)};
    FillRect(dc, &inner, bg);
    DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
    RECT b = ButtonRect(h, c);
    DrawFrameControl(
        dc, &b, DFC_SCROLL,
        DFCS_SCROLLCOMBOBOX | (c->dropped ? DFCS_PUSHED : 0) | (IsWindowEnabled(h) ? 0 : DFCS_INACTIVE));
    if (c->type == CBS_DROPDOWNLIST) DrawField(h, c, dc);
  }
  FinishPaint(h, dc, &ps, direct);
}

// Handles keys for the box itself and, through EditKeys, for its edit. With the list closed, a
// move is final: the field changes and CBN_SELCHANGE goes out. With it open, only the list's
// selection moves until Enter or a closing key.
void OnKey(HWND h, Combo* c, UINT vk, bool alt) {
  // The first key of any kind makes the focus and accelerator cues visible, and the field is drawn
  // again to show them.
  if (c->cues_hidden) {
    c->cues_hidden = false;
    InvalidateRect(h, nullptr, FALSE);
  }
  if (vk == kF4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (c->dropped)
      Close(h, c, true);
    else
      Drop(h, c);
    return;
  }
  const int count = static_cast<int>(SendMessageW(c->list, LB_GETCOUNT, 0, 0));
  // With no items the clamp further down would get an upper bound of -1 below its lower bound of
  // 0, which std::clamp does not allow.
  if (count == 0) return;
  if (c->dropped) {
    if (vk == VK_RETURN) {
      const int i = CurSel(c);
      if (i >= 0)
        Pick(h, c, i);
      else
        Close(h, c, true);
      return;
    }
    if (vk == VK_ESCAPE) {
      Close(h, c, false);
      return;
    }
  }
  // With nothing selected sel is -1, so Down gives 0. Up gives -2, which the clamp raises to 0, so
  // either key selects the first item.
  const int sel = CurSel(c);
  int to;
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      to = sel - 1;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      to = sel + 1;
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = count - 1;
      break;
    case VK_PRIOR:
      to = sel - 10;
      break;
    case VK_NEXT:
      to = sel + 10;
      break;
    default:
      return;
  }
  // With 5 items and item 3 selected, Page Down asks for 13 and gets 4. Up on item 0 is clamped
  // back to 0, and the next line then returns without a notification.
  to = std::clamp(to, 0, count - 1);
  if (to == sel) return;
  // No field update and no CBN_SELCHANGE here, since Escape can still undo the move. Enter makes
  // it final through Pick.
  if (c->dropped) {
    SendMessageW(c->list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    return;
  }
  SendMessageW(c->list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  ShowSelection(h, c);
  Notify(h, CBN_SELCHANGE);
}

// Subclass procedure of the edit. ref carries the combo box window given to SetWindowSubclass in
// WM_CREATE, and it is checked with IsWindow before its state is read.
LRESULT CALLBACK EditKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  // Arrow keys and F4 in a combo box's edit work the combo box.
  HWND combo = reinterpret_cast<HWND>(ref);
  // With the list dropped, Enter and Escape are the list's, as in the combo box itself.
  if (msg == WM_GETDLGCODE && IsWindow(combo)) {
    // lp may be null when the question is not about one particular message, so m is tested before
    // use.
    const auto* m = reinterpret_cast<const MSG*>(lp);
    auto* c = StateOf<Combo>(combo);
    if (c && c->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
      return DefSubclassProc(h, msg, wp, lp) | DLGC_WANTMESSAGE;
  }
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && IsWindow(combo) &&
      (wp == VK_UP || wp == VK_DOWN || wp == kF4 || wp == VK_RETURN || wp == VK_ESCAPE)) {
    auto* c = StateOf<Combo>(combo);
    // Up, Down and F4 go to the combo box in any state, Enter and Escape only while the list is
    // open. Otherwise the edit handles those two in its normal way.
    if (c && (wp != VK_RETURN && wp != VK_ESCAPE ? true : c->dropped)) {
      OnKey(combo, c, static_cast<UINT>(wp), msg == WM_SYSKEYDOWN);
      // Swallowed, so the edit does not also move its caret for the same key.
      return 0;
    }
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// Window procedure of the box. Item messages are passed to the list as their LB_ counterparts, and
// their results can go back unchanged because CB_ERR and LB_ERR are both -1.
LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = StateOf<Combo>(h);
  if (msg == WM_NCCREATE) {
    auto* nc = new Combo;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
    // The kind is in the two lowest style bits: a style ending in 0x203 gives 3, a drop-down list.
    // A style that names no kind is treated as simple.
    nc->type = static_cast<DWORD>(cs->style) & 3;
    if (nc->type == 0) nc->type = CBS_SIMPLE;
    nc->drop_total = cs->cy;
    SetState(h, nc);
    return DefWindowProcW(h, msg, wp, lp);
  }
  // Reached by messages that come before WM_NCCREATE or after WM_NCDESTROY, when there is no
  // state.
  if (!c) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_NCCALCSIZE: {
      // The scroll-bar styles of a combo box are for its drop list: the closed box keeps its
      // whole width for the field and the arrow, and shows no scroll bar of its own.
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      RECT in{0, 0, 0, 0};
      const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
      // Starting from an empty rectangle, the result is the frame alone: a border of 1 gives {-1,
      // -1, 1, 1}. Subtracting it moves each edge of the window rectangle inward by 1, so 0..100
      // becomes 1..99.
      AdjustWindowRectEx(&in, style & ~(WS_VSCROLL | WS_HSCROLL), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)));
      r->left -= in.left;
      r->top -= in.top;
      r->right -= in.right;
      r->bottom -= in.bottom;
      // A window smaller than its frame ends up with an empty client area, not an inverted one.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
      const DWORD st = static_cast<DWORD>(cs->style);
      c->field_h = LineHeight(h, c->font) + 2;
      if (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
        mis.itemID = static_cast<UINT>(-1);
        // Filled in before the question, so a parent that does not answer leaves the default
        // height standing. An answer of 0 is ignored as well.
        mis.itemHeight = static_cast<UINT>(c->field_h);
        if (HWND parent = NotifyTarget(h))
          SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0) c->field_h = static_cast<int>(mis.itemHeight);
      }
      ComboListInit init;
      init.combo = h;
      // The styles are translated one by one because the bits differ. CBS_SORT is 0x100, for
      // example, which as a list style would mean LBS_NOINTEGRALHEIGHT.
      init.list_style = LBS_NOTIFY | ((st & CBS_OWNERDRAWFIXED) ? LBS_OWNERDRAWFIXED : 0) |
                        ((st & CBS_OWNERDRAWVARIABLE) ? LBS_OWNERDRAWVARIABLE : 0) |
                        ((st & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0) | ((st & CBS_SORT) ? LBS_SORT : 0) |
                        ((st & CBS_NOINTEGRALHEIGHT) ? LBS_NOINTEGRALHEIGHT : 0);
      // The popup is created without WS_VISIBLE and stays hidden until Drop shows it.
      const DWORD list_style = c->type == CBS_SIMPLE ? (WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER)
                                                     : (WS_POPUP | WS_BORDER | WS_VSCROLL);
      c->list = CreateWindowExW(
          c->type == CBS_SIMPLE ? 0 : WS_EX_TOOLWINDOW, WC_COMBOLBOXW, L"", list_style, 0, 0, cs->cx, 0, h,
          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kComboListId)), cs->hInstance, &init);
      // -1 from WM_CREATE makes the creation of the whole combo box fail.
      if (!c->list) return -1;
      if (c->type != CBS_DROPDOWNLIST) {
        c->edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, h,
                                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kComboEditId)),
                                  cs->hInstance, nullptr);
        if (!c->edit) return -1;
        SetWindowSubclass(c->edit, EditKeys, 1, reinterpret_cast<DWORD_PTR>(h));
      }
      Resize(h, c);
      // Needed besides Resize, which returns early for a simple box and would leave its edit and
      // list unplaced.
      Layout(h, c);
      return 0;
    }
    case WM_DESTROY:
      // The popup list is not a child of the box, so it is destroyed here. A simple box's list is
      // a child and goes with its parent.
      if (c->list && IsWindow(c->list) && c->type != CBS_SIMPLE) DestroyWindow(c->list);
      c->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      // The pointer is cleared before the delete, so that StateOf finds nothing where a freed
      // Combo used to be.
      SetState(h, nullptr);
      delete c;
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // The height asked for is the height with the list dropped; the box keeps its own.
      if (pos && c->type != CBS_SIMPLE && !c->sizing && !(pos->flags & SWP_NOSIZE) &&
          pos->cy != ClosedHeight(c)) {
        // A request for 200 on a box with a closed height of 21 stores 200 for the list and sets
        // the window to 21. A request for exactly 21 leaves drop_total as it was.
        c->drop_total = pos->cy;
        pos->cy = ClosedHeight(c);
      }
      return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_SIZE:
      Layout(h, c);
      return 0;
    case WM_GETDLGCODE: {
      // A dropped list takes Enter and Escape itself: they close the list, not the dialog.
      const auto* m = reinterpret_cast<const MSG*>(lp);
      if (c->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTMESSAGE;
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_SETFONT:
      c->font = reinterpret_cast<HFONT>(wp);
      if (c->edit) SendMessageW(c->edit, WM_SETFONT, wp, lp);
      if (c->list) SendMessageW(c->list, WM_SETFONT, wp, lp);
      // An owner-drawn box keeps the height its parent measured or set; the others follow the new
      // font.
      if (!(GetWindowLongPtrW(h, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
        c->field_h = LineHeight(h, c->font) + 2;
        Resize(h, c);
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(c->font);
    case WM_SETTEXT: {
      if (c->edit) {
        SetWindowTextW(c->edit, reinterpret_cast<LPCWSTR>(lp));
        return DefWindowProcW(h, msg, wp, lp);
      }
      // Without an edit the text can only be that of an item: an exact match is selected, and
      // anything else is refused with CB_ERR and changes nothing.
      const LRESULT i = SendMessageW(c->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
      if (i < 0) return CB_ERR;
      SendMessageW(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      ShowSelection(h, c);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // The user's typing changes only the edit, so the edit is asked, not the text stored with
      // the box.
      if (c->edit) return SendMessageW(c->edit, msg, wp, lp);
      return DefWindowProcW(h, msg, wp, lp);
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, wp != 0);
      if (!wp) Close(h, c, false);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(h, c);
      return 0;
    case WM_SETFOCUS:
      if (c->edit) {
        // The edit takes the focus, and its EN_SETFOCUS then leads to CBN_SETFOCUS. Notifying here
        // too would tell the parent twice.
        SetFocus(c->edit);
        return 0;
      }
      c->focused = true;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // With an edit, the focus only moves inward at this point. EN_KILLFOCUS below decides
      // whether it has really left the box.
      if (c->edit) return 0;
      Close(h, c, false);
      c->focused = false;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, CBN_KILLFOCUS);
      return 0;
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE:
      if (HIWORD(wp) & UISF_HIDEFOCUS) {
        if (LOWORD(wp) == UIS_CLEAR) c->cues_hidden = false;
        if (LOWORD(wp) == UIS_SET) c->cues_hidden = true;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(c->edit ? c->edit : h);
      if (c->type == CBS_SIMPLE) return 0;
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const RECT b = ButtonRect(h, c);
      // A drop-down list opens from a click anywhere on it. With an edit, only the arrow does.
      if (c->type == CBS_DROPDOWNLIST || PtInRect(&b, pt)) {
        if (c->dropped)
          Close(h, c, false);
        else
          Drop(h, c);
      }
      return 0;
    }
    case WM_KEYDOWN:
      OnKey(h, c, static_cast<UINT>(wp), false);
      return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_DOWN || wp == VK_UP) {
        OnKey(h, c, static_cast<UINT>(wp), true);
        return 0;
      }
      return DefWindowProcW(h, msg, wp, lp);
    case WM_CHAR:
      return 0;
    case WM_COMMAND:
      // The second test matters in a drop-down list: edit is null there, and a WM_COMMAND from a
      // menu has lp 0, which would match it.
      if (reinterpret_cast<HWND>(lp) == c->edit && c->edit) {
        switch (HIWORD(wp)) {
          case EN_CHANGE:
            Notify(h, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            Notify(h, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            c->focused = true;
            Notify(h, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS: {
            HWND f = GetFocus();
            // Focus that goes to the box itself or to one of its children has not left the
            // control, so the list stays open and no CBN_KILLFOCUS is sent.
            if (f != h && !IsChild(h, f)) {
              Close(h, c, false);
              c->focused = false;
              if (IsWindow(h)) Notify(h, CBN_KILLFOCUS);
            }
            break;
          }
          default:
            break;
        }
      }
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
      HWND parent = NotifyTarget(h);
      return parent ? SendMessageW(parent, msg, wp, lp) : 0;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM: {
      // The list addresses these to the combo box as its owner; they are passed on unchanged, so
      // the parent of the box does the measuring and drawing.
      HWND parent = NotifyTarget(h);
      return parent ? SendMessageW(parent, msg, wp, lp) : 0;
    }
    case kComboListPick:
      Pick(h, c, static_cast<int>(wp));
      return 0;
    case kComboListCancel:
      Close(h, c, false);
      return 0;
    case CB_ADDSTRING:
      return SendMessageW(c->list, LB_ADDSTRING, 0, lp);
    case CB_INSERTSTRING:
      return SendMessageW(c->list, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
      const LRESULT r = SendMessageW(c->list, LB_DELETESTRING, wp, lp);
      InvalidateRect(h, nullptr, FALSE);
      return r;
    }
    case CB_RESETCONTENT:
      SendMessageW(c->list, LB_RESETCONTENT, 0, 0);
      if (c->edit) SetWindowTextW(c->edit, L"");
      DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      InvalidateRect(h, nullptr, FALSE);
      return CB_OKAY;
    case CB_GETCOUNT:
      return SendMessageW(c->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
      return CurSel(c);
    case CB_SETCURSEL: {
      const LRESULT r = SendMessageW(c->list, LB_SETCURSEL, wp, 0);
      ShowSelection(h, c);
      // A shown drop-down list redraws its field at once (still without a notification).
      if (c->type == CBS_DROPDOWNLIST && IsWindowVisible(h)) Paint(h, c, true);
      return r;
    }
    case CB_SELECTSTRING: {
      const LRESULT i = SendMessageW(c->list, LB_FINDSTRING, wp, lp);
      if (i < 0) return CB_ERR;
      // Reached only after a match, so a failed search leaves the selection and the field alone.
      SendMessageW(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      ShowSelection(h, c);
      return i;
    }
    case CB_GETLBTEXT:
      return SendMessageW(c->list, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN:
      return SendMessageW(c->list, LB_GETTEXTLEN, wp, lp);
    case CB_GETITEMDATA:
      return SendMessageW(c->list, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA:
      return SendMessageW(c->list, LB_SETITEMDATA, wp, lp);
    case CB_FINDSTRING:
      return SendMessageW(c->list, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT:
      return SendMessageW(c->list, LB_FINDSTRINGEXACT, wp, lp);
    case CB_GETTOPINDEX:
      return SendMessageW(c->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
      return SendMessageW(c->list, LB_SETTOPINDEX, wp, 0);
    case CB_SETHORIZONTALEXTENT:
      return SendMessageW(c->list, LB_SETHORIZONTALEXTENT, wp, 0);
    case CB_GETHORIZONTALEXTENT:
      return SendMessageW(c->list, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETITEMHEIGHT: {
      const int hgt = static_cast<int>(lp);
      if (hgt <= 0 || hgt > 255) return CB_ERR;
      // The cast turns a WPARAM with all bits set back into -1, the selection field. A field
      // height of 20 then makes the closed box 26 high.
      if (static_cast<int>(wp) == -1) {
        c->field_h = hgt;
        Resize(h, c);
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
      }
      return SendMessageW(c->list, LB_SETITEMHEIGHT, wp, lp);
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wp) == -1) return c->field_h;
      return SendMessageW(c->list, LB_GETITEMHEIGHT, wp, 0);
    case CB_SHOWDROPDOWN:
      if (wp)
        Drop(h, c);
      else
        Close(h, c, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return CB_ERR;
      RECT wr;
      GetWindowRect(h, &wr);
      *r = RECT{wr.left, wr.top, wr.left + DroppedWidth(h, c),
                wr.top + std::max(c->drop_total, ClosedHeight(c))};
      return CB_OKAY;
    }
    case CB_SETDROPPEDWIDTH:
      if (c->type == CBS_SIMPLE || static_cast<int>(wp) < 0 || wp >= 32768) return CB_ERR;
      c->dropped_width = static_cast<int>(wp);
      // Answers with the width in effect, which can be more than was asked: 50 on a box 120 wide
      // returns 120.
      return DroppedWidth(h, c);
    case CB_GETDROPPEDWIDTH:
      return DroppedWidth(h, c);
    case CB_SETMINVISIBLE:
      if (static_cast<int>(wp) <= 0) return FALSE;
      c->min_visible = static_cast<int>(wp);
      return TRUE;
    case CB_GETMINVISIBLE:
      return c->min_visible;
    case CB_GETEDITSEL:
      return c->edit ? SendMessageW(c->edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
      if (!c->edit) return CB_ERR;
      // lp packs start and end into 16 bits each. The SHORT casts keep the sign, so a half of
      // 0xFFFF arrives as -1: 0xFFFF0000 means 0 to -1, the whole text.
      SendMessageW(c->edit, EM_SETSEL,
                   static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)))),
                   static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp))));
      return TRUE;
    case CB_LIMITTEXT:
      if (!c->edit) return CB_ERR;
      SendMessageW(c->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETCOMBOBOXINFO:
      return GetComboBoxInfo(h, reinterpret_cast<COMBOBOXINFO*>(lp));
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// Built during static initialisation, it ties the class name to ComboProc. With CS_DBLCLKS the
// second of two fast clicks arrives as WM_LBUTTONDBLCLK, which ComboProc treats like a first
// click.
const ClassRegistrar registrar(ICC_STANDARD_CLASSES, WC_COMBOBOXW, ComboProc, CS_DBLCLKS | CS_PARENTDC);

}  // namespace combobox_control
}  // namespace
}  // namespace platform::comctl::basic

BOOL GetComboBoxInfo(HWND h, PCOMBOBOXINFO info) {
  using namespace platform::comctl::basic;
  using namespace platform::comctl::basic::combobox_control;
  if (!info || !IsWindow(h)) return FALSE;
  wchar_t cls[32];
  GetClassNameW(h, cls, 32);
  // The class is checked before StateOf, because the state of another control class is not a Combo
  // and must not be read as one.
  if (CompareNoCase(cls, WC_COMBOBOXW) != 0) return FALSE;
  auto* c = platform::comctl::StateOf<Combo>(h);
  if (!c) return FALSE;
  info->rcItem = FieldRect(h, c);
  info->rcButton = ButtonRect(h, c);
  info->stateButton =
      c->type == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : (c->dropped ? STATE_SYSTEM_PRESSED : 0);
  info->hwndCombo = h;
  info->hwndItem = c->edit ? c->edit : h;
  info->hwndList = c->list;
  return TRUE;
}
