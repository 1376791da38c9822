// The save-settings dialog of pictures and scenes: the options of the chosen file type (JPEG
// quality, the colour of a GIF, the image size, what to capture, the scene formats' option)
// over an export-settings record that the product core fills and reads back. On this platform
// the file chooser takes no template of its own, so the options come in their own dialog
// (template 5147) just before the chooser.
#pragma once

#include <functional>
#include <list>
#include <utility>

#include "platform/host/image_export.h"
#include "platform/mfc/afx.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// What a GUI project tells of the colour its saved pictures take (the view's own colour); a
/// project that does not answer leaves the record's colour as it was.
class IZNQProjectPictureColor : public virtual IZNQUnknown {
 public:
  virtual bool GetPictureColor(COLORREF& colour) = 0;
};


/// The default extension of a format ("bmp" for an unknown one).
const wchar_t* DefaultImageExtension(int format);
/// A size typed into a custom-size edit: clamped to 50 .. 5000; the stored value for text that
/// is not a whole decimal number in the int range.
int ClampCustomSize(const std::wstring& text, int stored);

class CSaveSettingsDlg {
 public:
  /// Whether the running product offers a format; every format when none is installed.
  using FormatSupport = std::function<bool(int format)>;
  static void SetFormatSupport(FormatSupport support);

  CSaveSettingsDlg(ImageExportSettings& settings, const mfc::CString& filter, mfc::CWnd* parent);
  /// The options, then the file chooser; IDOK when the user saved (the path in GetPathName).
  INT_PTR DoModal();
  mfc::CString GetPathName() const { return path_; }
  /// The offered formats with their 1-based filter indices, in the offered order.
  const std::list<std::pair<int, int>>& Formats() const { return formats_; }
  int InitialFilterIndex() const { return initialIndex_; }
  /// The chosen filter index changes the record's format (an unknown index changes nothing).
  void OnTypeChange(int filterIndex);

 private:
  ImageExportSettings& settings_;
  mfc::CString filter_;
  mfc::CWnd* parent_;
  std::list<std::pair<int, int>> formats_;
  int initialIndex_ = 1;
  mfc::CString path_;
};

/// The colour-picker push button of the save-settings dialog: an owner-drawn face with a colour
/// swatch; a click or Enter opens the colour chooser and tells the parent.
class CColorButton : public mfc::CButton {
 public:
  CColorButton();
  /// Stores the colour and redraws at once when the window exists.
  void SetColor(COLORREF color);
  COLORREF color;
  /// Opens the colour chooser; on OK takes its colour and sends the parent WM_COMMAND(id).
  void Choose();
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  /// A template's push button becomes owner-drawn, so the swatch shows.
  void PreSubclassWindow() override;
  /// True while the parent is being told of a chosen colour.
  bool Notifying() const { return notifying_; }

 protected:
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

 private:
  bool notifying_ = false;
};
