// The rich edit class ("RichEdit20W") on a QTextDocument: character formats per range that
// EM_GETCHARFORMAT reads back, undo of EM_REPLACESEL, and EN_CHANGE only while ENM_CHANGE is in
// the event mask. Character positions count a paragraph break as one character.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/comctl/basic_clipboard.h"
#include "platform/comctl/basic_util.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace richedit_control {

// Keeps text, formats and undo history in a Qt document and does layout, painting, hit testing and
// input itself. Messages enter through RichProc, which turns keys, mouse and edit messages into a
// new anchor and caret or a call of Replace. Replace edits the document over that selection and
// ends in Changed, which updates the window text, repaints and notifies the parent. LayoutChars
// says where every character lies and serves the drawn caret, the mouse and the vertical keys, so
// its line breaking must stay in step with Paint's. The state is created at WM_NCCREATE and freed
// at WM_NCDESTROY.
struct Rich {
  QTextDocument doc;
  // The selection runs between these two and is empty when they are equal. The caret is the end
  // that moves and may lie before the anchor, so code that needs an ordered range takes min and
  // max.
  int anchor = 0, caret = 0;
  DWORD mask = ENM_NONE;
  COLORREF bk = CLR_DEFAULT;
  // Borrowed from the sender of WM_SETFONT and not deleted here; null means the default GUI font.
  HFONT font = nullptr;
  bool wrap = true;  // multi-line text breaks at the window's width unless the target device says not
  bool tracking = false;  // a press is selecting
  platform::Utf16CharJoiner typed;  // a character beyond the BMP comes as two WM_CHARs
};

// Qt counts the final paragraph's separator too: "abc" has characterCount() 4 and length 3, an
// empty document 1 and 0. The result is also the last valid caret position.
int Len(Rich* r) { return std::max(0, r->doc.characterCount() - 1); }

// Selects from a to b with both ends clamped into the text, so a stale position can't reach
// setPosition. The order is kept: b becomes the cursor's moving end even when it is below a.
QTextCursor Cursor(Rich* r, int a, int b) {
  QTextCursor c(&r->doc);
  c.setPosition(std::clamp(a, 0, Len(r)));
  c.setPosition(std::clamp(b, 0, Len(r)), QTextCursor::KeepAnchor);
  return c;
}

// Brings the three kinds of line end to the document's single \n; null gives an empty string.
QString FromWin(const wchar_t* t) {
  QString s = QString::fromWCharArray(t ? t : L"");
  // Pairs go first: were lone \r replaced before them, "a\r\nb" would turn into two breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

// The text as the window reports it, with \r\n for a break. It is longer than the document by one
// character per break ("a\nb" has 3, the result 4), so its indexes are not caret positions.
std::wstring ToWin(Rich* r) {
  std::wstring s = r->doc.toPlainText().toStdWString();
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L'\n')
      out += L"\r\n";
    else
      out += c;
  }
  return out;
}

void Changed(HWND h, Rich* r) {
  // The default procedure stores the text as the window's own, which is what an unhandled
  // WM_GETTEXT reads. It is called directly because sending WM_SETTEXT to the window would come
  // back to RichProc and reset the document and selection.
  DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWin(r).c_str()));
  InvalidateRect(h, nullptr, FALSE);
  if (r->mask & ENM_UPDATE) NotifyParent(h, EN_UPDATE);
  if ((r->mask & ENM_CHANGE) && IsWindow(h)) NotifyParent(h, EN_CHANGE);
}

// Puts text in place of the selection and leaves an empty selection after it. Typing, deleting,
// cutting and pasting all come through here; an empty text deletes.
void Replace(HWND h, Rich* r, const QString& text, bool undoable) {
  // Turning undo off also clears the existing history in Qt, so a replacement that can't be undone
  // drops the earlier steps as well.
  if (!undoable) r->doc.setUndoRedoEnabled(false);
  QTextCursor c = Cursor(r, r->anchor, r->caret);
  // Each replacement is an undo step of its own.
  c.beginEditBlock();
  // insertText removes the cursor's selection first and starts a new paragraph at each \n.
  c.insertText(text);
  c.endEditBlock();
  r->anchor = r->caret = c.position();
  if (!undoable) r->doc.setUndoRedoEnabled(true);
  // Comes last, when text and caret agree again, since the notifications give control to the
  // parent.
  Changed(h, r);
}

COLORREF Ref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Builds a format holding just the attributes that dwMask names and merges it, so the others keep
// their values across a range of mixed formats.
void ApplyFormat(Rich* r, QTextCursor c, const CHARFORMATW* cf) {
  QTextCharFormat f;
  if (cf->dwMask & CFM_COLOR) {
    if (cf->dwEffects & CFE_AUTOCOLOR)
      f.clearForeground();
    else
      f.setForeground(
          QColor(GetRValue(cf->crTextColor), GetGValue(cf->crTextColor), GetBValue(cf->crTextColor)));
  }
  if (cf->dwMask & CFM_BOLD) f.setFontWeight((cf->dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
  if (cf->dwMask & CFM_ITALIC) f.setFontItalic((cf->dwEffects & CFE_ITALIC) != 0);
  if (cf->dwMask & CFM_UNDERLINE) f.setFontUnderline((cf->dwEffects & CFE_UNDERLINE) != 0);
  if (cf->dwMask & CFM_STRIKEOUT) f.setFontStrikeOut((cf->dwEffects & CFE_STRIKEOUT) != 0);
  // yHeight is in twips, a twentieth of a point: 240 gives 12 points.
  if ((cf->dwMask & CFM_SIZE) && cf->yHeight > 0) f.setFontPointSize(cf->yHeight / 20.0);
  if (cf->dwMask & CFM_FACE) f.setFontFamilies({QString::fromWCharArray(cf->szFaceName)});
  c.mergeCharFormat(f);
  (void)r;
}

// The attributes shared by every character of [a, b); dwMask leaves out those that differ.
void ReadFormat(Rich* r, int a, int b, CHARFORMATW* out) {
  // An empty range is read as the one character at a; RichProc passes 0, 0 for the default format,
  // which is thus the first character's.
  if (b <= a) b = a + 1;
  bool first = true;
  // Size and face aren't among these, so the mask never claims them and their fields in the result
  // stay untouched.
  DWORD same = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  CHARFORMATW ref;
  // The bound a + 1 grants one pass even in an empty document, so ref is filled before it is
  // copied out.
  for (int p = a; p < b && p < std::max(Len(r), a + 1); ++p) {
    QTextCursor c(&r->doc);
    // charFormat() describes the character before the cursor, so character p is read from position
    // p + 1.
    c.setPosition(std::clamp(p + 1, 0, Len(r)));
    const QTextCharFormat f = c.charFormat();
    CHARFORMATW cur;
    cur.dwEffects = (f.fontWeight() >= QFont::Bold ? CFE_BOLD : 0) | (f.fontItalic() ? CFE_ITALIC : 0) |
                    (f.fontUnderline() ? CFE_UNDERLINE : 0) | (f.fontStrikeOut() ? CFE_STRIKEOUT : 0);
    if (f.hasProperty(QTextFormat::ForegroundBrush))
      cur.crTextColor = Ref(f.foreground().color());
    else {
      cur.dwEffects |= CFE_AUTOCOLOR;
      cur.crTextColor = GetSysColor(COLOR_WINDOWTEXT);
    }
    if (first) {
      ref = cur;
      first = false;
      continue;
    }
    // The automatic flag is compared as well as the value: text explicitly coloured like the
    // window text still differs from text with the automatic colour.
    if (cur.crTextColor != ref.crTextColor || ((cur.dwEffects ^ ref.dwEffects) & CFE_AUTOCOLOR))
      same &= ~CFM_COLOR;
    // The CFE_ and CFM_ constants of these four attributes have equal values, so an effect bit can
    // clear its own mask bit.
    for (DWORD bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT})
      if ((cur.dwEffects ^ ref.dwEffects) & bit) same &= ~bit;
  }
  out->dwMask = same;
  // These come from the first character; where the range is mixed, the cleared mask bit tells the
  // caller to disregard them.
  out->dwEffects = ref.dwEffects;
  out->crTextColor = ref.crTextColor;
}

// A font like `base` with a fragment's weight, slant and lines.
HFONT FragmentFont(const LOGFONTW& base, const QTextCharFormat& f) {
  // Properties that the fragment doesn't set keep the base font's values. The caller owns the new
  // font and has to select it out of its DC before deleting it.
  LOGFONTW lf = base;
  if (f.hasProperty(QTextFormat::FontWeight))
    lf.lfWeight = f.fontWeight() >= QFont::Bold ? 700 : 400;  // bold or regular
  if (f.hasProperty(QTextFormat::FontItalic)) lf.lfItalic = f.fontItalic() ? 1 : 0;
  // Qt's setFontUnderline stores an underline style rather than the FontUnderline property, so
  // both are tested.
  if (f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle))
    lf.lfUnderline = f.fontUnderline() ? 1 : 0;
  if (f.hasProperty(QTextFormat::FontStrikeOut)) lf.lfStrikeOut = f.fontStrikeOut() ? 1 : 0;
  return CreateFontIndirectW(&lf);
}

// A word of a run with what follows it up to the next word: the unit that line breaking moves.
struct Atom {
  std::wstring text;
  int start = 0;  // character position in the document
  QTextCharFormat format;
};

// Cuts a paragraph after each run of spaces: "the cat  sat" gives "the ", "cat  " and "sat". A
// fragment has one format, so a word whose format changes midway becomes two atoms, each drawn in
// its own font.
std::vector<Atom> Atoms(const QTextBlock& block) {
  std::vector<Atom> out;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment frag = it.fragment();
    if (!frag.isValid()) continue;
    const std::wstring text = frag.text().toStdWString();
    std::size_t i = 0;
    // Each pass takes at least one character, a space or another, so j ends past i and the loop
    // finishes.
    while (i < text.size()) {
      std::size_t j = i;
      while (j < text.size() && text[j] != L' ') ++j;
      while (j < text.size() && text[j] == L' ') ++j;
      out.push_back({text.substr(i, j - i), frag.position() + static_cast<int>(i), frag.charFormat()});
      i = j;
    }
  }
  return out;
}

// Where every character position lies: its box's left edge, line top and width (the last
// position, after the text, has width 0). The lines break as Paint breaks them.
struct CharBox {
  int x = 0, y = 0, w = 0;
};

// Walks paragraphs and atoms as Paint does, measuring instead of drawing. The margins, the ink
// width and the test for a break must be changed in both places together, or clicks and the caret
// drift from the text.
std::vector<CharBox> LayoutChars(HWND h, Rich* r) {
  // One box more than there are characters, for the position after the text; an empty document
  // therefore still has a box and callers may use front() and back().
  std::vector<CharBox> boxes(static_cast<std::size_t>(Len(r)) + 1);
  HDC dc = GetDC(h);
  RECT rc;
  GetClientRect(h, &rc);
  LOGFONTW base{};
  GetObjectW(r->font ? static_cast<HGDIOBJ>(r->font) : GetStockObject(DEFAULT_GUI_FONT), sizeof base, &base);
  // One height for all lines, taken from the control's font and not from the fragments'.
  const int line_h = LineHeight(h, r->font);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const bool wrap = (style & ES_MULTILINE) && r->wrap;
  const int left = 1, right = rc.right - 1;
  int y = 1;
  // The step belongs to the paragraph, so an empty one still takes up a line.
  for (QTextBlock block = r->doc.begin(); block.isValid(); block = block.next(), y += line_h) {
    int x = left;
    for (const Atom& atom : Atoms(block)) {
      HFONT font = FragmentFont(base, atom.format);
      HGDIOBJ old = SelectObject(dc, font);
      const std::wstring& text = atom.text;
      std::size_t ink = text.size();
      while (ink > 0 && text[ink - 1] == L' ') --ink;
      SIZE word{0, 0};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(ink), &word);
      // Trailing spaces are left out of the width, so they may hang over the edge without moving
      // their word. In a window 100 wide, right is 99: a word of 40 at x 70 would end at 110 and
      // goes to the next line. The test x > left keeps a word wider than the window on a line that
      // is still empty.
      if (wrap && x > left && x + word.cx > right) {
        x = left;
        y += line_h;
      }
      int before = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        SIZE upto{0, 0};
        // Measures growing prefixes and takes differences, so the widths add up to the atom's
        // whole extent: prefixes of 7 and 12 give characters of 7 and 5.
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(i + 1), &upto);
        const auto at = static_cast<std::size_t>(atom.start) + i;
        if (at < boxes.size()) boxes[at] = {x + before, y, static_cast<int>(upto.cx) - before};
        before = upto.cx;
      }
      x += before;
      // GDI does not delete a font properly while it is selected in a DC, so the old one goes back
      // first.
      SelectObject(dc, old);
      DeleteObject(font);
    }
    // The paragraph's end (its break, or the end of the text).
    const auto end = static_cast<std::size_t>(block.position() + block.length() - 1);
    // length() includes the separator: a block "ab" at position 0 has length 3, so its end box is
    // number 2.
    if (end < boxes.size()) boxes[end] = {x, y, 0};
  }
  ReleaseDC(h, dc);
  return boxes;
}

// The character boundary nearest to a client point: the line under it, then the nearer edge.
int CharAt(HWND h, Rich* r, POINT p) {
  const auto boxes = LayoutChars(h, r);
  const int line_h = LineHeight(h, r->font);
  int best = static_cast<int>(boxes.size()) - 1;
  int best_line = -1;
  // The line: the last one whose top is at or above the point (the first line above all).
  for (const auto& b : boxes)
    if (b.y <= p.y && b.y > best_line) best_line = b.y;
  // Tops start at 1, so a point at y 0 or higher up finds no line and takes the first.
  if (best_line < 0) best_line = boxes.empty() ? 0 : boxes.front().y;
  (void)line_h;
  int last_on_line = -1;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].y != best_line) continue;
    last_on_line = static_cast<int>(i);
    // Left of the middle means the boundary before the character. The remainder rounds odd widths
    // up: with x 10 and width 7 the limit is 14, so 10 to 13 give i and 14 goes on to the next
    // box.
    if (p.x < boxes[i].x + boxes[i].w / 2 + (boxes[i].w % 2)) return static_cast<int>(i);
  }
  // Right of the last middle. On a paragraph's last line this is its end box; on a wrapped line it
  // is the final character, because the position after that one is drawn at the start of the next
  // line.
  if (last_on_line >= 0) best = last_on_line;
  return best;
}

bool IsWordChar(wchar_t c) { return std::iswalnum(c) || c == L'_'; }

// The word around a position: a run of letters and digits (or of other signs), not crossing a
// paragraph break.
std::pair<int, int> WordAround(Rich* r, int pos) {
  const std::wstring text = r->doc.toPlainText().toStdWString();
  const int n = static_cast<int>(text.size());
  if (n == 0) return {0, 0};
  // A position at or after the end takes the last character, and the line below steps back from a
  // break, so a double-click beyond a line's end picks its last word.
  int at = std::clamp(pos, 0, n - 1);
  if (text[static_cast<std::size_t>(at)] == L'\n' && at > 0) --at;
  // Three kinds of runs: letters and digits, spaces, other signs.
  auto kind = [&](int i) {
    const wchar_t c = text[static_cast<std::size_t>(i)];
    return c == L'\n' ? 3 : IsWordChar(c) ? 0 : c == L' ' ? 1 : 2;
  };
  const int k = kind(at);
  const bool word = k == 0;
  auto same = [&](int i) { return kind(i) == k; };
  // The range is half open. In "foo  bar" with pos 1 it grows to 0..3, then takes the two spaces
  // and ends as 0..5.
  int a = at, b = at + 1;
  while (a > 0 && same(a - 1)) --a;
  while (b < n && same(b)) ++b;
  // A word takes the spaces after it, as double-clicking on the platform does.
  if (word)
    while (b < n && text[static_cast<std::size_t>(b)] == L' ') ++b;
  return {a, b};
}

// With extend the anchor stays and the selection stretches to the new caret; without it the
// selection collapses there.
void MoveCaret(HWND h, Rich* r, int to, bool extend) {
  r->caret = std::clamp(to, 0, Len(r));
  if (!extend) r->anchor = r->caret;
  InvalidateRect(h, nullptr, FALSE);
}

// Works out a target position and passes it to MoveCaret, with Shift extending the selection.
// Delete edits instead and returns early, as Replace sets the caret itself.
void OnKey(HWND h, Rich* r, UINT vk) {
  const bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  const bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
  // The document's text and not ToWin's, since a break must count as one character here.
  const std::wstring text = r->doc.toPlainText().toStdWString();
  const int n = static_cast<int>(text.size());
  int to = r->caret;
  switch (vk) {
    case VK_LEFT:
      // Without Shift an existing selection collapses to its left edge and the caret goes no
      // further; VK_RIGHT does the same with the right edge.
      if (!shift && r->anchor != r->caret) {
        to = std::min(r->anchor, r->caret);
      } else if (ctrl) {
        // Stepping back first gets past the start of the current word and keeps the index below n.
        // In "foo bar", 6 goes to 4, and 4 goes over the space to 0.
        to = std::max(0, to - 1);
        while (to > 0 && !IsWordChar(text[static_cast<std::size_t>(to)])) --to;
        while (to > 0 && IsWordChar(text[static_cast<std::size_t>(to) - 1])) --to;
      } else {
        to = std::max(0, to - 1);
      }
      break;
    case VK_RIGHT:
      if (!shift && r->anchor != r->caret) {
        to = std::max(r->anchor, r->caret);
      } else if (ctrl) {
        while (to < n && IsWordChar(text[static_cast<std::size_t>(to)])) ++to;
        while (to < n && !IsWordChar(text[static_cast<std::size_t>(to)])) ++to;
      } else {
        to = std::min(n, to + 1);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      const auto boxes = LayoutChars(h, r);
      const CharBox& here = boxes[static_cast<std::size_t>(std::clamp(to, 0, n))];
      const int line_h = LineHeight(h, r->font);
      // The neighbouring line's top. Beyond the first or last line the caret goes to the start or
      // end of the text; otherwise CharAt looks at half the line's height, under the caret's
      // present x. No column is remembered between presses.
      const int y = here.y + (vk == VK_UP ? -line_h : line_h);
      if (y < boxes.front().y) {
        to = 0;
      } else if (y > boxes.back().y) {
        to = n;
      } else {
        to = CharAt(h, r, POINT{here.x, y + line_h / 2});
      }
      break;
    }
    case VK_HOME:
    case VK_END: {
      if (ctrl) {
        to = vk == VK_HOME ? 0 : n;
        break;
      }
      const auto boxes = LayoutChars(h, r);
      // Characters of one displayed line share a y, so Home and End walk while it stays the same.
      // End looks one box ahead, which is in range because the table has an entry for the end of
      // the text.
      const int line = boxes[static_cast<std::size_t>(std::clamp(to, 0, n))].y;
      if (vk == VK_HOME) {
        while (to > 0 && boxes[static_cast<std::size_t>(to) - 1].y == line) --to;
      } else {
        while (to < n && boxes[static_cast<std::size_t>(to) + 1].y == line) ++to;  // stops before a break
      }
      break;
    }
    case VK_DELETE:
      if (GetWindowLongPtrW(h, GWL_STYLE) & ES_READONLY) return;
      // With nothing selected, the character after the caret becomes the selection that Replace
      // removes.
      if (r->anchor == r->caret && r->caret < n) r->anchor = r->caret + 1;
      Replace(h, r, QString(), true);
      return;
    default:
      return;
  }
  MoveCaret(h, r, to, shift);
}

// Paragraphs broken into lines at spaces (multi-line controls that wrap), each run in its own
// colour and font; the selection shows while the control has the focus (always with
// ES_NOHIDESEL).
void Paint(HWND h, Rich* r) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  // Covers the whole client area, which WM_ERASEBKGND relies on.
  FillSolid(dc, rc, r->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : r->bk);
  LOGFONTW base{};
  GetObjectW(r->font ? static_cast<HGDIOBJ>(r->font) : GetStockObject(DEFAULT_GUI_FONT), sizeof base, &base);
  const int line_h = LineHeight(h, r->font);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const bool wrap = (style & ES_MULTILINE) && r->wrap;
  const bool enabled = IsWindowEnabled(h) != 0;
  const bool show_sel = GetFocus() == h || (style & ES_NOHIDESEL) != 0;
  // When the selection is hidden both ends are equal, so the middle piece below is empty and
  // nothing is highlighted.
  const int sel_a = std::min(r->anchor, r->caret), sel_b = show_sel ? std::max(r->anchor, r->caret) : sel_a;
  const int left = 1, right = rc.right - 1;
  // Otherwise TextOutW would paint a background of its own over the fill and the highlight.
  SetBkMode(dc, TRANSPARENT);
  int y = 1;
  for (QTextBlock block = r->doc.begin(); block.isValid() && y < rc.bottom;
       block = block.next(), y += line_h) {
    int x = left;
    for (const Atom& atom : Atoms(block)) {
      COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
      // A disabled control is grey throughout, whatever colours its runs have.
      if (!enabled)
        colour = GetSysColor(COLOR_GRAYTEXT);
      else if (atom.format.hasProperty(QTextFormat::ForegroundBrush))
        colour = Ref(atom.format.foreground().color());
      HFONT font = FragmentFont(base, atom.format);
      HGDIOBJ old = SelectObject(dc, font);
      const std::wstring& text = atom.text;
      std::size_t ink = text.size();
      while (ink > 0 && text[ink - 1] == L' ') --ink;
      SIZE word{0, 0};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(ink), &word);
      if (wrap && x > left && x + word.cx > right) {
        x = left;
        y += line_h;
      }
      // The atom in up to three pieces: before, inside and after the selection.
      const int n = static_cast<int>(text.size());
      // Clamping makes pieces outside the atom empty. For "cat " at start 4 and a selection of 5
      // to 7, the cuts are 0, 1, 3, 4: "c" plain, "at" highlighted, " " plain. A selection wholly
      // before the atom gives 0, 0, 0, 4 and leaves just the last piece.
      const int cuts[4] = {0, std::clamp(sel_a - atom.start, 0, n), std::clamp(sel_b - atom.start, 0, n), n};
      for (int k = 0; k < 3; ++k) {
        const int len = cuts[k + 1] - cuts[k];
        if (len <= 0) continue;
        SIZE ext{0, 0};
        GetTextExtentPoint32W(dc, text.c_str() + cuts[k], len, &ext);
        const bool selected = k == 1;
        if (selected) FillSolid(dc, RECT{x, y, x + ext.cx, y + line_h}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colour);
        TextOutW(dc, x, y, text.c_str() + cuts[k], len);
        x += ext.cx;
      }
      SelectObject(dc, old);
      DeleteObject(font);
    }
  }
  // The caret: a one-pixel bar at the insertion point while the control has the focus.
  if (GetFocus() == h && enabled) {
    // Placed from the same boxes that CharAt searches, so the bar appears at the boundary a click
    // chose.
    const auto boxes = LayoutChars(h, r);
    const CharBox& at = boxes[static_cast<std::size_t>(std::clamp(r->caret, 0, Len(r)))];
    FillSolid(dc, RECT{at.x, at.y, at.x + 1, at.y + line_h}, GetSysColor(COLOR_WINDOWTEXT));
  }
  EndPaint(h, &ps);
}

// Attaches its state itself instead of through StateFor, because the window's initial text has to
// go into the document during WM_NCCREATE.
LRESULT CALLBACK RichProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* r = StateOf<Rich>(h);
  if (msg == WM_NCCREATE) {
    auto* nr = new Rich;
    SetState(h, nr);
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
    // The name may be a resource ordinal in place of a pointer, and must not be read as a string
    // then.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) nr->doc.setPlainText(FromWin(cs->lpszName));
    nr->doc.clearUndoRedoStacks();
    return DefWindowProcW(h, msg, wp, lp);
  }
  if (!r) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      // The slot is cleared before the delete, so a later message finds null and goes to
      // DefWindowProcW.
      SetState(h, nullptr);
      delete r;
      return 0;
    case WM_GETDLGCODE:
      // Asks a dialog to leave characters and arrow keys to the control; otherwise the arrows
      // would move the focus between controls.
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
      r->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(r->font);
    case WM_SETTEXT:
      r->doc.setPlainText(FromWin(reinterpret_cast<LPCWSTR>(lp)));
      r->doc.clearUndoRedoStacks();
      r->anchor = r->caret = 0;
      Changed(h, r);
      return TRUE;
    case WM_ERASEBKGND:
      // Paint fills the background, so erasing it beforehand would add nothing but flicker.
      return 1;
    case WM_PAINT:
      Paint(h, r);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      const bool shift = (wp & MK_SHIFT) != 0;
      MoveCaret(h, r, CharAt(h, r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), shift);
      // Capture keeps the moves coming when the pointer leaves the window, so a drag can go on
      // selecting outside it.
      r->tracking = true;
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (r->tracking && GetCapture() == h)
        MoveCaret(h, r, CharAt(h, r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), true);
      return 0;
    case WM_LBUTTONUP:
      if (r->tracking && GetCapture() == h) ReleaseCapture();
      r->tracking = false;
      return 0;
    case WM_CAPTURECHANGED:
      // Ends the drag when another window takes the capture and no button release arrives here.
      r->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      const auto [a, b] = WordAround(r, CharAt(h, r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
      r->anchor = a;
      r->caret = b;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_KEYDOWN:
      OnKey(h, r, static_cast<UINT>(wp));
      return 0;
    case EM_POSFROMCHAR: {
      auto* out = reinterpret_cast<POINT*>(wp);
      const auto boxes = LayoutChars(h, r);
      // Valid indexes run from 0 to the text's length, the last being the position after the text.
      // For others the caller's point is left as it was.
      if (!out || lp < 0 || lp >= static_cast<LPARAM>(boxes.size())) return 0;
      *out = POINT{boxes[static_cast<std::size_t>(lp)].x, boxes[static_cast<std::size_t>(lp)].y};
      return 0;
    }
    case EM_CHARFROMPOS: {
      const auto* p = reinterpret_cast<const POINT*>(lp);
      return p ? CharAt(h, r, *p) : 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_CHAR: {
      // Zero means there is no character to insert, as after the first half of a pair. The joiner
      // sees the message before the read-only test, so its state follows the input either way.
      const wchar_t c = r->typed.Take(wp);
      if (!c || (GetWindowLongPtrW(h, GWL_STYLE) & ES_READONLY)) return 0;
      if (c == VK_BACK) {
        // Backspace selects the character before the caret and lets Replace remove it; an existing
        // selection is removed as it stands.
        if (r->anchor == r->caret && r->caret > 0) r->anchor = r->caret - 1;
        Replace(h, r, QString(), true);
      } else if (c == L'\r') {
        Replace(h, r, QStringLiteral("\n"), true);
      } else if (c >= 0x20) {
        // Control characters below 0x20 other than backspace and return are dropped, a tab among
        // them. The joined character is a full code point, which fromUcs4 turns into a surrogate
        // pair where needed.
        const char32_t one = static_cast<char32_t>(c);
        Replace(h, r, QString::fromUcs4(&one, 1), true);
      }
      return 0;
    }
    case EM_SETEVENTMASK: {
      const DWORD old = r->mask;
      r->mask = static_cast<DWORD>(lp);
      return old;
    }
    case EM_GETEVENTMASK:
      return r->mask;
    case EM_REPLACESEL:
      Replace(h, r, FromWin(reinterpret_cast<LPCWSTR>(lp)), wp != 0);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (!r->doc.isUndoAvailable()) return FALSE;
      r->doc.undo();
      // The text may have become shorter, so the caret is clamped; the selection collapses to it.
      r->anchor = r->caret = std::min(r->caret, Len(r));
      Changed(h, r);
      return TRUE;
    case EM_CANUNDO:
      return r->doc.isUndoAvailable() ? TRUE : FALSE;
    case EM_REDO:
      if (!r->doc.isRedoAvailable()) return FALSE;
      r->doc.redo();
      Changed(h, r);
      return TRUE;
    case EM_CANREDO:
      return r->doc.isRedoAvailable() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      r->doc.clearUndoRedoStacks();
      return 0;
    case EM_SETSEL: {
      int a = static_cast<int>(wp), b = static_cast<int>(lp);
      // 0, -1 selects everything; a start of -1 drops the selection at the caret; another negative
      // end means the end of the text. With 10 characters, 3, 20 gives 3..10.
      if (a == 0 && b == -1) b = Len(r);
      if (a == -1) a = b = r->caret;
      r->anchor = std::clamp(a, 0, Len(r));
      r->caret = std::clamp(b < 0 ? Len(r) : b, 0, Len(r));
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case EM_GETSEL: {
      const DWORD a = static_cast<DWORD>(std::min(r->anchor, r->caret)),
                  b = static_cast<DWORD>(std::max(r->anchor, r->caret));
      if (auto* pa = reinterpret_cast<DWORD*>(wp)) *pa = a;
      if (auto* pb = reinterpret_cast<DWORD*>(lp)) *pb = b;
      // The packed result has 16 bits for each end; the pointers, either of which may be null,
      // receive the full values.
      return MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
    }
    case EM_EXSETSEL: {
      auto* cr = reinterpret_cast<const CHARRANGE*>(lp);
      if (!cr) return 0;
      r->anchor = std::clamp(static_cast<int>(cr->cpMin), 0, Len(r));
      r->caret = cr->cpMax < 0 ? Len(r) : std::clamp(static_cast<int>(cr->cpMax), 0, Len(r));
      InvalidateRect(h, nullptr, FALSE);
      return r->caret;
    }
    case EM_EXGETSEL:
      if (auto* cr = reinterpret_cast<CHARRANGE*>(lp))
        *cr = {std::min(r->anchor, r->caret), std::max(r->anchor, r->caret)};
      return 0;
    case EM_SETCHARFORMAT: {
      auto* cf = reinterpret_cast<const CHARFORMATW*>(lp);
      // A larger size passes, as CHARFORMAT2W begins with the same fields; a smaller one is
      // refused.
      if (!cf || cf->cbSize < sizeof(CHARFORMATW)) return 0;
      if (wp & SCF_ALL)
        ApplyFormat(r, Cursor(r, 0, Len(r)), cf);
      else if (wp & SCF_SELECTION)
        ApplyFormat(r, Cursor(r, r->anchor, r->caret), cf);
      else
        ApplyFormat(r, Cursor(r, 0, Len(r)), cf);
      // Only the look has changed, so this repaints without Changed and the parent gets no
      // EN_CHANGE.
      InvalidateRect(h, nullptr, FALSE);
      return 1;
    }
    case EM_GETCHARFORMAT: {
      auto* cf = reinterpret_cast<CHARFORMATW*>(lp);
      if (!cf || cf->cbSize < sizeof(CHARFORMATW)) return 0;
      if (wp & SCF_SELECTION)
        ReadFormat(r, std::min(r->anchor, r->caret), std::max(r->anchor, r->caret), cf);
      else
        ReadFormat(r, 0, 0, cf);
      return cf->dwMask;
    }
    case EM_SETBKGNDCOLOR: {
      // Reports the system colour when none was set, so the caller gets a real colour and not the
      // CLR_DEFAULT marker.
      const COLORREF old = r->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : r->bk;
      r->bk = wp ? CLR_DEFAULT : static_cast<COLORREF>(lp);
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case EM_SETTARGETDEVICE:
      // A line width of 1 turns wrapping off; 0 wraps at the window's width.
      r->wrap = lp != 1;
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    // Accepted without effect; wrapping depends on ES_MULTILINE and EM_SETTARGETDEVICE.
    case EM_SETWORDWRAPMODE:
      return TRUE;
    case EM_GETTEXTRANGE: {
      auto* tr = reinterpret_cast<TEXTRANGEW*>(lp);
      if (!tr || !tr->lpstrText) return 0;
      const QString all = r->doc.toPlainText();
      const int a = std::clamp(static_cast<int>(tr->chrg.cpMin), 0, static_cast<int>(all.size()));
      // A negative cpMax means the end of the text, and clamping from a upwards keeps the length
      // from going negative when the ends are reversed.
      const int b = tr->chrg.cpMax < 0
                        ? static_cast<int>(all.size())
                        : std::clamp(static_cast<int>(tr->chrg.cpMax), a, static_cast<int>(all.size()));
      std::wstring part = all.mid(a, b - a).toStdWString();
      // A break comes out as a lone \r, so it still counts as one character, unlike in the window
      // text.
      std::replace(part.begin(), part.end(), L'\n', L'\r');
      // The message carries no buffer size: the caller must provide room for the range and a
      // terminating null.
      part.copy(tr->lpstrText, part.size());
      tr->lpstrText[part.size()] = 0;
      return static_cast<LRESULT>(part.size());
    }
    case WM_COPY:
    case WM_CUT: {
      const int a = std::min(r->anchor, r->caret), b = std::max(r->anchor, r->caret);
      // With nothing selected the clipboard keeps its contents.
      if (a == b) return 0;
      std::wstring part = r->doc.toPlainText().mid(a, b - a).toStdWString();
      PutClipboardText(h, part);
      if (msg == WM_CUT) Replace(h, r, QString(), true);
      return 0;
    }
    case WM_PASTE:
      // When the clipboard yields no text, the selection is left alone.
      if (auto t = ClipboardText(h)) Replace(h, r, FromWin(t->c_str()), true);
      return 0;
    case WM_CLEAR:
      Replace(h, r, QString(), true);
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; without it a double-click is two plain
// presses and selects no word.
const ClassRegistrar registrar(ICC_STANDARD_CLASSES, RICHEDIT_CLASSW, RichProc, CS_DBLCLKS);

}  // namespace richedit_control
}  // namespace
}  // namespace platform::comctl::basic
