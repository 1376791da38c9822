/*
 * Runs a save dialog for animations and pictures: a name, a file type and a pane of options that
 * change with the type. ShowSaveSettingsDialog builds the start name and filter, and OnInitDialog
 * copies the settings object into the controls. While the dialog is open, filterIndex_ holds the
 * chosen type, counted from 1, and decides which options are visible. OnOK completes and checks
 * the path, then OnFileNameOK writes the choices back; a few transparency choices reach the
 * settings at once. Code touching the options has to allow for a pane that could not be made.
 */
#include "animation/save_settings.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "animation/anim_toolbars.h"
#include "animation/motiqa_app.h"
#include "platform/base/text.h"

namespace motiqa {
namespace {

struct FileType {
  UINT name;
  int format;
  const wchar_t* ext;
};
// The order matters: a row's place plus one is its filter index, and the filter and type list
// follow it. Format numbers are separate, so index 1 is format 2 and index 3 is format 0.
constexpr FileType kTypes[5] = {{211, 2, L"avi"}, {32832, 3, L"gif"}, {32816, 0, L"bmp"}, {32833, 4, L"png"}, {32834, 1, L"jpg"}};

// Text without a leading number reads as 0 and becomes 1; "250" becomes 100 and "12abc" becomes
// 12.
int ClampedInt(const wchar_t* text) {
  const long v = std::wcstol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(v, 1, 100));
}

}  // namespace

// An index outside 1 to 5 falls back to format 2, the first row, just as an unknown format falls
// back to index 1 below.
int FormatFromFilterIndex(int index) { return index >= 1 && index <= 5 ? kTypes[index - 1].format : 2; }

int FilterIndexFromFormat(int format) {
  for (int i = 0; i < 5; ++i)
    if (kTypes[i].format == format) return i + 1;
  return 1;
}

// Builds pairs of name and pattern split by bars, such as "Name (*.avi)|*.avi|", with one more bar
// to end the list.
mfc::CString SaveSettingsFilter() {
  mfc::CString filter;
  for (const FileType& t : kTypes) {
    filter += LoadModuleString(t.name);
    filter += L" (*.";
    filter += t.ext;
    filter += L")|*.";
    filter += t.ext;
    filter += L"|";
  }
  filter += L"|";
  return filter;
}

// The options of template 32817, a child of the chooser: their messages go to the chooser.
class CSaveSettingsDlg::OptionsPane : public mfc::CDialog {
 public:
  explicit OptionsPane(CSaveSettingsDlg* owner) : owner_(owner) {}
  // The pane's window needs the chooser's window as its parent, so this can only run once that
  // exists.
  BOOL Make(const RECT& where) { return CreateChildFromTemplate(32817, owner_, &where); }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // The chooser reacts first, then the message takes its normal course.
    if (msg == WM_HSCROLL || msg == WM_COMMAND) owner_->OnOptionMessage(msg, wp);
    return mfc::CDialog::WindowProc(msg, wp, lp);
  }
  // Frees nothing, because pane_ owns the object and outlives the window.
  void PostNcDestroy() override {}

 private:
  CSaveSettingsDlg* owner_;
};

CSaveSettingsDlg::CSaveSettingsDlg(const boost::shared_ptr<IAnimationOutputSettings>& settings, const wchar_t* fileName,
                                   const wchar_t* filter, mfc::CWnd* parent)
    : mfc::CDialog(32840, parent),
      settings_(settings),
      fileName_(fileName ? fileName : L""),
      filter_(filter ? filter : L""),
      pane_(std::make_unique<OptionsPane>(this)) {
  // Without settings the dialog starts with format 2. No window exists yet, so only members are
  // set here.
  const int format = settings_ ? settings_->GetFormat() : 2;
  defaultExt_ = FormatExtension(format);
  filterIndex_ = FilterIndexFromFormat(format);
}

CSaveSettingsDlg::~CSaveSettingsDlg() {
  // The window goes while the pane object is still whole, as its messages still pass through that
  // object.
  if (pane_ && pane_->m_hWnd) pane_->DestroyWindow();
}

HWND CSaveSettingsDlg::Options() const { return pane_ ? pane_->m_hWnd : nullptr; }

// Gives null when there is no pane, since a lookup in a null window finds nothing.
HWND CSaveSettingsDlg::Opt(int id) const { return ::GetDlgItem(Options(), id); }

// The lists and ranges are filled before the settings are applied, because a selection needs its
// entries. Visibility and the quality text come last, as both read the controls.
BOOL CSaveSettingsDlg::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  SetWindowText(LoadModuleString(32818).GetString());
  SetDlgItemText(IDOK, L"OK");
  SetDlgItemText(1152, fileName_.c_str());
  // The file types: the names of the filter's pairs.
  HWND types = ::GetDlgItem(m_hWnd, 1136);
  std::size_t at = 0;
  // Parts alternate between name and pattern, and only names enter the list. The empty part
  // between the two closing bars ends the loop.
  for (bool name = true; at < filter_.size(); name = !name) {
    const std::size_t bar = filter_.find(L'|', at);
    const std::wstring part = filter_.substr(at, bar == std::wstring::npos ? std::wstring::npos : bar - at);
    if (part.empty()) break;
    if (name) ::SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(part.c_str()));
    if (bar == std::wstring::npos) break;
    at = bar + 1;
  }
  ::SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(filterIndex_ - 1), 0);
  // The options go where control 1119 marks, in the font of the chooser's own labels.
  HWND place = ::GetDlgItem(m_hWnd, 1119);
  RECT where{};
  ::GetWindowRect(place, &where);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&where), 2);
  ::ShowWindow(place, SW_HIDE);
  // Without the pane the chooser still opens, and only the name and type can be set.
  if (!pane_->Make(where)) return TRUE;
  pane_->ShowWindow(SW_SHOW);
  colour_.SubclassDlgItem(302, pane_.get());
  const auto font = static_cast<WPARAM>(::SendMessageW(::GetDlgItem(m_hWnd, 1089), WM_GETFONT, 0, 0));
  // Gives each control of the pane the font of a label in the chooser, so the two look like one
  // dialog.
  for (HWND c = ::GetWindow(Options(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) ::SendMessageW(c, WM_SETFONT, font, TRUE);
  ::SendMessageW(Opt(293), TBM_SETRANGEMIN, FALSE, 1);
  ::SendMessageW(Opt(293), TBM_SETRANGEMAX, TRUE, 100);
  for (int spin : {228, 297}) ::SendMessageW(Opt(spin), UDM_SETRANGE32, 1, 100);
  HWND combo = Opt(295);
  // The order counts: the position in this list is the compression value that is read from and
  // written to the settings.
  for (UINT id : {32835u, 32836u}) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(id).GetString()));
  if (settings_) {
    ::SetDlgItemInt(Options(), 291, static_cast<UINT>(settings_->GetAnimationValue()), FALSE);
    ::SetDlgItemInt(Options(), 292, static_cast<UINT>(settings_->GetImageValue()), FALSE);
    ::SendMessageW(Opt(293), TBM_SETPOS, TRUE, settings_->GetQuality());
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(settings_->GetCompression()), 0);
    colour_.SetColor(settings_->GetTransparentColor());
    ::CheckDlgButton(Options(), 300, settings_->GetTransparent() ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(Opt(302), settings_->GetTransparent());
    settings_->SetTransparent(settings_->GetTransparent());
  }
  UpdateControlVisibility();
  ShowQuality();
  return TRUE;
}

void CSaveSettingsDlg::ShowQuality() {
  mfc::CString q;
  q.Format(L"%i", static_cast<int>(::SendMessageW(Opt(293), TBM_GETPOS, 0, 0)));
  ::SetWindowTextW(Opt(296), q.GetString());
}

// Takes an index counted from 1, while the list counts from 0. Selecting by message sends no
// change notice, so OnTypeChange is called by hand.
void CSaveSettingsDlg::SetFilterIndex(int index) {
  filterIndex_ = index;
  if (m_hWnd) ::SendMessageW(::GetDlgItem(m_hWnd, 1136), CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
  OnTypeChange();
}

void CSaveSettingsDlg::OnTypeChange() { UpdateControlVisibility(); }

// Must run again after each change of type or compression. For gif it shows the two transparency
// controls, and the fields 290, 291 and 228 only when the settings use the animation value.
void CSaveSettingsDlg::UpdateControlVisibility() {
  if (!Options()) return;
  const int f = FormatFromFilterIndex(filterIndex_);
  // No selection gives -1, which counts as not being entry 1.
  const int c = static_cast<int>(::SendMessageW(Opt(295), CB_GETCURSEL, 0, 0));
  auto show = [&](int id, bool on) { ::ShowWindow(Opt(id), on ? SW_SHOW : SW_HIDE); };
  show(294, f == 2);
  show(295, f == 2);
  // Quality applies to jpg, and to avi only with the second compression entry.
  for (int id : {286, 293, 296}) show(id, f == 1 || (f == 2 && c == 1));
  show(300, f == 3);
  show(302, f == 3);
  // The still picture types bmp, jpg and png use the image value; avi and gif use the animation
  // value, so the two fields are not shown together.
  const bool picture = f == 0 || f == 1 || f == 4;
  const bool value = picture || ((f == 2 || f == 3) && settings_ && settings_->IsAnimationValueUsed());
  show(290, value);
  show(291, value && !picture);
  show(228, value && !picture);
  show(292, value && picture);
  show(297, value && picture);
}

// Writes the choices into the settings; false, for want of settings, keeps the dialog open. The
// format is stored first because the transparency test below reads it back.
bool CSaveSettingsDlg::OnFileNameOK(const std::wstring& path) {
  if (!settings_) return false;
  settings_->SetFormat(FormatFromFilterIndex(filterIndex_));
  if (Options()) {
    wchar_t a[32] = {}, b[32] = {};
    ::GetDlgItemTextW(Options(), 291, a, 32);
    ::GetDlgItemTextW(Options(), 292, b, 32);
    // Limited again here, since the entry may never have lost the focus. Both numbers are stored,
    // whichever of them is visible.
    settings_->SetAnimationValue(ClampedInt(a));
    settings_->SetImageValue(ClampedInt(b));
  }
  if (settings_->UsesFilePath()) {
    settings_->SetOutputFilePath(path.c_str());
  } else {
    settings_->SetOutputFolder(PathFolder(path).c_str());
    settings_->SetOutputName(PathStem(path).c_str());
  }
  if (Options()) {
    // An empty selection reports -1, which is stored as 0.
    settings_->SetCompression(std::max(0, static_cast<int>(::SendMessageW(Opt(295), CB_GETCURSEL, 0, 0))));
    settings_->SetQuality(static_cast<int>(::SendMessageW(Opt(293), TBM_GETPOS, 0, 0)));
    // Other formats skip this step, so saving a png leaves the stored colour as it was.
    if (settings_->GetFormat() == 3) {
      settings_->SetTransparent(::IsDlgButtonChecked(Options(), 300) == BST_CHECKED);
      settings_->SetTransparentColor(colour_.GetColor());
    }
  }
  return true;
}

void CSaveSettingsDlg::OnOK() {
  // The chooser's own check first: a name, in a folder that exists; a name without extension
  // takes the chosen type's.
  wchar_t typed[1024] = {};
  ::GetDlgItemTextW(m_hWnd, 1152, typed, 1024);
  std::wstring name(typed);
  while (!name.empty() && name.back() == L' ') name.pop_back();
  while (!name.empty() && name.front() == L' ') name.erase(0, 1);
  if (name.empty() || name.back() == L'/') {
    ::MessageBoxW(m_hWnd, LoadModuleString(32839).GetString(), LoadModuleString(32818).GetString(), MB_OK | MB_ICONWARNING);
    return;
  }
  std::wstring path = name;
  // A relative name is taken from the folder of the start name, or from the current one when that
  // has no folder.
  if (path.front() != L'/') path = PathJoin(PathFolder(fileName_).empty() ? L"." : PathFolder(fileName_), path);
  const std::wstring file = path.substr(path.find_last_of(L'/') + 1);
  // With avi chosen, "clip" and "clip." both become "clip.avi". A name with a dot inside, such as
  // "clip.v2", is left alone, even if its ending does not match the type.
  if (file.find(L'.') == std::wstring::npos || file.back() == L'.') {
    if (file.back() != L'.') path += L".";
    path += FormatExtension(FormatFromFilterIndex(filterIndex_));
  }
  const std::wstring folder = PathFolder(path);
  std::error_code ec;
  // The error code keeps a failed lookup from throwing; it then counts as a missing folder.
  if (!folder.empty() && !std::filesystem::is_directory(platform::PathFromWide(folder), ec)) {
    mfc::CString text;
    text.Format(LoadModuleString(32838).GetString(), folder.c_str());
    ::MessageBoxW(m_hWnd, text.GetString(), LoadModuleString(32818).GetString(), MB_OK | MB_ICONWARNING);
    return;
  }
  if (!OnFileNameOK(path)) return;
  EndDialog(IDOK);
}

// Only fills in the name and type. The settings stay untouched until OK, where the path is checked
// again.
void CSaveSettingsDlg::Browse() {
  wchar_t typed[1024] = {};
  ::GetDlgItemTextW(m_hWnd, 1152, typed, 1024);
  mfc::CFileDialog chooser(FALSE, FormatExtension(FormatFromFilterIndex(filterIndex_)), typed, OFN_EXPLORER | OFN_PATHMUSTEXIST,
                           filter_.c_str(), this);
  chooser.m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex_);
  if (chooser.DoModal() != IDOK) return;
  SetDlgItemText(1152, chooser.GetPathName().GetString());
  // The chooser also counts its filters from 1. The limits keep an index outside the table from
  // reaching the type list.
  SetFilterIndex(std::clamp(static_cast<int>(chooser.m_ofn.nFilterIndex), 1, 5));
}

// Receives what the pane passes on. The animation value is corrected as soon as its field loses
// the focus, so "500" turns into 100 on leaving.
void CSaveSettingsDlg::OnOptionMessage(UINT msg, WPARAM wp) {
  if (msg == WM_HSCROLL) {
    ShowQuality();
    return;
  }
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == 291 && code == EN_KILLFOCUS) {
    wchar_t text[32] = {};
    ::GetDlgItemTextW(Options(), 291, text, 32);
    ::SetDlgItemInt(Options(), 291, static_cast<UINT>(ClampedInt(text)), FALSE);
  } else if (id == 300 && code == BN_CLICKED) {
    const bool on = ::IsDlgButtonChecked(Options(), 300) == BST_CHECKED;
    ::EnableWindow(Opt(302), on);
    // Stored at once, not at OK, so cancelling does not take it back.
    if (settings_) settings_->SetTransparent(on);
  } else if (id == 302 && code == BN_CLICKED) {
    if (settings_) settings_->MarkColorChosen(true);
  } else if (id == 295 && code == CBN_SELCHANGE) {
    UpdateControlVisibility();
  }
}

LRESULT CSaveSettingsDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wp), code = HIWORD(wp);
    if (id == 1136 && code == CBN_SELCHANGE) {
      // The list counts from 0 and filterIndex_ from 1. The message still goes on to the base
      // class, unlike a click on the browse button.
      filterIndex_ = static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 1136), CB_GETCURSEL, 0, 0)) + 1;
      OnTypeChange();
    } else if (id == 1153 && code == BN_CLICKED) {
      Browse();
      return 0;
    }
  }
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

// Returns IDOK after a save and IDCANCEL at once without settings. The resource scope stands until
// the dialog has closed, since its template and texts are loaded within it.
int ShowSaveSettingsDialog(const boost::shared_ptr<IAnimationOutputSettings>& settings, mfc::CWnd* frame) {
  if (!settings) return IDCANCEL;
  ResourceScope scope;
  const std::wstring name = settings->UsesFilePath() ? settings->GetOutputFilePath().str()
                                                     : PathJoin(settings->GetOutputFolder().str(), settings->GetOutputName().str());
  const mfc::CString filter = SaveSettingsFilter();
  CSaveSettingsDlg dialog(settings, name.c_str(), filter.GetString(), frame);
  return static_cast<int>(dialog.DoModal());
}

}  // namespace motiqa
