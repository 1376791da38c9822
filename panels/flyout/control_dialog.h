// The child dialog each flyout control keeps its windows in: made from a template in code,
// painted in its content's colour, and handing commands, notifications and colour requests
// to the control that owns it.
#pragma once

#include <functional>

#include "panels/flyout/flyout_dialog.h"

namespace ParametricStudy::Flyout {

namespace templates {
platform::resources::ControlTemplate Item(int id, const wchar_t* cls, const wchar_t* text, DWORD style,
                                          DWORD exstyle = 0);
/// A child dialog template holding the given controls (placed later by the control).
platform::resources::DialogTemplate Child(std::vector<platform::resources::ControlTemplate> controls);
}  // namespace templates

class ControlDialog : public mfc::CDialog {
 public:
  explicit ControlDialog(Control& owner) : m_owner(owner) {}
  ~ControlDialog() override;
  /// Makes the dialog in the content and shows it; false when it could not be made.
  bool Make(const platform::resources::DialogTemplate& t, mfc::CWnd* content);

  /// A command of a child (id, notification code); true: handled.
  std::function<bool(int id, int code)> onCommand;
  /// A notification of a child; true: handled (result in *result).
  std::function<bool(NMHDR* header, LRESULT* result)> onNotify;
  /// Paints the dialog's client area instead of the plain background fill.
  std::function<void(HDC dc, const RECT& client)> onPaint;
  /// Any other message first; true: handled (result in *result).
  std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)> onMessage;
  /// A colour request of a child; null: the default answer.
  std::function<HBRUSH(HDC dc, HWND child, UINT message)> onColor;

  /// The colour the dialog paints with: the content's, else its own.
  COLORREF Background();
  /// A solid brush of the background colour, remade when the colour changes.
  HBRUSH BackgroundBrush();
  void SetOwnColor(COLORREF color) { m_own = color; }

  BOOL OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  Control& m_owner;
  COLORREF m_own = ::GetSysColor(COLOR_BTNFACE);
  COLORREF m_brushColor = 0;
  HBRUSH m_brush = nullptr;
};

/// A zero-padded field of text parsed as a decimal int (an optional sign, digits only, in
/// range); false otherwise.
bool ParseFlyoutInt(const std::wstring& text, int& value);

}  // namespace ParametricStudy::Flyout
