// The "Edit" class, single- and multi-line. Every change of the text sends EN_UPDATE then
// EN_CHANGE, also WM_SETTEXT on a single-line edit when the text stays the same (a multi-line
// edit stays silent there, as on the platform). One level of undo, which EM_UNDO toggles; a run
// of typed characters is one step. EM_LIMITTEXT bounds what the user types and pastes (and
// EM_REPLACESEL), never WM_SETTEXT. Read-only and disabled edits ask WM_CTLCOLORSTATIC.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/comctl/basic_clipboard.h"
#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace edit_control {

// EM_LIMITTEXT stores this for a zero argument and caps larger ones to it, so the limit fits in an
// int.
constexpr int kUnlimited = 0x7FFFFFFE;

// State of one edit window, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. The text here is
// the master copy, which SyncWindowText pushes to the window. Positions are offsets into it in
// wchar_t units, from 0 up to and including its length.
struct Edit {
  std::wstring text;
  // The anchor is the end of the selection that stays put and the caret the end that moves, so
  // either may be the larger. Equal values mean no selection.
  int anchor = 0;
  int caret = 0;
  int limit = 30000;
  HFONT font = nullptr;
  int left_margin = 1;
  int right_margin = 1;
  bool modified = false;
  bool can_undo = false;
  // The snapshot taken before the last undoable step. After an undo it holds the state that was
  // undone, which is how a second undo redoes.
  std::wstring undo_text;
  int undo_anchor = 0, undo_caret = 0;
  // True while the last change was typed input, so the next typed character keeps the existing
  // snapshot. SetSel, Undo, WM_SETTEXT, focus loss and untyped replacements clear it.
  bool typing_run = false;
  wchar_t password = 0;
  bool focused = false;
  bool tracking = false;
  int scroll_x = 0;  // pixels hidden at the left (single line)
  int top_line = 0;  // first visible line (multi-line)
  bool vbar = false;  // made with WS_VSCROLL: the bar follows the lines (multi-line)
  platform::Utf16CharJoiner typed;  // a character beyond the BMP comes as two WM_CHARs
};

LONG_PTR Style(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
bool Multi(HWND h) { return (Style(h) & ES_MULTILINE) != 0; }
int SelStart(const Edit* e) { return std::min(e->anchor, e->caret); }
int SelEnd(const Edit* e) { return std::max(e->anchor, e->caret); }
int Len(const Edit* e) { return static_cast<int>(e->text.size()); }

// Start offsets of the lines (split at CR LF).
std::vector<int> LineStarts(const std::wstring& t) {
  // There is at least one line, even for empty text. "ab\r\ncd" gives {0, 4}, and a trailing line
  // break adds an empty last line.
  std::vector<int> starts{0};
  // Written as i + 1 < size because size - 1 would wrap around for empty text.
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == L'\r' && t[i + 1] == L'\n') starts.push_back(static_cast<int>(i + 2));
  return starts;
}
int LineLength(const std::wstring& t, const std::vector<int>& starts, int line) {
  const int end = line + 1 < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line) + 1] - 2
                                                             : static_cast<int>(t.size());
  return end - starts[static_cast<std::size_t>(line)];
}
int LineOf(const std::vector<int>& starts, int pos) {
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<int>(it - starts.begin()) - 1;
}

// The text as drawn (password characters instead of the text).
std::wstring Shown(HWND h, const Edit* e, const std::wstring& s) {
  // The mask has as many characters as the text, so offsets into one fit the other; Paint relies
  // on this when it cuts the selected part out of the shown string.
  if ((Style(h) & ES_PASSWORD) && !Multi(h)) return std::wstring(s.size(), e->password ? e->password : L'*');
  return s;
}

// Measures the characters as drawn, so the caret and mouse hits line up with the mask in a
// password edit.
int Width(HWND h, const Edit* e, const std::wstring& s) { return MeasureText(h, e->font, Shown(h, e, s)).cx; }

// Calls DefWindowProcW directly because sending WM_SETTEXT would come back through EditProc and
// reset the caret, undo and modified state. WM_GETTEXT isn't handled in EditProc, so the default
// procedure answers it from this copy.
void SyncWindowText(HWND h, const Edit* e) {
  DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e->text.c_str()));
}

void Notify(HWND h, UINT code) { NotifyParent(h, code); }

RECT FormatRect(HWND h, const Edit* e) {
  RECT rc;
  GetClientRect(h, &rc);
  rc.left += e->left_margin;
  rc.right -= e->right_margin;
  // Margins wider than the client area give an empty rectangle, not one of negative width.
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

// Client position of the character boundary at pos.
POINT PosOf(HWND h, const Edit* e, int pos) {
  const RECT fr = FormatRect(h, e);
  const int lh = LineHeight(h, e->font);
  if (!Multi(h)) {
    RECT rc;
    GetClientRect(h, &rc);
    // A single line is centred vertically and shifted left by scroll_x; a multi-line edit has no
    // horizontal scrolling.
    return POINT{fr.left - e->scroll_x + Width(h, e, e->text.substr(0, static_cast<std::size_t>(pos))),
                 std::max(0, (rc.bottom - lh) / 2)};
  }
  const auto starts = LineStarts(e->text);
  const int line = LineOf(starts, pos);
  const int ls = starts[static_cast<std::size_t>(line)];
  // Lines above the first visible one get a negative y.
  return POINT{
      fr.left + Width(h, e, e->text.substr(static_cast<std::size_t>(ls), static_cast<std::size_t>(pos - ls))),
      (line - e->top_line) * lh};
}

// The character boundary nearest to a client point.
int CharAt(HWND h, const Edit* e, POINT pt) {
  const RECT fr = FormatRect(h, e);
  const int lh = std::max(1, LineHeight(h, e->font));
  int ls = 0, n = Len(e);
  if (Multi(h)) {
    const auto starts = LineStarts(e->text);
    // Points above or below the text fall on the first or last line, so a drag that leaves the
    // window still yields a position.
    const int line = std::clamp(pt.y / lh + e->top_line, 0, static_cast<int>(starts.size()) - 1);
    ls = starts[static_cast<std::size_t>(line)];
    n = LineLength(e->text, starts, line);
  }
  const int x = pt.x - fr.left + (Multi(h) ? 0 : e->scroll_x);
  int best = 0;
  for (int i = 1; i <= n; ++i) {
    const int w = Width(h, e, e->text.substr(static_cast<std::size_t>(ls), static_cast<std::size_t>(i)));
    const int prev =
        Width(h, e, e->text.substr(static_cast<std::size_t>(ls), static_cast<std::size_t>(i - 1)));
    // A character is passed once x reaches its middle. If the first two characters end at 8 and 16
    // pixels, x = 11 gives boundary 1 and x = 12 gives boundary 2.
    if (x >= (w + prev) / 2) best = i;
  }
  return ls + best;
}

// Counts whole lines only: a client height of 50 with 16-pixel lines gives 3. The minimum of 1
// keeps paging and ScrollCaret working in a very low window.
int VisibleLines(HWND h, const Edit* e) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(1, static_cast<int>(rc.bottom) / std::max(1, LineHeight(h, e->font)));
}

// A multi-line edit made with a vertical bar keeps it in step with its lines: range over the
// lines, a page of the visible ones, the position at the first visible line.
void UpdateScroll(HWND h, Edit* e) {
  if (!Multi(h) || !e->vbar) return;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // The range is inclusive, so 10 lines give a maximum of 9. With a page of 4 the bar then stops
  // at 9 - 4 + 1 = 6, the same last position that ScrollLines allows.
  si.nMax = static_cast<int>(LineStarts(e->text).size()) - 1;
  si.nPage = static_cast<UINT>(VisibleLines(h, e));
  si.nPos = e->top_line;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void ScrollLines(HWND h, Edit* e, int top) {
  const int lines = static_cast<int>(LineStarts(e->text).size());
  // The last line can't scroll up past the bottom of a full page, and text shorter than the window
  // stays at 0. Callers may therefore pass any value, as SB_BOTTOM does.
  top = std::clamp(top, 0, std::max(0, lines - VisibleLines(h, e)));
  if (top == e->top_line) return;
  e->top_line = top;
  UpdateScroll(h, e);
  InvalidateRect(h, nullptr, TRUE);
}

// Moves the scroll offsets just far enough to show the caret. It doesn't invalidate the window;
// callers do that themselves or through SetSel.
void ScrollCaret(HWND h, Edit* e) {
  if (Multi(h)) {
    const int visible = VisibleLines(h, e);
    const int line = LineOf(LineStarts(e->text), e->caret);
    if (line < e->top_line) e->top_line = line;
    if (line >= e->top_line + visible) e->top_line = line - visible + 1;
    UpdateScroll(h, e);
    return;
  }
  const RECT fr = FormatRect(h, e);
  const int width = fr.right - fr.left;
  const int x = Width(h, e, e->text.substr(0, static_cast<std::size_t>(e->caret)));
  // Scrolls a quarter of the width further than needed, so that typing at the edge doesn't scroll
  // on each character. With a width of 200 and the caret at 210, scroll_x becomes 60 and the caret
  // shows at 150. The next line does the same towards the left.
  if (x - e->scroll_x > width) e->scroll_x = x - width + width / 4;
  if (x < e->scroll_x) e->scroll_x = std::max(0, x - width / 4);
  if (e->scroll_x < 0) e->scroll_x = 0;
}

// Sets both ends of the selection from any values. It neither scrolls nor notifies the parent; a
// caller that needs the caret in view calls ScrollCaret afterwards.
void SetSel(HWND h, Edit* e, int anchor, int caret) {
  e->anchor = std::clamp(anchor, 0, Len(e));
  e->caret = std::clamp(caret, 0, Len(e));
  // Never split a line break.
  auto fix = [&](int& p) {
    // The bounds are tested first because the check reads the characters on both sides of p. A
    // position between CR and LF moves back to before the CR.
    if (p > 0 && p < Len(e) && e->text[static_cast<std::size_t>(p) - 1] == L'\r' &&
        e->text[static_cast<std::size_t>(p)] == L'\n')
      --p;
  };
  fix(e->anchor);
  fix(e->caret);
  // Moving the caret ends the run of typing, so what is typed at the new place undoes separately.
  e->typing_run = false;
  InvalidateRect(h, nullptr, FALSE);
}

// Must run before the text or the selection is changed by the edit, since it records both as they
// stand.
void SaveUndo(Edit* e) {
  e->undo_text = e->text;
  e->undo_anchor = e->anchor;
  e->undo_caret = e->caret;
  e->can_undo = true;
}

// The common end of ReplaceSel and Undo. The window text is synced before the notifications, so a
// parent that reads it while handling EN_UPDATE gets the new text.
void Changed(HWND h, Edit* e) {
  e->modified = true;
  SyncWindowText(h, e);
  ScrollCaret(h, e);
  InvalidateRect(h, nullptr, FALSE);
  Notify(h, EN_UPDATE);
  // The parent may destroy the window while handling EN_UPDATE, which also deletes e. For the same
  // reason callers must not use e after Changed returns.
  if (IsWindow(h)) Notify(h, EN_CHANGE);
}

// Replaces the selection with text, within the limit when `limited`; typed characters continue
// one undo step. Returns false when nothing could be inserted or deleted.
bool ReplaceSel(HWND h, Edit* e, std::wstring ins, bool undoable, bool limited, bool typed) {
  const int a = SelStart(e), b = SelEnd(e);
  bool truncated = false;
  if (limited) {
    // The selected characters count as free room, since they are about to go. With a limit of 10,
    // 8 characters and 3 of them selected, there is room for 10 - 5 = 5. WM_SETTEXT can leave the
    // text longer than the limit, so room may be negative and is raised to 0 below.
    const long long room = static_cast<long long>(e->limit) - (Len(e) - (b - a));
    if (room < static_cast<long long>(ins.size())) {
      ins.resize(static_cast<std::size_t>(std::max(0LL, room)));
      truncated = true;
    }
  }
  // Nothing would change, so the undo snapshot and the modified flag stay as they are. The parent
  // still hears EN_MAXTEXT if the limit was what emptied the insertion.
  if (ins.empty() && a == b) {
    if (truncated) Notify(h, EN_MAXTEXT);
    return false;
  }
  // The old snapshot is dropped as well, because undoing to it would also revert this change.
  if (!undoable) {
    e->can_undo = false;
    e->undo_text.clear();
  } else if (!(typed && e->typing_run)) {
    // Skipped within a run of typing, which keeps the snapshot from its start. Typing "abc" saves
    // once, before the "a", so one undo removes all three.
    SaveUndo(e);
  }
  e->text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), ins);
  e->anchor = e->caret = a + static_cast<int>(ins.size());
  e->typing_run = typed;
  Changed(h, e);
  if (truncated && IsWindow(h)) Notify(h, EN_MAXTEXT);
  return true;
}

bool Undo(HWND h, Edit* e) {
  if (!e->can_undo) return false;
  // Swapping instead of copying leaves the undone state in the snapshot, and can_undo stays set,
  // so the next call brings it back.
  std::swap(e->text, e->undo_text);
  std::swap(e->anchor, e->undo_anchor);
  std::swap(e->caret, e->undo_caret);
  e->typing_run = false;
  Changed(h, e);
  return true;
}

bool ReadOnly(HWND h) { return (Style(h) & ES_READONLY) != 0; }

void Copy(HWND h, Edit* e) {
  // A password edit gives nothing to the clipboard, and an empty selection leaves the clipboard as
  // it was.
  if ((Style(h) & ES_PASSWORD) || SelStart(e) == SelEnd(e)) return;
  PutClipboardText(h, e->text.substr(static_cast<std::size_t>(SelStart(e)),
                                     static_cast<std::size_t>(SelEnd(e) - SelStart(e))));
}

// Shapes text from typing, pasting and, on single-line edits, WM_SETTEXT and EM_REPLACESEL to the
// window's styles. Case is mapped one character at a time, so it doesn't change the length.
std::wstring Filter(HWND h, std::wstring s) {
  const LONG_PTR st = Style(h);
  if (!(st & ES_MULTILINE)) {
    // One line: the text stops at the first line break.
    const auto cut = s.find_first_of(L"\r\n");
    if (cut != std::wstring::npos) s.resize(cut);
  }
  if (st & ES_UPPERCASE)
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
  if (st & ES_LOWERCASE)
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

void Paste(HWND h, Edit* e) {
  if (ReadOnly(h)) return;
  auto t = ClipboardText(h);
  if (!t) return;
  std::wstring s = Filter(h, *t);
  // One character other than 0 to 9 rejects the whole paste. The test follows Filter, so on a
  // single-line edit "12\r\nabc" has already become "12" and is accepted.
  if ((Style(h) & ES_NUMBER) &&
      std::any_of(s.begin(), s.end(), [](wchar_t c) { return c < L'0' || c > L'9'; }))
    return;
  ReplaceSel(h, e, s, true, true, false);
}

// Tells whether the direct parent has the system's dialog class, "#32770". A longer class name is
// cut to fit the buffer and still doesn't match.
bool InDialog(HWND h) {
  HWND p = GetParent(h);
  if (!p) return false;
  wchar_t cls[16];
  GetClassNameW(p, cls, 16);
  return std::wstring(cls) == L"#32770";
}

// Handles characters, including the control codes that Ctrl with a letter produces. WM_CUT and
// Shift+Delete also come here, as 0x18.
void OnChar(HWND h, Edit* e, wchar_t c) {
  switch (c) {
    case 1:
      SetSel(h, e, 0, Len(e));
      return;  // Ctrl+A
    case 3:
      Copy(h, e);
      return;  // Ctrl+C
    case 0x16:
      Paste(h, e);
      return;   // Ctrl+V
    case 0x18:  // Ctrl+X
      if (!ReadOnly(h) && !(Style(h) & ES_PASSWORD) && SelStart(e) != SelEnd(e)) {
        // Copying comes first, since ReplaceSel removes the selection that Copy reads.
        Copy(h, e);
        ReplaceSel(h, e, L"", true, false, false);
      }
      return;
    case 0x1A:
      Undo(h, e);
      return;  // Ctrl+Z
    default:
      break;
  }
  // Selecting all and copying are handled above, so they still work in a read-only edit.
  if (ReadOnly(h)) return;
  if (c == VK_BACK) {
    if (SelStart(e) == SelEnd(e)) {
      if (e->caret == 0) return;
      // With no selection, Backspace selects the character before the caret and deletes it as a
      // selection. A line break goes as a whole: in "ab\r\n" with the caret at 4, from moves from
      // 3 to 2.
      int from = e->caret - 1;
      if (from > 0 && e->text[static_cast<std::size_t>(from)] == L'\n' &&
          e->text[static_cast<std::size_t>(from) - 1] == L'\r')
        --from;
      e->anchor = from;
    }
    ReplaceSel(h, e, L"", true, false, false);
    return;
  }
  if (c == L'\r' || c == L'\n') {
    // In a dialog Enter normally belongs to the default button, so a line break there needs
    // ES_WANTRETURN.
    if (!Multi(h) || (InDialog(h) && !(Style(h) & ES_WANTRETURN))) return;
    ReplaceSel(h, e, L"\r\n", true, true, true);
    return;
  }
  if (c == L'\t') {
    if (Multi(h)) ReplaceSel(h, e, L"\t", true, true, true);
    return;
  }
  if (c < 0x20) return;
  if ((Style(h) & ES_NUMBER) && (c < L'0' || c > L'9')) return;
  ReplaceSel(h, e, Filter(h, std::wstring(1, c)), true, true, true);
}

// Movement keys compute a new caret position in to and share the code at the end. Editing keys and
// keys that do nothing return early, which leaves the selection alone.
void OnKeyDown(HWND h, Edit* e, UINT vk) {
  const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  const bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
  int to = e->caret;
  const auto starts = LineStarts(e->text);
  const int line = LineOf(starts, e->caret);
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key first collapses the selection to its edge on that side instead
      // of moving on from the caret.
      if (!shift && SelStart(e) != SelEnd(e)) {
        to = SelStart(e);
        break;
      }
      // A line break counts as one step: in "ab\r\ncd" Left goes from 4 to 2. At the start of the
      // text this gives -1, which the clamp below turns into 0.
      to = e->caret - ((e->caret >= 2 && e->text[static_cast<std::size_t>(e->caret) - 1] == L'\n') ? 2 : 1);
      break;
    case VK_RIGHT:
      if (!shift && SelStart(e) != SelEnd(e)) {
        to = SelEnd(e);
        break;
      }
      // Stepping by one here would land between CR and LF, and SetSel would put the caret back
      // before the CR, so Right could not get past the line end.
      to = e->caret + ((e->caret < Len(e) && e->text[static_cast<std::size_t>(e->caret)] == L'\r') ? 2 : 1);
      break;
    case VK_HOME:
      to = ctrl ? 0 : starts[static_cast<std::size_t>(line)];
      break;
    case VK_END:
      to = ctrl ? Len(e) : starts[static_cast<std::size_t>(line)] + LineLength(e->text, starts, line);
      break;
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) {
        to = vk == VK_UP ? e->caret - 1 : e->caret + 1;
        break;
      }
      const int target = line + (vk == VK_UP ? -1 : 1);
      if (target < 0 || target >= static_cast<int>(starts.size())) return;
      // The column is counted in characters and cut to the length of the target line. It isn't
      // remembered: moving from column 10 to a line of 4 characters lands on column 4, and the
      // next move starts from there.
      const int col =
          std::min(e->caret - starts[static_cast<std::size_t>(line)], LineLength(e->text, starts, target));
      to = starts[static_cast<std::size_t>(target)] + col;
      break;
    }
    case VK_DELETE:
      if (ReadOnly(h)) return;
      if (shift) {
        OnChar(h, e, 0x18);
        return;
      }
      if (SelStart(e) == SelEnd(e)) {
        if (e->caret >= Len(e)) return;
        // Selects the character or whole line break after the caret, so that ReplaceSel deletes it
        // like any selection.
        e->anchor = e->caret +
                    ((e->text[static_cast<std::size_t>(e->caret)] == L'\r' && e->caret + 1 < Len(e)) ? 2 : 1);
      }
      ReplaceSel(h, e, L"", true, false, false);
      return;
    case VK_INSERT:
      if (ctrl) Copy(h, e);
      if (shift) Paste(h, e);
      return;
    default:
      return;
  }
  to = std::clamp(to, 0, Len(e));
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends meet at
  // the new caret.
  SetSel(h, e, shift ? e->anchor : to, to);
  ScrollCaret(h, e);
}

// Widens pos both ways to the nearest whitespace or end of the text. In "one two", position 5
// selects 4 to 7, while position 3, just before the space, selects "one".
void SelectWord(HWND h, Edit* e, int pos) {
  auto word = [&](int i) {
    return i >= 0 && i < Len(e) && !std::iswspace(e->text[static_cast<std::size_t>(i)]);
  };
  int a = pos, b = pos;
  while (word(a - 1)) --a;
  while (word(b)) ++b;
  SetSel(h, e, a, b);
}

void Paint(HWND h, Edit* e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  const bool quiet = ReadOnly(h) || !IsWindowEnabled(h);
  HBRUSH bg = CtlColor(h, dc, quiet ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &rc, bg);
  // Comes after CtlColor, so grey replaces a text colour that the parent may have set.
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ old = UseFont(dc, e->font);
  SetBkMode(dc, TRANSPARENT);
  const int lh = LineHeight(h, e->font);
  const bool show_sel = (e->focused || (Style(h) & ES_NOHIDESEL)) && SelStart(e) != SelEnd(e);
  const auto starts = LineStarts(e->text);
  const int lines = Multi(h) ? static_cast<int>(starts.size()) : 1;
  // SetTextColor returns the previous colour, so this pair of calls reads the current one. It is
  // needed to switch back after each highlighted part.
  const COLORREF text_color = SetTextColor(dc, 0);
  SetTextColor(dc, text_color);
  for (int line = Multi(h) ? e->top_line : 0; line < lines; ++line) {
    const int ls = Multi(h) ? starts[static_cast<std::size_t>(line)] : 0;
    const int n = Multi(h) ? LineLength(e->text, starts, line) : Len(e);
    const POINT p = PosOf(h, e, ls);
    if (p.y > rc.bottom) break;
    const std::wstring shown =
        Shown(h, e, e->text.substr(static_cast<std::size_t>(ls), static_cast<std::size_t>(n)));
    TextOutW(dc, p.x, p.y, shown.c_str(), static_cast<int>(shown.size()));
    if (show_sel) {
      const int a = std::clamp(SelStart(e) - ls, 0, n), b = std::clamp(SelEnd(e) - ls, 0, n);
      if (a < b) {
        const int xa = p.x + MeasureText(h, e->font, shown.substr(0, static_cast<std::size_t>(a))).cx;
        const int xb = p.x + MeasureText(h, e->font, shown.substr(0, static_cast<std::size_t>(b))).cx;
        // The whole line is already drawn; the selected part is covered with the highlight and
        // drawn again in its own colour.
        FillSolid(dc, RECT{xa, p.y, xb, p.y + lh}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        const std::wstring part = shown.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
        TextOutW(dc, xa, p.y, part.c_str(), static_cast<int>(part.size()));
        SetTextColor(dc, text_color);
      }
    }
  }
  // The caret is a one-pixel bar painted here, not a system caret, so each change of focus or
  // position has to invalidate the window.
  if (e->focused && !ReadOnly(h)) {
    const POINT c = PosOf(h, e, e->caret);
    FillSolid(dc, RECT{c.x, c.y, c.x + 1, c.y + lh}, GetSysColor(COLOR_WINDOWTEXT));
  }
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* e = StateOf<Edit>(h);
  if (msg == WM_NCCREATE) {
    auto* ne = new Edit;
    // Attached before the default handling, so that messages arriving from then on find their
    // state.
    SetState(h, ne);
    const LRESULT r = DefWindowProcW(h, msg, wp, lp);
    // The window name may be a resource number instead of a pointer, and must not be read as a
    // string then.
    if (auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
      ne->text = cs->lpszName;
    if (auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp); cs) ne->vbar = (cs->style & WS_VSCROLL) != 0;
    ne->password = L'*';
    return r;
  }
  // Covers messages that come before WM_NCCREATE or after WM_NCDESTROY, when there is no state.
  if (!e) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      SetState(h, nullptr);
      delete e;
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Makes the dialog manager hand over Enter and Tab too, which OnChar inserts in a multi-line
      // edit.
      if (Multi(h)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(static_cast<std::uintptr_t>(lp))) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e->font);
    case WM_CREATE:
    case WM_SIZE:
      // The page size of the bar depends on the window height.
      UpdateScroll(h, e);
      return 0;
    case WM_VSCROLL: {
      if (!Multi(h)) return 0;
      const int page = VisibleLines(h, e);
      switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollLines(h, e, e->top_line - 1); break;
        case SB_LINEDOWN: ScrollLines(h, e, e->top_line + 1); break;
        case SB_PAGEUP: ScrollLines(h, e, e->top_line - page); break;
        case SB_PAGEDOWN: ScrollLines(h, e, e->top_line + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollLines(h, e, HIWORD(wp)); break;
        case SB_TOP: ScrollLines(h, e, 0); break;
        // Just a number beyond the last line, which ScrollLines clamps to the last page.
        case SB_BOTTOM: ScrollLines(h, e, 1 << 20); break;
        default: break;
      }
      return 0;
    }
    // Starts afresh without going through ReplaceSel: the limit isn't applied, undo is emptied and
    // the text counts as unmodified.
    case WM_SETTEXT: {
      auto* t = reinterpret_cast<LPCWSTR>(lp);
      e->text = t ? t : L"";
      if (!Multi(h)) e->text = Filter(h, e->text);
      e->anchor = e->caret = 0;
      e->scroll_x = 0;
      e->top_line = 0;
      e->can_undo = false;
      e->undo_text.clear();
      e->typing_run = false;
      e->modified = false;
      SyncWindowText(h, e);
      UpdateScroll(h, e);
      InvalidateRect(h, nullptr, TRUE);
      if (!Multi(h)) {
        Notify(h, EN_UPDATE);
        if (IsWindow(h)) Notify(h, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only cause flicker.
      return 1;
    case WM_PAINT:
      Paint(h, e);
      return 0;
    case WM_SETFOCUS:
      e->focused = true;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->typing_run = false;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      if (const wchar_t c = e->typed.Take(wp)) OnChar(h, e, c);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(h, e, static_cast<UINT>(wp));
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      const int pos = CharAt(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      SetSel(h, e, (wp & MK_SHIFT) ? e->anchor : pos, pos);
      e->tracking = true;
      // Capture keeps the mouse messages coming while the drag is outside the window, including
      // the release of the button.
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking) {
        const int pos = CharAt(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Skips moves within the same character, which would otherwise repaint the window for
        // nothing.
        if (pos != e->caret) SetSel(h, e, e->anchor, pos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED back to this
        // procedure.
        e->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != h) e->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      SelectWord(h, e, CharAt(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
      return 0;
    case WM_COPY:
      Copy(h, e);
      return 0;
    case WM_CUT:
      OnChar(h, e, 0x18);
      return 0;
    case WM_PASTE:
      Paste(h, e);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(h)) ReplaceSel(h, e, L"", true, false, false);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      return Undo(h, e) ? TRUE : FALSE;
    case EM_CANUNDO:
      return e->can_undo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      e->can_undo = false;
      e->undo_text.clear();
      return 0;
    case EM_GETSEL: {
      const DWORD a = static_cast<DWORD>(SelStart(e)), b = static_cast<DWORD>(SelEnd(e));
      if (auto* pa = reinterpret_cast<DWORD*>(wp)) *pa = a;
      if (auto* pb = reinterpret_cast<DWORD*>(lp)) *pb = b;
      // The return value has 16 bits for each end, so larger offsets give -1. The two output
      // pointers, each optional, receive the full values.
      return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
    }
    case EM_SETSEL: {
      int a = static_cast<int>(wp), b = static_cast<int>(lp);
      // A start of -1 drops the selection and leaves the caret where it is.
      if (a == -1) {
        SetSel(h, e, e->caret, e->caret);
        return 0;
      }
      // An end of -1 means the end of the text, so 0 and -1 select everything. A start beyond the
      // end is kept as given, which puts the caret before the anchor.
      if (b == -1 || b > Len(e)) b = Len(e);
      if (a < -1 || a > Len(e)) a = Len(e);
      SetSel(h, e, a, b);
      return 0;
    }
    case EM_REPLACESEL: {
      auto* t = reinterpret_cast<LPCWSTR>(lp);
      // A program may replace text in a read-only edit, so that style isn't checked here. wParam
      // says whether the change can be undone.
      ReplaceSel(h, e, Multi(h) ? std::wstring(t ? t : L"") : Filter(h, t ? t : L""), wp != 0, true, false);
      return 0;
    }
    case EM_SCROLLCARET:
      ScrollCaret(h, e);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case EM_LIMITTEXT:
      // Text that is already longer is not cut; only later insertions are held to the new limit.
      e->limit = wp ? static_cast<int>(std::min<WPARAM>(wp, kUnlimited)) : kUnlimited;
      return 0;
    case EM_GETLIMITTEXT:
      return e->limit;
    case EM_GETMODIFY:
      return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      e->modified = wp != 0;
      return 0;
    case EM_SETREADONLY: {
      const LONG_PTR s = Style(h);
      SetWindowLongPtrW(h, GWL_STYLE, wp ? (s | ES_READONLY) : (s & ~static_cast<LONG_PTR>(ES_READONLY)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      if (Multi(h)) return 0;
      e->password = static_cast<wchar_t>(wp);
      const LONG_PTR s = Style(h);
      // A zero character removes the style as well, so the real text is shown again.
      SetWindowLongPtrW(h, GWL_STYLE, wp ? (s | ES_PASSWORD) : (s & ~static_cast<LONG_PTR>(ES_PASSWORD)));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return (Style(h) & ES_PASSWORD) ? e->password : 0;
    case EM_SETMARGINS: {
      const int avg = std::max(1, MeasureText(h, e->font, L"x").cx / 2);
      // EC_USEFONTINFO asks for a margin taken from the font, here half the width of an "x": 4
      // pixels if the "x" is 8 wide. Each margin changes only if its flag is set.
      auto value = [&](WORD v) { return v == EC_USEFONTINFO ? avg : static_cast<int>(v); };
      if (wp & EC_LEFTMARGIN) e->left_margin = value(LOWORD(static_cast<std::uintptr_t>(lp)));
      if (wp & EC_RIGHTMARGIN) e->right_margin = value(HIWORD(static_cast<std::uintptr_t>(lp)));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETMARGINS:
      return MAKELONG(static_cast<WORD>(e->left_margin), static_cast<WORD>(e->right_margin));
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<RECT*>(lp)) *r = FormatRect(h, e);
      return 0;
    case EM_GETFIRSTVISIBLELINE:
      return Multi(h) ? e->top_line : 0;
    case EM_GETLINECOUNT:
      return Multi(h) ? static_cast<LRESULT>(LineStarts(e->text).size()) : 1;
    case EM_LINEINDEX: {
      if (!Multi(h)) return static_cast<int>(wp) <= 0 ? 0 : -1;
      const auto starts = LineStarts(e->text);
      // -1 stands for the line of the caret; a line that doesn't exist gives -1 back.
      const int line = static_cast<int>(wp) == -1 ? LineOf(starts, e->caret) : static_cast<int>(wp);
      return line >= 0 && line < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line)]
                                                                 : -1;
    }
    case EM_LINEFROMCHAR: {
      if (!Multi(h)) return 0;
      const int pos = static_cast<int>(wp) == -1 ? SelStart(e) : std::clamp(static_cast<int>(wp), 0, Len(e));
      return LineOf(LineStarts(e->text), pos);
    }
    case EM_LINELENGTH: {
      if (!Multi(h)) return Len(e);
      const auto starts = LineStarts(e->text);
      // wParam is a character position, not a line number; the length returned is that of the line
      // containing it.
      const int pos = static_cast<int>(wp) == -1 ? e->caret : std::clamp(static_cast<int>(wp), 0, Len(e));
      return LineLength(e->text, starts, LineOf(starts, pos));
    }
    case EM_GETLINE: {
      auto* out = reinterpret_cast<LPWSTR>(lp);
      if (!out) return 0;
      WORD cap_word = 0;
      // On entry the first WORD of the buffer holds its capacity in characters, so it must be read
      // before the text overwrites it. The copied text gets no terminating null; the caller relies
      // on the returned count.
      std::memcpy(&cap_word, out, sizeof cap_word);
      const int cap = cap_word;
      const auto starts = LineStarts(e->text);
      const int line = Multi(h) ? static_cast<int>(wp) : 0;
      if (line < 0 || line >= static_cast<int>(starts.size())) return 0;
      const int n = std::min(cap, LineLength(e->text, starts, line));
      e->text.copy(out, static_cast<std::size_t>(n),
                   static_cast<std::size_t>(starts[static_cast<std::size_t>(line)]));
      return n;
    }
    case EM_POSFROMCHAR: {
      // The position just after the last character is accepted, as the caret can stand there.
      if (static_cast<int>(wp) < 0 || static_cast<int>(wp) > Len(e)) return -1;
      const POINT p = PosOf(h, e, static_cast<int>(wp));
      return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      const int pos = CharAt(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      const int line = Multi(h) ? LineOf(LineStarts(e->text), pos) : 0;
      return MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(line));
    }
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// Without CS_DBLCLKS the system would not send WM_LBUTTONDBLCLK, and double-clicking would not
// select a word.
const ClassRegistrar registrar(ICC_STANDARD_CLASSES, WC_EDITW, EditProc, CS_DBLCLKS | CS_PARENTDC);

}  // namespace edit_control
}  // namespace
}  // namespace platform::comctl::basic
