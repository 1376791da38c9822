// Small window services the module's controls share: the tracking tooltip shown at the cursor,
// the keyboard-input window registry with its menu-loop watch, and the clipboard and bitmap
// helpers of the grid wrapper. UI thread only.
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/winapi/types.h"

struct IPictureDisp;

namespace widgora {

/// A tracking tooltip for one owner window. The text is copied: the caller's buffer may go
/// right after the call. Without an owner (or when its window cannot be made) every call is
/// ignored.
class CQJToolTip {
 public:
  CQJToolTip(HWND owner, const wchar_t* text, bool balloon, bool hideByInterval, int interval);
  virtual ~CQJToolTip();
  CQJToolTip(const CQJToolTip&) = delete;
  CQJToolTip& operator=(const CQJToolTip&) = delete;

  /// Shows the tip at the point (screen), or 20 pixels right of and below the last message's
  /// position; kept 7 pixels inside the virtual screen's right and bottom edges.
  void ShowAt(const POINT* at = nullptr);
  void Hide();
  /// Hides the tip when the cursor is outside the owner's window rectangle.
  void HideIfCursorOutside();
  void SetText(const wchar_t* text);

  HWND window() const { return tip_; }
  const std::wstring& text() const { return text_; }
  /// The most recently made tooltip still alive (null after any tooltip is destroyed).
  static CQJToolTip* Current();

 private:
  HWND tip_ = nullptr;
  HWND owner_ = nullptr;
  std::wstring text_;
  bool hide_by_interval_ = false;
  int interval_ = 0;
  UINT_PTR timer_ = 0;
};

/// A registration of a window for keyboard input; destroying it unregisters the window.
class KeyboardInputRegistration;
/// Registers a window (null: nothing is added); the first registration installs the
/// call-window hook that watches menu loops.
boost::shared_ptr<KeyboardInputRegistration> RegisterKeyboardInputWindow(HWND window);
/// Whether the window is registered now.
bool IsKeyboardInputWindow(HWND window);
/// True while a menu loop runs (seen by the hook).
bool IsInMenuLoop();
/// True while the menu-loop hook is installed.
bool KeyboardInputHookInstalled();

/// Puts the text on the clipboard as Unicode text; false for an empty text.
bool SetClipboardText(const std::wstring& text);
/// Premultiplies the colour channels of a 32-bit DIB section with its alpha; false for other
/// bitmaps.
bool PremultiplyBitmapAlpha(HBITMAP bitmap);
/// A drop-down button picture width x height for the window (null without a window or size).
IPictureDisp* CreateComboButtonPicture(HWND window, int width, int height);

}  // namespace widgora
