// The dialog manager: dialogs from templates in dialog units, the dialog procedure and its
// defaults, modal runs through the modal driver, and keyboard navigation.
#include <algorithm>
#include <cwchar>
#include <map>
#include <mutex>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/winapi/internal/driver.h"
#include "platform/winapi/internal/modules.h"
#include "platform/winapi/modal.h"

namespace res = platform::resources;

namespace {

struct DialogState {
  bool ended = false;
  INT_PTR result = 0;
  WORD def_id = IDOK;
};

std::mutex& Mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HWND, DialogState>& States() {
  static auto* s = new std::map<HWND, DialogState>;
  return *s;
}

platform::winapi::ControlFactory& Factory() {
  static auto* f = new platform::winapi::ControlFactory;
  return *f;
}

thread_local DLGPROC t_pending_proc = nullptr;

const wchar_t kDialogClass[] = L"#32770";

bool EnsureClass() {
  static const bool ok = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(15 + 1));  // the button face colour
    wc.lpszClassName = kDialogClass;
    return RegisterClassExW(&wc) != 0;
  }();
  return ok;
}

bool Returns(UINT msg) {
  // Messages whose answer is the dialog procedure's return value itself.
  return msg == WM_INITDIALOG || msg == WM_QUERYDRAGICON || (msg >= WM_CTLCOLOREDIT && msg <= WM_CTLCOLORSTATIC);
}

bool Tabbable(HWND h) {
  const LONG_PTR s = GetWindowLongPtrW(h, GWL_STYLE);
  return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

void Collect(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLongPtrW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if ((GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE) && !(GetWindowLongPtrW(c, GWL_STYLE) & WS_DISABLED))
        Collect(c, out);
    } else if (Tabbable(c)) {
      out.push_back(c);
    }
  }
}

}  // namespace

namespace {

// Control messages the dialog manager sends; the controls themselves live in the common
// controls library.
constexpr UINT kEmSetSel = 0x00B1;
constexpr UINT kBmGetCheck = 0x00F0, kBmSetCheck = 0x00F1;  // the button's messages
constexpr UINT kBmClick = 0x00F5;
constexpr DWORD kSsNoPrefix = 0x0080;
constexpr DWORD kSsTypeMask = 0x001F;
constexpr DWORD kSsIcon = 0x0003;
constexpr DWORD kSsBitmap = 0x000E;

std::wstring Lower(const wchar_t* s) {
  std::wstring out(s);
  for (auto& c : out) c = platform::ToLowerChar(c);
  return out;
}

LRESULT DlgCode(HWND h, WPARAM vk = 0, LPMSG m = nullptr) {
  return SendMessageW(h, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(m));
}

bool Usable(HWND h) {
  const LONG_PTR s = GetWindowLongPtrW(h, GWL_STYLE);
  return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// Moves the focus the way keyboard navigation does: an edit gets its text selected, and an
// unchecked radio button reached with the arrows is clicked.
void FocusControl(HWND dlg, HWND ctl, bool by_arrow) {
  if (!ctl || !IsWindow(ctl)) return;
  const LRESULT code = DlgCode(ctl);
  if (code & DLGC_HASSETSEL) SendMessageW(ctl, kEmSetSel, 0, -1);
  SetFocus(ctl);
  if (by_arrow && (code & DLGC_RADIOBUTTON) && IsWindow(ctl) && SendMessageW(ctl, kBmGetCheck, 0, 0) == 0)
    SendMessageW(ctl, kBmClick, 0, 0);
  (void)dlg;
}

// The mnemonic of a control text: the character after a single '&' ("&&" is a literal).
wchar_t Mnemonic(const std::wstring& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] == L'&') {
      ++i;
      continue;
    }
    return platform::ToLowerChar(text[i + 1]);
  }
  return 0;
}

bool HasMnemonic(HWND h, wchar_t ch) {
  wchar_t cls[32];
  GetClassNameW(h, cls, 32);
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  if (Lower(cls) == L"static") {
    const DWORD type = static_cast<DWORD>(style) & kSsTypeMask;
    if ((style & kSsNoPrefix) || type == kSsIcon || type == kSsBitmap) return false;
  }
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
  return Mnemonic(text) == ch;
}

// Every control of the dialog in navigation order, descending into WS_EX_CONTROLPARENT.
void AllControls(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLongPtrW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (Usable(c)) AllControls(c, out);
    } else {
      out.push_back(c);
    }
  }
}

// Alt+letter, or a bare letter the focused control does not want: the control whose text
// carries that mnemonic, searching onwards from the focus. A label passes the focus on to the
// next control that takes it; a button is clicked.
bool HandleMnemonic(HWND dlg, wchar_t typed) {
  const wchar_t ch = platform::ToLowerChar(typed);
  if (!ch || ch == L' ') return false;
  std::vector<HWND> all;
  AllControls(dlg, all);
  if (all.empty()) return false;
  auto start = std::find(all.begin(), all.end(), GetFocus());
  const std::size_t first = start == all.end() ? 0 : static_cast<std::size_t>(start - all.begin()) + 1;
  for (std::size_t k = 0; k < all.size(); ++k) {
    HWND c = all[(first + k) % all.size()];
    if (!Usable(c) || !HasMnemonic(c, ch)) continue;
    const LRESULT code = DlgCode(c);
    if (code & DLGC_STATIC) {
      // The labelled control is the next one in order that is not a label itself.
      const std::size_t at = (first + k) % all.size();
      for (std::size_t j = 1; j < all.size(); ++j) {
        HWND next = all[(at + j) % all.size()];
        if (!Usable(next) || (DlgCode(next) & DLGC_STATIC)) continue;
        FocusControl(dlg, next, false);
        return true;
      }
      return true;
    }
    FocusControl(dlg, c, false);
    if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))
      if (IsWindow(c)) SendMessageW(c, kBmClick, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

LRESULT DefDlgProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE && t_pending_proc) {
    SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(t_pending_proc));
    t_pending_proc = nullptr;
  }
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
  if (proc) {
    SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(h, msg, wp, lp);
    if (!IsWindow(h)) return r;
    if (r) return Returns(msg) ? r : GetWindowLongPtrW(h, DWLP_MSGRESULT);
  }
  switch (msg) {
    case DM_GETDEFID: {
      std::lock_guard lock(Mu());
      auto it = States().find(h);
      return it == States().end() ? 0 : MAKELONG(it->second.def_id, DC_HASDEFID);
    }
    case DM_SETDEFID: {
      std::lock_guard lock(Mu());
      States()[h].def_id = static_cast<WORD>(wp);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // lp TRUE: wp is the control; otherwise wp non-zero means the previous tab stop.
      HWND target = lp ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(h, GetFocus(), wp ? TRUE : FALSE);
      if (target && (target == h || IsChild(h, target))) FocusControl(h, target, false);
      return 0;
    }
    case WM_CLOSE:
      PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
      return 0;
    case WM_NCDESTROY: {
      std::lock_guard lock(Mu());
      States().erase(h);
      break;
    }
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

namespace platform::winapi {

void SetControlFactory(ControlFactory factory) { Factory() = std::move(factory); }

ControlFactory GetControlFactory() { return Factory(); }

bool DialogEnded(HWND dlg, INT_PTR* result) {
  std::lock_guard lock(Mu());
  auto it = States().find(dlg);
  if (it == States().end() || !it->second.ended) return false;
  if (result) *result = it->second.result;
  return true;
}

HWND CreateDialogFromTemplate(HINSTANCE module, const res::DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM lp) {
  EnsureClass();
  RECT client{0, 0, t.cx, t.cy};
  MapDialogRect(nullptr, &client);
  const DWORD style = t.style & ~WS_VISIBLE;
  // A modal frame is the dialog-frame extended style, with or without a caption.
  const DWORD exstyle = t.exstyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  RECT frame = client;
  AdjustWindowRectEx(&frame, style, FALSE, exstyle);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x, y;
  if (style & WS_CHILD) {
    RECT pos{t.x, t.y, 0, 0};
    MapDialogRect(nullptr, &pos);
    x = pos.left;
    y = pos.top;
  } else if ((t.style & DS_CENTER) || !owner) {
    RECT area;
    if (owner) {
      GetWindowRect(owner, &area);
    } else {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
  } else {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    RECT pos{t.x, t.y, 0, 0};
    MapDialogRect(nullptr, &pos);
    x = o.x + pos.left;
    y = o.y + pos.top;
  }
  t_pending_proc = proc;
  HWND dlg = CreateWindowExW(exstyle, kDialogClass, t.caption.c_str(), style, x, y, w, h, owner, nullptr, module,
                             reinterpret_cast<LPVOID>(lp));
  t_pending_proc = nullptr;
  if (!dlg) return nullptr;
  {
    std::lock_guard lock(Mu());
    States()[dlg] = DialogState{};
  }
  for (const auto& c : t.controls) {
    RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    MapDialogRect(dlg, &r);
    HWND ctl = nullptr;
    const std::wstring lc = [&] {
      std::wstring s = c.cls;
      for (auto& ch : s) ch = platform::ToLowerChar(ch);
      return s;
    }();
    if (lc.rfind(L"clsid:", 0) == 0 || lc.rfind(L"progid:", 0) == 0) {
      if (Factory()) ctl = Factory()(dlg, c, r);
    } else {
      ctl = CreateWindowExW(c.exstyle, c.cls.c_str(), c.text.c_str(), c.style | WS_CHILD, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, dlg,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.id)), module, nullptr);
    }
    if (!ctl) {
      platform::WriteProductLog(platform::kLogFailure, "dialog \"" + platform::ToUtf8(t.caption) +
                                                           "\": control " + std::to_string(c.id) + " of class \"" +
                                                           platform::ToUtf8(c.cls) + "\" could not be made");
      // DS_NOFAILCREATE keeps the dialog without the control; otherwise the dialog fails.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    // A default push button of the template is the dialog's default.
    if (SendMessageW(ctl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
      std::lock_guard lock(Mu());
      States()[dlg].def_id = static_cast<WORD>(c.id);
    }
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  const LRESULT focus_default = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), lp);
  if (!IsWindow(dlg)) return nullptr;
  if (focus_default && first && IsWindow(first) && (t.style & WS_VISIBLE)) SetFocus(first);
  if (t.style & WS_VISIBLE) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (focus_default && first && IsWindow(first)) SetFocus(first);
  }
  return dlg;
}

}  // namespace platform::winapi

namespace {
std::optional<res::DialogTemplate> LoadTemplate(HINSTANCE module, LPCWSTR name) {
  const auto* e = platform::winapi::internal::FindEntry(module, name, RT_DIALOG);
  if (!e) {
    platform::WriteProductLog(platform::kLogFailure, "dialog template not found");
    return std::nullopt;
  }
  std::string error;
  auto t = res::ParseDialog(e->data, &error);
  if (!t) platform::WriteProductLog(platform::kLogFailure, error);
  return t;
}
}  // namespace

HWND CreateDialogParamW(HINSTANCE module, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM lp) {
  auto t = LoadTemplate(module, name);
  return t ? platform::winapi::CreateDialogFromTemplate(module, *t, owner, proc, lp) : nullptr;
}

namespace {
INT_PTR RunModalDialog(HINSTANCE module, res::DialogTemplate t, HWND owner, DLGPROC proc, LPARAM lp,
                       LPCWSTR name) {
  t.style |= WS_VISIBLE;
  HWND dlg = platform::winapi::CreateDialogFromTemplate(module, t, owner, proc, lp);
  if (!dlg) return -1;
  const bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  platform::winapi::DialogRequest req;
  req.dialog = dlg;
  req.owner = owner;
  // A template in memory has neither id nor name.
  if (name != nullptr && IS_INTRESOURCE(name))
    req.template_id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  else if (name != nullptr)
    req.template_name = name;
  req.caption = t.caption;
  platform::winapi::internal::Driver()->Dialog(req);
  INT_PTR result = -1;
  if (!platform::winapi::DialogEnded(dlg, &result) && IsWindow(dlg)) {
    EndDialog(dlg, IDCANCEL);
    result = IDCANCEL;
  }
  if (owner_was_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner_was_enabled && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}
}  // namespace

INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM lp) {
  auto t = LoadTemplate(module, name);
  if (!t) return -1;
  return RunModalDialog(module, std::move(*t), owner, proc, lp, name);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE module, const res::DialogTemplate& t, HWND owner, DLGPROC proc,
                                LPARAM lp) {
  return RunModalDialog(module, t, owner, proc, lp, nullptr);
}

BOOL EndDialog(HWND dlg, INT_PTR result) {
  {
    std::lock_guard lock(Mu());
    auto it = States().find(dlg);
    if (it == States().end()) return FALSE;
    it->second.ended = true;
    it->second.result = result;
  }
  ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> order;
  Collect(dlg, order);
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), ctl);
  if (it == order.end()) return previous ? order.back() : order.front();
  if (previous) return it == order.begin() ? order.back() : *(it - 1);
  return (it + 1 == order.end()) ? order.front() : *(it + 1);
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  if (!IsWindow(dlg)) return nullptr;
  HWND parent = ctl && IsChild(dlg, ctl) ? GetParent(ctl) : dlg;
  std::vector<HWND> sib;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) sib.push_back(c);
  if (sib.empty()) return nullptr;
  auto it = std::find(sib.begin(), sib.end(), ctl);
  if (it == sib.end()) return sib.front();
  // The group runs from the nearest WS_GROUP at or before the control to just before the next.
  std::size_t at = static_cast<std::size_t>(it - sib.begin());
  std::size_t begin = at;
  while (begin > 0 && !(GetWindowLongPtrW(sib[begin], GWL_STYLE) & WS_GROUP)) --begin;
  std::size_t end = at + 1;
  while (end < sib.size() && !(GetWindowLongPtrW(sib[end], GWL_STYLE) & WS_GROUP)) ++end;
  const std::size_t n = end - begin;
  for (std::size_t k = 1; k < n; ++k) {
    const std::size_t off = previous ? (at - begin + n - k) % n : (at - begin + k) % n;
    HWND c = sib[begin + off];
    if (Usable(c)) return c;
  }
  return ctl;
}

namespace {
bool IsDialogOrControlParent(HWND h) {
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  return std::wcscmp(cls, kDialogClass) == 0 || (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

// The innermost dialog from the focus up to dlg with a button of that id of its own (IDOK: or
// a default id it names): a nested dialog's OK and Cancel answer Enter and Escape within it.
HWND InnerDialogFor(HWND dlg, HWND focus, int id) {
  if (!focus || !IsChild(dlg, focus)) return dlg;
  for (HWND w = GetParent(focus); w && w != dlg; w = GetParent(w)) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (std::wcscmp(cls, kDialogClass) != 0) continue;
    HWND own = GetDlgItem(w, id);
    if (id == IDOK) {
      const LRESULT def = SendMessageW(w, DM_GETDEFID, 0, 0);
      if (HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID) own = GetDlgItem(w, LOWORD(static_cast<DWORD>(def)));
    }
    if (own && IsWindowVisible(own)) return w;
  }
  return dlg;
}
}  // namespace

HWND KeyboardDialogOf(HWND h) {
  HWND found = nullptr;
  for (HWND w = h; w && IsWindow(w); w = GetParent(w)) {
    if (IsDialogOrControlParent(w)) found = w;
    if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) break;  // the top-level window: the end
  }
  return found;
}

namespace {
// The tab order of a container that is not a dialog (a host's panel site): every tab stop inside
// it, through the windows that hold them (a panel's frames and panes), in the windows' order.
// A tab stop that holds tab stops of its own is a place too: a tab strip comes before the page it
// shows, any other (a toolbar with a box on it) after its controls.
void CollectDeep(HWND parent, HWND at, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!Usable(c)) continue;
    // The focused control is a place in the order even when it is no tab stop itself.
    const bool place = Tabbable(c) || c == at;
    if (place && GetWindow(c, GW_CHILD)) {
      wchar_t cls[32] = {};
      GetClassNameW(c, cls, 32);
      const bool strip = std::wcscmp(cls, L"SysTabControl32") == 0;
      if (strip) out.push_back(c);
      CollectDeep(c, at, out);
      if (!strip) out.push_back(c);
    } else if (place) {
      out.push_back(c);
    } else {
      CollectDeep(c, at, out);
    }
  }
}
}  // namespace

BOOL IsHostDialogMessage(LPMSG m) {
  if (!m || !m->hwnd) return FALSE;
  HWND outer = KeyboardDialogOf(m->hwnd);
  if (!outer) return FALSE;
  wchar_t cls[16] = {};
  GetClassNameW(outer, cls, 16);
  if (std::wcscmp(cls, kDialogClass) == 0) return IsDialogMessageW(outer, m);
  // A control parent of the host's own: Tab goes through everything inside it.
  if (m->message == WM_KEYDOWN && m->wParam == VK_TAB &&
      !(DlgCode(m->hwnd, m->wParam, m) & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
    // The focus may sit in a part of a control (a combo box's edit): the control counts.
    HWND at = GetFocus();
    while (at && at != outer && GetParent(at) != outer && !Tabbable(at) && (GetWindowLongPtrW(at, GWL_STYLE) & WS_CHILD) &&
           Tabbable(GetParent(at)))
      at = GetParent(at);
    std::vector<HWND> order;
    CollectDeep(outer, at, order);
    const bool back = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
    const auto here = std::find(order.begin(), order.end(), at);
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    const std::ptrdiff_t from = here == order.end() ? (back ? n : -1) : here - order.begin();
    HWND next = nullptr;
    for (std::ptrdiff_t k = 1; k <= n && !next; ++k) {
      HWND c = order[static_cast<std::size_t>(((from + (back ? -k : k)) % n + n) % n)];
      if (Tabbable(c)) next = c;
    }
    if (!next) return FALSE;
    // Moving with the keyboard shows the focus (and the access keys) from now on, as in a dialog.
    if (SendMessageW(outer, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)
      SendMessageW(outer, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    FocusControl(outer, next, false);
    return TRUE;
  }
  // The rest (arrows, Enter, Escape, access keys) within the outermost dialog inside it.
  HWND dlg = nullptr;
  for (HWND w = m->hwnd; w && w != outer; w = GetParent(w)) {
    GetClassNameW(w, cls, 16);
    if (std::wcscmp(cls, kDialogClass) == 0) dlg = w;
  }
  return dlg ? IsDialogMessageW(dlg, m) : FALSE;
}

BOOL IsDialogMessageW(HWND dlg, LPMSG m) {
  if (!m || !IsWindow(dlg) || !(m->hwnd == dlg || IsChild(dlg, m->hwnd))) return FALSE;
  if (m->message == WM_KEYDOWN) {
    const LRESULT code = DlgCode(m->hwnd, m->wParam, m);
    const bool wants = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
    // Navigating with the keyboard shows the focus rectangle (and the access keys) from now on.
    if (m->wParam == VK_TAB || (m->wParam >= VK_LEFT && m->wParam <= VK_DOWN))
      if (SendMessageW(dlg, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)
        SendMessageW(dlg, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    switch (m->wParam) {
      case VK_TAB:
        if (wants || (code & DLGC_WANTTAB)) break;
        SendMessageW(dlg, WM_NEXTDLGCTL, (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) ? 1 : 0, FALSE);
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (wants || (code & DLGC_WANTARROWS)) break;
        const bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dlg, GetFocus(), back ? TRUE : FALSE);
        if (next && next != GetFocus()) FocusControl(dlg, next, true);
        return TRUE;
      }
      case VK_RETURN: {
        if (wants) break;
        dlg = InnerDialogFor(dlg, GetFocus(), IDOK);
        // A focused push button answers Enter itself; otherwise the default button does.
        HWND focus = GetFocus();
        WORD id;
        if (focus && IsChild(dlg, focus) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          id = static_cast<WORD>(GetDlgCtrlID(focus));
        } else {
          const LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
          id = HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(def)) : IDOK;
          HWND button = GetDlgItem(dlg, id);
          if (button && !IsWindowEnabled(button)) return TRUE;  // a disabled default button does nothing
        }
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
        return TRUE;
      }
      case VK_ESCAPE:
        if (wants) break;
        dlg = InnerDialogFor(dlg, GetFocus(), IDCANCEL);
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
        return TRUE;
      default: break;
    }
  } else if (m->message == WM_SYSCHAR) {
    if (HandleMnemonic(dlg, static_cast<wchar_t>(m->wParam))) return TRUE;
  } else if (m->message == WM_CHAR) {
    const LRESULT code = DlgCode(m->hwnd, m->wParam, m);
    if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) &&
        HandleMnemonic(dlg, static_cast<wchar_t>(m->wParam)))
      return TRUE;
  }
  TranslateMessage(m);
  DispatchMessageW(m);
  return TRUE;
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  std::wstring s = is_signed ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
  return SetDlgItemTextW(dlg, id, s.c_str());
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed) {
  wchar_t buf[64];
  GetDlgItemTextW(dlg, id, buf, 64);
  wchar_t* end = nullptr;
  errno = 0;
  long long v = std::wcstoll(buf, &end, 10);
  bool good = end != buf && *end == 0 && errno == 0 && (is_signed ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
  if (ok) *ok = good ? TRUE : FALSE;
  return good ? static_cast<UINT>(v) : 0;
}

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetDlgItem(dlg, id);
  return h ? SendMessageW(h, msg, wp, lp) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND h = GetDlgItem(dlg, id);
  if (!h) return FALSE;
  SendMessageW(h, kBmSetCheck, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dlg, id, kBmGetCheck, 0, 0));
}

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  BOOL all = TRUE;
  for (int id = first; id <= last; ++id)
    if (HWND h = GetDlgItem(dlg, id))
      SendMessageW(h, kBmSetCheck, id == check ? 1 : 0, 0);
    else if (id == check)
      all = FALSE;
  return all;
}
