/*
 * Reads the state of windows and common controls into plain structs by sending the controls their
 * own query messages. Each reader asks for a count or a first item and then goes through the items
 * one by one, copying texts into local buffers, so the results stay valid after the window is
 * gone. Nothing is kept between calls. The clipboard reader opens and closes the clipboard itself.
 */
#include "platform/uitest/readers.h"

#include <cwchar>

#include "platform/comctl/comctl.h"

namespace ui::test {

namespace {

std::wstring Text(HWND h) {
  std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
  return s;
}

std::wstring ClassOf(HWND h) {
  wchar_t cls[256];
  const int n = GetClassNameW(h, cls, 256);
  // A failed call gives 0 characters and so an empty name, instead of reading the unset buffer.
  return std::wstring(cls, static_cast<std::size_t>(n > 0 ? n : 0));
}

// Only the exact name counts; ReadList sends the list box messages to a window of any other class.
bool IsCombo(HWND h) {
  const std::wstring c = ClassOf(h);
  return c == L"ComboBox";
}

}  // namespace

WindowState ReadWindow(HWND h) {
  WindowState s;
  // A handle that names no window gives the default state: hidden, disabled, with empty texts and
  // rectangles.
  if (!IsWindow(h)) return s;
  GetWindowRect(h, &s.screen);
  GetClientRect(h, &s.client);
  s.visible = IsWindowVisible(h) != 0;
  s.enabled = IsWindowEnabled(h) != 0;
  s.cls = ClassOf(h);
  s.text = Text(h);
  s.id = GetDlgCtrlID(h);
  s.style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  s.exstyle = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
  return s;
}

// List boxes and combo boxes answer the same questions under different message numbers, so the set
// is picked once up front. An error count of -1 makes the loop run zero times.
ListState ReadList(HWND h) {
  ListState s;
  const bool combo = IsCombo(h);
  const UINT count_msg = combo ? CB_GETCOUNT : LB_GETCOUNT;
  const UINT len_msg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT text_msg = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const int n = static_cast<int>(SendMessageW(h, count_msg, 0, 0));
  for (int i = 0; i < n; ++i) {
    const auto len = SendMessageW(h, len_msg, static_cast<WPARAM>(i), 0);
    // A negative length is an error and counts as 0; the extra character is for the terminator.
    std::wstring t(static_cast<std::size_t>(len > 0 ? len : 0) + 1, L'\0');
    const auto got = SendMessageW(h, text_msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    s.items.push_back(t);
    // Asked per item, so it serves single and multiple selection alike. In a list box with items 0
    // and 2 selected, `selected` becomes {0, 2}.
    if (!combo && SendMessageW(h, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) s.selected.push_back(i);
  }
  s.current = static_cast<int>(SendMessageW(h, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
  // A combo box has at most one selection, so `selected` repeats the current index, or stays empty
  // at -1.
  if (combo && s.current >= 0) s.selected.push_back(s.current);
  return s;
}

std::vector<ToolbarButtonState> ReadToolbar(HWND h) {
  std::vector<ToolbarButtonState> out;
  const int n = static_cast<int>(SendMessageW(h, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTON b;
    // A button that cannot be read is left out, so a position in the result can be lower than the
    // button's index in the toolbar.
    if (!SendMessageW(h, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
    ToolbarButtonState s;
    s.id = b.idCommand;
    s.state = b.fsState;
    s.style = b.fsStyle;
    SendMessageW(h, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s.rect));
    out.push_back(s);
  }
  return out;
}

namespace {
// Loops over siblings and recurses into children, adding each item before its children. A with
// child B, followed by sibling C, gives A at depth 0, B at 1, C at 0. A null item ends the loop,
// which also covers leaves and an empty tree.
void Walk(HWND tree, HTREEITEM item, int depth, std::vector<TreeItemState>& out) {
  for (; item; item = reinterpret_cast<HTREEITEM>(
               SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    wchar_t text[260] = {};
    TVITEMW it;
    it.mask = TVIF_TEXT | TVIF_STATE;
    it.hItem = item;
    it.stateMask = 0xFFFFFFFFu;
    it.pszText = text;
    it.cchTextMax = 260;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    TreeItemState s;
    s.depth = depth;
    s.text = text;
    s.expanded = (it.state & TVIS_EXPANDED) != 0;
    s.selected = (it.state & TVIS_SELECTED) != 0;
    // The state image index sits in bits 12 to 15: 0x2000 shifted right by 12 gives 2, checked.
    s.check = static_cast<int>((it.state & TVIS_STATEIMAGEMASK) >> 12);
    out.push_back(s);
    Walk(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
         depth + 1, out);
  }
}
}  // namespace

std::vector<TreeItemState> ReadTree(HWND h) {
  std::vector<TreeItemState> out;
  Walk(h, reinterpret_cast<HTREEITEM>(SendMessageW(h, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, out);
  return out;
}

TabState ReadTabs(HWND h) {
  TabState s;
  const int n = static_cast<int>(SendMessageW(h, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t text[260] = {};
    TCITEMW it;
    it.mask = TCIF_TEXT;
    it.pszText = text;
    it.cchTextMax = 260;
    SendMessageW(h, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    s.items.emplace_back(text);
  }
  s.current = static_cast<int>(SendMessageW(h, TCM_GETCURSEL, 0, 0));
  return s;
}

int ReadSlider(HWND h) { return static_cast<int>(SendMessageW(h, TBM_GETPOS, 0, 0)); }
// UDM_GETPOS32 returns the full 32-bit position, where UDM_GETPOS keeps the high word for an error
// flag.
int ReadUpDown(HWND h) { return static_cast<int>(SendMessageW(h, UDM_GETPOS32, 0, 0)); }

TipState ReadTooltip(HWND tip) {
  TipState s;
  s.shown = IsWindowVisible(tip) != 0;
  GetWindowRect(tip, &s.screen);
  wchar_t text[1024] = {};
  TTTOOLINFOW ti;
  ti.lpszText = text;
  if (SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti))) {
    // The control can report the callback marker in place of a text pointer. It is no writable
    // address, so the local buffer is put back before TTM_GETTEXTW writes through it.
    if (ti.lpszText == LPSTR_TEXTCALLBACKW) {
      ti.lpszText = text;
      text[0] = 0;
    }
    SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&ti));
    s.text = text;
  }
  wchar_t title[256] = {};
  TTGETTITLE gt;
  gt.cch = 256;
  gt.pszTitle = title;
  SendMessageW(tip, TTM_GETTITLE, 0, reinterpret_cast<LPARAM>(&gt));
  s.title = title;
  return s;
}

InputState ReadInput() {
  return InputState{GetFocus(), GetCapture(), GetActiveWindow(), GetCursor()};
}

std::wstring ReadClipboardText() {
  std::wstring out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      // Copied while the memory is locked. The handle belongs to the clipboard, so it is unlocked
      // but not freed.
      out = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

}  // namespace ui::test
