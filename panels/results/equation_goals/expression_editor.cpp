/*
 * Builds a small child dialog around a rich edit and routes what happens in it. A text change
 * arrives in OnCommand as EN_CHANGE and goes on to OnTextChanged, which formats the text again,
 * records a snapshot for Undo and then runs the connected slots. Code that sets text itself steps
 * out of that path: ShowHint mutes the notification, Undo sets suppressed_ so that nothing is
 * recorded. The subclassed edit handles double-clicks, focus and its menu, and reaches the dialog
 * through its owner pointer, while ScanDoubleClick works on a plain string and needs no window.
 * Create has to succeed before text can be inserted or shown.
 */
#include "panels/results/equation_goals/expression_editor.h"

#include <algorithm>
#include <chrono>

#include "common/services/product_settings.h"
#include "controls/flex_grid.h"
#include "panels/host/hooks.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "panels/results/equation_goals/eqgoal_tokens.h"

namespace equation_goal_panel {

namespace {

constexpr COLORREF kHintColor = RGB(192, 192, 192), kMarkerColor = RGB(255, 0, 0);

// Sizes are in dialog units and matter only until Relayout places the header and the edit in
// pixels. The static control with id -1 is there to be measured and read by OnInitDialog, which
// then hides it.
platform::resources::DialogTemplate EditorTemplate() {
  platform::resources::DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
  t.exstyle = WS_EX_CONTROLPARENT;
  t.font_face = L"MS Shell Dlg";
  t.font_size = 8;
  t.cx = 300;
  t.cy = 60;
  platform::resources::ControlTemplate placeholder;
  placeholder.id = -1;
  placeholder.cls = L"Static";
  placeholder.text = L"Expression";
  placeholder.cx = 300;
  placeholder.cy = 12;
  placeholder.style = WS_CHILD | WS_VISIBLE;
  platform::resources::ControlTemplate edit;
  edit.id = kEditorEdit;
  // Windows makes no control of a class that is not registered, so the rich edit library has to be
  // loaded before the dialog is created, or creation fails.
  edit.cls = RICHEDIT_CLASSW;
  edit.y = 12;
  edit.cx = 300;
  edit.cy = 48;
  edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  t.controls = {placeholder, edit};
  return t;
}

// Gives a zero character for a position outside the text, so the scanners can look one or more
// characters past the end without a range check of their own.
wchar_t At(const std::wstring& t, int i) { return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i)] : L'\0'; }

// Compares just the three letters that start at k. A text that ends in "si" gives no match,
// because At supplies a zero for the missing letter.
bool IsFunctionAt(const std::wstring& t, int k) {
  for (const wchar_t* f : {L"sin", L"cos", L"log", L"exp", L"tan"})
    if (At(t, k) == f[0] && At(t, k + 1) == f[1] && At(t, k + 2) == f[2]) return true;
  return false;
}

}  // namespace

DoubleClickResult ScanDoubleClick(const std::wstring& t, int s) {
  DoubleClickResult r;
  const int n = static_cast<int>(t.size());
  // With the selection at 0 nothing is widened. At s == n the text is still scanned, At then gives
  // zero and the loops ahead do not run.
  if (s <= 0 || s > n) return r;
  // A reference: the closing brace ahead, then its opening brace behind.
  int p = -1;
  if (At(t, s) == L'}') {
    p = s;
  } else {
    // A parenthesis or a new opening brace met before the closing one means that s is outside a
    // reference, so p stays -1 and the call is tried below.
    for (int k = s + 1; k < n; ++k) {
      const wchar_t c = t[static_cast<std::size_t>(k)];
      if (c == L'{' || c == L'(' || c == L')') break;
      if (c == L'}') {
        p = k;
        break;
      }
    }
  }
  if (p >= 0) {
    const int e = p + 1;
    int a = -1;
    if (At(t, s) == L'{') {
      a = s;
    } else if (At(t, e) != L'}' && At(t, e) != L'(' && At(t, e) != L')') {
      // Walking back stops at the nearest opening brace. For "{Goal 1}+2" and s = 3 the closing
      // brace is at 7 and the opening one at 0, so [0, 8) is selected and the name is "Goal 1".
      for (int k = s - 1; k >= 0; --k)
        if (t[static_cast<std::size_t>(k)] == L'{') {
          a = k;
          break;
        }
    }
    if (a >= 0) {
      r.selected = r.reference = true;
      r.begin = a;
      r.end = e;
      // The name: after the token's first colon up to the closing brace; a token without a colon
      // inside it names all it holds.
      const auto colon = t.find(L':', static_cast<std::size_t>(a + 1));
      // c is the position just before the name. In "{Box:D1:5}" the colon is at 4 and e is 10, so
      // the length is 10 - 4 - 2 = 4 and the name is "D1:5". In "{a}+{b:c}" with s = 1 the first
      // colon lies beyond the token, so c falls back to the opening brace and the name is "a".
      const int c = colon == std::wstring::npos || static_cast<int>(colon) >= e - 1 ? a : static_cast<int>(colon);
      const int length = std::max(0, e - c - 2);
      r.name = t.substr(static_cast<std::size_t>(c + 1), static_cast<std::size_t>(length));
      return r;
    }
  }
  // A call of sin, cos, log, exp or tan: the closing parenthesis ahead, the function behind.
  int q = -1;
  if (At(t, s) == L')') {
    q = s;
  } else {
    for (int k = s + 1; k < n; ++k) {
      const wchar_t c = t[static_cast<std::size_t>(k)];
      if (c == L'{' || c == L'}') return r;
      if (c == L')') {
        q = k;
        break;
      }
    }
  }
  if (q < 0) return r;
  const int e = q + 1;
  // Starts at s itself, so a selection that begins on the function's first letter counts too. In
  // "1+sin(2)" with s = 2 the closing parenthesis is at 7 and the match at 2, which gives [2, 8).
  for (int k = s; k >= 0; --k) {
    if (IsFunctionAt(t, k)) {
      r.selected = true;
      r.begin = k;
      r.end = e;
      return r;
    }
    if (k == 0 || At(t, e) == L'{' || At(t, e) == L'}') break;
  }
  return r;
}

CExpressionEditorWnd::CExpressionEditorWnd() : headerHeight_(services::ScaleForDpi(24)) { edit_.owner = this; }

// The delayed caret call is cancelled first, as it captures this. Slots and the owner pointer go
// before DestroyWindow, so messages sent while the window is torn down reach neither a listener
// nor this half-destroyed object.
CExpressionEditorWnd::~CExpressionEditorWnd() {
  caret_.cancel();
  keyboard_.reset();
  changed_.disconnect_all_slots();
  reference_.disconnect_all_slots();
  edit_.owner = nullptr;
  if (m_hWnd) DestroyWindow();
}

bool CExpressionEditorWnd::Create(mfc::CWnd* parent) {
  if (!CreateIndirect(EditorTemplate(), parent) || !m_hWnd) return false;
  // The old registration is dropped in a step of its own: a single reset would evaluate its
  // argument first and have both registrations alive for a moment.
  keyboard_.reset();
  keyboard_.reset(tabrix::RegisterKeyboardInputWindow(edit_.m_hWnd));
  ShowWindow(SW_SHOW);
  return true;
}

BOOL CExpressionEditorWnd::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  // Subclassing brings the edit's messages to CCustomEdit::WindowProc and sets edit_.m_hWnd, which
  // the other methods test before they touch the control.
  if (HWND edit = ::GetDlgItem(m_hWnd, kEditorEdit)) edit_.SubclassWindow(edit);
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  if (!edit_.m_hWnd) return TRUE;
  edit_.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  // A rich edit sends EN_CHANGE only when its mask asks for it. The mask without that bit is kept,
  // since ShowHint returns to it to set text silently.
  eventMask_ = static_cast<DWORD>(edit_.SendMessage(EM_GETEVENTMASK, 0, 0));
  edit_.SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(eventMask_ | ENM_CHANGE));
  edit_.SendMessage(WM_SETFONT, static_cast<WPARAM>(SendMessage(WM_GETFONT, 0, 0)), TRUE);
  defaultFormat_ = CHARFORMATW{};
  defaultFormat_.dwMask = CFM_COLOR;
  edit_.SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&defaultFormat_));
  defaultFormat_.dwMask = CFM_COLOR;
  if (HWND placeholder = ::GetDlgItem(m_hWnd, -1)) {
    hasPlaceholder_ = true;
    ::GetWindowRect(placeholder, &placeholder_);
    wchar_t caption[256] = {};
    ::GetWindowTextW(placeholder, caption, 256);
    placeholderCaption_ = caption;
    ::ShowWindow(placeholder, SW_HIDE);
    if (header_.Create(this) && header_.grid) {
      auto& g = *header_.grid;
      g.Show(SW_SHOW);
      // The rectangle is in screen coordinates, so only its width and height are used here.
      g.Move(0, 0, placeholder_.right - placeholder_.left, placeholder_.bottom - placeholder_.top);
      g.SetCols(1);
      g.SetRows(1);
      g.SetFixedRows(1);
      g.SetExtendLastCol(true);
      g.SetTextMatrix(0, 0, placeholderCaption_.c_str());
    }
  }
  return TRUE;
}

BOOL CExpressionEditorWnd::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == kEditorEdit && HIWORD(wp) == EN_CHANGE) {
    OnTextChanged();
    return TRUE;
  }
  return mfc::CDialog::OnCommand(wp, lp);
}

// The header keeps its fixed height and the edit takes the rest: with a client height of 100 and a
// header of 24 the edit starts at 24 and is 76 high.
void CExpressionEditorWnd::Relayout(bool) {
  if (!m_hWnd || !header_.grid || !header_.grid->GetHwnd() || !edit_.m_hWnd) return;
  RECT c{};
  GetClientRect(&c);
  header_.grid->Move(c.left, c.top, c.right - c.left, headerHeight_);
  edit_.MoveWindow(c.left, c.top + headerHeight_, c.right - c.left, c.bottom - c.top - headerHeight_, TRUE);
  edit_.Invalidate();
}

// Returns whatever the control shows, which is the hint's wording while the hint is up. A caller
// that wants the expression has to ask IsHintShown first.
std::wstring CExpressionEditorWnd::GetText() const {
  if (!edit_.m_hWnd) return {};
  const int n = ::GetWindowTextLengthW(edit_.m_hWnd);
  // The additional element takes the terminator that GetWindowTextW writes, and the resize below
  // drops it.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(edit_.m_hWnd, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// With useDefault the colour argument is ignored and the format read in OnInitDialog is sent
// instead.
void CExpressionEditorWnd::SetFormatAll(COLORREF color, bool useDefault) {
  CHARFORMATW format = defaultFormat_;
  if (!useDefault) {
    format = CHARFORMATW{};
    format.dwMask = CFM_COLOR;
    // CFE_AUTOCOLOR in dwEffects would override crTextColor, so the effects stay zero.
    format.dwEffects = 0;
    format.crTextColor = color;
  }
  edit_.SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void CExpressionEditorWnd::ShowHint(bool show) {
  if (!edit_.m_hWnd) return;
  if (show) {
    if (!GetText().empty()) return;
    // Without ENM_CHANGE the hint does not reach OnTextChanged, which would take it for an edit,
    // put it into the history and signal it.
    edit_.SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(eventMask_));
    ::SetWindowTextW(edit_.m_hWnd, Text(41255).c_str());
    hintShown_ = true;
    SetFormatAll(kHintColor, false);
    edit_.SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(eventMask_ | ENM_CHANGE));
    return;
  }
  if (!hintShown_) return;
  // Cleared before the text is, so a slot run by the change no longer sees a hint.
  hintShown_ = false;
  ::SetWindowTextW(edit_.m_hWnd, L"");
  SetFormatAll(0, true);
}

void CExpressionEditorWnd::InsertText(const std::wstring& text) {
  if (!edit_.m_hWnd) return;
  // The hint has to go first, or the new text would be inserted into its wording.
  if (hintShown_) ShowHint(false);
  if (!text.empty()) edit_.SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  CHARRANGE range{};
  edit_.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  const int length = ::GetWindowTextLengthW(edit_.m_hWnd);
  const int end = static_cast<int>(range.cpMax);
  if (end > 0 && end <= length) {
    const bool call = text.size() >= 2 && text.compare(text.size() - 2, 2, L"()") == 0;
    // After "sin()" inserted at the start, end is 5 and the caret goes to 4, between the
    // parentheses. After other text it stays behind the insertion.
    const int pos = call ? end - 1 : end;
    // After the current message: the caller's own focus handling must not undo it. The call
    // belongs to this editor and is taken back when the editor goes.
    caret_.request([this, pos] { PlaceCaret(pos); }, std::chrono::milliseconds(1));
  }
}

void CExpressionEditorWnd::PlaceCaret(int pos) {
  if (!edit_.m_hWnd) return;
  const int length = ::GetWindowTextLengthW(edit_.m_hWnd);
  // The call comes later than the request, and the text may have become shorter meanwhile.
  pos = std::clamp(pos, 0, length);
  ::SetFocus(edit_.m_hWnd);
  edit_.SendMessage(EM_SETSEL, static_cast<WPARAM>(pos), pos);
}

void CExpressionEditorWnd::OnTextChanged() {
  // Formatting the markers moves the selection, so it is saved here and put back before the caret
  // is recorded.
  CHARRANGE kept{};
  edit_.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  // Resets the whole text first, since a marker that has just been edited is no longer found by
  // the search below and would keep its old format.
  SetFormatAll(0, true);
  const std::wstring marker = WrapInBraces(Text(41334));
  const std::wstring text = GetText();
  for (auto at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at + marker.size())) {
    CHARRANGE r{static_cast<LONG>(at), static_cast<LONG>(at + marker.size())};
    edit_.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    CHARFORMATW red{};
    red.dwMask = CFM_COLOR;
    red.crTextColor = kMarkerColor;
    edit_.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&red));
  }
  edit_.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  if (!suppressed_) {
    CHARRANGE now{};
    edit_.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&now));
    // The snapshot holds the state after the change, so the last entry is the text now shown.
    history_.push_back({GetText(), static_cast<int>(now.cpMin)});
  }
  // Outside the check above: a change made by Undo is not recorded but is still reported.
  changed_();
}

// The format can be read only for a selection, so one character is selected for a moment and the
// former selection restored. Without a window the result is 0, the same value as black.
COLORREF CExpressionEditorWnd::ColorAt(int pos) {
  if (!edit_.m_hWnd) return 0;
  CHARRANGE kept{};
  edit_.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  CHARRANGE r{pos, pos + 1};
  edit_.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
  CHARFORMATW format{};
  format.dwMask = CFM_COLOR;
  edit_.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  edit_.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  return format.crTextColor;
}

// Makes the present text the one Undo ends at. It belongs after a text is loaded, so that loading
// it is not itself a step to undo.
void CExpressionEditorWnd::ResetUndo() {
  history_.clear();
  baseText_ = GetText();
}

// Drops the current state and shows the one before it. With base "a" and history "ab", "abc", the
// first call shows "ab" and the second, its history now empty, shows "a".
void CExpressionEditorWnd::Undo() {
  if (history_.empty() || !edit_.m_hWnd) return;
  const bool was = suppressed_;
  suppressed_ = true;
  history_.pop_back();
  if (!history_.empty()) {
    // A copy, because setting the text can run slots, and one that calls ResetUndo would empty the
    // history under a reference.
    const Snapshot s = history_.back();
    ::SetWindowTextW(edit_.m_hWnd, s.text.c_str());
    edit_.SendMessage(EM_SETSEL, static_cast<WPARAM>(s.caret), s.caret);
  } else {
    // The base text has no caret stored with it, so the present selection is carried over.
    CHARRANGE kept{};
    edit_.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    ::SetWindowTextW(edit_.m_hWnd, baseText_.c_str());
    edit_.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  }
  suppressed_ = was;
}

boost::signals2::connection CExpressionEditorWnd::ConnectChanged(const std::function<void()>& slot) {
  return changed_.connect(slot);
}
boost::signals2::connection CExpressionEditorWnd::ConnectReferenceActivated(
    const std::function<void(const CZNQString&)>& slot) {
  return reference_.connect(slot);
}
void CExpressionEditorWnd::FireReferenceActivated(const std::wstring& text) { reference_(CZNQString(text)); }

LRESULT CExpressionEditorWnd::CCustomEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDBLCLK: {
      // The control goes first: it selects the word under the mouse, and OnLButtonDblClk starts
      // its scan from that selection.
      const LRESULT result = mfc::CRichEditCtrl::WindowProc(msg, wp, lp);
      OnLButtonDblClk();
      return result;
    }
    case WM_SETFOCUS: {
      const LRESULT result = mfc::CRichEditCtrl::WindowProc(msg, wp, lp);
      if (owner) owner->OnEditSetFocus();
      return result;
    }
    case WM_CONTEXTMENU:
      // The position is in screen coordinates, as TrackPopupMenu expects, and is read as signed
      // because monitors left of or above the primary one have negative coordinates.
      OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    default:
      return mfc::CRichEditCtrl::WindowProc(msg, wp, lp);
  }
}

void CExpressionEditorWnd::CCustomEdit::OnLButtonDblClk() {
  const int n = ::GetWindowTextLengthW(m_hWnd);
  std::wstring t(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(m_hWnd, t.data(), n + 1);
  t.resize(static_cast<std::size_t>(n));
  CHARRANGE sel{};
  SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  const DoubleClickResult r = ScanDoubleClick(t, static_cast<int>(sel.cpMin));
  // When no reference or call is found, the control's own word selection stays.
  if (!r.selected) return;
  CHARRANGE range{r.begin, r.end};
  SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  if (r.reference && owner) owner->FireReferenceActivated(r.name);
}

void CExpressionEditorWnd::CCustomEdit::OnContextMenu(POINT at) {
  ::SetFocus(m_hWnd);
  const bool hasText = ::GetWindowTextLengthW(m_hWnd) > 0;
  CHARRANGE sel{};
  SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  const bool hasSelection = sel.cpMax > sel.cpMin;
  const bool canUndo = SendMessage(EM_CANUNDO, 0, 0) != 0;
  const bool canPaste = ::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT);
  HMENU menu = ::CreatePopupMenu();
  auto item = [&](UINT id, int text, bool enabled) {
    ::AppendMenuW(menu, MF_STRING | (enabled ? 0u : MF_GRAYED), id, Text(text).c_str());
  };
  // Where a command is a plain message, its item id is that message, so the switch below can send
  // it on unchanged. 1 and 2 are the two commands that first select everything.
  item(EM_UNDO, 41329, canUndo);
  item(1, 41328, hasText);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  item(WM_CUT, 41330, hasSelection);
  item(WM_COPY, 5044, hasSelection);
  item(WM_PASTE, 41331, canPaste);
  item(WM_CLEAR, 184, hasSelection);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  item(2, 7054, hasText);
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  switch (chosen) {
    case EM_UNDO:
      // This is the control's own undo, apart from history_: its result comes back through
      // OnTextChanged and is recorded as one more change.
      SendMessage(EM_UNDO, 0, 0);
      break;
    case 1:
      SendMessage(EM_SETSEL, 0, -1);
      SendMessage(WM_CLEAR, 0, 0);
      break;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      SendMessage(chosen, 0, 0);
      break;
    case 2:
      SendMessage(EM_SETSEL, 0, -1);
      break;
    // TrackPopupMenu returns 0 when the menu is dismissed without a choice, and that ends here.
    default:
      break;
  }
}

}  // namespace equation_goal_panel
