// State readers of the test harness: what a window and the common controls show, read through
// their own messages as any program would, so tests assert on the state a person sees.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace ui::test {

/// A window as it stands: rectangles (screen and client), visibility with its ancestors,
/// enabled state, class, text, id and styles.
struct WindowState {
  RECT screen{};
  RECT client{};
  bool visible = false;  ///< itself and every ancestor
  bool enabled = false;
  std::wstring cls, text;
  int id = 0;
  DWORD style = 0, exstyle = 0;
};
WindowState ReadWindow(HWND h);

/// Items of a list box or combo box with the selection (-1: none; for multiple selection the
/// selected indexes in `selected`).
struct ListState {
  std::vector<std::wstring> items;
  int current = -1;
  std::vector<int> selected;
};
ListState ReadList(HWND list_or_combo);

struct ToolbarButtonState {
  int id = 0;
  BYTE state = 0, style = 0;
  RECT rect{};
};
std::vector<ToolbarButtonState> ReadToolbar(HWND toolbar);

/// Tree items depth first with their depth, text and state (expanded, selected, checked).
struct TreeItemState {
  int depth = 0;
  std::wstring text;
  bool expanded = false, selected = false;
  int check = 0;  ///< state image index: 0 none, 1 clear, 2 checked
};
std::vector<TreeItemState> ReadTree(HWND tree);

struct TabState {
  std::vector<std::wstring> items;
  int current = -1;
};
TabState ReadTabs(HWND tabs);

/// A trackbar's or an up-down control's position.
int ReadSlider(HWND trackbar);
int ReadUpDown(HWND updown);

/// A tooltip control: shown or not, the current tool's text, the title and where it is.
struct TipState {
  bool shown = false;
  std::wstring text, title;
  RECT screen{};
};
TipState ReadTooltip(HWND tip);

/// Focus, capture and the cursor shape of the calling thread.
struct InputState {
  HWND focus = nullptr, capture = nullptr, active = nullptr;
  HCURSOR cursor = nullptr;
};
InputState ReadInput();

/// The clipboard's text (CF_UNICODETEXT), empty when none.
std::wstring ReadClipboardText();

}  // namespace ui::test
