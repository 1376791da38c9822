// Window helpers of the panels: a multi-line tooltip that attaches to any existing window by
// subclassing it, the subclassing base it is built on, the size of a window's text, the
// system's message font; and pictures of a themed push button and a combo arrow for grid cells.
#pragma once

#include <memory>

#include <boost/shared_ptr.hpp>

#include "platform/com/picture.h"
#include "platform/host/button_pictures.h"
#include "platform/mfc/afx.h"
#include "platform/znq/znq_string.h"

class CBasicWindowSubclass {};

/// A window subclassed through the platform's window-API object; the subclass goes when the
/// window is destroyed or the object unsubclasses.
class CSubclassedWindowBase : public CBasicWindowSubclass {
 public:
  class THandler;
  virtual ~CSubclassedWindowBase();
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) = 0;
  /// True also when already subclassed; false without the window-API object or when refused.
  bool Subclass(HWND window);
  void Unsubclass();
  HWND Window() const { return window_; }
  bool Subclassed() const { return id_ != 0; }

 private:
  friend class THandler;
  friend LRESULT SubclassedWindowProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND window_ = nullptr;
  unsigned long long id_ = 0;
};

/// A tip that shows its text over its owner window.
class Tooltip : public CSubclassedWindowBase {
 public:
  Tooltip(HWND owner, const wchar_t* text);
  ~Tooltip() override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) override;
  /// Replaces the text; a shown tip goes, and the next mouse message shows the new text.
  void SetText(const wchar_t* text);
  HWND TipWindow() const { return tip_; }
  const std::wstring& Text() const { return text_; }

 private:
  HWND owner_;
  std::wstring text_;
  HWND tip_ = nullptr;
};

/// A tooltip over the window, alive as long as the returned pointer.
boost::shared_ptr<Tooltip> CreateTooltip(HWND owner, const wchar_t* text);
/// The rectangle the window's text needs in its font (the message font when it has none).
RECT MeasureWindowText(mfc::CWnd* window);

