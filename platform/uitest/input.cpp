#include "platform/uitest/input.h"

#include <cwctype>
#include <sstream>

#include "platform/uitest/uitest.h"

namespace ui::test {

void Input::Move(POINT p) {
  platform::winapi::InjectMouse(WM_MOUSEMOVE, p);
  Pump();
}

void Input::Click(POINT p) {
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

void Input::DoubleClick(POINT p) {
  Click(p);
  Advance(50);
  Click(p);
}

POINT Input::At(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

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
