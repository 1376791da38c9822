// Focus, activation, capture, key state, the cursor and synthesised input, which goes through
// the thread's input queue so that hooks, TranslateMessage and GetKeyState see it.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include <utility>

#include "platform/winapi/internal/modules.h"
#include "platform/winapi/internal/state.h"

using namespace platform::winapi::internal;

namespace {

// Down bits as of the latest injection, indexed by virtual key and covering VK_LBUTTON and
// VK_RBUTTON too. InjectKey and InjectMouse change it at once, while S().keys, which GetKeyState
// reads, is not touched when they queue a message.
BYTE g_async[256] = {};
// Alt went down and no other key since: its release is then a system key.
bool g_alt_alone = false;

// The window layer answers the base library's active-window question.
const bool g_provider_installed = [] {
  // The constant exists for its initialiser, which registers the callback while the program's
  // static objects are being set up.
  platform::SetActiveWindowProvider([] { return GetActiveWindow(); });
  return true;
}();

// The texts of key-downs on their way to TranslateMessage, oldest first. A key message names its
// text by the four bits of lParam the platform leaves reserved (25-28: its serial's slot, 1-15),
// so that the text stays with its own key however many keys are typed ahead; a key-down that
// was never translated (a dialog took it) leaves its text behind, dropped with the next one's.
constexpr unsigned kKeyTextSlots = 15;
// Four bits from 25 up: slot 15 gives 0x1E000000, clear of the extended-key bit 24 below and the
// Alt bit 29 above.
constexpr int kKeyTextShift = 25;
struct KeyText {
  unsigned slot = 0;
  UINT vk = 0;
  std::u16string text;
};
// Guarded by S().mu; InjectKey appends at the back and TakeKeyText erases from the front.
std::deque<KeyText> g_key_texts;
unsigned g_key_text_serial = 0;

// Gives 0 for a key without a case, and InjectKey then leaves the scan code bits of lParam empty.
// The digits 1 to 9 run on from 0x02, so '3' gives 0x04; '0' follows '9' and needs its own case.
UINT ScanCode(UINT vk) {
  static const BYTE letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                   0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (vk >= 'A' && vk <= 'Z') return letters[vk - 'A'];
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_F1: return 0x3B;
    case VK_F2: return 0x3C;
    case VK_F10: return 0x44;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_APPS: return 0x5D;
    default: return 0;
  }
}

// These keys share scan codes with the numeric keypad, so bit 24 of lParam is what tells the two
// apart.
bool IsExtended(UINT vk) {
  switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_APPS: return true;
    default: return false;
  }
}

// A target that is gone or has no queue loses the message without a word to the caller. Wake comes
// after the lock's scope has closed, so the woken thread can take S().mu straight away.
void PushInput(HWND target, const MSG& m) {
  auto w = Find(target);
  if (!w || !w->queue) return;
  {
    std::lock_guard lock(S().mu);
    w->queue->input.push_back(m);
  }
  w->queue->Wake();
}

// The test starts with the window itself and climbs the parents; a handle that Find no longer
// knows ends the climb as not disabled.
bool AnyAncestorDisabled(HWND h) {
  auto w = Find(h);
  while (w) {
    if (w->style & WS_DISABLED) return true;
    if (!w->parent) return false;
    w = Find(w->parent);
  }
  return false;
}

}  // namespace

// Returns the window active before, or null when h has no root. A null h deactivates the present
// window and activates none.
HWND SetActiveWindow(HWND h) {
  if (h) {
    h = GetAncestor(h, GA_ROOT);
    if (!h) return nullptr;
  }
  State& s = S();
  HWND old;
  {
    std::lock_guard lock(s.mu);
    old = s.active;
    if (old == h) return old;
    // The new window is stored before any message goes out, so a handler that asks GetActiveWindow
    // gets the new answer, and one that activates h again returns early instead of recursing.
    s.active = h;
  }
  // The messages are sent with the lock released, because handlers may call functions such as
  // GetActiveWindow that take it.
  if (old && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
  }
  // Checked only now because the old window's handlers have just run and may have destroyed h.
  if (h && IsWindow(h)) {
    SendMessageW(h, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() {
  std::lock_guard lock(S().mu);
  return S().active;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND h) {
  if (!IsWindow(h)) return FALSE;
  // A child handle is fine here: SetActiveWindow moves up to its root. The result is TRUE even if
  // that root was active already.
  SetActiveWindow(h);
  return TRUE;
}

HWND SetFocus(HWND h) {
  platform::winapi::BumpVisualSerial();
  State& s = S();
  if (h && !IsWindow(h)) return nullptr;
  if (h) {
    HWND root = GetAncestor(h, GA_ROOT);
    // Activation comes before the focus change. Its handlers may destroy h, hence the second
    // IsWindow.
    if (GetActiveWindow() != root) SetActiveWindow(root);
    if (!IsWindow(h)) return nullptr;
  }
  HWND old;
  {
    std::lock_guard lock(s.mu);
    old = s.focus;
    if (old == h) return old;
    s.focus = h;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  {
    std::lock_guard lock(s.mu);
    if (s.focus != h) return old;  // the old window moved the focus elsewhere meanwhile
  }
  if (h && IsWindow(h)) SendMessageW(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard lock(S().mu);
  return S().focus;
}

// A null h simply ends the capture. Capturing again with the same window sends no
// WM_CAPTURECHANGED.
HWND SetCapture(HWND h) {
  State& s = S();
  HWND old;
  {
    std::lock_guard lock(s.mu);
    old = s.capture;
    s.capture = h;
  }
  if (old && old != h && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}

BOOL ReleaseCapture() {
  State& s = S();
  HWND old;
  {
    std::lock_guard lock(s.mu);
    old = s.capture;
    s.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lock(S().mu);
  return S().capture;
}

SHORT GetKeyState(int vk) {
  std::lock_guard lock(S().mu);
  BYTE k = S().keys[vk & 0xFF];
  // A key that is down sets the whole high byte, so the result is negative; bit 0 carries the
  // toggle state. For example 0x81 becomes 0xFF81, which is -127 as a SHORT.
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

// Reports only whether the key is down now, as 0x8000; the low bit stays 0.
SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>((g_async[vk & 0xFF] & 0x80) ? 0x8000 : 0); }

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  std::lock_guard lock(S().mu);
  *pt = S().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard lock(S().mu);
  S().cursor = {x, y};
  return TRUE;
}

// The caller's scan code is ignored, since InjectKey derives one from the virtual key, and no text
// goes with the key.
void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) { platform::winapi::InjectKey(vk, !(flags & KEYEVENTF_KEYUP)); }

// One call may carry several flags. The move is injected first, so buttons act at the new point,
// and a press precedes its release, so LEFTDOWN with LEFTUP makes a full click.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
  POINT pt;
  GetCursorPos(&pt);
  if (flags & MOUSEEVENTF_MOVE) {
    if (flags & MOUSEEVENTF_ABSOLUTE) {
      // Absolute coordinates spread 0 to 65535 over the screen: on one 1920 pixels wide, 0x8000
      // gives 32768 * 1920 / 65536 = 960.
      pt.x = static_cast<LONG>(static_cast<long long>(dx & 0xFFFF) * GetSystemMetrics(SM_CXSCREEN) / 65536);
      pt.y = static_cast<LONG>(static_cast<long long>(dy & 0xFFFF) * GetSystemMetrics(SM_CYSCREEN) / 65536);
    } else {
      // The unsigned parameter carries a signed step: 0xFFFFFFFF is -1, a move one pixel left.
      pt.x += static_cast<LONG>(dx);
      pt.y += static_cast<LONG>(dy);
    }
    platform::winapi::InjectMouse(WM_MOUSEMOVE, pt);
  }
  if (flags & MOUSEEVENTF_LEFTDOWN) platform::winapi::InjectMouse(WM_LBUTTONDOWN, pt);
  if (flags & MOUSEEVENTF_LEFTUP) platform::winapi::InjectMouse(WM_LBUTTONUP, pt);
  if (flags & MOUSEEVENTF_RIGHTDOWN) platform::winapi::InjectMouse(WM_RBUTTONDOWN, pt);
  if (flags & MOUSEEVENTF_RIGHTUP) platform::winapi::InjectMouse(WM_RBUTTONUP, pt);
  if (flags & MOUSEEVENTF_WHEEL) platform::winapi::InjectWheel(pt, static_cast<int>(static_cast<LONG>(data)));
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme || !IsWindow(tme->hwndTrack)) return FALSE;
  // Only TME_LEAVE has an effect here; other requests are accepted and change nothing.
  if (!(tme->dwFlags & TME_LEAVE)) return TRUE;
  POINT pt;
  GetCursorPos(&pt);
  // With the cursor already elsewhere no later move would cross the border, so the leave message
  // is posted at once. Otherwise the window is stored in the single tracking slot, replacing an
  // earlier request.
  if (WindowFromPoint(pt) != tme->hwndTrack) {
    PostMessageW(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  std::lock_guard lock(S().mu);
  S().mouse_leave_track = tme->hwndTrack;
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

namespace {
// The cursors handed out from resources, so that a handle's picture is looked up only for them.
std::mutex& ResourceCursorMu() {
  // Allocated on first use and not deleted, so it stays usable while other static objects are
  // destroyed at exit.
  static auto* m = new std::mutex;
  return *m;
}
std::set<HCURSOR>& ResourceCursors() {
  static auto* s = new std::set<HCURSOR>;
  return *s;
}
}  // namespace

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  if (!name) return nullptr;
  if (!module) {
    // The standard cursors are their own ids.
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    return IS_INTRESOURCE(name) && id >= 32512 && id <= 32651 ? reinterpret_cast<HCURSOR>(id) : nullptr;
  }
  const auto* entry = FindEntry(module, name, RT_CURSOR);
  if (!entry) return nullptr;
  // The handle is the address of the resource entry, so loading the same entry twice gives an
  // equal handle and the set keeps one copy.
  const auto h = reinterpret_cast<HCURSOR>(const_cast<platform::resources::Entry*>(entry));
  std::lock_guard lock(ResourceCursorMu());
  ResourceCursors().insert(h);
  return h;
}

namespace platform::winapi {
bool CursorPicture(HCURSOR cursor, std::string* png) {
  if (!png) return false;
  std::lock_guard lock(ResourceCursorMu());
  // Membership is tested before the handle is used as a pointer: a standard cursor's handle is
  // just its id and must not be dereferenced.
  if (!ResourceCursors().count(cursor)) return false;
  // Entries of a module's pack stay where they are: modules are never unmapped.
  const auto* entry = reinterpret_cast<const platform::resources::Entry*>(cursor);
  png->assign(reinterpret_cast<const char*>(entry->data.data()), entry->data.size());
  return true;
}
}  // namespace platform::winapi

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard lock(S().mu);
  return std::exchange(S().cursor_shape, cursor);
}

HCURSOR GetCursor() {
  std::lock_guard lock(S().mu);
  return S().cursor_shape;
}

namespace platform::winapi {

// Records the key in g_async, picks the plain or system message, packs lParam and queues the
// result. A first press of VK_LEFT gives 0x014B0001: repeat count 1, scan code 0x4B and the
// extended bit. Its release adds bits 30 and 31, giving 0xC14B0001.
void InjectKey(UINT vk, bool down, bool repeat, std::u16string_view text) {
  vk &= 0xFF;
  const bool was_down = (g_async[vk] & 0x80) != 0;
  if (down)
    g_async[vk] |= 0x80;
  else
    g_async[vk] &= static_cast<BYTE>(~0x80);
  // Auto-repeat of a held Alt neither sets nor clears the flag, so Alt, then F, then a repeated
  // Alt does not count as Alt alone.
  if (down && vk == VK_MENU && !was_down)
    g_alt_alone = true;
  else if (down && vk != VK_MENU)
    g_alt_alone = false;
  // Read after the update above, so it is already false while Alt itself is being released;
  // g_alt_alone decides that case.
  const bool alt = (g_async[VK_MENU] & 0x80) != 0;
  // Releasing Alt after another key is a plain key up.
  const bool sys = alt || vk == VK_F10 || (vk == VK_MENU && (down || g_alt_alone));
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  DWORD flags = 1u | (ScanCode(vk) << 16);
  if (IsExtended(vk)) flags |= 1u << 24;
  // Bit 29 says that Alt is held, so F10 by itself and the release of Alt are system messages
  // without it.
  if (alt && (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP)) flags |= 1u << 29;
  // Bit 30 is the key's previous state: set for a release, a stated repeat, or a press of a key
  // already down.
  if (!down || repeat || was_down) flags |= 1u << 30;
  if (!down) flags |= 1u << 31;
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  // Without a focused or active window the message is dropped, but g_async and g_alt_alone have
  // already been updated.
  if (!target) return;
  if (down && !text.empty()) {
    std::lock_guard lock(S().mu);
    // Slots run 1 to 15 and wrap: serial 0 gives 1, 14 gives 15, 15 gives 1 again. Slot 0 is kept
    // to mean a key without text.
    const unsigned slot = g_key_text_serial++ % kKeyTextSlots + 1;
    // Bounds the texts that nobody collects, giving up the oldest one.
    if (g_key_texts.size() >= 1024) g_key_texts.pop_front();
    g_key_texts.push_back(KeyText{slot, vk, std::u16string(text)});
    flags |= static_cast<DWORD>(slot) << kKeyTextShift;
  }
  POINT pt;
  GetCursorPos(&pt);
  // Going through LONG sign-extends bit 31 where LPARAM is wider, so a key up has a negative
  // lParam. TakeKeyText cuts it back to 32 bits before reading the slot.
  PushInput(target, MSG{target, msg, vk, static_cast<LPARAM>(static_cast<LONG>(flags)), NowMs(), pt});
}

void InjectMouse(UINT msg, POINT screen, WPARAM extra_keys) {
  State& s = S();
  HWND capture, leave_track;
  {
    std::lock_guard lock(s.mu);
    s.cursor = screen;
    capture = s.capture;
    leave_track = s.mouse_leave_track;
  }
  if (msg == WM_LBUTTONDOWN) g_async[VK_LBUTTON] |= 0x80;
  if (msg == WM_LBUTTONUP) g_async[VK_LBUTTON] &= static_cast<BYTE>(~0x80);
  if (msg == WM_RBUTTONDOWN) g_async[VK_RBUTTON] |= 0x80;
  if (msg == WM_RBUTTONUP) g_async[VK_RBUTTON] &= static_cast<BYTE>(~0x80);
  LRESULT hit = HTCLIENT;
  // A capturing window gets the message wherever the cursor is. The hit test is skipped and hit
  // stays HTCLIENT, so it sees client messages even for points outside it.
  HWND target = capture ? capture : HitTest(screen, &hit);
  // The tracked window is told once and then forgotten; it has to call TrackMouseEvent again to
  // hear of the next leave. This happens even if no window is under the cursor.
  if (leave_track && target != leave_track) {
    PostMessageW(leave_track, WM_MOUSELEAVE, 0, 0);
    std::lock_guard lock(s.mu);
    s.mouse_leave_track = nullptr;
  }
  if (!target || (!capture && AnyAncestorDisabled(target))) return;  // dropped, as over a disabled window
  auto w = Find(target);
  if (!w) return;
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
    const DWORD now = NowMs();
    std::lock_guard lock(s.mu);
    const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // A second press counts as double when class, window, button, time and distance all fit; the
    // distance is half the system metric to either side. The unsigned time difference stays right
    // when the millisecond clock wraps.
    const bool dbl = (w->cls->wc.style & CS_DBLCLKS) && s.last_click_valid && s.last_click_hwnd == target &&
                     s.last_click_msg == msg && now - s.last_click_time <= GetDoubleClickTime() &&
                     std::abs(screen.x - s.last_click_pt.x) <= dx && std::abs(screen.y - s.last_click_pt.y) <= dy;
    if (dbl) {
      msg = msg == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
      // Forgetting the pair makes a third quick press a single click again instead of a second
      // double.
      s.last_click_valid = false;
    } else {
      s.last_click_valid = true;
      s.last_click_hwnd = target;
      s.last_click_msg = msg;
      s.last_click_pt = screen;
      s.last_click_time = now;
    }
  }
  WPARAM keys = extra_keys;
  // The button state was updated above, so a press carries its own MK_ flag and a release no
  // longer does.
  if (g_async[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (g_async[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (g_async[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
  if (g_async[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
  // Each client message has its non-client twin at a fixed distance: 0x200 - 0xA0 = 0x160, so
  // WM_LBUTTONDOWN, 0x201, becomes 0xA1, WM_NCLBUTTONDOWN.
  if (hit != HTCLIENT && msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONDBLCLK) {
    // Outside the client area: the non-client message, with the hit-test code and screen point.
    PushInput(target, MSG{target, msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE), static_cast<WPARAM>(hit),
                          MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), NowMs(), screen});
    return;
  }
  POINT local = screen;
  // Under capture the client point can be negative; -5 is packed as 0xFFFB, so a reader must take
  // each half of lParam as signed. The MSG's own point stays in screen coordinates.
  ScreenToClient(target, &local);
  PushInput(target, MSG{target, msg, keys, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)),
                        NowMs(), screen});
}

void InjectWheel(POINT screen, int delta, bool horizontal) {
  State& s = S();
  {
    std::lock_guard lock(s.mu);
    s.cursor = screen;
  }
  // The wheel goes to the focused window, or else the active one, not to the window under the
  // cursor.
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target || !Find(target)) return;
  WPARAM keys = 0;
  if (g_async[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (g_async[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (g_async[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
  if (g_async[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
  // Wheel messages carry the screen point, not a client one.
  PushInput(target,
            MSG{target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<SHORT>(delta))),
                MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), NowMs(), screen});
}

void InjectMouseLeave(const POINT* at) {
  HWND leave_track = nullptr;
  {
    std::lock_guard lock(S().mu);
    // While a window holds the capture nothing happens at all: even the cursor position stays as
    // it was.
    if (S().capture) return;
    if (at) S().cursor = *at;
    leave_track = S().mouse_leave_track;
    // Read and cleared under one lock, so a single leave message answers each tracking request.
    S().mouse_leave_track = nullptr;
  }
  if (leave_track && IsWindow(leave_track)) PostMessageW(leave_track, WM_MOUSELEAVE, 0, 0);
}

// Puts the state back silently: no window is told that it lost focus, capture or activation.
void ResetInput() {
  State& s = S();
  {
    std::lock_guard lock(s.mu);
    std::fill(std::begin(s.keys), std::end(s.keys), BYTE{0});
    s.last_click_valid = false;
    s.mouse_leave_track = nullptr;
    s.cursor = {960, 540};
  }
  std::fill(std::begin(g_async), std::end(g_async), BYTE{0});
  g_alt_alone = false;
  {
    std::lock_guard lock(s.mu);
    s.capture = nullptr;
    s.focus = nullptr;
    s.active = nullptr;
  }
}

}  // namespace platform::winapi

namespace platform::winapi::internal {

std::u16string TakeKeyText(const MSG& m) {
  const unsigned slot = (static_cast<DWORD>(m.lParam) >> kKeyTextShift) & 0xF;
  // Slot 0 is a key queued without text, so no search is needed.
  if (slot == 0) return {};
  std::lock_guard lock(S().mu);
  for (auto it = g_key_texts.begin(); it != g_key_texts.end(); ++it)
    if (it->slot == slot && it->vk == static_cast<UINT>(m.wParam)) {
      std::u16string text = std::move(it->text);
      // Erases the match and whatever was queued before it. With slots 3, 4 and 5 waiting, taking
      // 5 empties the queue, and asking again for the same message gives an empty text.
      g_key_texts.erase(g_key_texts.begin(), it + 1);
      return text;
    }
  return {};
}

}  // namespace platform::winapi::internal
