// The save-image panel's toolbar: the export format (one format button with its drop-down), the
// file name, the settings dialog, the save itself (also from a second button on the host's 3D
// view) and opening the target folder; every saved file becomes a thumbnail of the panel.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_toolbar.h"
#include "platform/host/results_plots.h"
#include "platform/mfc/ctrls.h"
#include "platform/runtime/executor.h"

class CThumbnailFrame;

inline constexpr int kSaveImagePanelKind = 12;
inline constexpr int kSaveCommand = 5135, kOpenFolderCommand = 5143, kFileNameBox = 5144,
                     kSaveSettingsCommand = 5150, kHostSaveButton = 15007;

namespace results_panel {
/// How a folder is shown to the user (the desktop's file manager by default); tests record.
using FolderOpener = std::function<void(const std::wstring& folder)>;
FolderOpener SetFolderOpener(FolderOpener opener);
void OpenFolder(const std::wstring& folder);
/// The folder a path names: its parent when it ends in a file name with an extension.
std::wstring FolderOfExportPath(const std::wstring& path);
/// The save-settings dialog the toolbar runs (replaceable in tests): IDOK with the chosen path
/// and file name when the user saved.
struct SettingsDialogResult {
  INT_PTR answer = 0;
  std::wstring path, fileName;
};
using SettingsDialogRunner =
    std::function<SettingsDialogResult(ImageExportSettings& settings, const std::wstring& filter, mfc::CWnd* parent)>;
SettingsDialogRunner SetSettingsDialogRunner(SettingsDialogRunner runner);
}  // namespace results_panel

/// What one save changes in the host's view and puts back when it ends, also when the export
/// fails or throws: option 99, the view mode and the two view flags.
class SceneProperties {
 public:
  SceneProperties(boost::shared_ptr<IZNQOptionStore> options, boost::shared_ptr<IZNQViewSettings> view,
                  COLORREF background);
  ~SceneProperties();
  SceneProperties(const SceneProperties&) = delete;
  SceneProperties& operator=(const SceneProperties&) = delete;
  bool Changed() const { return changed_; }
  /// Puts the saved values back (once).
  void Restore();

 private:
  boost::shared_ptr<IZNQOptionStore> options_;
  boost::shared_ptr<IZNQViewSettings> view_;
  bool changed_ = false;
  int option_ = 0;
  int mode_ = 0;
  bool flagA_ = false, flagB_ = false;
};

class CSaveImageToolBar : public CMVToolBarEx {
 public:
  CSaveImageToolBar();
  ~CSaveImageToolBar() override;
  /// The panel's status: why the last save or settings command failed; empty after a success.
  const std::wstring& Status() const { return status_; }
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  bool OwnsWindow(const HWND& window) override;
  void OnActivate(bool active) override;
  void RepositionControls() override;
  void AddSystemButtons() override;
  void OnCommand(const int& id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  bool ShowHelp() override;
  void OnDropDown(NMTOOLBARW& info) override;
  void InitButtons(const bool& withSystemButtons) override;

  void SetFilePath(const wchar_t* path);
  /// A refused format becomes BMP; only the chosen format's button shows.
  void SetFormat(int format);
  /// The name box's text, normalised to the exporter's format, becomes the exporter's path.
  void CommitFileName();
  void PlaceFileNameEdit();
  void OnHostButton(long id);
  mfc::CEdit& FileNameBox() { return nameBox_; }
  const boost::shared_ptr<IZNQSceneExporter>& Exporter() const { return exporter_; }
  /// Whether a redraw of the bar is still to come.
  bool RedrawPending() const { return redraw_.pending(); }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Save();
  /// Tells the user that the export wrote nothing, with the reason the name shows.
  void TellSaveFailed();
  /// The toolbar shows no messages: a failure is written to the product log and kept here.
  void TellStatus(const std::wstring& text);
  void OpenTargetFolder();
  void EditSettings();
  CThumbnailFrame* frame_ = nullptr;
  std::wstring status_;
  mfc::CEdit nameBox_;
  boost::shared_ptr<IZNQViewService> viewService_;
  boost::shared_ptr<IZNQSceneExporter> exporter_;
  boost::shared_ptr<void> hostButtonSubscription_;
  boost::shared_ptr<IZNQViewButtonBar> buttonBar_;
  platform::runtime::ScopedDelayedCall redraw_;
  bool registered_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class CSavePlotAsToolBar : public CMVToolBarEx {
 public:
  CSavePlotAsToolBar() : CMVToolBarEx(3) {}
  ~CSavePlotAsToolBar() override;
  void OnCommand(const int& id) override;
  void InitButtons(const bool& withSystemButtons) override;
  bool RedrawPending() const { return redraw_.pending(); }

 private:
  CThumbnailFrame* frame_ = nullptr;
  boost::shared_ptr<IZNQViewService> viewService_;
  boost::shared_ptr<IZNQImageExport> export_;
  platform::runtime::ScopedDelayedCall redraw_;
};
