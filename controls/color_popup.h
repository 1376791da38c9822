// The drop-down colour chooser the colour button and colour box open under themselves: 40
// colour cells (8 x 5), an optional default box above them and an optional custom box below
// that opens the colour dialog. It reports to its owner with private messages and then
// destroys itself.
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
  static constexpr int kCustomBox = -2, kDefaultBox = -3, kNoCell = -1;
  /// Opens a popup at the screen point for owner (null texts: no such box). The popup owns
  /// itself and goes when its window is destroyed; when its window cannot be made, nothing is
  /// shown, the owner hears nothing, and the object is released at once. The window, or null.
  static HWND Open(POINT at, COLORREF initial, HWND owner, const wchar_t* defaultText,
                   const wchar_t* customText = nullptr);
  /// Popups alive now (a popup that failed to open is not among them).
  static int LiveCount();
  /// The colour of cell i (0..39).
  static COLORREF CellColor(int i);
  /// The popup behind a window (null for any other window).
  static CColorPopup* FromWindow(HWND h);

  /// Cell rectangle in client coordinates: a colour cell, the custom or the default box.
  bool CellRect(int index, RECT* out) const;
  int hot() const { return hot_; }
  int chosen_cell() const { return chosen_cell_; }
  COLORREF chosen_colour() const { return chosen_; }
  int box() const { return box_; }
  int margin() const { return m_; }
  HWND tips() const { return tips_; }

 private:
  CColorPopup(COLORREF initial, HWND owner, std::wstring defaultText, std::wstring customText);
  ~CColorPopup();
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void ComputeLayout();
  void AddCellTips();
  void MarkInitialCell(COLORREF c);
  void SetHotCell(int index);
  void Finish(UINT message);
  void PaintCell(HDC dc, int index);
  int RowOf(int index) const;
  int ColumnOf(int index) const;
  int CellAt(int row, int column) const;
  void OnKey(UINT vk);
  bool HasDefault() const { return !default_text_.empty(); }
  bool HasCustom() const { return !custom_text_.empty(); }

  static constexpr int kCount = 40, kColumns = 8;
  int rows_ = 5;
  int box_ = 20, m_ = 2;
  int hot_ = kNoCell, chosen_cell_ = kNoCell;
  RECT custom_rect_{}, default_rect_{};
  std::wstring default_text_, custom_text_;
  HFONT font_ = nullptr;
  COLORREF initial_ = 0, chosen_ = 0;
  HWND tips_ = nullptr;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  int dialog_open_ = 0;
};

}  // namespace widgora
