// The windows the interactive driver shows a person: message boxes, and our own file, colour and
// folder choosers, each a dialog made from a template built here and run modally; popup menus
// go to the drawing layer's menu window.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/base/text.h"
#include "platform/winapi/internal/driver.h"
#include "platform/winapi/modal.h"

namespace platform::winapi::internal {

namespace {

namespace res = platform::resources;
namespace fs = std::filesystem;

// Class styles the templates use (the control library's values).
constexpr DWORD kStaticLeft = 0x0, kPush = 0x0, kDefPush = 0x1, kEditAuto = 0x80, kListNotify = 0x1;
constexpr UINT kListAdd = 0x0180, kListReset = 0x0184, kListGetCurSel = 0x0188, kListGetText = 0x0189,
               kListGetTextLen = 0x018A;
constexpr WORD kListDoubleClick = 2, kListSelChange = 1;
constexpr DWORD kDropList = 0x3;  // a combo box's drop-down list style
constexpr UINT kComboAdd = 0x0143, kComboGetCurSel = 0x0147, kComboReset = 0x014B, kComboSetCurSel = 0x014E;
constexpr WORD kComboSelChange = 1;

// Null until SetMenuPresenter is called; InteractiveMenu then gives no answer.
MenuPresenter g_presenter = nullptr;

// Positions and sizes are in dialog units. The child and visible styles are added here, so callers
// pass only what is particular to the control.
res::ControlTemplate Control(int id, const wchar_t* cls, std::wstring text, int x, int y, int cx, int cy,
                             DWORD style) {
  res::ControlTemplate c;
  c.id = id;
  c.cls = cls;
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.style = WS_CHILD | WS_VISIBLE | style;
  return c;
}

res::DialogTemplate Frame(std::wstring caption, int cx, int cy) {
  res::DialogTemplate t;
  t.caption = std::move(caption);
  // DS_SETFONT belongs with the face and size set below: it marks the template as carrying a font.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_VISIBLE;
  t.font_face = L"MS Shell Dlg";
  t.font_size = 8;
  t.cx = cx;
  t.cy = cy;
  return t;
}

// Runs a template dialog modally (the owner disabled meanwhile) and gives EndDialog's result.
INT_PTR RunModal(const res::DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM lp) {
  // A stale owner handle is treated as no owner, so the dialog still appears.
  if (owner && !IsWindow(owner)) owner = nullptr;
  HWND dlg = CreateDialogFromTemplate(nullptr, t, owner, proc, lp);
  // The choosers accept nothing but IDOK, and the message box falls back to a default for results
  // of 0 or less, so -1 reads as no answer in both.
  if (!dlg) return -1;
  // Remembered so that an owner disabled before the call, say by an outer modal dialog, is not
  // enabled at the end.
  const bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  SetActiveWindow(dlg);
  MSG m;
  while (IsWindow(dlg) && !DialogEnded(dlg)) {
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      // The WM_QUIT has been taken from the queue here, so it is posted again with its exit code
      // for the outer message loop, which would otherwise keep running.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // The dialog gets first refusal, which is what makes Tab, Enter and Escape work. The message
    // is translated and dispatched only if it was not consumed.
    if (!IsWindow(dlg) || !IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // IDCANCEL stands unless DialogEnded replaces it, so a dialog that was cut short counts as
  // cancelled.
  INT_PTR result = IDCANCEL;
  DialogEnded(dlg, &result);
  // The owner is enabled before the dialog is destroyed, so that it can take input again by the
  // time activation goes back to it.
  if (owner_was_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner_was_enabled && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

std::wstring TextOf(HWND h) {
  // One character more than the length, for the terminator GetWindowTextW writes; the resize then
  // cuts the string to the count really copied.
  std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
  return s;
}

// ---- Message boxes ----

struct BoxButtons {
  // Command id and label, in order from left to right; the first one is also the fallback answer
  // in RunMessageBoxWindow.
  std::vector<std::pair<int, const wchar_t*>> buttons;
  int escape;  // what Escape and the close box answer
};

// The low four bits of the style choose the set, and unlisted values get a lone OK. An escape of 0
// means that the user has to press one of the buttons, as with Yes and No.
BoxButtons ButtonsOf(UINT style) {
  switch (style & 0xF) {
    case 1: return {{{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}}, IDCANCEL};
    case 2: return {{{IDABORT, L"&Abort"}, {IDRETRY, L"&Retry"}, {IDIGNORE, L"&Ignore"}}, 0};
    case 3: return {{{IDYES, L"&Yes"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}}, IDCANCEL};
    case 4: return {{{IDYES, L"&Yes"}, {IDNO, L"&No"}}, 0};
    case 5: return {{{IDRETRY, L"&Retry"}, {IDCANCEL, L"Cancel"}}, IDCANCEL};
    default: return {{{IDOK, L"OK"}}, IDOK};
  }
}

// The system icon a box's style asks for (its number), 0 for none.
std::uintptr_t IconOf(UINT style) {
  switch (style & 0xF0) {
    case 0x10: return 32513;  // error
    case 0x20: return 32514;  // question
    case 0x30: return 32515;  // warning
    case 0x40: return 32516;  // information
    default: return 0;
  }
}

constexpr int kBoxIcon = 0x14;  // the icon's control id
constexpr int kIconRoom = 42;   // pixels the icon takes left of the text

INT_PTR CALLBACK BoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // lParam holds two values: the escape answer in the low 16 bits and the icon number above.
    // IDCANCEL with the question icon arrives as 0x7F020002.
    SetWindowLongPtrW(h, DWLP_USER, lp & 0xFFFF);
    // The sign of the message's kind at the left; the text moves right beside it.
    if (const std::uintptr_t icon = static_cast<std::uintptr_t>(lp) >> 16) {
      HWND sign = CreateWindowExW(0, L"Static", MAKEINTRESOURCEW(icon), WS_CHILD | WS_VISIBLE | 0x3 /* an icon */,
                                  12, 12, 32, 32, h, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kBoxIcon)),
                                  nullptr, nullptr);
      (void)sign;
      // 0xFFFF is the id RunMessageBoxWindow gives the text control.
      if (HWND text = GetDlgItem(h, 0xFFFF)) {
        RECT r;
        GetWindowRect(text, &r);
        // GetWindowRect answers in screen coordinates while MoveWindow wants the dialog's client
        // ones; the rectangle is mapped as two points.
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
        // The text gives up 42 pixels to the icon and gets 21 back from the widened dialog: 300
        // wide becomes 258 + 21 = 279.
        MoveWindow(text, r.left + kIconRoom, std::max<LONG>(r.top, 14), std::max<LONG>(0, r.right - r.left - kIconRoom) + kIconRoom / 2,
                   r.bottom - r.top, TRUE);
      }
    }
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int escape = static_cast<int>(GetWindowLongPtrW(h, DWLP_USER));
    int id = LOWORD(wp);
    // Escape and the close box arrive as IDCANCEL and are turned into the box's own escape answer,
    // so a lone OK box answers IDOK.
    if (id == IDCANCEL) {
      if (!escape) return TRUE;  // no way out but a button
      id = escape;
    }
    // Ends the box only for an id that has a control in it or is the escape answer.
    if (GetDlgItem(h, id) || id == escape) EndDialog(h, id);
    return TRUE;
  }
  return FALSE;
}

int RunMessageBoxWindow(const platform::MessageBoxRequest& r) {
  const BoxButtons b = ButtonsOf(r.style);
  // The size from the text: lines of up to 60 characters, 4 dialog units a character.
  std::size_t longest = 0, lines = 0;
  // The comparison includes the end of the text, so an empty text counts as one line and "a"
  // followed by a newline as two.
  for (std::size_t start = 0; start <= r.text.size();) {
    std::size_t end = r.text.find(L'\n', start);
    if (end == std::wstring::npos) end = r.text.size();
    const std::size_t len = end - start;
    longest = std::max(longest, std::min<std::size_t>(len, 60));
    // Rounds up for wrapping: 130 characters take (130 + 59) / 60 = 3 lines, and an empty line
    // still takes one.
    lines += std::max<std::size_t>(1, (len + 59) / 60);
    start = end + 1;
  }
  const int buttons_w = static_cast<int>(b.buttons.size()) * 54;
  // Wide enough for the text and never narrower than the buttons. Twenty characters with OK and
  // Cancel give 104 from the text, raised to 108 + 14 = 122. Three buttons need 176, so the lower
  // bound stays under 280, as std::clamp requires.
  const int cx = std::clamp(static_cast<int>(longest) * 4 + 24, std::max(120, buttons_w + 14), 280);
  const int text_h = static_cast<int>(std::min<std::size_t>(lines, 30)) * 9;
  auto t = Frame(r.caption.empty() ? L"Error" : r.caption, cx, text_h + 44);
  t.controls.push_back(Control(0xFFFF, L"Static", r.text, 10, 10, cx - 20, text_h, kStaticLeft));
  const int which = (r.style & MB_DEFBUTTON3) ? 2 : (r.style & MB_DEFBUTTON2) ? 1 : 0;
  // Each button is 50 wide in a step of 54, and the row ends 7 units from the right edge. With a
  // width of 122 and two buttons they start at 11 and 65, and the last ends at 115.
  int x = cx - 7 - buttons_w + 4;
  for (std::size_t i = 0; i < b.buttons.size(); ++i, x += 54)
    t.controls.push_back(Control(b.buttons[i].first, L"Button", b.buttons[i].second, x, text_h + 20, 50, 14,
                                 WS_TABSTOP | (static_cast<int>(i) == which ? kDefPush : kPush)));
  const std::uintptr_t icon = IconOf(r.style);
  if (icon) {
    // Room for the sign beside the text, and below it for the buttons.
    t.cx += 24;
    t.cy = std::max(t.cy, 52);
    for (auto& c : t.controls)
      if (c.cls == L"Button") {
        // The same 24 units the dialog grew by keep the buttons at the right edge. Below a single
        // line of text they would sit at 29 and are lowered to 30 to clear the icon.
        c.x += 24;
        c.y = std::max(c.y, 30);
      }
  }
  // Packed the way BoxProc unpacks it at WM_INITDIALOG.
  const INT_PTR result = RunModal(t, r.owner, &BoxProc, static_cast<LPARAM>(b.escape) | static_cast<LPARAM>(icon << 16));
  // If the dialog could not be created the caller still gets an answer: the escape one, or else
  // the first button, such as IDABORT.
  return result > 0 ? static_cast<int>(result) : (b.escape ? b.escape : b.buttons.front().first);
}

// ---- Choosers ----

enum : int {
  kPathEdit = 100,
  kList = 101,
  // The three colour ids must stay consecutive, since InteractiveColor makes its edit fields with
  // kRed + i.
  kRed = 102,
  kGreen = 103,
  kBlue = 104,
  kUp = 105,
  kLookIn = 106,
  kTypes = 107,
  // Check boxes use this base plus the id from their FileCheckBox.
  kFirstCheck = 200
};
constexpr DWORD kAutoCheckBox = 0x3;

// Lives on the stack of the function that opens the chooser. The dialog keeps a bare pointer to
// it, which holds because RunModal does not return before the dialog is finished.
struct Browse {
  bool files = false;  // list files too (the file chooser)
  bool save = false;
  fs::path folder;
  // An empty list lets each file through.
  std::vector<std::wstring> patterns;  // of the chosen file type: "*.csv" …
  std::wstring answer;
  std::vector<FileCheckBox> checks;  // shown under the list; read back on OK
  // The file types of the filter (name, patterns) and the chosen one (0-based).
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> types;
  int type = 0;
  // Where to look: the current folder, the folders above it, and the home folder.
  std::vector<fs::path> places;
};

// Rebuilds the combo box and b->places together, since BrowseProc uses the selected position as an
// index into places.
void FillPlaces(HWND dlg, Browse* b) {
  HWND look = GetDlgItem(dlg, kLookIn);
  if (!look) return;
  SendMessageW(look, kComboReset, 0, 0);
  b->places.clear();
  std::vector<fs::path> up;
  for (fs::path p = b->folder; !p.empty(); p = p.parent_path()) {
    up.push_back(p);
    // The parent of a root path is the root itself, so without this the loop would not end.
    if (p == p.parent_path()) break;
  }
  // Collected from the folder upwards and stored reversed: /srv/data gives "/", "/srv",
  // "/srv/data", the current folder last.
  b->places.assign(up.rbegin(), up.rend());
  // Taken before the home folder is appended, so the selection stays on the current folder.
  const std::size_t current = b->places.empty() ? 0 : b->places.size() - 1;
  if (const char* home = std::getenv("HOME"); home && *home && fs::path(home) != b->folder)
    b->places.push_back(fs::path(home));
  // The string behind c_str() is a temporary that lives until SendMessageW has returned.
  for (const auto& p : b->places) SendMessageW(look, kComboAdd, 0, reinterpret_cast<LPARAM>(platform::WidePath(p).c_str()));
  SendMessageW(look, kComboSetCurSel, current, 0);
}

// Compares without regard to case. A pattern with a leading star is tested as a suffix: "*.csv" is
// reduced to ".csv", which fits "Data.CSV".
bool Matches(const std::wstring& name, const std::vector<std::wstring>& patterns) {
  if (patterns.empty()) return true;
  std::wstring lower = name;
  for (auto& c : lower) c = platform::ToLowerChar(c);
  for (std::wstring p : patterns) {
    for (auto& c : p) c = platform::ToLowerChar(c);
    if (p == L"*.*" || p == L"*") return true;
    // The length test must come first: for a name shorter than the suffix the unsigned subtraction
    // below would wrap around.
    if (p.rfind(L"*", 0) == 0 && lower.size() >= p.size() - 1 &&
        lower.compare(lower.size() - (p.size() - 1), p.size() - 1, p.substr(1)) == 0)
      return true;
  }
  return false;
}

void Fill(HWND dlg, Browse* b) {
  HWND list = GetDlgItem(dlg, kList);
  SendMessageW(list, kListReset, 0, 0);
  std::vector<std::wstring> dirs, files;
  std::error_code ec;
  // With the error code variant a folder that cannot be read gives an empty list instead of an
  // exception.
  for (fs::directory_iterator it(b->folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::wstring name = platform::WidePath(it->path().filename());
    if (name.empty() || name[0] == L'.') continue;
    // The slash added to a folder's name is the only mark of its kind in the list; BrowseProc
    // looks for it and strips it again.
    if (it->is_directory(ec))
      dirs.push_back(name + L"/");
    else if (b->files && Matches(name, b->patterns))
      files.push_back(name);
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  for (const auto* group : {&dirs, &files})
    for (const auto& n : *group) SendMessageW(list, kListAdd, 0, reinterpret_cast<LPARAM>(n.c_str()));
  // In the folder chooser the edit field follows the browsing, because its text is the answer on
  // OK.
  if (!b->files) SetDlgItemTextW(dlg, kPathEdit, platform::WidePath(b->folder).c_str());
  FillPlaces(dlg, b);
}

std::wstring Selected(HWND dlg) {
  HWND list = GetDlgItem(dlg, kList);
  const LRESULT sel = SendMessageW(list, kListGetCurSel, 0, 0);
  // No selection is reported as a negative value and becomes an empty string.
  if (sel < 0) return {};
  std::wstring s(static_cast<std::size_t>(SendMessageW(list, kListGetTextLen, static_cast<WPARAM>(sel), 0)) + 1, L'\0');
  s.resize(static_cast<std::size_t>(SendMessageW(list, kListGetText, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(s.data()))));
  return s;
}

INT_PTR CALLBACK BrowseProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer. Messages sent before that fall through to the
  // FALSE below, and the initialisation itself works from lParam.
  auto* b = reinterpret_cast<Browse*>(GetWindowLongPtrW(h, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(h, DWLP_USER, lp);
    auto* init = reinterpret_cast<Browse*>(lp);
    // The folder chooser has no such control, so this part is skipped there.
    if (HWND types = GetDlgItem(h, kTypes)) {
      for (const auto& [name, patterns] : init->types)
        SendMessageW(types, kComboAdd, 0, reinterpret_cast<LPARAM>(name.c_str()));
      SendMessageW(types, kComboSetCurSel, static_cast<WPARAM>(init->type), 0);
    }
    Fill(h, init);
    for (const auto& c : init->checks) CheckDlgButton(h, kFirstCheck + c.id, c.checked ? 1 : 0);
    return TRUE;
  }
  if (msg != WM_COMMAND || !b) return FALSE;
  const int id = LOWORD(wp);
  const WORD code = HIWORD(wp);
  if (id == kLookIn && code == kComboSelChange) {
    const LRESULT sel = SendMessageW(GetDlgItem(h, kLookIn), kComboGetCurSel, 0, 0);
    // Covers both no selection, which is negative, and a position beyond the list.
    if (sel >= 0 && static_cast<std::size_t>(sel) < b->places.size()) {
      b->folder = b->places[static_cast<std::size_t>(sel)];
      Fill(h, b);
    }
    return TRUE;
  }
  if (id == kTypes && code == kComboSelChange) {
    const LRESULT sel = SendMessageW(GetDlgItem(h, kTypes), kComboGetCurSel, 0, 0);
    if (sel >= 0 && static_cast<std::size_t>(sel) < b->types.size()) {
      b->type = static_cast<int>(sel);
      b->patterns = b->types[static_cast<std::size_t>(sel)].second;
      Fill(h, b);
    }
    return TRUE;
  }
  if (id == kList && (code == kListDoubleClick || code == kListSelChange)) {
    const std::wstring name = Selected(h);
    if (name.empty()) return TRUE;
    const bool dir = name.back() == L'/';
    // A single click on a folder only selects it; a double click enters it.
    if (code == kListDoubleClick && dir) {
      b->folder /= platform::PathFromWide(name.substr(0, name.size() - 1));
      Fill(h, b);
    } else if (!dir && b->files) {
      SetDlgItemTextW(h, kPathEdit, name.c_str());
      // A double click on a file puts its name in the edit field and then takes the same path as
      // the OK button, with the same checks.
      if (code == kListDoubleClick) SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return TRUE;
  }
  if (id == kUp && code == BN_CLICKED) {
    if (b->folder.has_parent_path()) b->folder = b->folder.parent_path();
    Fill(h, b);
    return TRUE;
  }
  if (id == IDOK && code == BN_CLICKED) {
    const std::wstring typed = TextOf(GetDlgItem(h, kPathEdit));
    if (b->files) {
      if (typed.empty()) return TRUE;
      // A relative name counts from the folder shown, not from the process's current folder.
      const fs::path p = platform::PathFromWide(typed).is_absolute() ? platform::PathFromWide(typed)
                                                                  : b->folder / platform::PathFromWide(typed);
      std::error_code ec;
      if (fs::is_directory(p, ec)) {  // a folder typed: go there
        b->folder = p;
        SetDlgItemTextW(h, kPathEdit, L"");
        Fill(h, b);
        return TRUE;
      }
      if (!b->save && !fs::exists(p, ec)) return TRUE;  // opening needs an existing file
      b->answer = platform::WidePath(p);
    } else {
      // An emptied edit field means the folder being shown.
      b->answer = typed.empty() ? platform::WidePath(b->folder) : typed;
    }
    // The boxes are read back only here, so a cancelled dialog leaves the stored states as they
    // were.
    for (auto& c : b->checks) c.checked = IsDlgButtonChecked(h, kFirstCheck + c.id) == 1;
    EndDialog(h, IDOK);
    return TRUE;
  }
  if (id == IDCANCEL && code == BN_CLICKED) {
    EndDialog(h, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// Where to look (the current folder and the folders above it) at the top, the folder's content,
// the name, and for files the list of file types; the name edit stays the second control.
res::DialogTemplate BrowseTemplate(const std::wstring& caption, bool files) {
  // Files need 18 more units for the row of file types; the buttons hang from this value, at 166
  // or 148.
  const int bottom = files ? 184 : 166;
  auto t = Frame(caption, 240, bottom + 4);
  // The label must come directly before its edit field, because its mnemonic moves the focus to
  // the next control that can take it.
  t.controls.push_back(Control(0xFFFF, L"Static", files ? L"File &name:" : L"&Folder:", 7, 128, 45, 9, kStaticLeft));
  // InteractiveFile writes the proposed name into controls[1], which relies on this position.
  t.controls.push_back(Control(kPathEdit, L"Edit", L"", 52, 126, 181, 12, WS_TABSTOP | WS_BORDER | kEditAuto));
  t.controls.push_back(Control(kUp, L"Button", L"&Up", 214, 6, 20, 14, WS_TABSTOP | kPush));
  t.controls.push_back(
      Control(kList, L"ListBox", L"", 7, 24, 226, 96, WS_TABSTOP | WS_BORDER | WS_VSCROLL | kListNotify));
  t.controls.push_back(Control(IDOK, L"Button", L"OK", 129, bottom - 18, 50, 14, WS_TABSTOP | kDefPush));
  t.controls.push_back(Control(IDCANCEL, L"Button", L"Cancel", 183, bottom - 18, 50, 14, WS_TABSTOP | kPush));
  t.controls.push_back(Control(0xFFFF, L"Static", L"Look &in:", 7, 9, 45, 9, kStaticLeft));
  // A combo box's height includes its opened list, so 120 is not what the closed control takes up.
  t.controls.push_back(Control(kLookIn, L"ComboBox", L"", 52, 7, 160, 120, WS_TABSTOP | WS_VSCROLL | kDropList));
  if (files) {
    t.controls.push_back(Control(0xFFFF, L"Static", L"Files of &type:", 7, 146, 45, 9, kStaticLeft));
    t.controls.push_back(Control(kTypes, L"ComboBox", L"", 52, 144, 181, 80, WS_TABSTOP | WS_VSCROLL | kDropList));
  }
  return t;
}

// The filter's types: "Text|*.txt|All|*.*|" gives (Text, {*.txt}) and (All, {*.*}).
std::vector<std::pair<std::wstring, std::vector<std::wstring>>> FilterTypes(const std::wstring& filter) {
  std::vector<std::wstring> parts;
  for (std::size_t start = 0; start < filter.size();) {
    std::size_t end = filter.find(L'|', start);
    if (end == std::wstring::npos) end = filter.size();
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> out;
  // Names and patterns go in pairs: a name left over at the end is ignored, and an empty name ends
  // the list.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    std::vector<std::wstring> patterns;
    for (std::size_t start = 0; start < parts[i + 1].size();) {
      std::size_t end = parts[i + 1].find(L';', start);
      if (end == std::wstring::npos) end = parts[i + 1].size();
      // Empty pieces are dropped, so "*.jpg;;*.png" gives two patterns.
      if (end > start) patterns.push_back(parts[i + 1].substr(start, end - start));
      start = end + 1;
    }
    out.emplace_back(parts[i], patterns);
  }
  return out;
}

std::vector<std::wstring> FirstPatterns(const std::wstring& filter, int index) {
  // "Text|*.txt|All|*.*|": pairs of name and patterns; index is 1-based.
  std::vector<std::wstring> parts;
  for (std::size_t start = 0; start < filter.size();) {
    std::size_t end = filter.find(L'|', start);
    if (end == std::wstring::npos) end = filter.size();
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  // Patterns stand at the odd positions: index 2 gives (2 - 1) * 2 + 1 = 3, "*.*" in the example.
  // An index below 1 counts as 1, and one past the end gives no patterns, which lets all files
  // through.
  const std::size_t at = static_cast<std::size_t>(std::max(index, 1) - 1) * 2 + 1;
  std::vector<std::wstring> out;
  if (at >= parts.size()) return out;
  const std::wstring& p = parts[at];
  for (std::size_t start = 0; start <= p.size();) {
    std::size_t end = p.find(L';', start);
    if (end == std::wstring::npos) end = p.size();
    if (end > start) out.push_back(p.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

INT_PTR CALLBACK ColorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // lParam points at the caller's colour, which is read here and written back only on an OK with
    // three valid numbers.
    SetWindowLongPtrW(h, DWLP_USER, lp);
    const auto c = static_cast<COLORREF>(*reinterpret_cast<COLORREF*>(lp));  // 0x00BBGGRR
    // Red is the lowest byte: 0x0000FF80 shows 128, 255 and 0.
    SetDlgItemInt(h, kRed, c & 0xFF, FALSE);
    SetDlgItemInt(h, kGreen, (c >> 8) & 0xFF, FALSE);
    SetDlgItemInt(h, kBlue, (c >> 16) & 0xFF, FALSE);
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return FALSE;
  if (LOWORD(wp) == IDOK) {
    auto* out = reinterpret_cast<COLORREF*>(GetWindowLongPtrW(h, DWLP_USER));
    BOOL ok_r = FALSE, ok_g = FALSE, ok_b = FALSE;
    const UINT r = GetDlgItemInt(h, kRed, &ok_r, FALSE), g = GetDlgItemInt(h, kGreen, &ok_g, FALSE),
               b = GetDlgItemInt(h, kBlue, &ok_b, FALSE);
    if (!ok_r || !ok_g || !ok_b || r > 255 || g > 255 || b > 255) return TRUE;  // not a colour yet
    *out = static_cast<COLORREF>(r | (g << 8) | (b << 16));
    EndDialog(h, IDOK);
    return TRUE;
  }
  if (LOWORD(wp) == IDCANCEL) EndDialog(h, IDCANCEL);
  return TRUE;
}

}  // namespace

int InteractiveMessageBox(const platform::MessageBoxRequest& r) { return RunMessageBoxWindow(r); }

std::optional<UINT> InteractiveMenu(const MenuRequest& r) {
  if (!g_presenter) return std::nullopt;
  return g_presenter(r);
}

std::optional<FileAnswer> InteractiveFile(const FileRequest& r) {
  Browse b;
  b.files = true;
  b.save = r.save;
  std::error_code ec;
  // The error code overload keeps an unavailable current folder from throwing.
  b.folder = r.initial_dir.empty() ? fs::current_path(ec) : platform::PathFromWide(r.initial_dir);
  b.patterns = FirstPatterns(r.filter, r.filter_index);
  b.checks = r.checks;
  b.types = FilterTypes(r.filter);
  // From 1-based to 0-based and into range: with two types, 0 gives 0 and 5 gives 1. The inner max
  // keeps the upper bound at 0 when there are no types.
  b.type = std::clamp(r.filter_index - 1, 0, std::max(0, static_cast<int>(b.types.size()) - 1));
  auto t = BrowseTemplate(r.title.empty() ? (r.save ? L"Save As" : L"Open") : r.title, true);
  // Only the file name is proposed; a folder in r.file is dropped.
  t.controls[1].text = platform::WidePath(platform::PathFromWide(r.file).filename());
  // Check boxes go in rows under the list, the buttons below them.
  const int extra = 14 * static_cast<int>(r.checks.size());
  // Rows of 14 units start at 162. Two boxes stand at 162 and 176, and the OK and Cancel buttons
  // move down 28, from 166 to 194.
  for (std::size_t i = 0; i < r.checks.size(); ++i)
    t.controls.push_back(Control(kFirstCheck + r.checks[i].id, L"Button", r.checks[i].text, 7,
                                 162 + 14 * static_cast<int>(i), 226, 12, WS_TABSTOP | kAutoCheckBox));
  for (auto& c : t.controls)
    if (c.id == IDOK || c.id == IDCANCEL) c.y += extra;
  t.cy += extra;
  // Cancelling, a failed creation and an empty answer look alike to the caller.
  if (RunModal(t, r.owner, &BrowseProc, reinterpret_cast<LPARAM>(&b)) != IDOK || b.answer.empty()) return std::nullopt;
  // A typed name without an extension takes the default one when saving.
  fs::path p = platform::PathFromWide(b.answer);
  // The += joins text without a separator, so "report" with "csv" becomes "report.csv"; a name
  // that has an extension keeps it.
  if (r.save && !r.default_ext.empty() && !p.has_extension()) p += platform::PathFromWide(L"." + r.default_ext);
  // The type goes back 1-based. Without a filter list the caller's own index is returned, but at
  // least 1.
  return FileAnswer{platform::WidePath(p), b.types.empty() ? std::max(r.filter_index, 1) : b.type + 1, b.checks};
}

std::optional<COLORREF> InteractiveColor(const ColorRequest& r) {
  // The dialog edits this copy through a pointer, so it has to outlive RunModal.
  COLORREF c = r.initial;
  auto t = Frame(L"Colour", 150, 80);
  const wchar_t* names[] = {L"&Red:", L"&Green:", L"&Blue:"};
  for (int i = 0; i < 3; ++i) {
    t.controls.push_back(Control(0xFFFF, L"Static", names[i], 7, 9 + i * 16, 40, 9, kStaticLeft));
    t.controls.push_back(Control(kRed + i, L"Edit", L"", 50, 7 + i * 16, 40, 12, WS_TABSTOP | WS_BORDER | kEditAuto));
  }
  t.controls.push_back(Control(IDOK, L"Button", L"OK", 39, 59, 50, 14, WS_TABSTOP | kDefPush));
  t.controls.push_back(Control(IDCANCEL, L"Button", L"Cancel", 93, 59, 50, 14, WS_TABSTOP | kPush));
  if (RunModal(t, r.owner, &ColorProc, reinterpret_cast<LPARAM>(&c)) != IDOK) return std::nullopt;
  return c;
}

std::optional<std::wstring> InteractiveFolder(const FolderRequest& r) {
  Browse b;
  std::error_code ec;
  b.folder = fs::current_path(ec);
  // A start folder that is missing or not a folder is ignored, and browsing begins in the current
  // one.
  if (!r.start.empty() && fs::is_directory(platform::PathFromWide(r.start), ec)) b.folder = platform::PathFromWide(r.start);
  auto t = BrowseTemplate(r.title.empty() ? L"Choose a folder" : r.title, false);
  if (RunModal(t, r.owner, &BrowseProc, reinterpret_cast<LPARAM>(&b)) != IDOK || b.answer.empty()) return std::nullopt;
  return b.answer;
}

}  // namespace platform::winapi::internal

namespace platform::winapi {
// Passing null takes the presenter away again, and InteractiveMenu goes back to giving no answer.
void SetMenuPresenter(MenuPresenter presenter) { internal::g_presenter = presenter; }
}  // namespace platform::winapi
