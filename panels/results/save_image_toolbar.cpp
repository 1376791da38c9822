/*
 * Drives saving pictures of the view and reaching the folder they went to. The save-image toolbar
 * keeps path, format and settings in the host's exporter, and its name box is only an editable
 * view of the path's last part, so it is committed before a save or the settings dialog. A save
 * may change the view's background and mode for its duration, then adds a thumbnail to the gallery
 * frame. The save-plot toolbar only opens the folder or the selected pictures. Two replaceable
 * hooks, shared under one mutex, stand in for the folder opener and the settings dialog.
 */
#include "panels/results/save_image_toolbar.h"

#include <mutex>

#include <QDesktopServices>
#include <QUrl>

#include "common/services/product_settings.h"
#include "common/services/shared_constants.h"
#include "panels/host/save_settings.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/chart_frame.h"
#include "panels/results/image_formats.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"
#include "panels/host/tabrix_app.h"
#include "platform/host/menu_handler.h"
#include "platform/host/znq_res.h"
#include "identity/pathora.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace results_panel {
namespace {

// Guards both hooks below. Callers copy a hook under the lock and run it after unlocking, so a
// hook may itself install another one without deadlocking.
std::mutex g_hooks_mu;
FolderOpener g_opener;
SettingsDialogRunner g_runner;

// The place-holder width of the file-name box, taken once when the library loads.
const int kFileNameBoxWidth = services::ScaleForDpi(260);

}  // namespace

// Returns the opener that was set before, so a caller can put it back; an empty one restores the
// desktop's own way of opening folders.
FolderOpener SetFolderOpener(FolderOpener opener) {
  std::lock_guard lock(g_hooks_mu);
  return std::exchange(g_opener, std::move(opener));
}

void OpenFolder(const std::wstring& folder) {
  FolderOpener opener;
  {
    std::lock_guard lock(g_hooks_mu);
    opener = g_opener;
  }
  // An installed opener gets the folder as it is, even when empty; only the desktop route below
  // skips an empty one.
  if (opener) {
    opener(folder);
    return;
  }
  // Handed over as a file address, never through a shell.
  if (!folder.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(folder)));
}

// Tells a file from a folder by a dot in the last part. `C:\out\pic.png` gives `C:\out`; `C:\out`
// has no dot and `C:\out\.cache` has it in front, so both come back whole. A bare `pic.png` gives
// an empty string.
std::wstring FolderOfExportPath(const std::wstring& path) {
  const auto sep = path.find_last_of(L"\\/");
  const std::wstring last = sep == std::wstring::npos ? path : path.substr(sep + 1);
  const auto dot = last.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return path;
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

SettingsDialogRunner SetSettingsDialogRunner(SettingsDialogRunner runner) {
  std::lock_guard lock(g_hooks_mu);
  return std::exchange(g_runner, std::move(runner));
}

namespace {
// An installed runner replaces the dialog entirely and must fill in answer, path and file name
// itself. Otherwise the modal dialog edits `settings` in place, and the file name is cut from the
// path it returns.
SettingsDialogResult RunSettingsDialog(ImageExportSettings& settings, const std::wstring& filter, mfc::CWnd* parent) {
  SettingsDialogRunner runner;
  {
    std::lock_guard lock(g_hooks_mu);
    runner = g_runner;
  }
  if (runner) return runner(settings, filter, parent);
  CSaveSettingsDlg dialog(settings, mfc::CString(filter.c_str()), parent);
  SettingsDialogResult result;
  result.answer = dialog.DoModal();
  result.path = dialog.GetPathName().GetString();
  const auto sep = result.path.find_last_of(L"\\/");
  result.fileName = sep == std::wstring::npos ? result.path : result.path.substr(sep + 1);
  return result;
}
}  // namespace

}  // namespace results_panel

// ---- What a save changes in the view ----

SceneProperties::SceneProperties(boost::shared_ptr<IZNQOptionStore> options, boost::shared_ptr<IZNQViewSettings> view,
                                 COLORREF background)
    : options_(std::move(options)), view_(std::move(view)) {
  // The old option is read before it is overwritten, since `Restore` has nothing else to put back.
  if (options_) {
    options_->GetOption(99, option_);
    bool changed = false;
    options_->SetOption(99, static_cast<int>(background), changed);
  }
  if (view_) {
    mode_ = view_->GetViewMode();
    view_->SetViewMode(0);
    flagA_ = view_->GetViewFlagA();
    flagB_ = view_->GetViewFlagB();
    view_->SetViewFlagA(false);
    view_->SetViewFlagB(false);
    view_->Apply();
  }
  // With neither a store nor a view nothing was touched, and `Restore` does nothing.
  changed_ = options_ || view_;
}

SceneProperties::~SceneProperties() {
  try {
    Restore();
  } catch (...) {
    // A destructor lets nothing out; the view keeps what could not be put back.
  }
}

void SceneProperties::Restore() {
  if (!changed_) return;
  // Cleared before the work, so that an explicit `Restore` followed by the destructor puts the
  // state back once only.
  changed_ = false;
  if (options_) {
    bool changed = false;
    options_->SetOption(99, option_, changed);
  }
  if (view_) {
    view_->SetViewMode(mode_);
    view_->SetViewFlagA(flagA_);
    view_->SetViewFlagB(flagB_);
    view_->Apply();
  }
}

// ---- The save-image toolbar ----

namespace {
// The toolbar is disabled while a command runs.
class DisabledWhile {
 public:
  // The handle is tested here and again at the end, because the command may have destroyed the
  // window in between.
  explicit DisabledWhile(mfc::CWnd& w) : w_(w) {
    if (w_.m_hWnd) w_.EnableWindow(FALSE);
  }
  ~DisabledWhile() {
    if (w_.m_hWnd) w_.EnableWindow(TRUE);
  }

 private:
  mfc::CWnd& w_;
};
}  // namespace

CSaveImageToolBar::CSaveImageToolBar() : CMVToolBarEx(7) {
  // The settings dialog offers the formats the toolbar offers, in the same order.
  CSaveSettingsDlg::SetFormatSupport(IsImageFormatSupported);
}

// The pending redraw goes first because its callback uses this object. The host's button must be
// removed while the bar and view service are still held, and the view is refreshed afterwards so
// that it shows without the button.
CSaveImageToolBar::~CSaveImageToolBar() {
  redraw_.cancel();
  if (exporter_) exporter_->SetActive(false);
  // Only a registration made by this toolbar is taken back; `registered_` is set in
  // `AddSystemButtons`.
  if (viewService_ && registered_) viewService_->UnregisterPanelKind(kSaveImagePanelKind);
  if (buttonBar_) {
    buttonBar_->RemoveButton(kHostSaveButton);
    buttonBar_.reset();
    if (viewService_)
      if (auto view = viewService_->GetView().lock()) view->RefreshView();
  }
  hostButtonSubscription_.reset();
  exporter_.reset();
  viewService_.reset();
  if (nameBox_.m_hWnd) nameBox_.DestroyWindow();
}

// Adds a button for each supported format; `SetFormat` later hides all but the current one. The
// order of the calls is the order on the bar.
void CSaveImageToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(kSaveCommand, 0, L"IDB_DB_SAVE_IMAGE", nullptr);
    AddButton(-1, 1, nullptr, nullptr);
    for (int f : SupportedExportFormats())
      AddButton(GetImageFormatCommand(f), BTNS_WHOLEDROPDOWN, GetImageFormatBitmapName(f).c_str(), nullptr);
    // The place-holder of the file-name box, a separator as wide as the box.
    TBBUTTON b{};
    b.idCommand = kFileNameBox;
    b.fsStyle = BTNS_SEP;
    b.fsState = TBSTATE_ENABLED;
    // For a separator the toolbar control reads `iBitmap` as a width in pixels, not as a picture
    // index.
    b.iBitmap = results_panel::kFileNameBoxWidth;
    b.iString = -1;
    SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b));
    AddButton(kSaveSettingsCommand, 0, L"IDB_A_SAVE_SETTINGS", nullptr);
    AddButton(-1, 1, nullptr, nullptr);
    AddButton(kOpenFolderCommand, 0, L"IDB_A_OPEN_FOLDER", nullptr);
    // `frame_` stays null when the first frame is no thumbnail frame; saving and opening the
    // folder then do nothing.
    if (owner && !owner->GetPanels().frames.empty())
      frame_ = dynamic_cast<CThumbnailFrame*>(owner->GetPanels().frames[0]);
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

// Finishes the bar once its buttons exist: labels, name box, exporter and host button. The name
// box, exporter and registration are each guarded, so a repeated call does not create them twice.
void CSaveImageToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  // The message replaces the whole extended style, so the present bits are read and kept.
  SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_DRAWDDARROWS);
  results_panel::ShowButtonText(*this, kSaveCommand, results_panel::ModuleText(12414));
  for (int f : SupportedExportFormats())
    results_panel::ShowButtonText(*this, GetImageFormatCommand(f), GetImageFormatDisplayName(f).str());
  for (int id : {kSaveSettingsCommand, kOpenFolderCommand})
    results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
  if (!nameBox_.m_hWnd) {
    RECT place{};
    // `TB_GETRECT` takes a command id, not an index, so the place-holder is found wherever it
    // stands.
    SendMessage(TB_GETRECT, kFileNameBox, reinterpret_cast<LPARAM>(&place));
    nameBox_.CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, place, this,
                      kFileNameBox);
    // A new edit control starts with the system font; it is given the toolbar's to match the
    // labels.
    if (nameBox_.m_hWnd) nameBox_.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), TRUE);
  }
  if (!exporter_ && owner) exporter_ = QueryZNQInterface<IZNQSceneExporter>(owner->GetInitializeData().hostObject);
  if (owner) viewService_ = owner->GetViewService();
  if (viewService_ && !registered_) {
    viewService_->RegisterPanelKind(kSaveImagePanelKind);
    registered_ = true;
    viewService_->GetViewButtonBar(buttonBar_);
    if (buttonBar_) {
      // The picture in the product style's CAD look, at the next size the bitmap library keeps.
      int look = -1, a = 0, b = 0, width = 20, height = 20;
      if (auto style = GetProductUIStyle()) {
        style->GetCadLook(look, a, b);
        style->GetIconSize(width, height);
      }
      const std::wstring picture =
          znq_res::FindBitmapNameRC(L"IDB_DB_SAVE_IMAGE", look, znq_res::GetNextBitmapsSize(width));
      buttonBar_->AddButton(kHostSaveButton, 0, boost::any(picture), 0, results_panel::ModuleText(12414).c_str());
      // The bar may outlive the toolbar: its click reaches the toolbar only while it lives.
      std::weak_ptr<int> alive = alive_;
      hostButtonSubscription_ = buttonBar_->SubscribeButtonClicked([this, alive](long id) {
        if (!alive.expired()) OnHostButton(id);
      });
      buttonBar_->RefreshButtons();
    }
  }
  if (!exporter_) return;
  exporter_->SetActive(true);
  // The path goes first because it fills the name box, and `SetFormat` then commits whatever the
  // box holds. The other way round, an empty box would be committed as the name.
  SetFilePath(exporter_->GetFilePath({}).c_str());
  SetFormat(exporter_->GetFormat());
}

void CSaveImageToolBar::SetFilePath(const wchar_t* path) {
  if (!exporter_) return;
  exporter_->SetFilePath({}, CZNQString(path));
  if (!nameBox_.m_hWnd) return;
  std::wstring text = path ? path : L"";
  // The exporter keeps the full path while the box shows only what follows the last separator:
  // `C:\out\pic.png` shows as `pic.png`.
  if (const auto sep = text.find_last_of(L"\\/"); sep != std::wstring::npos) text = text.substr(sep + 1);
  nameBox_.SetWindowText(text.c_str());
}

void CSaveImageToolBar::SetFormat(int format) {
  if (!exporter_) return;
  // A format this build does not support falls back to 0 instead of reaching the exporter.
  if (!IsImageFormatSupported(format)) format = 0;
  exporter_->SetFormat(format);
  // Runs after the exporter has the new format, since the name's extension is taken from there.
  CommitFileName();
  // Exactly the buttons of the other formats are hidden. That moves the place-holder, so the box
  // is placed again right after.
  for (int f : services::kImageFormatOrder) results_panel::HideButton(*this, GetImageFormatCommand(f), f != format);
  PlaceFileNameEdit();
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Brings box and exporter into line: the typed name and the stored path are normalized together
// with the format's extension, then both are written back. Without a box the name passed in is
// empty.
void CSaveImageToolBar::CommitFileName() {
  if (!exporter_) return;
  CZNQString name(nameBox_.m_hWnd ? std::wstring(nameBox_.GetWindowText().GetString()) : std::wstring());
  CZNQString path = exporter_->GetFilePath({});
  NormalizeExportFileName(path, name, GetImageFormatExtension(exporter_->GetFormat()));
  exporter_->SetFilePath({}, path);
  if (nameBox_.m_hWnd) nameBox_.SetWindowText(name.c_str());
}

void CSaveImageToolBar::PlaceFileNameEdit() {
  if (!nameBox_.m_hWnd || !m_hWnd) return;
  RECT place{};
  // Behind the overflow button its place-holder keeps a stale rectangle, over the system
  // buttons: the box hides with the buttons that went there (the settings dialog still names
  // the file).
  if (SendMessage(TB_ISOVERFLOWED, kFileNameBox) ||
      !SendMessage(TB_GETRECT, kFileNameBox, reinterpret_cast<LPARAM>(&place))) {
    nameBox_.ShowWindow(SW_HIDE);
    return;
  }
  ::InflateRect(&place, -1, -1);
  nameBox_.MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  // Shows the box without activating it, so a mere layout change does not take the focus from
  // another window.
  nameBox_.ShowWindow(SW_SHOWNA);
  nameBox_.Invalidate();
}

void CSaveImageToolBar::RepositionControls() {
  // The base lays out the buttons first; the box then follows the place-holder's new rectangle.
  CMVToolBarEx::RepositionControls();
  PlaceFileNameEdit();
}

// The name box is a window of its own, so the base would not be asked about it by its handle; it
// is counted as part of the toolbar here.
bool CSaveImageToolBar::OwnsWindow(const HWND& window) {
  return (nameBox_.m_hWnd && window == nameBox_.m_hWnd) || CMVToolBarEx::OwnsWindow(window);
}

void CSaveImageToolBar::OnActivate(bool active) {
  if (!buttonBar_) return;
  buttonBar_->ShowButtons(active);
  buttonBar_->UpdateButtons();
}

void CSaveImageToolBar::OnHostButton(long id) {
  if (id == kHostSaveButton) OnCommand(kSaveCommand);
}

LRESULT CSaveImageToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The edit control reports under the same id as its place-holder. Its notifications all end here
  // instead of going to the base as button commands, and losing the focus commits the typed name.
  if (msg == WM_COMMAND && LOWORD(wp) == kFileNameBox) {
    if (HIWORD(wp) == EN_KILLFOCUS) CommitFileName();
    return 0;
  }
  return CMVToolBarEx::WindowProc(msg, wp, lp);
}

void CSaveImageToolBar::OnCommand(const int& id) {
  // Every command needs the exporter, including opening the folder, whose path comes from it.
  if (!exporter_) return;
  if (IsImageFormatCommand(id)) {
    SetFormat(GetImageFormatFromCommand(id));
    return;
  }
  if (id == kSaveCommand) Save();
  if (id == kOpenFolderCommand) OpenTargetFolder();
  if (id == kSaveSettingsCommand) EditSettings();
}

// Prepares the view, exports, and adds a thumbnail of the result. The guards declared along the
// way undo the preparation on each return, in reverse order of declaration.
void CSaveImageToolBar::Save() {
  if (!frame_) return;
  if (auto orientation = QueryZNQInterface<IZNQImageOrientation>(exporter_)) orientation->SetView(viewService_);
  // Declared before the other guards and so released last: the toolbar takes input again only when
  // buttons and view are back.
  const DisabledWhile disabled(*this);
  CommitFileName();
  if (buttonBar_) buttonBar_->ShowButtons(false);
  // Declared before the buttons' guard, so that the buttons come back first and the view's
  // saved state after them, however the save ends.
  std::unique_ptr<SceneProperties> scene;
  // The host-view button comes back however the save ends.
  struct ButtonsBack {
    boost::shared_ptr<IZNQViewButtonBar> bar;
    ~ButtonsBack() {
      if (bar) bar->RefreshButtons();
    }
  } buttonsBack{buttonBar_};
  // Starts from the defaults, so the settings hold sensible values before the exporter fills them
  // in.
  ImageExportSettings settings = DefaultExportSettings();
  exporter_->GetExportSettings({}, settings);
  if (viewService_) {
    if (auto view = viewService_->GetView().lock()) view->UpdateView();
    // The view's state is changed only for a chosen background colour; otherwise `scene` stays
    // empty and there is nothing to restore.
    if (settings.useBackgroundColour) {
      boost::shared_ptr<IZNQGUIProject> project;
      viewService_->GetGUIProject(project);
      if (project)
        scene = std::make_unique<SceneProperties>(project->GetOptionStore(), project->GetViewSettings(), settings.backgroundColour);
    }
  }
  // Any result but 0 counts as a failure and leaves before the gallery is touched.
  if (exporter_->Export() != 0) {
    TellSaveFailed();
    return;
  }
  status_.clear();
  const int format = exporter_->GetFormat();
  CZNQString saved;
  // The name for the gallery comes from what the exporter reports as saved, not from the path it
  // was asked for.
  exporter_->GetSavedFilePath(saved);
  std::wstring file = saved.str();
  if (const auto sep = file.find_last_of(L"\\/"); sep != std::wstring::npos) file = file.substr(sep + 1);
  // A scene file is no picture, so its thumbnail shows a separate picture file while still
  // pointing to the saved scene. Other formats serve as their own picture.
  if (IsSceneFormat(format)) {
    CZNQString picture;
    exporter_->GetPictureFile(picture);
    frame_->AddThumbnail(picture.c_str(), saved.c_str(), file.c_str(), format);
  } else {
    frame_->AddThumbnail(saved.c_str(), saved.c_str(), file.c_str(), format);
  }
  if (auto& thumbnails = frame_->GetControl()) thumbnails->Refresh();
}

void CSaveImageToolBar::TellSaveFailed() {
  // Nothing was written: no thumbnail, and the user is told why as far as the name shows it.
  const std::wstring path = exporter_->GetFilePath({}).str();
  const auto sep = path.find_last_of(L"\\/");
  const std::wstring name = sep == std::wstring::npos ? path : path.substr(sep + 1);
  std::wstring text = L"The picture was not saved";
  if (!path.empty()) text += L" as " + path;
  // The limit is in bytes, not characters: 128 letters of two UTF-8 bytes each make 256 and are
  // too long.
  if (platform::ToUtf8(name).size() > 255) text += L": its name is longer than the file system allows (255 bytes)";
  text += L".";
  TellStatus(text);
}

// Keeps the message for the panel and writes it to the log; a later successful save clears the
// kept text.
void CSaveImageToolBar::TellStatus(const std::wstring& text) {
  status_ = text;
  platform::WriteProductLog(1, std::wstring_view(text));
}

void CSaveImageToolBar::OpenTargetFolder() {
  if (!frame_) return;
  // Stays 0 when the frame has no gallery control, which is why the branch below may use the
  // control untested.
  int selected = 0;
  if (auto& thumbnails = frame_->GetControl()) thumbnails->GetSelectedCount(selected);
  if (selected > 0) {
    frame_->GetControl()->ExploreSelected();
    return;
  }
  results_panel::OpenFolder(results_panel::FolderOfExportPath(exporter_->GetFilePath({}).str()));
  // Bound to the toolbar: closing the panel takes the redraw back.
  redraw_.request(std::chrono::milliseconds(100), [this] {
    if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  });
}

// The dialog works on a local copy, so cancelling leaves the exporter's settings alone; the typed
// name has been committed by then all the same.
void CSaveImageToolBar::EditSettings() {
  const DisabledWhile disabled(*this);
  // Built at the first use and kept for the life of the process.
  static const std::wstring filter = BuildExportFilter();
  CommitFileName();
  // The dialog finds its own template (the UI library's when that has one, else the panel
  // module's): entering the UI library here would hide the module's template from it.
  ImageExportSettings settings = DefaultExportSettings();
  exporter_->GetExportSettings({}, settings);
  const auto result = results_panel::RunSettingsDialog(settings, filter, GetParent());
  // `DoModal` gives -1 when the dialog could not be created, which is reported; other answers than
  // OK just end the command.
  if (result.answer == -1) {
    TellStatus(L"The options of the picture type could not be shown: the dialog could not be made.");
    return;
  }
  status_.clear();
  if (result.answer != IDOK) return;
  exporter_->SetExportSettings({}, settings);
  CZNQString path(result.path), name(result.fileName);
  NormalizeExportFileName(path, name, GetImageFormatExtension(settings.format));
  // Path before format, because `SetFormat` commits the text in the name box and would otherwise
  // apply the old name.
  SetFilePath(path.c_str());
  SetFormat(settings.format);
}

// Builds the tips from the exporter's present state, so they follow path, size and format without
// being updated; other buttons are left to the base.
BOOL CSaveImageToolBar::GetButtonText(UINT id, mfc::CString& text) {
  UIResourceScope resources;
  const int command = static_cast<int>(id);
  if (IsImageFormatCommand(command)) {
    text = (results_panel::ModuleText(5176) + L": " + GetImageFormatDisplayName(GetImageFormatFromCommand(command)).str()).c_str();
    return TRUE;
  }
  if (command == kFileNameBox) {
    const std::wstring path = exporter_ ? exporter_->GetFilePath({}).str() : std::wstring();
    text = (results_panel::ModuleText(5155) + L"\n" + path).c_str();
    return TRUE;
  }
  if (command == kSaveSettingsCommand) {
    std::wstring t = results_panel::ModuleText(5153);
    if (exporter_) {
      t += L"\n" + results_panel::ModuleText(5156) + L": " + exporter_->GetFilePath({}).str() + L"\n" +
           results_panel::ModuleText(5158) + L": " + GetImageSizeKindText(exporter_->GetSizeKind()).str();
      // The quality is shown for format 1 alone.
      if (exporter_->GetFormat() == 1)
        t += L"\n" + results_panel::ModuleText(12418) + L": " + std::to_wstring(exporter_->GetQuality());
    }
    text = t.c_str();
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CSaveImageToolBar::OnDropDown(NMTOOLBARW& info) {
  if (!IsImageFormatCommand(info.iItem) || !exporter_) return;
  // Holds `buttonUp` at false while the menu is open and puts the earlier value back on leaving,
  // however the menu ends.
  struct PressedHeld {
    bool& flag;
    bool saved;
    explicit PressedHeld(bool& f) : flag(f), saved(f) { flag = false; }
    ~PressedHeld() { flag = saved; }
  } held(buttonUp);
  auto menu = znq_controls::CreateMenu();
  const int current = exporter_->GetFormat();
  for (int f : SupportedExportFormats())
    menu->AddItem(GetImageFormatDisplayName(f).c_str(), GetImageFormatBitmapName(f).c_str(),
                  static_cast<UINT>(GetImageFormatCommand(f)), f == current, true, false);
  // The menu opens at the button's lower left corner, which has to be turned into screen
  // coordinates.
  POINT at{info.rcButton.left, info.rcButton.bottom};
  ::ClientToScreen(m_hWnd, &at);
  const UINT chosen = menu->Track(::GetParent(m_hWnd), true, at.x, at.y);
  // Zero means nothing was chosen. A choice goes through `OnCommand`, the same way as a click on a
  // format button.
  if (chosen) OnCommand(static_cast<int>(chosen));
}

void CSaveImageToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  // Handles only format items of a menu; without the exporter there is no current format to check.
  if (!ui || !ui->m_pMenu || !exporter_ || !IsImageFormatCommand(static_cast<int>(ui->m_nID))) return;
  ui->SetCheck(GetImageFormatFromCommand(static_cast<int>(ui->m_nID)) == exporter_->GetFormat() ? 1 : 0);
  ui->Enable(TRUE);
}

bool CSaveImageToolBar::ShowHelp() { return results_panel::ShowHelpTopic(0, "hlp_save_image"); }

// ---- The save-plot toolbar ----

CSavePlotAsToolBar::~CSavePlotAsToolBar() {
  // The delayed redraw captures this object, so it is cancelled before anything is released.
  redraw_.cancel();
  if (viewService_) viewService_->UnregisterPanelKind(33);
  export_.reset();
  viewService_.reset();
}

void CSavePlotAsToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(kOpenFolderCommand, 0, L"IDB_A_OPEN_FOLDER", nullptr);
    results_panel::ShowButtonText(*this, kOpenFolderCommand, results_panel::ButtonLabel(*this, kOpenFolderCommand));
    if (owner) {
      if (!owner->GetPanels().frames.empty()) frame_ = dynamic_cast<CThumbnailFrame*>(owner->GetPanels().frames[0]);
      export_ = QueryZNQInterface<IZNQImageExport>(owner->GetInitializeData().hostObject);
      // The held service also marks the registration as done, so repeated calls register the panel
      // kind once and the destructor unregisters it once.
      if (!viewService_) {
        viewService_ = owner->GetViewService();
        if (viewService_) viewService_->RegisterPanelKind(33);
      }
    }
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CSavePlotAsToolBar::OnCommand(const int& id) {
  if (id != kOpenFolderCommand || !frame_) return;
  int selected = 0;
  if (auto& thumbnails = frame_->GetControl()) thumbnails->GetSelectedCount(selected);
  // Selected pictures take precedence: they are shown in place of the export folder.
  if (selected > 0) {
    frame_->GetControl()->ExploreSelected();
    return;
  }
  // Without an export object or owner the path is empty, and the desktop route of `OpenFolder`
  // then opens nothing.
  const std::wstring path = export_ && owner ? export_->GetFilePath(owner->GetGUIProject()).str() : std::wstring();
  results_panel::OpenFolder(results_panel::FolderOfExportPath(path));
  redraw_.request(std::chrono::milliseconds(100), [this] {
    if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  });
}
