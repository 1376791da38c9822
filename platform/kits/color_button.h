// ui::ColorButton: a push button showing a colour swatch; a click (or Enter) opens the colour
// chooser, and a chosen colour is kept and reported to the parent as the button's click.
#pragma once

#include "platform/mfc/ctrls.h"

namespace ui {

class ColorButton : public mfc::CButton {
 public:
  /// Binds the button and makes it draw itself.
  BOOL SubclassDlgItem(UINT id, mfc::CWnd* parent);
  void SetColor(COLORREF color);
  COLORREF GetColor() const { return color_; }
  /// Opens the chooser; on OK keeps its colour and sends the parent WM_COMMAND(id, BN_CLICKED).
  void Choose();
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

 private:
  COLORREF color_ = RGB(255, 255, 255);
  bool choosing_ = false;
};

}  // namespace ui
