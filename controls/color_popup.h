// The drop-down colour chooser the colour button and colour box open under themselves: 40
// colour cells (8 x 5) and an optional default box; it reports to its owner with private
// messages and then destroys itself.
#pragma once

#include <string>

#include "platform/winapi/types.h"

namespace widgora {

inline constexpr UINT WM_COLORPICK_CHANGED = 2025;
inline constexpr UINT WM_COLORPICK_OPENED = 2026;
inline constexpr UINT WM_COLORPICK_CLOSED = 2027;
inline constexpr UINT WM_COLORPICK_ACCEPTED = 2028;
inline constexpr UINT WM_COLORPICK_CANCELLED = 2029;
inline constexpr COLORREF kClrDefault = 0xFF000000;

class CColorPopup {
 public:
  /// Opens a popup at the screen point for owner. The popup owns itself and goes when its
  /// window is destroyed; when its window cannot be made, nothing is shown, the owner hears
  /// nothing, and the object is released at once. The window, or null.
  static HWND Open(POINT at, COLORREF initial, HWND owner, const wchar_t* defaultText);
  /// Popups alive now (a popup that failed to open is not among them).
  static int LiveCount();
  /// The colour of cell i (0..39).
  static COLORREF CellColor(int i);
  /// The cell rectangle of cell i in the popup's client area.
  static RECT CellRect(int i, bool withDefaultBox);

 private:
  CColorPopup(COLORREF initial, HWND owner, std::wstring defaultText);
  ~CColorPopup();
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Finish(bool accepted, COLORREF colour);
  int CellAt(POINT client) const;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  COLORREF initial_ = 0;
  std::wstring default_text_;
  int hot_ = -1;
  bool finished_ = false;
};

}  // namespace widgora
