/*
 * Injects mouse and keyboard events through the platform layer and pumps the messages they cause,
 * so a test can check the effect as soon as a call returns. The composite gestures are built from
 * the simpler ones, and waiting is done in virtual time through Advance. The second half finds
 * windows, by a path of control ids or by class and text, and gives null when nothing fits.
 */
#include "platform/uitest/input.h"

#include <cwctype>
#include <sstream>
#include <vector>

#include "platform/uitest/uitest.h"

namespace ui::test {

void Input::Move(POINT p) {
  platform::winapi::InjectMouse(WM_MOUSEMOVE, p);
  Pump();
}

void Input::Click(POINT p) {
  // The pointer moves to the place before the button goes down, so the press never comes from a
  // spot the mouse has not reached.
  platform::winapi::InjectMouse(WM_MOUSEMOVE, p);
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, p);
  platform::winapi::InjectMouse(WM_LBUTTONUP, p);
  Pump();
}

void Input::Wheel(POINT p, int delta, bool horizontal) {
  platform::winapi::InjectMouse(WM_MOUSEMOVE, p);
  platform::winapi::InjectWheel(p, delta, horizontal);
  Pump();
}

void Input::RightClick(POINT p) {
  platform::winapi::InjectMouse(WM_MOUSEMOVE, p);
  platform::winapi::InjectMouse(WM_RBUTTONDOWN, p);
  platform::winapi::InjectMouse(WM_RBUTTONUP, p);
  Pump();
}

// No double-click event is injected; it has to arise from two whole clicks at one point, 50 ms of
// virtual time apart.
void Input::DoubleClick(POINT p) {
  Click(p);
  Advance(50);
  Click(p);
}

// Pumps after the press and after each move, so the window handles one step before the next
// arrives. An empty path does nothing; a path of one point is a press and release in place.
void Input::Drag(const std::vector<POINT>& path) {
  if (path.empty()) return;
  platform::winapi::InjectMouse(WM_MOUSEMOVE, path.front());
  platform::winapi::InjectMouse(WM_LBUTTONDOWN, path.front());
  Pump();
  for (std::size_t i = 1; i < path.size(); ++i) {
    platform::winapi::InjectMouse(WM_MOUSEMOVE, path[i]);
    Pump();
  }
  platform::winapi::InjectMouse(WM_LBUTTONUP, path.back());
  Pump();
}

void Input::Chord(const std::vector<UINT>& keys) {
  for (UINT vk : keys) platform::winapi::InjectKey(vk, true);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) platform::winapi::InjectKey(*it, false);
  Pump();
}

POINT Input::At(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

// Modifiers are released in the reverse of the order they went down. For kShift | kCtrl (3): Shift
// down, Ctrl down, vk down, vk up, Ctrl up, Shift up.
void Input::Key(UINT vk, unsigned mods) {
  if (mods & kShift) platform::winapi::InjectKey(VK_SHIFT, true);
  if (mods & kCtrl) platform::winapi::InjectKey(VK_CONTROL, true);
  if (mods & kAlt) platform::winapi::InjectKey(VK_MENU, true);
  platform::winapi::InjectKey(vk, true);
  platform::winapi::InjectKey(vk, false);
  if (mods & kAlt) platform::winapi::InjectKey(VK_MENU, false);
  if (mods & kCtrl) platform::winapi::InjectKey(VK_CONTROL, false);
  if (mods & kShift) platform::winapi::InjectKey(VK_SHIFT, false);
  Pump();
}

void Input::Type(const std::wstring& text) {
  for (wchar_t c : text) {
    if (std::iswalpha(c)) {
      // The virtual key of a Latin letter is its capital's code, so 'a' and 'A' both send 0x41,
      // and only 'A' holds Shift.
      Key(static_cast<UINT>(std::towupper(c)), std::iswupper(c) ? kShift : 0);
    } else if (c >= L'0' && c <= L'9') {
      Key(static_cast<UINT>(c));
    } else if (c == L' ') {
      Key(VK_SPACE);
    } else if (c == L'.') {
      Key(0xBE);
    } else if (c == L',') {
      Key(0xBC);
    } else if (c == L'-') {
      Key(0xBD);
    } else if (c == L'\n') {
      Key(VK_RETURN);
    }
  }
}

void Input::Hover(POINT p, std::int64_t ms) {
  Move(p);
  Advance(ms);
}

// Empty steps are skipped, so "1001//2003" equals "1001/2003" and an empty path gives root itself.
// Each other step must start with a number, as std::stoi throws otherwise.
HWND Find(HWND root, const std::string& path) {
  std::stringstream in(path);
  std::string step;
  HWND h = root;
  while (h && std::getline(in, step, '/')) {
    if (step.empty()) continue;
    h = GetDlgItem(h, std::stoi(step));
  }
  return h;
}

}  // namespace ui::test

namespace ui::test {

namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

bool Matches(HWND h, const std::wstring& cls, const std::wstring& text) {
  if (!cls.empty()) {
    wchar_t name[256];
    const int n = GetClassNameW(h, name, 256);
    if (!SameName(std::wstring(name, static_cast<std::size_t>(n > 0 ? n : 0)), cls)) return false;
  }
  if (!text.empty()) {
    // One character more than the reported length leaves room for the terminator; the resize then
    // keeps just what was copied.
    std::wstring t(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    t.resize(static_cast<std::size_t>(GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
    if (t != text) return false;
  }
  return true;
}

}  // namespace

// Tests a child before its descendants, and those before its next sibling. Root itself is not
// tested.
HWND FindByClass(HWND root, const std::wstring& cls, const std::wstring& text) {
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (Matches(c, cls, text)) return c;
    if (HWND below = FindByClass(c, cls, text)) return below;
  }
  return nullptr;
}

HWND FindTopLevel(const std::wstring& cls, const std::wstring& text) {
  for (HWND h : platform::winapi::TopLevelWindows())
    if (IsWindowVisible(h) && Matches(h, cls, text)) return h;
  return nullptr;
}

}  // namespace ui::test
