// CWnd, the handle map, the module's window procedure and message dispatch.
#include "platform/mfc/wnd.h"

#include <array>
#include <map>
#include <tuple>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/winapi/message_filter.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/thread_state.h"
#include "platform/winapi/module.h"

namespace mfc {

namespace {

// Ties native windows to CWnd objects and carries their messages to handlers. AfxWndProc finds the
// object of a handle, or binds the one waiting in pending_create, and CallWndProc runs its
// WindowProc with the message on record for Default. OnWndMsg reflects control messages to the
// child, routes commands and notifications through OnCmdMsg, or searches the message map; what
// stays unhandled goes to DefWindowProc. The handle maps belong to the module state under one
// mutex, while the pending window, current message and last lookup are per thread. WM_NCDESTROY
// ends the tie, after which the object may be gone.
std::mutex& MapMutex() {
  // Allocated once and never deleted, so a window object destroyed during static teardown can
  // still lock it.
  static auto* m = new std::mutex;
  return *m;
}

/// Bumped whenever a window leaves or changes its object, which ends every thread's cached hit.
std::atomic<std::uint64_t> g_map_generation{1};

using internal::CurrentMessage;

// The colour messages are consecutive, from 0x0132 to 0x0138, so a range test is enough:
// WM_CTLCOLOREDIT (0x0133) passes.
bool IsCtlColor(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

// Walks from the given map to its bases, so an entry of a derived class hides a base entry for the
// same message. A table ends at the entry whose pfn is null. With coded false the notification
// code is ignored.
const AFX_MSGMAP_ENTRY* ScanWindowEntry(const AFX_MSGMAP* top, UINT msg, UINT code, bool coded) {
  for (const AFX_MSGMAP* map = top; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      // The number of a registered message is known only at run time, so the entry points to the
      // variable that holds it. Such numbers start at 0xC000, and the bound keeps a variable that
      // is still zero from matching message 0.
      if (e->pRegisteredMessage) {
        if (msg >= 0xC000 && *e->pRegisteredMessage == msg) return e;
      } else if (e->nMessage == msg && (!coded || e->nCode == (code & 0xFFFF))) {
        return e;
      }
    }
  }
  return nullptr;
}

/// Lookups of window messages are cached per thread by (map, message).
struct CacheSlot {
  const AFX_MSGMAP* map = nullptr;
  UINT msg = 0;
  // Null in a filled slot means the chain has no entry for the message, so misses are cached too.
  const AFX_MSGMAP_ENTRY* entry = nullptr;
};
// Per thread, so a lookup needs no lock. A slot is replaced only when another key falls on it,
// which relies on message maps staying unchanged at a fixed address.
thread_local std::array<CacheSlot, 256> t_cache;

/// The entry for a window message in a map chain.
[[gnu::always_inline]] inline const AFX_MSGMAP_ENTRY* FindWindowEntry(const AFX_MSGMAP* top, UINT msg, UINT code) {
  // For a reflected command or notification the match also depends on the code, which is not part
  // of the cache key, so these are scanned each time.
  const bool coded = msg == WM_REFLECT_BASE + WM_COMMAND || msg == WM_REFLECT_BASE + WM_NOTIFY;
  if (coded) return ScanWindowEntry(top, msg, code, true);
  // The shift drops the address bits that alignment makes alike, and the multiplier spreads
  // neighbouring message numbers over the slots.
  const auto h = (reinterpret_cast<std::uintptr_t>(top) >> 4) ^ (msg * 2654435761u);
  CacheSlot& slot = t_cache[h % t_cache.size()];
  if (slot.map != top || slot.msg != msg) slot = {top, msg, ScanWindowEntry(top, msg, code, false)};
  return slot.entry;
}

/// Stands in for a menu item or control while OnCommand checks that the command is enabled.
class CTestCmdUI : public CCmdUI {
 public:
  // Starts enabled, so a command without an update handler counts as allowed.
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL on) override {
    // Only records the answer; OnCommand reads it once the routing has returned.
    m_bEnabled = on;
    m_bEnableChanged = TRUE;
  }
  // There is nothing on screen to change during the check, so the other updates do nothing.
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(const wchar_t*) override {}
};

std::string Hex(UINT v) {
  char buf[16];
  // Pads to four digits: 0x111 becomes "0x0111". The buffer also holds the eight digits of the
  // largest value.
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

}  // namespace

// ---- Maps of the base classes ----
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root of the class chain: a table with nothing but its terminator, and a null base function
  // that stops the walks.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---- Command routing ----
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return DispatchCmdMsg(this, GetMessageMap(), nID, nCode, pExtra, pHandlerInfo);
}

// Finds the entry that matches message, code and id, derived maps first, and calls it. With
// pHandlerInfo set it only reports that a handler exists and runs nothing, which is how the update
// code asks whether a command is handled at all.
BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* target, const AFX_MSGMAP* top, UINT nID, int nCode, void* pExtra,
                                AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT msg = WM_COMMAND;
  UINT code;
  // Tested before the split below, which would read the high word of this code as a message
  // number.
  if (nCode == CN_UPDATE_COMMAND_UI) {
    code = CN_UPDATE_COMMAND_UI_CODE;
  } else {
    const auto u = static_cast<UINT>(nCode);
    code = u & 0xFFFF;
    // A nonzero high word names the message. OnNotify packs NM_CLICK as 0x004EFFFE, which splits
    // into message 0x004E (WM_NOTIFY) and code 0xFFFE. A plain control code has a zero high word
    // and stays a WM_COMMAND.
    if (u >> 16) msg = u >> 16;
  }
  for (const AFX_MSGMAP* map = top; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
      if (e->pRegisteredMessage || e->nMessage != msg || e->nCode != code) continue;
      // The range is inclusive at both ends: an entry for 100 to 105 takes both 100 and 105.
      if (nID < e->nID || nID > e->nLastID) continue;
      if (pHandlerInfo) {
        pHandlerInfo->pTarget = target;
        return TRUE;
      }
      LRESULT ignored = 0;
      if (code == CN_UPDATE_COMMAND_UI_CODE && msg == WM_COMMAND) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        // Cleared before the call, so a handler has to set it to pass the update on. The first
        // matching entry ends the search here either way, and FALSE tells the caller to try
        // another target.
        ui->m_bContinueRouting = FALSE;
        e->pfn(target, msg, nID, 0, &ignored, pExtra);
        return !ui->m_bContinueRouting;
      }
      // A handler that returns FALSE declines, and the scan goes on with later entries and the
      // base maps.
      if (e->pfn(target, msg, nID, 0, &ignored, pExtra)) return TRUE;
    }
  }
  return FALSE;
}

// Searches just the given table, without base maps. Null when nothing matches.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT msg, UINT code, UINT id) {
  for (const AFX_MSGMAP_ENTRY* e = entries; e && e->pfn; ++e)
    if (e->nMessage == msg && e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
  return nullptr;
}

// ---- Command UI ----
void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    // An item that opens a submenu keeps its state, yet the change is still recorded below.
    if (!m_pSubMenu) ::EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther) {
    // A disabled window cannot take keys, so the focus moves to the next control of the dialog
    // before the control is disabled.
    if (!on && ::GetFocus() == m_pOther->m_hWnd) {
      HWND parent = ::GetParent(m_pOther->m_hWnd);
      if (parent) ::SendMessageW(parent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(on);
  }
  // Tells DoUpdate and UpdateDialogControls that a handler has decided, so they do not disable the
  // item on their own.
  m_bEnableChanged = TRUE;
}

// A menu item knows only checked and unchecked, so any nonzero value checks it. A button gets the
// value itself, so 2 can show the third state. Controls that do not report themselves as buttons
// are left alone.
void CCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    if (!m_pSubMenu) ::CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)) {
    m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
  }
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const wchar_t* text) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // The item is replaced by removing and inserting it, so its grey and check state is read first
    // and given to the new one.
    const UINT state = ::GetMenuState(m_pMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ::RemoveMenu(m_pMenu, m_nIndex, MF_BYPOSITION);
    ::InsertMenuW(m_pMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || (m_nID & 0xFFFF) == 0xFFFF) return TRUE;  // separators and invalid ids
  // Reset first, so the test after the routing sees only what this update did.
  m_bEnableChanged = FALSE;
  const BOOL result = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    // No handler called Enable. The command is greyed only if nobody handles it; passing info
    // makes OnCmdMsg look for a handler without running the command.
    AFX_CMDHANDLERINFO info;
    if (!target->OnCmdMsg(m_nID, CN_COMMAND, this, &info)) Enable(FALSE);
  }
  return result;
}

// ---- Device contexts and menus ----
void CDC::FillSolidRect(const RECT& r, COLORREF c) {
  // The brush lives for this one call. FillRect leaves out the right and bottom edges, which the
  // frame drawing below counts on.
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(m_hDC, &r, b);
  ::DeleteObject(b);
}

POINT CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

// Draws four bars one pixel thick. The top and left bars stop a pixel short, so the top-right and
// bottom-left corners take the second colour. At 35,5 with size 10 by 10, the top bar covers x 35
// to 43 and the right bar is x 44 from y 5 to 14.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(RECT{x, y, x + cx - 1, y + 1}, topLeft);
  FillSolidRect(RECT{x, y, x + 1, y + cy - 1}, topLeft);
  FillSolidRect(RECT{x + cx - 1, y, x + cx, y + cy}, bottomRight);
  FillSolidRect(RECT{x, y + cy - 1, x + cx, y + cy}, bottomRight);
}

void CDC::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(r.left, r.top, r.right - r.left, r.bottom - r.top, topLeft, bottomRight);
}

BOOL CDC::CreateCompatibleDC(CDC* other) {
  // Deletes a context created here earlier; one that is not owned is merely replaced.
  DeleteDC();
  m_hDC = ::CreateCompatibleDC(other ? other->m_hDC : nullptr);
  owned_ = m_hDC != nullptr;
  return owned_ ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
  // A context that came from elsewhere, such as GetDC or BeginPaint, is not deleted here, since it
  // has a release call of its own.
  if (!owned_ || !m_hDC) return FALSE;
  const BOOL ok = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  owned_ = false;
  return ok;
}

BOOL CDC::DrawBitmap(HBITMAP bitmap, int x, int y) {
  BITMAP info{};
  // Supplies the size to copy; a null or unusable bitmap ends here, before a context is made.
  if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info)) return FALSE;
  HDC memory = ::CreateCompatibleDC(m_hDC);
  if (!memory) return FALSE;
  // The bitmap must not be selected in another context at this point. The old one goes back before
  // the memory context is deleted, which frees the caller's bitmap for further use.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const BOOL ok = ::BitBlt(m_hDC, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  return ok;
}

// For use while handling WM_PAINT. BeginPaint marks the area as painted; without it the system
// would keep sending WM_PAINT. The handle is copied, so the matching EndPaint does not need the
// CWnd to be still there.
CPaintDC::CPaintDC(CWnd* w) : h_(w->m_hWnd) { m_hDC = ::BeginPaint(h_, &m_ps); }
CPaintDC::~CPaintDC() { ::EndPaint(h_, &m_ps); }
CClientDC::CClientDC(CWnd* w) : h_(w->m_hWnd) { m_hDC = ::GetDC(h_); }
CClientDC::~CClientDC() { ::ReleaseDC(h_, m_hDC); }

CMenu::~CMenu() { DestroyMenu(); }
BOOL CMenu::CreatePopupMenu() {
  // The menu held so far goes first, here and in LoadMenu and Attach, so one wrapper never owns
  // two.
  DestroyMenu();
  m_hMenu = ::CreatePopupMenu();
  return m_hMenu != nullptr;
}
BOOL CMenu::LoadMenu(UINT id) {
  DestroyMenu();
  m_hMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  return m_hMenu != nullptr;
}
BOOL CMenu::Attach(HMENU h) {
  DestroyMenu();
  m_hMenu = h;
  return h != nullptr;
}
// Gives up ownership; the destructor then leaves the menu alone.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  const BOOL ok = ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
  return ok;
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
  // With TPM_RETURNCMD among the flags the result is the chosen command's id, 0 for none, and not
  // a success flag.
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, nullptr);
}

// ---- The handle map ----
namespace {
// Tries the thread's last hit first and takes the lock only if that fails. A miss is not
// remembered, so a window without an object costs a locked lookup each time.
[[gnu::always_inline]] inline CWnd* LookUpPermanent(internal::ThreadState& t, HWND h) {
  if (!h) return nullptr;
  // Read before the lock on purpose. If the map changes in between, the hit is stored with the
  // older number and just fails the next comparison; a number read after the lock was released
  // could vouch for an outdated object.
  const std::uint64_t gen = g_map_generation.load(std::memory_order_acquire);
  if (t.last_h == h && t.last_gen == gen) return t.last_w;
  ModuleState* s = AfxGetStaticModuleState();
  std::lock_guard lock(MapMutex());
  auto it = s->m_permanentMap.find(h);
  if (it == s->m_permanentMap.end()) return nullptr;
  t.last_h = h;
  t.last_w = it->second;
  t.last_gen = gen;
  return it->second;
}
}  // namespace
using internal::CallWndProc;

CWnd* CWnd::FromHandlePermanent(HWND h) { return LookUpPermanent(internal::t_state, h); }

CWnd* CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  // Must finish before the lock below, since it takes the same mutex, which is not recursive.
  if (CWnd* w = FromHandlePermanent(h)) return w;
  ModuleState* s = AfxGetStaticModuleState();
  std::lock_guard lock(MapMutex());
  auto& slot = s->m_temporaryMap[h];
  // The wrapper is shared by later calls until AfxDeleteTempMap removes it or Attach replaces it,
  // so callers should not store the pointer.
  if (!slot) slot = new CWnd(h);
  return slot;
}

void AfxDeleteTempMap() {
  std::unordered_map<HWND, CWnd*> temps;
  {
    // The map is emptied under the lock, and the wrappers are deleted after it is released.
    std::lock_guard lock(MapMutex());
    temps.swap(AfxGetStaticModuleState()->m_temporaryMap);
  }
  for (auto& [h, w] : temps) {
    // Without a handle the destructor has nothing to look up or destroy; the window itself stays.
    w->m_hWnd = nullptr;
    delete w;
  }
}

BOOL CWnd::Attach(HWND h) {
  // An object that already has a window must be detached before it can take another.
  if (!h || m_hWnd) return FALSE;
  {
    std::lock_guard lock(MapMutex());
    ModuleState* s = AfxGetStaticModuleState();
    s->m_permanentMap[h] = this;
    // An earlier object of this handle may still be some thread's last hit; the new number ends
    // that.
    g_map_generation.fetch_add(1, std::memory_order_acq_rel);
    // A temporary wrapper of the same window is no longer what FromHandle gives.
    auto it = s->m_temporaryMap.find(h);
    if (it != s->m_temporaryMap.end()) {
      // Needed before the delete: with a handle the destructor would look it up and wait for the
      // mutex held here.
      it->second->m_hWnd = nullptr;
      delete it->second;
      s->m_temporaryMap.erase(it);
    }
  }
  m_hWnd = h;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    std::lock_guard lock(MapMutex());
    auto& map = AfxGetStaticModuleState()->m_permanentMap;
    auto it = map.find(h);
    // Erases only this object's own entry, as another object may have been attached to the handle
    // since.
    if (it != map.end() && it->second == this) map.erase(it);
    g_map_generation.fetch_add(1, std::memory_order_acq_rel);
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND h) {
  // Attached before the procedure is swapped, so the first message through AfxWndProc already
  // finds this object.
  if (!Attach(h)) return FALSE;
  PreSubclassWindow();
  const auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // A window that runs on AfxWndProc already has no other procedure to save. Saving it would make
  // DefWindowProc call AfxWndProc again without end.
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND h = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // A null m_pfnSuper means no procedure was replaced, so there is none to put back.
  if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

CWnd::~CWnd() {
  // Only the permanent object of a window destroys it; temporary wrappers fail this test.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    if (::IsWindow(m_hWnd)) {
      ::DestroyWindow(m_hWnd);  // WM_NCDESTROY detaches
    }
    // Still set if the window was gone already and no WM_NCDESTROY came. The map entry must go, or
    // it would point to a deleted object.
    if (m_hWnd) Detach();
  }
}

void CWnd::OnNcDestroy() {
  HWND h = m_hWnd;
  // Restores the old procedure only while AfxWndProc is still installed, so a later subclassing by
  // someone else is not overwritten.
  if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)) == &AfxWndProc)
    ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  Detach();
  // Comes last because an override may delete the object here.
  PostNcDestroy();
}

// ---- Creation ----
void AfxHookWindowCreate(CWnd* w) { internal::t_state.pending_create = w; }
// Also called when the window took the object, in which case the slot is empty already.
void AfxUnhookWindowCreate() { internal::t_state.pending_create = nullptr; }

const wchar_t* AfxRegisterWndClass(UINT cls_style, HCURSOR cursor, HBRUSH background, HICON icon) {
  // One class per module and set of attributes, named stably ("Afx:<module>:<style>:<n>") so
  // that tree dumps do not change from run to run.
  static std::mutex mu;
  // Map nodes do not move, so a returned c_str pointer stays valid while more classes are added.
  static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::wstring> names;
  std::lock_guard lock(mu);
  auto& name = names[{cls_style, cursor, background, icon}];
  if (!name.empty()) return name.c_str();
  const HMODULE module = platform::winapi::ModuleOf(reinterpret_cast<const void*>(&AfxWndProc));
  wchar_t path[512] = {};
  ::GetModuleFileNameW(module, path, 512);
  std::wstring base = path;
  // With no slash in the path, npos + 1 is 0 and the whole path is kept.
  base = base.substr(base.find_last_of(L'/') + 1);
  wchar_t buf[64];
  // The new entry is already counted, so numbering starts at 1: CS_DBLCLKS (8) as the first set
  // gives ":8:1".
  std::swprintf(buf, 64, L":%x:%zu", cls_style, names.size());
  name = L"Afx:" + base + buf;
  WNDCLASSEXW existing;
  if (!::GetClassInfoExW(module, name.c_str(), &existing)) {
    WNDCLASSEXW wc;
    wc.style = cls_style;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = module;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name.c_str();
    ::RegisterClassExW(&wc);
  }
  return name.c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  // Fills in a default class only if none was named. A system colour passed as a brush is its
  // index plus one, so index 0 does not look like a null brush.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD exstyle, const wchar_t* cls, const wchar_t* name, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU id_or_menu, LPVOID param) {
  CREATESTRUCTW cs;
  cs.dwExStyle = exstyle;
  cs.lpszClass = cls;
  cs.lpszName = name;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = w;
  cs.cy = h;
  cs.hwndParent = parent;
  cs.hMenu = id_or_menu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  // An override may change the fields or refuse. After a refusal PostNcDestroy still runs, so an
  // object that deletes itself there is freed, and the caller must not use it after FALSE.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // Strings PreCreateWindow returns may live in a thread-local buffer: copy before creating.
  const std::wstring cls_name = cs.lpszClass ? cs.lpszClass : L"";
  // CreateWindowExW sends messages before it returns the handle. AfxWndProc gives this object to
  // the first of them, so its handlers can already take part in the creation.
  AfxHookWindowCreate(this);
  HWND made = ::CreateWindowExW(cs.dwExStyle, cls_name.c_str(), cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  const bool consumed = internal::t_state.pending_create != this;
  // Cleared in any case, or the next unknown window of this thread would be bound to this object.
  AfxUnhookWindowCreate();
  if (!made) {
    // A window that took this object and then failed was destroyed inside CreateWindowExW: its
    // WM_NCDESTROY detached it and PostNcDestroy may have deleted this object, so nothing of it
    // is read again. One that never took it leaves nothing to undo.
    (void)consumed;
    return FALSE;
  }
  // A window of another module's class (a control) is subclassed once it exists.
  if (m_hWnd != made) SubclassWindow(made);
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD exstyle, const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& r, CWnd* parent,
                    UINT id, LPVOID param) {
  // The id of a child window travels in the menu parameter, as CreateWindowExW expects.
  return CreateEx(exstyle, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), param);
}

BOOL CWnd::Create(const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  // Adds WS_CHILD whatever the caller's style says; the context arrives as the creation parameter.
  return CreateEx(0, cls, name, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // The closing messages run inside this call, and PostNcDestroy may delete the object, so members
  // must not be used afterwards.
  return ::DestroyWindow(m_hWnd);
}

// ---- Dispatch ----
// The message path of every window of the layer: its helpers are inlined into it.
[[gnu::flatten]] LRESULT CALLBACK AfxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  internal::ThreadState& t = internal::t_state;
  // The module's own state is selected while its window procedure runs (no selection at all
  // already means the module's own state).
  ModuleState* const previous = t.module;
  ModuleState* const own = previous ? AfxGetStaticModuleState() : nullptr;
  const bool select = previous && previous != own;
  // A destructor puts the state back, so each return and also an exception restores it.
  struct Restore {
    internal::ThreadState& t;
    ModuleState* previous;
    bool active;
    ~Restore() {
      if (active) t.module = previous;
    }
  } restore{t, previous, select};
  if (select) t.module = own;
  CWnd* w = LookUpPermanent(t, h);
  if (!w && t.pending_create) {
    w = t.pending_create;
    // Cleared before the message is handled, so child windows created by its handlers do not take
    // the same object.
    t.pending_create = nullptr;
    w->Attach(h);
  }
  // A window without an object still gets the system's default behaviour.
  if (!w) return ::DefWindowProcW(h, msg, wp, lp);
  return CallWndProc(t, w, h, msg, wp, lp);
}

LRESULT AfxCallWndProc(CWnd* w, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // For callers that know the object already: skips the lookup and the switch of module state.
  return CallWndProc(internal::t_state, w, h, msg, wp, lp);
}

LRESULT internal::CallWndProc(internal::ThreadState& t, CWnd* w, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Lives on the stack. When a handler sends another message, that one gets its own record and
  // this one comes back afterwards, so Default repeats the right message.
  CurrentMessage frame{w, msg, wp, lp};
  struct Restore {
    internal::ThreadState& t;
    CurrentMessage* previous;
    ~Restore() { t.current = previous; }
  } restore{t, t.current};
  t.current = &frame;
  // The handler may have deleted the object: name its class only while it is still there.
  auto cls = [&]() -> std::string {
    return CWnd::FromHandlePermanent(h) == w ? w->GetRuntimeClass()->m_lpszClassName : "a deleted window";
  };
  try {
    if (msg == WM_NCDESTROY) {
      const LRESULT r = w->WindowProc(msg, wp, lp);
      // The handler may have detached or deleted the object already. Only the pointer is compared,
      // so a deleted object is not read.
      if (CWnd::FromHandlePermanent(h) == w) w->OnNcDestroy();
      return r;
    }
    return w->WindowProc(msg, wp, lp);
  } catch (const CUserException&) {
    // The user was told already.
  } catch (const std::exception& e) {
    platform::WriteProductLog(platform::kLogProblem, "exception in " + cls() + " handling message " +
                                                         Hex(msg) + ": " + e.what());
  } catch (...) {
    platform::WriteProductLog(platform::kLogProblem,
                              "unknown exception in " + cls() + " handling message " + Hex(msg));
  }
  // Reached only after an exception. The message still gets default processing if the window
  // lives, through the object if it is still attached and directly otherwise.
  if (!::IsWindow(h)) return 0;
  if (CWnd::FromHandlePermanent(h) == w) {
    // A second exception must not pass through the system code that called the window procedure.
    try {
      return w->DefWindowProc(msg, wp, lp);
    } catch (...) {
      return 0;
    }
  }
  return ::DefWindowProcW(h, msg, wp, lp);
}

LRESULT CWnd::Default() {
  // Uses the parameters as they arrived, so changes a handler made to its own arguments have no
  // effect. Outside a message the result is 0.
  const CurrentMessage* m = internal::t_state.current;
  return m ? DefWindowProc(m->msg, m->wp, m->lp) : 0;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // A subclassed control keeps its native behaviour through the procedure saved by SubclassWindow.
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, msg, wp, lp);
  return ::DefWindowProcW(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (!OnWndMsg(msg, wp, lp, &r)) r = DefWindowProc(msg, wp, lp);
  return r;
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  LRESULT r = 0;
  // Application and registered messages need none of the routing below: straight to the map.
  if (msg >= WM_USER && (msg < WM_REFLECT_BASE || msg >= 0xC000)) {
    const AFX_MSGMAP_ENTRY* e = FindWindowEntry(GetMessageMap(), msg, 0);
    // An entry that returns FALSE counts as not handled, and WindowProc goes on to the default.
    if (!e || !e->pfn(this, msg, wp, lp, &r, nullptr)) return FALSE;
    *result = r;
    return TRUE;
  }
  switch (msg) {
    case WM_COMMAND:
      // Commands and notifications are routed by id and code, not by the map lookup at the end; if
      // nobody takes them they get the default processing.
      if (OnCommand(wp, lp)) {
        *result = 1;
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr && hdr->hwndFrom && OnNotify(wp, lp, &r)) {
        *result = r;
        return TRUE;
      }
      return FALSE;
    }
    case WM_IDLEUPDATECMDUI:
      // Updates this window's state first and then goes on, so a map entry for the message can
      // still run.
      OnIdleUpdateCmdUI(static_cast<BOOL>(wp));
      break;
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // wp is 0 for a menu item, which has no control to ask. Otherwise the control may draw
      // itself, and the parent's own entry is tried only if it declines.
      if (wp && dis && ReflectLastMsg(dis->hwndItem, msg, wp, lp, result)) return TRUE;
      break;
    }
    case WM_MEASUREITEM: {
      const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lp);
      // This structure carries no window handle, so the child is found by its control id.
      if (wp && mis && ReflectLastMsg(::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID)), msg, wp, lp, result))
        return TRUE;
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // lp is null for the window's own scroll bars; only a scroll bar control is asked.
      if (lp && ReflectLastMsg(reinterpret_cast<HWND>(lp), msg, wp, lp, result)) return TRUE;
      break;
    default:
      if (IsCtlColor(msg) && lp && ReflectLastMsg(reinterpret_cast<HWND>(lp), msg, wp, lp, result)) return TRUE;
      break;
  }
  UINT key = msg;
  UINT code = 0;
  // Colour messages share the entry of WM_CTLCOLORSTATIC, so one handler serves them all; it still
  // receives the real message and can tell an edit from a static.
  if (IsCtlColor(msg)) key = WM_CTLCOLORSTATIC;
  else if (msg == WM_REFLECT_BASE + WM_COMMAND) code = HIWORD(wp);
  else if (msg == WM_REFLECT_BASE + WM_NOTIFY) code = reinterpret_cast<const NMHDR*>(lp)->code;
  else if (msg > WM_REFLECT_BASE && IsCtlColor(msg - WM_REFLECT_BASE)) key = WM_REFLECT_BASE + WM_CTLCOLORSTATIC;
  const AFX_MSGMAP_ENTRY* e = FindWindowEntry(GetMessageMap(), key, code);
  // The idle update was done above, so it counts as handled even without an entry.
  if (!e) return msg == WM_IDLEUPDATECMDUI;
  if (!e->pfn(this, msg, wp, lp, &r, nullptr)) return FALSE;
  *result = r;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wp, LPARAM lp) {
  const UINT id = LOWORD(wp);
  HWND ctl = reinterpret_cast<HWND>(lp);
  int code = HIWORD(wp);
  if (ctl) {
    // The control that sent the command may handle it before the parent's map is searched.
    if (ReflectLastMsg(ctl, WM_COMMAND, wp, lp, nullptr)) return TRUE;
    // An id of 0 cannot name a control, so there is nothing to route.
    if (id == 0) return FALSE;
  } else {
    // A menu or accelerator command runs only while its update handler leaves it enabled.
    CTestCmdUI state;
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE means handled: a disabled command is swallowed here, even when a shortcut key sent it.
    if (!state.m_bEnabled) return TRUE;
    // The high word is 1 for an accelerator and 0 for a menu item; both become CN_COMMAND, so one
    // map entry serves both.
    code = CN_COMMAND;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lp, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  if (ReflectLastMsg(hdr->hwndFrom, WM_NOTIFY, hdr->idFrom, lp, result)) return TRUE;
  // Packs the result pointer and the header into the single extra argument; it is valid only
  // during the call.
  AFX_NOTIFY n{result, hdr};
  return OnCmdMsg(static_cast<UINT>(hdr->idFrom), static_cast<int>(MAKELONG(static_cast<WORD>(hdr->code & 0xFFFF), static_cast<WORD>(WM_NOTIFY))), &n,
                  nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CWnd::ReflectLastMsg(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // Only a child with a permanent object can answer for itself; for others the parent carries on.
  CWnd* c = FromHandlePermanent(child);
  if (!c) return FALSE;
  LRESULT local = 0;
  // OnCommand passes no result pointer, so the answer lands in a local and is dropped.
  return c->OnChildNotify(msg, wp, lp, result ? result : &local);
}

BOOL CWnd::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  return ReflectChildNotify(msg, wp, lp, result);
}

BOOL CWnd::ReflectChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The offset lets a control tell its own notification from one its children send, and keeps a
  // reflected WM_COMMAND out of the command routing in OnWndMsg.
  return OnWndMsg(WM_REFLECT_BASE + msg, wp, lp, result);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

namespace {
// The keys of the layer's own loops go through this module's windows' PreTranslateMessage, from
// the window they are for up to its top-level window, as the application's loop does: so a form
// view or a modeless dialog moves the focus with Tab wherever its loop runs.
bool ModulePreTranslate(MSG* m) {
  if (!m || !m->hwnd || m->message < WM_KEYFIRST || m->message > WM_KEYLAST) return false;
  // The loop may run for another module, so this module's state is selected for the overrides.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  for (HWND h = m->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h))
      if (w->PreTranslateMessage(m)) return true;
    // Stops at the first window that is not a child. For a popup GetParent gives the owner, which
    // would otherwise get keys meant for the dialog.
    if (!(::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

// Registered by a static constructor and removed by the destructor, so no pointer to the filter
// outlasts the module.
struct ModuleFilterRegistration {
  ModuleFilterRegistration() { platform::winapi::AddMessageFilter(&ModulePreTranslate); }
  ~ModuleFilterRegistration() { platform::winapi::RemoveMessageFilter(&ModulePreTranslate); }
};
const ModuleFilterRegistration g_filter_registration;
}  // namespace

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wp, LPARAM lp, BOOL bDeep, BOOL bOnlyPerm) {
  // The handles are collected first, since a handler may destroy or reorder children during the
  // walk; the IsWindow tests skip those that are gone.
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    if (bOnlyPerm) {
      // Calls the object directly instead of sending the message, so children without a permanent
      // object are passed over, though their own children are still visited if bDeep is set.
      if (CWnd* w = FromHandlePermanent(c)) AfxCallWndProc(w, c, msg, wp, lp);
    } else {
      ::SendMessageW(c, msg, wp, lp);
    }
    if (bDeep && ::IsWindow(c)) {
      // A short-lived wrapper used only to recurse; its handle is taken out again so the
      // destructor leaves the window alone.
      CWnd tmp(c);
      tmp.SendMessageToDescendants(msg, wp, lp, bDeep, bOnlyPerm);
      tmp.m_hWnd = nullptr;
    }
  }
}

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL bDisableIfNoHndler) {
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    const int id = ::GetDlgCtrlID(c);
    // Labels often have the id -1, which names no command to update.
    if (id <= 0 || !::IsWindow(c)) continue;
    CCmdUI state;
    state.m_nID = static_cast<UINT>(id);
    state.m_pOther = FromHandle(c);
    // FALSE keeps DoUpdate from disabling anything; the code below decides that for buttons only.
    state.DoUpdate(target, FALSE);
    if (bDisableIfNoHndler && !state.m_bEnableChanged) {
      const LRESULT code = ::SendMessageW(c, WM_GETDLGCODE, 0, 0);
      const DWORD type = static_cast<DWORD>(::GetWindowLongPtrW(c, GWL_STYLE)) & 0x0F;
      // The low four style bits give the button type. Group boxes and automatic check and radio
      // buttons work without a command handler, so a missing one does not grey them.
      if ((code & DLGC_BUTTON) && type != BS_GROUPBOX && type != BS_AUTOCHECKBOX && type != BS_AUTORADIOBUTTON &&
          type != BS_AUTO3STATE) {
        AFX_CMDHANDLERINFO info;
        if (!target->OnCmdMsg(state.m_nID, CN_COMMAND, &state, &info)) state.Enable(FALSE);
      }
    }
  }
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    // Runs in either direction. A CUserException, as from a failed validation, ends the exchange
    // at that field and gives FALSE; fields done before it are not rolled back.
    DoDataExchange(&dx);
    return TRUE;
  } catch (const CUserException&) {
    return FALSE;
  }
}

// ---- Relations and helpers ----
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }

CFrameWnd* CWnd::GetParentFrame() const {
  // Starts at the parent, so a frame does not find itself, and looks up permanent objects only, so
  // the walk creates no wrappers.
  for (HWND p = ::GetParent(m_hWnd); p; p = ::GetParent(p)) {
    CWnd* w = FromHandlePermanent(p);
    if (w && w->IsFrameWnd()) return static_cast<CFrameWnd*>(w);
  }
  return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  while (h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  // Without a permanent object the result is a temporary wrapper.
  return FromHandle(h);
}

// Treats the rectangle as two points, which works because left and top, and right and bottom, lie
// next to each other.
void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::GetWindowText(CString& out) const { out = GetWindowText(); }

CString CWnd::GetWindowText() const {
  const int n = ::GetWindowTextLengthW(m_hWnd);
  // One character more for the terminator GetWindowTextW writes; the resize below cuts it off
  // again.
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(m_hWnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return CString(std::move(s));
}

int CWnd::GetDlgItemText(int id, CString& out) const {
  HWND h = ::GetDlgItem(m_hWnd, id);
  // A missing control gives an empty string and a length of 0.
  out = h ? CWnd::FromHandle(h)->GetWindowText() : CString();
  return out.GetLength();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD old = GetStyle();
  // Removal comes first, so a bit in both masks ends up set: 6 with 2 removed and 1 added gives 5.
  const DWORD now = (old & ~remove) | add;
  if (now == old) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(now));
  // Position, size and order are kept, so flags such as SWP_FRAMECHANGED only make the window
  // apply the new style.
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  const DWORD old = GetExStyle();
  const DWORD now = (old & ~remove) | add;
  // As above, FALSE means nothing changed and the window was not touched.
  if (now == old) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(now));
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternate) {
  RECT area;
  // Centres on the given window, else on the parent, else in the work area of the screen.
  HWND around = alternate ? alternate->m_hWnd : ::GetParent(m_hWnd);
  if (around) ::GetWindowRect(around, &area);
  else ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT me;
  ::GetWindowRect(m_hWnd, &me);
  const int w = me.right - me.left, h = me.bottom - me.top;
  // For an area from 200 to 1000 and a window 300 wide, x is 200 + (800 - 300) / 2 = 450. A window
  // larger than the area starts before its edge.
  POINT p{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
  // The rectangles are in screen coordinates, but SetWindowPos places a child relative to its
  // parent's client area.
  if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &p);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace mfc
