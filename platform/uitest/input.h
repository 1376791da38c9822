// Synthesised input for UI tests, through the real input queue (hooks, TranslateMessage and
// GetKeyState see it), each call followed by a pump; and finding windows by control-id path.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace ui::test {

/// Mouse and keyboard input on screen coordinates, or on a window's client coordinates.
class Input {
 public:
  static void Move(POINT screen);
  static void Click(POINT screen);
  static void RightClick(POINT screen);
  static void DoubleClick(POINT screen);
  /// Turns the wheel by delta (WHEEL_DELTA a notch) with the mouse at the point; the focus
  /// window gets it, as on the platform.
  static void Wheel(POINT screen, int delta, bool horizontal = false);
  /// Presses the left button at the first point, moves through the others and releases it at
  /// the last, as a person dragging (a thumb, a splitter, a title bar) does.
  static void Drag(const std::vector<POINT>& path);
  /// A point given in h's client coordinates.
  static POINT At(HWND h, int x, int y);
  /// Presses and releases vk with the modifiers held (VK_SHIFT, VK_CONTROL, VK_MENU bits below).
  static void Key(UINT vk, unsigned mods = 0);
  /// Holds the keys down in order, then releases them in reverse order (Ctrl+Shift+Tab, Alt+F4).
  static void Chord(const std::vector<UINT>& keys);
  /// Types text as key presses of letters, digits, space and a few signs.
  static void Type(const std::wstring& text);
  /// Moves the mouse onto a point and lets ms of virtual time pass there.
  static void Hover(POINT screen, std::int64_t ms);
  static constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;
};

/// The window at a path of control ids below root ("1001/2003"); null when any step is missing.
HWND Find(HWND root, const std::string& path);
/// The first window below root (depth first, child order) whose class name is `cls` (any when
/// empty) and whose text is `text` (any when empty); names compare without regard to case.
HWND FindByClass(HWND root, const std::wstring& cls, const std::wstring& text = L"");
/// The first visible top-level window of the class and text, as FindByClass matches them.
HWND FindTopLevel(const std::wstring& cls, const std::wstring& text = L"");

}  // namespace ui::test
