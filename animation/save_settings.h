// The recording settings dialog: the save-file chooser in which the file type chooses the
// output format, with the format's options below (AVI compression and quality, the value of
// the animation or picture formats, GIF transparency).
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/core/animation.h"
#include "platform/mfc/afx.h"

namespace motiqa {

/// Format code of a file type (1-based index of AVI, GIF, BMP, PNG, JPG); AVI outside 1..5.
int FormatFromFilterIndex(int index);
/// The file type of a format code; 1 for codes outside the table.
int FilterIndexFromFormat(int format);
/// The chooser's filter: "name (*.ext)|*.ext|" for the five types, then "|".
mfc::CString SaveSettingsFilter();

/// The options below the chooser (template 32817), bound to the settings.
class CSaveSettingsDlg : public mfc::CDialog {
 public:
  CSaveSettingsDlg(const boost::shared_ptr<IAnimationOutputSettings>& settings, mfc::CWnd* parent);
  /// The file type shown; changing it is the chooser's type change.
  void SetFilterIndex(int index);
  int FilterIndex() const { return filterIndex_; }
  /// What the chooser's OK does with a chosen path; false keeps the dialog open.
  bool OnFileNameOK(const std::wstring& path);
  void UpdateControlVisibility();

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  boost::shared_ptr<IAnimationOutputSettings> settings_;
  int filterIndex_ = 1;
};

/// The whole command: the chooser with the options; IDOK after OK (the settings then changed).
int ShowSaveSettingsDialog(const boost::shared_ptr<IAnimationOutputSettings>& settings, mfc::CWnd* frame);

}  // namespace motiqa
