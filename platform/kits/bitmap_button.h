// ui::BitmapButton: an owner-drawn push button showing a bitmap whose key colour is left
// out (the button face shows through), with an optional checked state that toggles on click
// and an optional balloon tooltip with a title.
#pragma once

#include <string>

#include "platform/mfc/ctrls.h"

namespace ui {

class BitmapButton : public mfc::CButton {
 public:
  BitmapButton() = default;
  ~BitmapButton() override;
  BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, mfc::CWnd* parent, UINT id);
  /// The bitmap (not owned) and the colour that stands for "transparent".
  void SetBitmap(HBITMAP bitmap, COLORREF transparent);
  /// A checkable button toggles its checked state on every click before the parent hears it.
  void SetCheckable(bool checkable) { checkable_ = checkable; }
  void SetChecked(bool checked);
  bool IsChecked() const { return checked_; }
  /// A balloon tip shown while the mouse rests on the button.
  void SetBalloonTip(const std::wstring& title, const std::wstring& text);
  HWND TipWindow() const { return tip_.m_hWnd; }
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  BOOL OnClicked();
  HBITMAP bitmap_ = nullptr;
  COLORREF key_ = 0;
  bool checkable_ = false;
  bool checked_ = false;
  mfc::CToolTipCtrl tip_;
  std::wstring tip_text_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace ui
