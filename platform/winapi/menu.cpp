// Menus: a handle table of item lists, templates from resources, and the menu loop that runs
// through the modal driver.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/product_log.h"
#include "platform/winapi/internal/driver.h"
#include "platform/winapi/internal/state.h"
#include "platform/winapi/internal/modules.h"
#include "platform/winapi/modal.h"

namespace {

// Keeps menus in a process-wide table from numeric handle to shared item list, and builds the
// Win32 menu calls on top of it. Get looks a handle up under the table's lock, Locate goes on to
// find one item by position or command, and most calls that read or edit a single item start from
// Locate. A popup item stores its submenu's handle in the id field, so code that reads id has to
// check MF_POPUP first. TrackPopupMenuEx copies the top level through MenuItems, hands it to the
// modal driver and turns the answer into a return value or a posted WM_COMMAND. The menu bar
// functions take a window's menu from the window state, which has its own lock, lay its items out
// in a row and open their popups through TrackPopupMenuEx.
struct Item {
  UINT_PTR id = 0;
  std::wstring text;
  UINT flags = 0;
  HBITMAP picture = nullptr;                     // MF_BITMAP / MIIM_BITMAP
  HBITMAP check_off = nullptr, check_on = nullptr;  // SetMenuItemBitmaps
  ULONG_PTR data = 0;
};
struct Menu {
  std::vector<Item> items;
};

// Allocated on first use and not freed, so the lock and the table below work during static
// initialisation and are still there while other static objects are destroyed at exit.
std::mutex& Mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<std::uintptr_t, std::shared_ptr<Menu>>& Menus() {
  static auto* m = new std::map<std::uintptr_t, std::shared_ptr<Menu>>;
  return *m;
}
// Handles only go up: the first menu is 0x30000, the next 0x30004. A destroyed handle is not given
// out again, so a stale one finds nothing instead of somebody else's menu.
std::uintptr_t g_next = 0x30000;

// The returned shared_ptr keeps the item list alive after the lock is released, even if the handle
// is erased meanwhile. Null means an unknown or destroyed handle.
std::shared_ptr<Menu> Get(HMENU h) {
  std::lock_guard lock(Mu());
  auto it = Menus().find(reinterpret_cast<std::uintptr_t>(h));
  return it == Menus().end() ? nullptr : it->second;
}

HMENU Make() {
  std::lock_guard lock(Mu());
  auto h = g_next;
  g_next += 4;
  Menus()[h] = std::make_shared<Menu>();
  return reinterpret_cast<HMENU>(h);
}

// The item addressed by command (searching popups) or by position; its menu in *owner.
Item* Locate(HMENU h, UINT item, UINT flags, std::shared_ptr<Menu>* owner = nullptr) {
  auto m = Get(h);
  if (!m) return nullptr;
  // A position counts within this menu alone; submenus are not entered.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    return &m->items[item];
  }
  for (auto& i : m->items) {
    // Popups are passed over because their id is a handle, which could equal a command number by
    // chance.
    if (!(i.flags & MF_POPUP) && !(i.flags & MF_SEPARATOR) && i.id == item) {
      if (owner) *owner = m;
      return &i;
    }
    // Depth first: a popup's contents are searched before the items that follow it. With a popup
    // holding command 5 followed by a plain command 5, the nested one is found, and *owner is the
    // submenu.
    if (i.flags & MF_POPUP)
      if (Item* sub = Locate(reinterpret_cast<HMENU>(i.id), item, flags, owner)) return sub;
  }
  return nullptr;
}

// Recurses once per popup level. The submenu is created and filled first, then attached by passing
// its handle as the id.
void Build(HMENU h, const std::vector<platform::resources::MenuItemTemplate>& items) {
  for (const auto& t : items) {
    if (t.separator) {
      AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    } else if (t.popup) {
      HMENU sub = CreatePopupMenu();
      Build(sub, t.items);
      AppendMenuW(h, MF_POPUP | (t.grayed ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
    } else {
      AppendMenuW(h, MF_STRING | (t.grayed ? MF_GRAYED : 0) | (t.checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(t.id),
                  t.text.c_str());
    }
  }
}

}  // namespace

HMENU CreatePopupMenu() { return Make(); }
HMENU CreateMenu() { return Make(); }

// Takes the submenus down first, then the menu itself. The lock is taken only for the final erase,
// because Get and the nested calls lock the same mutex, which is not recursive.
BOOL DestroyMenu(HMENU h) {
  auto m = Get(h);
  if (!m) return FALSE;
  for (auto& i : m->items)
    if (i.flags & MF_POPUP) DestroyMenu(reinterpret_cast<HMENU>(i.id));
  std::lock_guard lock(Mu());
  Menus().erase(reinterpret_cast<std::uintptr_t>(h));
  return TRUE;
}

BOOL InsertMenuW(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  auto m = Get(h);
  if (!m) return FALSE;
  Item it;
  it.id = id;
  // MF_BYPOSITION describes how position is read, not the item, so it is not stored.
  it.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_BITMAP)
    it.picture = reinterpret_cast<HBITMAP>(const_cast<wchar_t*>(text));  // the text argument carries it
  else if (text && !(flags & MF_SEPARATOR))
    it.text = text;
  // The end of the list is the fallback: it is used for position -1 and when no item at this level
  // carries the given id.
  std::size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    // A position past the end appends: 9 in a menu of 3 items becomes 3.
    at = std::min<std::size_t>(position, m->items.size());
  } else if (position != static_cast<UINT>(-1)) {
    for (std::size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].id == position) at = i;
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  return TRUE;
}

BOOL AppendMenuW(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text) {
  // Position -1 without MF_BYPOSITION skips the search in InsertMenuW, so the item lands at the
  // end.
  return InsertMenuW(h, static_cast<UINT>(-1), flags & ~MF_BYPOSITION, id, text);
}

// Takes the item out but leaves a submenu's handle valid, so the caller can attach it elsewhere or
// destroy it. DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU h, UINT item, UINT flags) {
  std::shared_ptr<Menu> owner;
  Item* it = Locate(h, item, flags, &owner);
  if (!it) return FALSE;
  // The item may have been found in a submenu, so the erase goes to the owner Locate reported, not
  // to h. The pointer difference gives its index there.
  owner->items.erase(owner->items.begin() + (it - owner->items.data()));
  return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT item, UINT flags) {
  std::shared_ptr<Menu> owner;
  Item* it = Locate(h, item, flags, &owner);
  if (!it) return FALSE;
  // This has to come before the erase, which ends the life of the item that holds the submenu's
  // handle.
  if (it->flags & MF_POPUP) DestroyMenu(reinterpret_cast<HMENU>(it->id));
  owner->items.erase(owner->items.begin() + (it - owner->items.data()));
  return TRUE;
}

int GetMenuItemCount(HMENU h) {
  auto m = Get(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

// A popup has no command id and gives (UINT)-1, the same answer as a bad handle or position.
UINT GetMenuItemID(HMENU h, int pos) {
  auto m = Get(h);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& i = m->items[static_cast<std::size_t>(pos)];
  if (i.flags & MF_POPUP) return static_cast<UINT>(-1);
  return static_cast<UINT>(i.id);
}

HMENU GetSubMenu(HMENU h, int pos) {
  auto m = Get(h);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return nullptr;
  const Item& i = m->items[static_cast<std::size_t>(pos)];
  return (i.flags & MF_POPUP) ? reinterpret_cast<HMENU>(i.id) : nullptr;
}

int GetMenuStringW(HMENU h, UINT item, LPWSTR out, int capacity, UINT flags) {
  Item* it = Locate(h, item, flags);
  if (!it) return 0;
  // Without a buffer the result is the full length, not counting the terminator, so a caller can
  // size its buffer first.
  if (!out || capacity <= 0) return static_cast<int>(it->text.size());
  // One place is kept for the terminator: "Options" with a capacity of 5 copies "Opti" and returns
  // 4.
  int n = std::min<int>(static_cast<int>(it->text.size()), capacity - 1);
  std::wmemcpy(out, it->text.data(), static_cast<std::size_t>(n));
  out[n] = 0;
  return n;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  Item* it = Locate(h, item, flags);
  return it ? (it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)) : static_cast<UINT>(-1);
}

UINT EnableMenuItem(HMENU h, UINT item, UINT flags) {
  Item* it = Locate(h, item, flags);
  if (!it) return static_cast<UINT>(-1);
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. Other flags such as
  // MF_CHECKED stay.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT flags) {
  Item* it = Locate(h, item, flags);
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL IsMenu(HMENU h) { return Get(h) ? TRUE : FALSE; }

// Replaces flags, id, picture and text, while the item data and check mark pictures stay as they
// were.
BOOL ModifyMenuW(HMENU h, UINT item, UINT flags, UINT_PTR id, LPCWSTR text) {
  Item* it = Locate(h, item, flags & MF_BYPOSITION);
  if (!it) return FALSE;
  // The old submenu goes only when the item stops being a popup or gets a different handle;
  // passing the same handle again keeps it. The test needs the old id and flags, so it comes
  // before they are overwritten.
  if ((it->flags & MF_POPUP) && (!(flags & MF_POPUP) || it->id != id)) DestroyMenu(reinterpret_cast<HMENU>(it->id));
  it->id = id;
  it->flags = flags & ~MF_BYPOSITION;
  it->picture = nullptr;
  it->text.clear();
  if (flags & MF_BITMAP)
    it->picture = reinterpret_cast<HBITMAP>(const_cast<wchar_t*>(text));
  else if (text && !(flags & MF_SEPARATOR))
    it->text = text;
  return TRUE;
}

namespace {
// Writes just the fields that fMask asks for. MIIM_TYPE is the older combined mask and covers both
// the type and the text.
void Fill(const Item& it, MENUITEMINFOW* info) {
  const UINT mask = info->fMask;
  if (mask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = it.flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW);
  if (mask & MIIM_STATE) info->fState = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // For a popup the id field holds a handle, so wID reads 0 and the handle is reported through
  // hSubMenu.
  if (mask & MIIM_ID) info->wID = (it.flags & MF_POPUP) ? 0 : static_cast<UINT>(it.id);
  if (mask & MIIM_SUBMENU) info->hSubMenu = (it.flags & MF_POPUP) ? reinterpret_cast<HMENU>(it.id) : nullptr;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.check_on;
    info->hbmpUnchecked = it.check_off;
  }
  if (mask & MIIM_DATA) info->dwItemData = it.data;
  if (mask & MIIM_BITMAP) info->hbmpItem = it.picture;
  if (mask & (MIIM_STRING | MIIM_TYPE)) {
    if (info->dwTypeData && info->cch > 0) {
      const std::size_t n = std::min<std::size_t>(it.text.size(), info->cch - 1);
      std::wmemcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = 0;
    }
    // Reports the full length, not the number copied. A 10-character text read with cch 5 yields 4
    // characters and a terminator, and cch comes back as 10; a null dwTypeData gets the length
    // alone.
    info->cch = static_cast<UINT>(it.text.size());
  }
}

// Order matters: the type and submenu steps settle MF_SEPARATOR and MF_POPUP, which the id and
// text steps then test.
void Apply(Item& it, const MENUITEMINFOW* info) {
  const UINT mask = info->fMask;
  if (mask & (MIIM_FTYPE | MIIM_TYPE))
    it.flags = (it.flags & ~(MF_SEPARATOR | MF_OWNERDRAW)) | (info->fType & (MF_SEPARATOR | MF_OWNERDRAW));
  if (mask & MIIM_STATE)
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT)) |
               (info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT));
  if (mask & MIIM_SUBMENU) {
    if (info->hSubMenu) {
      it.flags |= MF_POPUP;
      it.id = reinterpret_cast<UINT_PTR>(info->hSubMenu);
    } else if (it.flags & MF_POPUP) {
      // A null hSubMenu turns a popup back into a plain item. The id is cleared because it held a
      // handle; with MIIM_ID also set, the step below fills in the new command.
      it.flags &= ~MF_POPUP;
      it.id = 0;
    }
  }
  // A popup ignores wID, since writing it would overwrite the submenu's handle.
  if ((mask & MIIM_ID) && !(it.flags & MF_POPUP)) it.id = info->wID;
  if (mask & MIIM_CHECKMARKS) {
    it.check_on = info->hbmpChecked;
    it.check_off = info->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it.data = info->dwItemData;
  if (mask & MIIM_BITMAP) it.picture = info->hbmpItem;
  if ((mask & (MIIM_STRING | MIIM_TYPE)) && !(it.flags & MF_SEPARATOR))
    it.text = info->dwTypeData ? info->dwTypeData : L"";
}
}  // namespace

BOOL GetMenuItemInfoW(HMENU h, UINT item, BOOL by_position, MENUITEMINFOW* info) {
  if (!info) return FALSE;
  Item* it = Locate(h, item, by_position ? MF_BYPOSITION : 0);
  if (!it) return FALSE;
  Fill(*it, info);
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU h, UINT item, BOOL by_position, const MENUITEMINFOW* info) {
  if (!info) return FALSE;
  Item* it = Locate(h, item, by_position ? MF_BYPOSITION : 0);
  if (!it) return FALSE;
  Apply(*it, info);
  return TRUE;
}

BOOL InsertMenuItemW(HMENU h, UINT item, BOOL by_position, const MENUITEMINFOW* info) {
  auto m = Get(h);
  if (!m || !info) return FALSE;
  // Starts from a blank item, so fields the mask leaves out keep their defaults: no flags, id 0,
  // empty text.
  Item it;
  Apply(it, info);
  std::size_t at = m->items.size();
  if (by_position) {
    at = std::min<std::size_t>(item, m->items.size());
  } else {
    for (std::size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].id == item && !(m->items[i].flags & MF_POPUP)) at = i;
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU h, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  Item* it = Locate(h, item, flags & MF_BYPOSITION);
  if (!it) return FALSE;
  it->check_off = unchecked;
  it->check_on = checked;
  return TRUE;
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name) {
  const auto* e = platform::winapi::internal::FindEntry(module, name, RT_MENU);
  if (!e) return nullptr;
  std::string error;
  auto t = platform::resources::ParseMenu(e->data, &error);
  if (!t) {
    // The parser's reason goes to the product log because the caller sees only null, the same as
    // for a missing template.
    platform::WriteProductLog(platform::kLogFailure, error);
    return nullptr;
  }
  HMENU h = CreateMenu();
  Build(h, t->items);
  return h;
}

namespace platform::winapi {
// Returns copies, so the result stays usable when the menu is later edited or destroyed. An
// unknown handle gives an empty list.
std::vector<MenuItem> MenuItems(HMENU h) {
  std::vector<MenuItem> out;
  auto m = Get(h);
  if (!m) return out;
  for (const auto& i : m->items) {
    MenuItem mi;
    mi.separator = (i.flags & MF_SEPARATOR) != 0;
    mi.popup = (i.flags & MF_POPUP) != 0;
    mi.id = mi.popup || mi.separator ? 0 : static_cast<UINT>(i.id);
    mi.text = i.text;
    // Grayed and disabled are merged here: a driver cannot tell them apart.
    mi.grayed = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    mi.checked = (i.flags & MF_CHECKED) != 0;
    mi.submenu = mi.popup ? reinterpret_cast<HMENU>(i.id) : nullptr;
    mi.picture = i.picture;
    // Picks the one picture that fits the current state, so a driver need not know about the pair.
    mi.check_picture = mi.checked ? i.check_on : i.check_off;
    mi.is_default = (i.flags & MF_DEFAULT) != 0;
    out.push_back(mi);
  }
  return out;
}
}  // namespace platform::winapi

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void*) {
  if (!Get(menu) || !IsWindow(owner)) return FALSE;
  platform::winapi::MenuRequest req;
  req.owner = owner;
  req.menu = menu;
  req.flags = flags;
  req.pt = {x, y};
  req.items = platform::winapi::MenuItems(menu);
  SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
  SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // The first item that is not a separator is announced as selected; the id is 0 when that item is
  // a popup or there is none.
  UINT first = 0;
  for (const auto& i : req.items)
    if (!i.separator) {
      first = i.id;
      break;
    }
  SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(first), 0), reinterpret_cast<LPARAM>(menu));
  SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, 0);
  UINT chosen = platform::winapi::internal::Driver()->Menu(req);
  // The menu owns the mouse while it runs: a button release already waiting (the end of the
  // click that opened it) is the menu's, not the window's below.
  MSG pending;
  while (PeekMessageW(&pending, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
  }
  while (PeekMessageW(&pending, nullptr, WM_RBUTTONUP, WM_RBUTTONUP, PM_REMOVE)) {
  }
  // The owner may have been destroyed while the menu ran, so it is checked again here and before
  // the command is posted.
  if (IsWindow(owner)) {
    SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted, not sent, so the owner handles the command from its message loop after this call has
  // returned. With TPM_NONOTIFY the result still tells that something was chosen.
  if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner))
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return chosen ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// ---- Menu bars ----
namespace {
// Null until the drawing layer installs a measurer; MenuBarItemRects then falls back to a fixed
// width per character.
int (*g_measure)(const std::wstring&) = nullptr;

// Drops mnemonic marks so that they do not count towards the width: "&File" gives "File", "A&&B"
// gives "A&B", and a lone '&' at the end disappears.
std::wstring WithoutPrefix(const std::wstring& t) {
  std::wstring out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == L'&' && i + 1 < t.size()) ++i;
    else if (t[i] == L'&') continue;
    out += t[i];
  }
  return out;
}

HMENU BarMenu(HWND h) {
  auto w = platform::winapi::internal::Find(h);
  if (!w) return nullptr;
  std::lock_guard lock(platform::winapi::internal::S().mu);
  if (w->style & WS_CHILD) return nullptr;
  return w->menu;
}
}  // namespace

HMENU GetMenu(HWND h) {
  HMENU m = BarMenu(h);
  // The window may still hold the handle of a destroyed menu; the table lookup turns that into
  // null. BarMenu has released the window lock by then, so the two locks are not held together.
  return Get(m) ? m : nullptr;
}

BOOL SetMenu(HWND h, HMENU menu) {
  auto w = platform::winapi::internal::Find(h);
  if (!w || (menu && !Get(menu))) return FALSE;
  {
    std::lock_guard lock(platform::winapi::internal::S().mu);
    if (w->style & WS_CHILD) return FALSE;
    w->menu = menu;
  }
  // Runs after the block above has released the window state lock. Position, size, z-order and
  // activation stay put; SWP_FRAMECHANGED alone asks for the frame to be worked out again with or
  // without the bar.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND h) { return GetMenu(h) ? TRUE : FALSE; }

namespace platform::winapi {

void SetMenuTextMeasurer(int (*measure)(const std::wstring& text)) { g_measure = measure; }

bool MenuBarRect(HWND h, RECT* out) {
  // GetMenu takes the window state lock itself, so it has to finish before the guard below.
  if (!GetMenu(h) || !out) return false;
  auto w = internal::Find(h);
  if (!w) return false;
  std::lock_guard lock(internal::S().mu);
  // The row just above the client area, inside the frame.
  const RECT& c = w->client;
  *out = RECT{c.left, c.top - GetSystemMetrics(SM_CYMENU), c.right, c.top};
  // The client area ends at a vertical scroll bar, but the menu row runs above it, so its width is
  // added back.
  if (w->style & WS_VSCROLL) out->right += GetSystemMetrics(SM_CXVSCROLL);
  if (w->exstyle & WS_EX_CLIENTEDGE) {
    OffsetRect(out, 0, -GetSystemMetrics(SM_CXEDGE));
    InflateRect(out, GetSystemMetrics(SM_CXEDGE), 0);
  }
  return true;
}

// Gives one rectangle per item, separators included, so an index here matches the index in
// MenuItems; TrackMenuBar relies on that.
std::vector<RECT> MenuBarItemRects(HWND h) {
  std::vector<RECT> out;
  RECT bar;
  if (!MenuBarRect(h, &bar)) return out;
  int x = bar.left;
  for (const auto& item : MenuItems(GetMenu(h))) {
    const std::wstring text = WithoutPrefix(item.text);
    // Without a measurer "&File" is 4 * 7 + 16 = 44 wide. With the bar starting at x 4 it spans 4
    // to 48, and the next item starts at 48.
    const int w = (g_measure ? g_measure(text) : static_cast<int>(text.size()) * 7) + 16;
    out.push_back(RECT{x, bar.top, x + w, bar.bottom});
    x += w;
  }
  return out;
}

int MenuBarPressedItem(HWND h) {
  auto w = internal::Find(h);
  if (!w) return -1;
  std::lock_guard lock(internal::S().mu);
  return w->menu_pressed;
}

void TrackMenuBar(HWND h, int index) {
  HMENU bar = GetMenu(h);
  const auto items = MenuItems(bar);
  const auto rects = MenuBarItemRects(h);
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return;
  const MenuItem item = items[static_cast<std::size_t>(index)];
  if (item.grayed || item.separator) return;
  SendMessageW(h, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  if (!item.popup) {
    PostMessageW(h, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item.id), 0), 0);
    return;
  }
  // Looks the window up on each call instead of keeping it, because it may be gone by the time the
  // menu closes.
  auto set_pressed = [h](int v) {
    if (auto w = internal::Find(h)) {
      std::lock_guard lock(internal::S().mu);
      w->menu_pressed = v;
    }
    BumpVisualSerial();
  };
  set_pressed(index);
  RECT wr;
  GetWindowRect(h, &wr);
  const RECT& r = rects[static_cast<std::size_t>(index)];
  // Item rectangles are relative to the window and the menu wants screen coordinates. A window at
  // (100, 50) with an item whose left is 48 and bottom 43 opens its popup at (148, 93).
  // TPM_RETURNCMD is not passed, so TrackPopupMenuEx posts the choice to h.
  TrackPopupMenuEx(item.submenu, TPM_LEFTALIGN, wr.left + r.left, wr.top + r.bottom, h, nullptr);
  set_pressed(-1);
}

}  // namespace platform::winapi
