// The toolbar ("ToolbarWindow32"): buttons, separators, check and group buttons, drop-down and
// split buttons, texts, image lists, its own tooltip. WM_COMMAND comes from a click on a
// button's body; TBN_DROPDOWN from the press of a whole-drop-down button or a split button's
// arrow (never followed by WM_COMMAND). Hidden buttons take no space. Buttons that do not fit the
// toolbar's width end behind an overflow button (») that drops them as a menu, named by their
// texts or tips, so every command stays reachable in a narrow pane.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/comctl/registrar.h"
#include "platform/comctl/views_common.h"
#include "platform/winapi/modal.h"

namespace platform::comctl::views {
namespace {
// Apart from the other controls' file-local names, which a unity batch puts beside these.
namespace toolbar_control {

constexpr int kSplitArrow = 14;  // the arrow part of a split button
constexpr int kWholeArrow = 10;  // the arrow inside a whole-drop-down button
// Width of a separator that has neither a TBIF_SIZE width nor a positive iBitmap.
constexpr int kSeparator = 8;
constexpr int kChevron = 14;     // the overflow button
constexpr DWORD kDisabledOpacity = 110;  // a disabled picture without a list of its own, in greys

// A button as the application gave it, plus what the toolbar derives. The text is resolved once on
// insertion and kept here, so later changes go through TB_SETBUTTONINFOW and not through
// b.iString.
struct Button {
  TBBUTTON b;
  std::wstring text;
  int cx = 0;  // TBIF_SIZE width, 0: computed
  // Filled by Layout and possibly moved left by Fit. A hidden button gets an empty rectangle; one
  // behind the overflow button keeps its width, which TB_GETMAXSIZE adds up.
  RECT rect;   // laid out
  bool keep = false;        // TB_KEEPBUTTON: never behind the overflow button
  bool overflowed = false;  // behind the overflow button
};

// The state of one toolbar window, deleted in WM_NCDESTROY. Fields that affect size or place take
// effect through Layout, so a handler that changes one has to call it.
struct Toolbar {
  std::vector<Button> buttons;
  std::vector<std::wstring> strings;
  // The picture size; TB_SETIMAGELIST overwrites it with the list's icon size.
  SIZE bitmap{16, 15};
  SIZE button{0, 0};  // set by TB_SETBUTTONSIZE; 0: bitmap plus padding
  SIZE pad{7, 7};
  int indent = 0;
  DWORD ex = 0;
  HIMAGELIST images = nullptr, disabled = nullptr;
  // Receives commands and notifications in place of the parent once TB_SETPARENT has set it.
  HWND notify = nullptr;
  HWND tips = nullptr;
  HFONT font = nullptr;
  // Set from the press to the release or the loss of capture, otherwise -1. It is an index, so it
  // has to be bounds-checked after the buttons may have changed.
  int pressed = -1;  // index of the button held down
  // Whether the pointer is over the held button, so mouse moves repaint when that changes and not
  // on each message.
  bool pressed_in = false;
  int end_margin = 0;     // TB_SETENDMARGIN
  bool overflow = false;  // some buttons are behind the overflow button
  RECT chevron{};
  // Runs from -1 for none up to the button count, which stands for the overflow button. It may go
  // stale when buttons change, so users of it ask KeyReachable first.
  int hot = -1;          // the button the keyboard stands on while the toolbar has the focus
  bool focused = false;  // the toolbar has the keyboard focus (reached by Tab)
};

HWND NotifyTarget(HWND h, Toolbar* t) { return t->notify ? t->notify : GetParent(h); }

bool Hidden(const Button& b) { return (b.b.fsState & TBSTATE_HIDDEN) != 0; }
bool Separator(const Button& b) { return (b.b.fsStyle & BTNS_SEP) != 0; }
// A separate arrow part needs both the button's drop-down style and the toolbar's extended style.
// Without the latter a BTNS_DROPDOWN button drops from its whole surface, as ButtonDown decides.
bool SplitArrow(const Toolbar* t, const Button& b) {
  return (b.b.fsStyle & BTNS_DROPDOWN) && (t->ex & TBSTYLE_EX_DRAWDDARROWS) &&
         !(b.b.fsStyle & BTNS_WHOLEDROPDOWN);
}

// Outside list style a text is shown whenever there is one. In list style TBSTYLE_EX_MIXEDBUTTONS
// restricts it to buttons with BTNS_SHOWTEXT; the others still use their text as a name in the
// overflow menu.
bool ShowsText(HWND h, const Toolbar* t, const Button& b) {
  if (b.text.empty()) return false;
  if (!(GetWindowLongW(h, GWL_STYLE) & TBSTYLE_LIST)) return true;
  return !(t->ex & TBSTYLE_EX_MIXEDBUTTONS) || (b.b.fsStyle & BTNS_SHOWTEXT);
}

// A negative iBitmap means no picture. Callers that handle separators test for those first,
// because there the same field is a width.
bool HasImage(const Toolbar* t, const Button& b) { return t->images && b.b.iBitmap >= 0; }

// A size set by TB_SETBUTTONSIZE wins. Otherwise it is picture plus padding, by default 16 + 7 =
// 23 wide and 15 + 7 = 22 high.
SIZE BaseSize(const Toolbar* t) {
  if (t->button.cx > 0) return t->button;
  return SIZE{t->bitmap.cx + t->pad.cx, t->bitmap.cy + t->pad.cy};
}

int TextHeight(const Toolbar* t) { return LineHeight(t->font); }

// Whether any shown text sits below its image (which makes every button taller).
bool TextBelow(HWND h, const Toolbar* t) {
  if (GetWindowLongW(h, GWL_STYLE) & TBSTYLE_LIST) return false;
  for (const auto& b : t->buttons)
    if (!Separator(b) && ShowsText(h, t, b)) return true;
  return false;
}

bool Overflowed(const Toolbar* t, std::size_t i) { return t->overflow && t->buttons[i].overflowed; }

// Which buttons fit the width left of the end margin; the rest go behind the overflow button,
// taken from the end. A kept button (a control sits over it) stays on the bar and moves left
// past the buttons that went. Runs on freshly laid-out rectangles (Layout calls it).
void Fit(HWND h, Toolbar* t) {
  t->overflow = false;
  t->chevron = RECT{};
  // Earlier flags must go first, since pack skips flagged buttons and a widened toolbar should
  // show them again.
  for (auto& b : t->buttons) b.overflowed = false;
  RECT c;
  GetClientRect(h, &c);
  const int available = c.right - t->end_margin;
  // With no width yet, or no room even for the overflow button, the buttons stay as laid out.
  if (c.right <= 0 || available <= kChevron) return;
  int last = 0, height = 0;
  for (const auto& b : t->buttons)
    if (!Hidden(b)) {
      last = std::max<int>(last, b.rect.right);
      height = std::max<int>(height, b.rect.bottom);
    }
  if (last <= available) return;
  // Room for the overflow button is taken off only once something has to go. Five buttons of 23
  // need 115 of 100 pixels, so the limit is 86: dropping the fifth leaves 92, dropping the fourth
  // leaves 69, and the overflow button takes 69 to 83.
  const int limit = available - kChevron;
  // The bar's buttons packed from the left, without those that went behind the overflow.
  auto pack = [t] {
    int x = t->indent;
    for (auto& b : t->buttons) {
      if (Hidden(b) || b.overflowed) continue;
      const int w = b.rect.right - b.rect.left;
      b.rect.left = x;
      b.rect.right = x + w;
      x += w;
    }
    return x;
  };
  for (std::size_t i = t->buttons.size(); i-- > 0 && last > limit;) {
    auto& b = t->buttons[i];
    // If just kept buttons remain, the loop ends with the row still wider than the limit.
    if (Hidden(b) || b.keep) continue;
    b.overflowed = true;
    t->overflow = true;
    last = pack();
  }
  if (!t->overflow) return;
  t->chevron = RECT{last, 0, last + kChevron, height};
}

// Gives the buttons their rectangles in one row, lets Fit move the surplus away, then tells the
// tooltip the new areas and repaints. It starts from the stored sizes each time, so calling it
// again is harmless.
void Layout(HWND h, Toolbar* t) {
  const SIZE base = BaseSize(t);
  const bool list = (GetWindowLongW(h, GWL_STYLE) & TBSTYLE_LIST) != 0;
  // One height for the whole row: a single text below a picture makes every button taller, unless
  // TB_SETBUTTONSIZE fixed the height. TB_GETBUTTONSIZE repeats this sum and has to change with
  // it.
  const int height = base.cy + (TextBelow(h, t) && t->button.cy == 0 ? TextHeight(t) + 2 : 0);
  int x = t->indent;
  for (auto& b : t->buttons) {
    if (Hidden(b)) {
      // An empty rectangle at the current place; x does not advance, so the next button closes the
      // gap.
      b.rect = RECT{x, 0, x, 0};
      continue;
    }
    int w;
    if (Separator(b)) {
      // A width set through TB_SETBUTTONINFO (room for a control over it) wins over iBitmap.
      w = b.cx > 0 ? b.cx : (b.b.iBitmap > 0 ? b.b.iBitmap : kSeparator);
    } else if (b.cx > 0) {
      w = b.cx;
    } else {
      const bool text = ShowsText(h, t, b);
      const int tw = text ? TextSize(t->font, b.text).cx : 0;
      if (b.b.fsStyle & BTNS_AUTOSIZE) {
        const int iw = HasImage(t, b) ? t->bitmap.cx : 0;
        // With picture 16, padding 7 and a text of 40, list style gives 7 + 16 + 4 + 40 = 67 with
        // the text beside the picture, and the other style max(16, 40) + 7 = 47 with it below.
        w = list ? t->pad.cx + iw + (text ? (iw ? 4 : 0) + tw : 0) : std::max(iw, tw) + t->pad.cx;
      } else {
        // Without BTNS_AUTOSIZE the base width is the least a button gets, so buttons with short
        // texts line up: max(23, 40 + 7) = 47, but 23 for a text of 10.
        w = list && text ? base.cx + 4 + tw : std::max<int>(base.cx, tw + t->pad.cx);
      }
      // The arrow's room comes on top of the body's width, and Paint takes the same constants off
      // again to find the body.
      if (SplitArrow(t, b)) w += kSplitArrow;
      if (b.b.fsStyle & BTNS_WHOLEDROPDOWN) w += kWholeArrow;
    }
    b.rect = RECT{x, 0, x + w, height};
    x += w;
  }
  // Has to run before the tooltip update, because it moves rectangles.
  Fit(h, t);
  if (t->tips) {
    for (const auto& b : t->buttons) {
      if (Separator(b)) continue;
      TTTOOLINFOW ti;
      ti.hwnd = h;
      ti.uId = static_cast<UINT_PTR>(b.b.idCommand);
      ti.rect = b.rect;
      SendMessageW(t->tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
  }
  InvalidateRect(h, nullptr, TRUE);
}

int IndexOf(const Toolbar* t, int id) {
  for (std::size_t i = 0; i < t->buttons.size(); ++i)
    if (t->buttons[i].b.idCommand == id) return static_cast<int>(i);
  return -1;
}

Button* ById(Toolbar* t, WPARAM id) {
  const int i = IndexOf(t, static_cast<int>(id));
  return i < 0 ? nullptr : &t->buttons[static_cast<std::size_t>(i)];
}

int HitTest(const Toolbar* t, POINT p) {
  for (std::size_t i = 0; i < t->buttons.size(); ++i) {
    const auto& b = t->buttons[i];
    if (!Hidden(b) && !Overflowed(t, i) && PtInRect(&b.rect, p)) return static_cast<int>(i);
  }
  return -1;
}

// Resolves iString: -1 is no text, a value below 0x10000 indexes the strings added by
// TB_ADDSTRINGW, anything else is a pointer to the text. An index past the end gives an empty
// text.
std::wstring StringOf(const Toolbar* t, INT_PTR s) {
  if (s == -1) return {};
  if (s >= 0 && s < 0x10000)
    return static_cast<std::size_t>(s) < t->strings.size() ? t->strings[static_cast<std::size_t>(s)] : L"";
  return TextArg(reinterpret_cast<const wchar_t*>(s));
}

void AddTool(HWND h, Toolbar* t, const Button& b) {
  if (!t->tips || Separator(b)) return;
  TTTOOLINFOW ti;
  ti.hwnd = h;
  ti.uId = static_cast<UINT_PTR>(b.b.idCommand);
  ti.rect = b.rect;
  // The text is asked for when the tip is about to show; the request arrives as WM_NOTIFY and goes
  // on to the owner.
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(t->tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

bool Insert(HWND h, Toolbar* t, std::size_t at, const TBBUTTON& tb) {
  Button b;
  b.b = tb;
  if (!(tb.fsStyle & BTNS_SEP)) b.text = StringOf(t, tb.iString);
  // A position past the end appends.
  at = std::min(at, t->buttons.size());
  t->buttons.insert(t->buttons.begin() + static_cast<std::ptrdiff_t>(at), b);
  // Layout comes before AddTool because the tool takes over the button's rectangle, which is not
  // known until then. The button is read back from the vector, as the local copy has no rectangle.
  Layout(h, t);
  AddTool(h, t, t->buttons[at]);
  return true;
}

// Sets or clears a check without repainting; callers do that. Unchecking affects just this button,
// so a group can be left with none checked.
void Check(Toolbar* t, std::size_t i, bool on) {
  auto& b = t->buttons[i];
  if (on && (b.b.fsStyle & BTNS_GROUP)) {
    // Uncheck the other members of the run of group buttons around it.
    std::size_t first = i, last = i;
    while (first > 0 && (t->buttons[first - 1].b.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) --first;
    while (last + 1 < t->buttons.size() &&
           (t->buttons[last + 1].b.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
      ++last;
    for (std::size_t k = first; k <= last; ++k)
      t->buttons[k].b.fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
  }
  if (on)
    b.b.fsState |= TBSTATE_CHECKED;
  else
    b.b.fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
}

// TBN_DROPDOWN for a button; returns the owner's answer.
LRESULT DropDown(HWND h, Toolbar* t, std::size_t i) {
  NMTOOLBARW nm;
  nm.iItem = t->buttons[i].b.idCommand;
  // The copy is taken before the pressed bit is set, so the owner sees the button's state from
  // before the press.
  nm.tbButton = t->buttons[i].b;
  nm.rcButton = t->buttons[i].rect;
  // The owner usually shows a menu inside the notification, so the button looks pressed until
  // Notify returns.
  t->buttons[i].b.fsState |= TBSTATE_PRESSED;
  InvalidateRect(h, nullptr, TRUE);
  const LRESULT r = Notify(h, TBN_DROPDOWN, &nm.hdr, NotifyTarget(h, t));
  // The owner may have destroyed the toolbar or removed buttons meanwhile. IsWindow has to come
  // first, since the state is deleted with the window; callers repeat the check before they go on.
  if (IsWindow(h) && i < t->buttons.size()) {
    t->buttons[i].b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    InvalidateRect(h, nullptr, TRUE);
  }
  return r;
}

// A button's name for the overflow menu: its text, else its tip's first line.
std::wstring MenuText(HWND h, Toolbar* t, const Button& b) {
  std::wstring text = b.text;
  if (text.empty()) {
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = t->tips;
    info.hdr.idFrom = static_cast<UINT_PTR>(b.b.idCommand);
    info.hdr.code = TTN_NEEDTEXTW;
    // The toolbar (or what subclasses it) answers its tip's requests, else its owner.
    if (t->tips) SendMessageW(h, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    if (!t->tips) SendMessageW(NotifyTarget(h, t), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    // A resource number or the callback marker is no readable text, so neither is followed as a
    // pointer; the structure's own buffer is tried next.
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText))
      text = info.lpszText;
    else if (info.szText[0])
      text = info.szText;
  }
  // Without a line break find gives npos, and the whole text is kept.
  text = text.substr(0, text.find(L'\n'));
  if (text.empty()) text = L"Command " + std::to_wstring(b.b.idCommand);
  return text;
}

// The overflow button pressed: the buttons behind it as a menu; the chosen one acts as clicked.
void OverflowMenu(HWND h, Toolbar* t) {
  HMENU menu = CreatePopupMenu();
  // A separator is held back until another command follows and is dropped when none came before
  // it. Separator, A, separator, separator, B, separator thus becomes A, line, B.
  bool separate = false, any = false;
  for (std::size_t i = 0; i < t->buttons.size(); ++i) {
    const auto& b = t->buttons[i];
    if (Hidden(b) || !Overflowed(t, i)) continue;
    if (Separator(b)) {
      separate = any;
      continue;
    }
    if (separate) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    separate = false;
    any = true;
    UINT flags = MF_STRING;
    if (!(b.b.fsState & TBSTATE_ENABLED)) flags |= MF_GRAYED;
    if (b.b.fsState & TBSTATE_CHECKED) flags |= MF_CHECKED;
    AppendMenuW(menu, flags, static_cast<UINT_PTR>(static_cast<WORD>(b.b.idCommand)), MenuText(h, t, b).c_str());
  }
  POINT at{t->chevron.left, t->chevron.bottom};
  ClientToScreen(h, &at);
  // TPM_RETURNCMD makes the menu return the choice instead of sending WM_COMMAND, so the code
  // below can handle check states and drop-downs first. Zero means the menu was dismissed.
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, h, nullptr));
  DestroyMenu(menu);
  if (!chosen || !IsWindow(h)) return;
  // Looks the button up again by command, since messages handled while the menu was open may have
  // moved or removed it.
  const int index = IndexOf(t, static_cast<int>(chosen));
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  auto& b = t->buttons[i];
  if (!(b.b.fsState & TBSTATE_ENABLED)) return;
  if (b.b.fsStyle & BTNS_WHOLEDROPDOWN) {
    DropDown(h, t, i);
    return;
  }
  // Picking a group button always checks it, while a plain check button toggles.
  if (b.b.fsStyle & BTNS_CHECK) {
    const bool group = (b.b.fsStyle & BTNS_GROUP) != 0;
    Check(t, i, group ? true : !(b.b.fsState & TBSTATE_CHECKED));
    InvalidateRect(h, nullptr, TRUE);
  }
  Command(h, static_cast<WORD>(b.b.idCommand), BN_CLICKED, NotifyTarget(h, t));
}

void ButtonDown(HWND h, Toolbar* t, POINT p) {
  // Tested before the buttons: the overflow button has no entry in the vector, so HitTest cannot
  // find it.
  if (t->overflow && PtInRect(&t->chevron, p)) {
    OverflowMenu(h, t);
    return;
  }
  const int hit = HitTest(t, p);
  if (hit < 0) return;
  const auto i = static_cast<std::size_t>(hit);
  auto& b = t->buttons[i];
  if (Separator(b) || !(b.b.fsState & TBSTATE_ENABLED)) return;
  if (b.b.fsStyle & BTNS_WHOLEDROPDOWN) {
    DropDown(h, t, i);
    return;
  }
  if (b.b.fsStyle & BTNS_DROPDOWN) {
    // A split button of 23 + 14 pixels at 0 ends at 37, so its arrow starts at x = 23. Without a
    // separate arrow the whole button counts as one.
    const bool on_arrow = !SplitArrow(t, b) || p.x >= b.rect.right - kSplitArrow;
    // Any answer other than TBDDRET_TREATPRESSED ends the press here, without capture or command.
    // With that answer it goes on like a press on an ordinary button.
    if (on_arrow && DropDown(h, t, i) != TBDDRET_TREATPRESSED) return;
    if (!IsWindow(h) || i >= t->buttons.size()) return;
  }
  t->pressed = hit;
  t->pressed_in = true;
  t->buttons[i].b.fsState |= TBSTATE_PRESSED;
  // Capture brings the release to the toolbar even when the pointer has left it, so the held
  // button does not stay pressed.
  SetCapture(h);
  InvalidateRect(h, nullptr, TRUE);
}

void ButtonUp(HWND h, Toolbar* t, POINT p) {
  if (t->pressed < 0) return;
  const auto i = static_cast<std::size_t>(t->pressed);
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // its handler should find no press to cancel.
  t->pressed = -1;
  if (GetCapture() == h) ReleaseCapture();
  if (i >= t->buttons.size()) return;
  auto& b = t->buttons[i];
  b.b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
  InvalidateRect(h, nullptr, TRUE);
  // Releasing outside the button cancels the click, as does disabling it during the press.
  if (!PtInRect(&b.rect, p) || !(b.b.fsState & TBSTATE_ENABLED)) return;
  if (b.b.fsStyle & BTNS_CHECK) {
    const bool group = (b.b.fsStyle & BTNS_GROUP) != 0;
    Check(t, i, group ? true : !(b.b.fsState & TBSTATE_CHECKED));
  }
  // Comes last because the owner may destroy the toolbar while handling the command; nothing here
  // uses the state afterwards. The check state has already changed, so the owner reads the new
  // one.
  Command(h, static_cast<WORD>(b.b.idCommand), BN_CLICKED, NotifyTarget(h, t));
}

// A place the keyboard can stand on: a button shown, not behind the overflow button, no
// separator, enabled; or, past the buttons (index = their count), the overflow button itself.
bool KeyReachable(const Toolbar* t, std::size_t i) {
  if (i == t->buttons.size()) return t->overflow;
  if (i > t->buttons.size()) return false;
  const auto& b = t->buttons[i];
  return !Hidden(b) && !Overflowed(t, i) && !Separator(b) && (b.b.fsState & TBSTATE_ENABLED);
}

// The next reachable place from `from` in a direction (wrapping), -1 when there is none.
int NextReachable(const Toolbar* t, int from, int step) {
  const int n = static_cast<int>(t->buttons.size()) + 1;
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (KeyReachable(t, static_cast<std::size_t>(i))) return i;
  }
  return -1;
}

// The rectangle of a keyboard place.
RECT KeyPlaceRect(const Toolbar* t, std::size_t i) {
  return i == t->buttons.size() ? t->chevron : t->buttons[i].rect;
}

// The keyboard's place answers Space or Enter as a click on it does.
void PressHot(HWND h, Toolbar* t) {
  // The buttons may have changed since the place was chosen, so a stale index ends here and does
  // not reach the vector.
  if (t->hot < 0 || !KeyReachable(t, static_cast<std::size_t>(t->hot))) return;
  if (static_cast<std::size_t>(t->hot) == t->buttons.size()) {
    OverflowMenu(h, t);
    return;
  }
  const auto i = static_cast<std::size_t>(t->hot);
  auto& b = t->buttons[i];
  // A key has no position on the button, so a split button answers as if its arrow was pressed.
  if (b.b.fsStyle & (BTNS_WHOLEDROPDOWN | BTNS_DROPDOWN)) {
    if (DropDown(h, t, i) != TBDDRET_TREATPRESSED || (b.b.fsStyle & BTNS_WHOLEDROPDOWN)) return;
    if (!IsWindow(h) || i >= t->buttons.size()) return;
  }
  if (b.b.fsStyle & BTNS_CHECK) {
    const bool group = (b.b.fsStyle & BTNS_GROUP) != 0;
    Check(t, i, group ? true : !(b.b.fsState & TBSTATE_CHECKED));
    InvalidateRect(h, nullptr, TRUE);
  }
  Command(h, static_cast<WORD>(b.b.idCommand), BN_CLICKED, NotifyTarget(h, t));
}

// Three rows of 5, 3 and 1 pixels, from the top down, make an arrow pointing down.
void DrawArrow(HDC dc, int cx, int cy, COLORREF c) {
  for (int k = 0; k < 3; ++k) {
    RECT line{cx - 2 + k, cy + k, cx + 3 - k, cy + k + 1};
    FillColor(dc, line, c);
  }
}

void Paint(HWND h, Toolbar* t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillSys(dc, c, COLOR_3DFACE);
  const bool flat = (GetWindowLongW(h, GWL_STYLE) & TBSTYLE_FLAT) != 0;
  const bool list = (GetWindowLongW(h, GWL_STYLE) & TBSTYLE_LIST) != 0;
  for (std::size_t index = 0; index < t->buttons.size(); ++index) {
    const auto& b = t->buttons[index];
    if (Hidden(b) || Overflowed(t, index)) continue;
    RECT r = b.rect;
    if (Separator(b)) {
      // Only a flat toolbar draws a line in the separator's space; otherwise the gap between the
      // raised buttons is enough.
      if (flat) {
        RECT line{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      }
      continue;
    }
    const bool down = (b.b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
    const bool enabled = (b.b.fsState & TBSTATE_ENABLED) != 0;
    if (down)
      DrawEdge(dc, &r, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!flat)
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    RECT body = r;
    if (SplitArrow(t, b)) {
      body.right -= kSplitArrow;
      RECT arrow{body.right, r.top, r.right, r.bottom};
      // A flat toolbar shows the line between body and arrow just while the button is down, in
      // keeping with its missing borders.
      if (!flat || down) DrawEdge(dc, &arrow, flat ? BDR_SUNKENOUTER : EDGE_RAISED, BF_LEFT);
      DrawArrow(dc, (arrow.left + arrow.right) / 2, (r.top + r.bottom) / 2 - 1, GetSysColor(COLOR_BTNTEXT));
    } else if (b.b.fsStyle & BTNS_WHOLEDROPDOWN) {
      body.right -= kWholeArrow;
      DrawArrow(dc, body.right + kWholeArrow / 2 - 2, (r.top + r.bottom) / 2 - 1, GetSysColor(COLOR_BTNTEXT));
    }
    // Picture and text move one pixel right and down together when the button is pressed or
    // checked.
    const int shift = down ? 1 : 0;
    const bool text = ShowsText(h, t, b);
    // In list style with a text the picture starts at half the padding from the left; otherwise it
    // is centred across the body. The next line centres it vertically unless the text has to go
    // below it.
    int ix = list && text ? body.left + t->pad.cx / 2 : (body.left + body.right - t->bitmap.cx) / 2;
    int iy = list || !text ? (body.top + body.bottom - t->bitmap.cy) / 2 : body.top + t->pad.cy / 2;
    if (HasImage(t, b)) {
      if (enabled || t->disabled) {
        ImageList_Draw(enabled ? t->images : t->disabled, b.b.iBitmap, dc, ix + shift, iy + shift, ILD_NORMAL);
      } else {
        // Without a list of its own the disabled picture is the platform's: in greys, faded.
        IMAGELISTDRAWPARAMS p;
        p.himl = t->images;
        p.i = b.b.iBitmap;
        p.hdcDst = dc;
        p.x = ix + shift;
        p.y = iy + shift;
        p.fState = ILS_SATURATE | ILS_ALPHA;
        p.Frame = kDisabledOpacity;
        ImageList_DrawIndirect(&p);
      }
    }
    if (text) {
      RECT tr = body;
      // The 4 pixels after the picture are the gap Layout added to the width, so the two have to
      // change together.
      if (list)
        tr.left = (HasImage(t, b) ? ix + t->bitmap.cx + 4 : body.left + t->pad.cx / 2);
      else
        tr.top = iy + t->bitmap.cy + 1;
      OffsetRect(&tr, shift, shift);
      DrawLabel(dc, t->font, b.text, tr, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT),
                list ? DT_LEFT : DT_CENTER);
    }
  }
  if (t->overflow) {
    // The overflow button: two small arrows pointing right.
    const COLORREF c = GetSysColor(COLOR_BTNTEXT);
    // Each arrow is 3 columns wide and the second starts 4 further on, 7 in all, so starting 3
    // left of the middle centres them. For 69 to 83 the middle is 76 and they cover 73 to 79.
    const int cy = (t->chevron.top + t->chevron.bottom) / 2, cx = (t->chevron.left + t->chevron.right) / 2 - 3;
    for (int arrow = 0; arrow < 2; ++arrow)
      for (int k = 0; k < 3; ++k) {
        RECT tick{cx + arrow * 4 + k, cy - 2 + k, cx + arrow * 4 + k + 1, cy + 3 - k};
        FillColor(dc, tick, c);
      }
  }
  // The keyboard's button, while the toolbar has the focus: a dotted frame inside it.
  if (t->focused && t->hot >= 0 && KeyReachable(t, static_cast<std::size_t>(t->hot))) {
    RECT f = KeyPlaceRect(t, static_cast<std::size_t>(t->hot));
    InflateRect(&f, -2, -2);
    // A place narrower or lower than 5 pixels has nothing left after the inset, and no frame is
    // drawn.
    if (f.right > f.left && f.bottom > f.top) DrawFocusRect(dc, &f);
  }
  EndPaint(h, &ps);
}

// Sizes the window to its row of buttons. CCS_NORESIZE stops after the layout, CCS_NOPARENTALIGN
// changes just the height, and otherwise the toolbar moves to the parent's top left corner and
// takes its full width.
void AutoSize(HWND h, Toolbar* t) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  Layout(h, t);
  if (style & CCS_NORESIZE) return;
  int height = BaseSize(t).cy;
  for (const auto& b : t->buttons)
    if (!Hidden(b)) height = std::max<int>(height, b.rect.bottom);
  RECT pr{};
  if (HWND parent = GetParent(h)) GetClientRect(parent, &pr);
  if (style & CCS_NOPARENTALIGN) {
    RECT wr;
    GetClientRect(h, &wr);
    SetWindowPos(h, nullptr, 0, 0, wr.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // A changed size brings WM_SIZE, which runs Layout again, so the overflow is worked out for
    // the new width.
    SetWindowPos(h, nullptr, 0, 0, pr.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The tooltip does not see the toolbar's mouse messages by itself; they are handed on so it can
// time its tips and hide them on a press.
void Relay(Toolbar* t, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!t->tips) return;
  MSG m;
  m.hwnd = h;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  SendMessageW(t->tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* t = StateFor<Toolbar>(h, msg);
  if (!t) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      if (GetWindowLongW(h, GWL_STYLE) & TBSTYLE_TOOLTIPS)
        t->tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0,
                                  0, h, nullptr, nullptr, nullptr);
      return 0;
    case WM_DESTROY:
      // Destroys whichever tooltip is current, including one given by TB_SETTOOLTIPS. Clearing the
      // handle keeps later layouts from sending to it.
      if (t->tips) DestroyWindow(t->tips);
      t->tips = nullptr;
      return 0;
    case WM_NCDESTROY:
      // Detached before the delete, so messages that still arrive do not find the freed state.
      SetState<Toolbar>(h, nullptr);
      delete t;
      return DefWindowProcW(h, msg, wp, lp);
    case TB_BUTTONSTRUCTSIZE:
      return 0;
    case TB_ADDBUTTONSW: {
      const auto* tb = reinterpret_cast<const TBBUTTON*>(lp);
      if (!tb) return FALSE;
      // Appends one by one, reading the count afresh each time, so the order of the array is kept.
      for (WPARAM k = 0; k < wp; ++k) Insert(h, t, t->buttons.size(), tb[k]);
      return TRUE;
    }
    case TB_INSERTBUTTONW:
      if (!lp) return FALSE;
      // A negative index appends, and Insert limits one that is too large.
      return Insert(h, t, static_cast<std::size_t>(static_cast<int>(wp) < 0 ? t->buttons.size() : wp),
                    *reinterpret_cast<const TBBUTTON*>(lp));
    case TB_DELETEBUTTON: {
      if (wp >= t->buttons.size()) return FALSE;
      // Done before the erase, because the tool is found by the command of the button about to go.
      if (t->tips) {
        TTTOOLINFOW ti;
        ti.hwnd = h;
        ti.uId = static_cast<UINT_PTR>(t->buttons[wp].b.idCommand);
        SendMessageW(t->tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
      }
      t->buttons.erase(t->buttons.begin() + static_cast<std::ptrdiff_t>(wp));
      // Indexes behind the removed button shift by one, so a held index could now name its
      // neighbour.
      t->pressed = -1;
      Layout(h, t);
      return TRUE;
    }
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(t->buttons.size());
    case TB_GETBUTTON:
      if (wp >= t->buttons.size() || !lp) return FALSE;
      *reinterpret_cast<TBBUTTON*>(lp) = t->buttons[wp].b;
      return TRUE;
    case TB_COMMANDTOINDEX:
      return IndexOf(t, static_cast<int>(wp));
    case TB_ADDSTRINGW: {
      const int first = static_cast<int>(t->strings.size());
      // With a module handle, lp names one string resource, stored as a single entry. Otherwise lp
      // points to texts one after another, ended by an empty one.
      if (wp) {
        wchar_t buf[4096];
        const int n =
            LoadStringW(reinterpret_cast<HINSTANCE>(wp), LOWORD(static_cast<std::uintptr_t>(lp)), buf, 4096);
        if (n <= 0) return -1;
        t->strings.emplace_back(buf, static_cast<std::size_t>(n));
        return first;
      }
      const auto* p = reinterpret_cast<const wchar_t*>(lp);
      if (!p) return -1;
      while (*p) {
        t->strings.emplace_back(p);
        // Skips the text and its terminator. With 3 strings stored, a list of two is added as 3
        // and 4, and the 3 returned is the iString of the first.
        p += t->strings.back().size() + 1;
      }
      return first;
    }
    case TB_GETBUTTONTEXTW: {
      Button* b = ById(t, wp);
      if (!b) return -1;
      // The message carries no buffer size, so the caller's buffer must hold the text and its
      // terminator; a call with lp 0 gives the length beforehand.
      if (lp) CopyOut(b->text, reinterpret_cast<wchar_t*>(lp), static_cast<int>(b->text.size()) + 1);
      return static_cast<LRESULT>(b->text.size());
    }
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW: {
      auto* bi = reinterpret_cast<TBBUTTONINFOW*>(lp);
      // Getting fails with -1 because it returns an index on success, where 0 is valid; setting
      // fails with FALSE.
      if (!bi) return msg == TB_GETBUTTONINFOW ? -1 : FALSE;
      const int i = (bi->dwMask & TBIF_BYINDEX) ? (wp < t->buttons.size() ? static_cast<int>(wp) : -1)
                                                : IndexOf(t, static_cast<int>(wp));
      if (i < 0) return msg == TB_GETBUTTONINFOW ? -1 : FALSE;
      auto& b = t->buttons[static_cast<std::size_t>(i)];
      if (msg == TB_GETBUTTONINFOW) {
        if (bi->dwMask & TBIF_COMMAND) bi->idCommand = b.b.idCommand;
        if (bi->dwMask & TBIF_IMAGE) bi->iImage = b.b.iBitmap;
        if (bi->dwMask & TBIF_STATE) bi->fsState = b.b.fsState;
        if (bi->dwMask & TBIF_STYLE) bi->fsStyle = b.b.fsStyle;
        if (bi->dwMask & TBIF_LPARAM) bi->lParam = b.b.dwData;
        // Reports the width as laid out, not the stored one, which is 0 for a computed width.
        if (bi->dwMask & TBIF_SIZE) bi->cx = static_cast<WORD>(b.rect.right - b.rect.left);
        if (bi->dwMask & TBIF_TEXT) CopyOut(b.text, bi->pszText, bi->cchText);
        return i;
      }
      if (bi->dwMask & TBIF_COMMAND) b.b.idCommand = bi->idCommand;
      if (bi->dwMask & TBIF_IMAGE) b.b.iBitmap = bi->iImage;
      if (bi->dwMask & TBIF_STATE) b.b.fsState = bi->fsState;
      if (bi->dwMask & TBIF_STYLE) b.b.fsStyle = bi->fsStyle;
      if (bi->dwMask & TBIF_LPARAM) b.b.dwData = bi->lParam;
      // Zero goes back to the computed width. For a separator this leaves room for a control
      // placed over it.
      if (bi->dwMask & TBIF_SIZE) b.cx = bi->cx;
      if (bi->dwMask & TBIF_TEXT) b.text = TextArg(bi->pszText);
      Layout(h, t);
      return TRUE;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON:
    case TB_INDETERMINATE: {
      const int i = IndexOf(t, static_cast<int>(wp));
      if (i < 0) return FALSE;
      auto& b = t->buttons[static_cast<std::size_t>(i)];
      const bool on = LOWORD(static_cast<std::uintptr_t>(lp)) != 0;
      auto set = [&](BYTE bit) {
        b.b.fsState = static_cast<BYTE>(on ? b.b.fsState | bit : b.b.fsState & ~bit);
      };
      if (msg == TB_ENABLEBUTTON) set(TBSTATE_ENABLED);
      // Goes through Check and not the plain bit, so checking a group button unchecks the rest of
      // its run.
      if (msg == TB_CHECKBUTTON) Check(t, static_cast<std::size_t>(i), on);
      if (msg == TB_PRESSBUTTON) set(TBSTATE_PRESSED);
      if (msg == TB_INDETERMINATE) set(TBSTATE_INDETERMINATE);
      if (msg == TB_HIDEBUTTON) {
        set(TBSTATE_HIDDEN);
        // The other bits leave the sizes alone, but hiding or showing moves the buttons that
        // follow.
        Layout(h, t);
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_ISBUTTONENABLED: {
      Button* b = ById(t, wp);
      return b && (b->b.fsState & TBSTATE_ENABLED);
    }
    case TB_ISBUTTONCHECKED: {
      Button* b = ById(t, wp);
      return b && (b->b.fsState & TBSTATE_CHECKED);
    }
    case TB_ISBUTTONPRESSED: {
      Button* b = ById(t, wp);
      return b && (b->b.fsState & TBSTATE_PRESSED);
    }
    case TB_ISBUTTONHIDDEN: {
      Button* b = ById(t, wp);
      return b && (b->b.fsState & TBSTATE_HIDDEN);
    }
    case TB_ISBUTTONINDETERMINATE: {
      Button* b = ById(t, wp);
      return b && (b->b.fsState & TBSTATE_INDETERMINATE);
    }
    case TB_GETSTATE: {
      Button* b = ById(t, wp);
      // An unknown command gives -1, since 0 is a possible state.
      return b ? b->b.fsState : -1;
    }
    case TB_SETSTATE: {
      Button* b = ById(t, wp);
      if (!b) return FALSE;
      const bool was_hidden = Hidden(*b);
      // Replaces the whole state as given, without the group handling of Check. A new layout is
      // needed just when the hidden bit changes.
      b->b.fsState = static_cast<BYTE>(LOWORD(static_cast<std::uintptr_t>(lp)));
      if (was_hidden != Hidden(*b)) Layout(h, t);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TB_CHANGEBITMAP: {
      Button* b = ById(t, wp);
      if (!b) return FALSE;
      // The cast through SHORT keeps negative numbers: 0xFFFE becomes -2, which HasImage takes as
      // no picture.
      b->b.iBitmap = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
      Layout(h, t);
      return TRUE;
    }
    case TB_GETBITMAP: {
      Button* b = ById(t, wp);
      return b ? b->b.iBitmap : 0;
    }
    case TB_SETIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
      HIMAGELIST& slot = msg == TB_SETIMAGELIST ? t->images : t->disabled;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lp);
      if (msg == TB_SETIMAGELIST && slot) {
        int cx = 0, cy = 0;
        // Taking the list away later leaves this size in place, so the buttons do not shrink.
        if (ImageList_GetIconSize(slot, &cx, &cy)) t->bitmap = SIZE{cx, cy};
      }
      Layout(h, t);
      // The caller gets the old list back and stays its owner; the toolbar destroys no image
      // lists.
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(t->images);
    case TB_GETDISABLEDIMAGELIST:
      return reinterpret_cast<LRESULT>(t->disabled);
    case TB_SETBITMAPSIZE:
      t->bitmap = SIZE{LOWORD(static_cast<std::uintptr_t>(lp)), HIWORD(static_cast<std::uintptr_t>(lp))};
      Layout(h, t);
      return TRUE;
    case TB_SETBUTTONSIZE:
      t->button = SIZE{LOWORD(static_cast<std::uintptr_t>(lp)), HIWORD(static_cast<std::uintptr_t>(lp))};
      Layout(h, t);
      return TRUE;
    case TB_GETBUTTONSIZE: {
      const SIZE s = BaseSize(t);
      const int extra = TextBelow(h, t) && t->button.cy == 0 ? TextHeight(t) + 2 : 0;
      return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy + extra));
    }
    case TB_SETPADDING: {
      const LRESULT old = MAKELONG(static_cast<WORD>(t->pad.cx), static_cast<WORD>(t->pad.cy));
      t->pad = SIZE{LOWORD(static_cast<std::uintptr_t>(lp)), HIWORD(static_cast<std::uintptr_t>(lp))};
      Layout(h, t);
      return old;
    }
    case TB_GETPADDING:
      return MAKELONG(static_cast<WORD>(t->pad.cx), static_cast<WORD>(t->pad.cy));
    case TB_SETMETRICS: {
      const auto* m = reinterpret_cast<const TBMETRICS*>(lp);
      if (m && (m->dwMask & TBMF_PAD)) t->pad = SIZE{m->cxPad, m->cyPad};
      Layout(h, t);
      return 0;
    }
    case TB_GETMETRICS: {
      auto* m = reinterpret_cast<TBMETRICS*>(lp);
      if (m && (m->dwMask & TBMF_PAD)) {
        m->cxPad = t->pad.cx;
        m->cyPad = t->pad.cy;
      }
      return 0;
    }
    case TB_SETINDENT:
      t->indent = static_cast<int>(wp);
      Layout(h, t);
      return TRUE;
    case TB_SETEXTENDEDSTYLE: {
      const DWORD old = t->ex;
      // The new value replaces the old styles completely; wp is not used as a mask.
      t->ex = static_cast<DWORD>(lp);
      Layout(h, t);
      return static_cast<LRESULT>(old);
    }
    case TB_GETEXTENDEDSTYLE:
      return static_cast<LRESULT>(t->ex);
    case TB_SETSTYLE:
      SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(lp));
      Layout(h, t);
      return 0;
    case TB_GETSTYLE:
      return GetWindowLongW(h, GWL_STYLE);
    case TB_GETITEMRECT:
      if (wp >= t->buttons.size() || !lp || Hidden(t->buttons[wp])) return FALSE;
      *reinterpret_cast<RECT*>(lp) = t->buttons[wp].rect;
      return TRUE;
    case TB_GETRECT: {
      Button* b = ById(t, wp);
      if (!b || !lp || Hidden(*b)) return FALSE;
      *reinterpret_cast<RECT*>(lp) = b->rect;
      return TRUE;
    }
    case TB_GETMAXSIZE: {
      auto* s = reinterpret_cast<SIZE*>(lp);
      if (!s) return FALSE;
      s->cx = 0;
      s->cy = 0;
      for (const auto& b : t->buttons) {
        if (Hidden(b)) continue;
        // Buttons behind the overflow button count too, so the result is the width that would show
        // the whole row, without indent and end margin.
        s->cx += b.rect.right - b.rect.left;
        s->cy = std::max<LONG>(s->cy, b.rect.bottom - b.rect.top);
      }
      return TRUE;
    }
    case TB_HITTEST: {
      if (!lp) return -1;
      const int i = HitTest(t, *reinterpret_cast<const POINT*>(lp));
      if (i < 0) return -1;
      // A separator answers with a negative number derived from its index: index 2 gives -3.
      return Separator(t->buttons[static_cast<std::size_t>(i)]) ? -i - 1 : i;
    }
    case TB_GETHOTITEM:
      return -1;
    case TB_AUTOSIZE:
      AutoSize(h, t);
      return 0;
    case TB_SETPARENT: {
      HWND old = NotifyTarget(h, t);
      // A null handle makes NotifyTarget fall back to the parent.
      t->notify = reinterpret_cast<HWND>(wp);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(t->tips);
    case TB_SETTOOLTIPS:
      t->tips = reinterpret_cast<HWND>(wp);
      return 0;
    case WM_NOTIFY: {
      // The tooltip asks the toolbar for texts; the toolbar's owner answers them.
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      // Passes on requests from the toolbar's own tooltip and ignores other senders. MenuText
      // relies on this path for buttons without text.
      if (hdr && hdr->hwndFrom == t->tips && t->tips)
        if (HWND to = NotifyTarget(h, t)) return SendMessageW(to, WM_NOTIFY, wp, lp);
      return 0;
    }
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wp);
      Layout(h, t);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would just flicker.
      return 1;
    case WM_PAINT:
      Paint(h, t);
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click; treating it as a press makes both
    // clicks count.
    case WM_LBUTTONDBLCLK:
      // The tooltip is told first, because ButtonDown may run a menu and the toolbar may be gone
      // when it returns.
      Relay(t, h, msg, wp, lp);
      ButtonDown(h, t, PointOf(lp));
      return 0;
    case WM_MOUSEMOVE:
      Relay(t, h, msg, wp, lp);
      if (t->pressed >= 0 && static_cast<std::size_t>(t->pressed) < t->buttons.size()) {
        auto& b = t->buttons[static_cast<std::size_t>(t->pressed)];
        const POINT p = PointOf(lp);
        const bool in = PtInRect(&b.rect, p) != 0;
        // Lets the held button rise when the pointer slides off and sink when it comes back.
        // ButtonUp tests the position again for itself.
        if (in != t->pressed_in) {
          t->pressed_in = in;
          b.b.fsState =
              static_cast<BYTE>(in ? b.b.fsState | TBSTATE_PRESSED : b.b.fsState & ~TBSTATE_PRESSED);
          InvalidateRect(h, nullptr, TRUE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      Relay(t, h, msg, wp, lp);
      ButtonUp(h, t, PointOf(lp));
      return 0;
    case WM_GETDLGCODE:
      // Reached by Tab, the arrows move between its buttons.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
      t->focused = true;
      // The place from the last focus is kept if it can still be reached; otherwise the first
      // reachable one is taken, or -1 when there is none.
      if (t->hot < 0 || !KeyReachable(t, static_cast<std::size_t>(t->hot))) t->hot = NextReachable(t, -1, 1);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      t->focused = false;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
      if (!t->focused) return DefWindowProcW(h, msg, wp, lp);
      if (wp == VK_LEFT || wp == VK_UP || wp == VK_RIGHT || wp == VK_DOWN || wp == VK_HOME || wp == VK_END) {
        const bool back = wp == VK_LEFT || wp == VK_UP;
        // Home starts before the first place and End after the last. With three buttons End starts
        // from 4, so it tries 3, the overflow button, and then the buttons from the right.
        const int next = wp == VK_HOME ? NextReachable(t, -1, 1)
                         : wp == VK_END ? NextReachable(t, static_cast<int>(t->buttons.size()) + 1, -1)
                                        : NextReachable(t, t->hot, back ? -1 : 1);
        if (next >= 0 && next != t->hot) {
          t->hot = next;
          InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
      }
      if (wp == VK_SPACE || wp == VK_RETURN) {
        PressHot(h, t);
        return 0;
      }
      return DefWindowProcW(h, msg, wp, lp);
    case WM_MOUSELEAVE:
      // The mouse left the toolbar (for another window, or off the program's windows): its tip goes.
      Relay(t, h, msg, wp, lp);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture during a press, so the press is dropped without a command.
      // After a normal release pressed is already -1 and nothing happens.
      if (t->pressed >= 0 && reinterpret_cast<HWND>(lp) != h) {
        if (static_cast<std::size_t>(t->pressed) < t->buttons.size())
          t->buttons[static_cast<std::size_t>(t->pressed)].b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
        t->pressed = -1;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE:
      // Which buttons fit depends on the width, so each new size is laid out afresh.
      Layout(h, t);
      return 0;
    case TB_SETENDMARGIN:
      t->end_margin = std::max(0, static_cast<int>(wp));
      Layout(h, t);
      return 0;
    case TB_KEEPBUTTON:
      if (Button* b = ById(t, wp)) {
        b->keep = lp != 0;
        Layout(h, t);
        return TRUE;
      }
      return FALSE;
    case TB_ISOVERFLOWED: {
      const int index = IndexOf(t, static_cast<int>(wp));
      return index >= 0 && Overflowed(t, static_cast<std::size_t>(index)) ? TRUE : FALSE;
    }
    case TB_GETOVERFLOWRECT:
      // Fit clears the rectangle on each layout, so without overflow the caller gets an empty one
      // along with FALSE.
      if (lp) *reinterpret_cast<RECT*>(lp) = t->chevron;
      return t->overflow ? TRUE : FALSE;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// CS_DBLCLKS makes Windows send the double-click message that Proc handles as a second press.
const ClassRegistrar registrar(ICC_BAR_CLASSES, TOOLBARCLASSNAMEW, Proc, CS_DBLCLKS);

}  // namespace toolbar_control
}  // namespace
}  // namespace platform::comctl::views
