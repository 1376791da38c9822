// The recording settings dialog: the save-file chooser in which the file type chooses the
// output format, with the format's options below (AVI compression and quality, the value of
// the animation or picture formats, GIF transparency).
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/core/animation.h"
#include "platform/kits/color_button.h"
#include "platform/mfc/afx.h"

namespace motiqa {

/// Format code of a file type (1-based index of AVI, GIF, BMP, PNG, JPG); AVI outside 1..5.
int FormatFromFilterIndex(int index);
/// The file type of a format code; 1 for codes outside the table.
int FilterIndexFromFormat(int format);
/// The chooser's filter: "name (*.ext)|*.ext|" for the five types, then "|".
mfc::CString SaveSettingsFilter();

/// The chooser (template 32840: the file's name, a Browse button for the platform's save
/// chooser, and the file type) with the options of template 32817 below, bound to the settings.
/// The transparency and the colour-chosen mark are written at once; everything else on OK.
class CSaveSettingsDlg : public mfc::CDialog {
 public:
  CSaveSettingsDlg(const boost::shared_ptr<IAnimationOutputSettings>& settings, const wchar_t* fileName,
                   const wchar_t* filter, mfc::CWnd* parent);
  ~CSaveSettingsDlg() override;
  /// The file type shown (1-based); choosing it is the chooser's type change.
  void SetFilterIndex(int index);
  int FilterIndex() const { return filterIndex_; }
  /// What the chooser's OK does with a chosen path: writes the settings; true closes.
  bool OnFileNameOK(const std::wstring& path);
  void UpdateControlVisibility();
  /// The options below the chooser (template 32817), once the dialog has its window.
  HWND Options() const;
  /// The extension a typed name without one takes: the construction's, from the format.
  const std::wstring& DefaultExtension() const { return defaultExt_; }
  /// The GIF transparency colour's button (control 302).
  ui::ColorButton& TransparentColour() { return colour_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class OptionsPane;
  friend class OptionsPane;
  /// The options' own messages (the pane passes them on): the quality text, the value box's
  /// clamp, the transparency box and colour, the compression.
  void OnOptionMessage(UINT msg, WPARAM wp);
  void OnTypeChange();
  void Browse();
  void ShowQuality();
  HWND Opt(int id) const;
  boost::shared_ptr<IAnimationOutputSettings> settings_;
  std::wstring fileName_, filter_, defaultExt_;
  int filterIndex_ = 1;
  std::unique_ptr<OptionsPane> pane_;
  ui::ColorButton colour_;
};

/// The whole command: the chooser with the options; IDOK after OK (the settings then changed).
int ShowSaveSettingsDialog(const boost::shared_ptr<IAnimationOutputSettings>& settings, mfc::CWnd* frame);

}  // namespace motiqa
