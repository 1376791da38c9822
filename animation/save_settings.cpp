#include "animation/save_settings.h"

#include <algorithm>
#include <cwchar>

#include "animation/anim_toolbars.h"
#include "animation/motiqa_app.h"

namespace motiqa {
namespace {

struct FileType {
  UINT name;
  int format;
  const wchar_t* ext;
};
constexpr FileType kTypes[5] = {{211, 2, L"avi"}, {32832, 3, L"gif"}, {32816, 0, L"bmp"}, {32833, 4, L"png"}, {32834, 1, L"jpg"}};

int ClampedInt(const mfc::CString& text) {
  const long v = std::wcstol(text.GetString(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(v, 1, 100));
}

}  // namespace

int FormatFromFilterIndex(int index) { return index >= 1 && index <= 5 ? kTypes[index - 1].format : 2; }

int FilterIndexFromFormat(int format) {
  for (int i = 0; i < 5; ++i)
    if (kTypes[i].format == format) return i + 1;
  return 1;
}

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

CSaveSettingsDlg::CSaveSettingsDlg(const boost::shared_ptr<IAnimationOutputSettings>& settings, mfc::CWnd* parent)
    : mfc::CDialog(32817, parent), settings_(settings) {
  filterIndex_ = FilterIndexFromFormat(settings_ ? settings_->GetFormat() : 2);
}

BOOL CSaveSettingsDlg::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  ::SendMessageW(::GetDlgItem(m_hWnd, 293), TBM_SETRANGEMIN, FALSE, 1);
  ::SendMessageW(::GetDlgItem(m_hWnd, 293), TBM_SETRANGEMAX, TRUE, 100);
  for (int spin : {228, 297}) ::SendMessageW(::GetDlgItem(m_hWnd, spin), UDM_SETRANGE32, 1, 100);
  HWND combo = ::GetDlgItem(m_hWnd, 295);
  for (UINT id : {32835u, 32836u}) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(id).GetString()));
  if (settings_) {
    SetDlgItemInt(291, static_cast<UINT>(settings_->GetAnimationValue()));
    SetDlgItemInt(292, static_cast<UINT>(settings_->GetImageValue()));
    ::SendMessageW(::GetDlgItem(m_hWnd, 293), TBM_SETPOS, TRUE, settings_->GetQuality());
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(settings_->GetCompression()), 0);
    CheckDlgButton(300, settings_->GetTransparent() ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, 302), settings_->GetTransparent());
    settings_->SetTransparent(settings_->GetTransparent());
  }
  UpdateControlVisibility();
  mfc::CString q;
  q.Format(L"%i", static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 293), TBM_GETPOS, 0, 0)));
  SetDlgItemText(296, q.GetString());
  return TRUE;
}

void CSaveSettingsDlg::SetFilterIndex(int index) {
  filterIndex_ = index;
  UpdateControlVisibility();
}

void CSaveSettingsDlg::UpdateControlVisibility() {
  if (!m_hWnd) return;
  const int f = FormatFromFilterIndex(filterIndex_);
  const int c = static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 295), CB_GETCURSEL, 0, 0));
  auto show = [&](int id, bool on) { ::ShowWindow(::GetDlgItem(m_hWnd, id), on ? SW_SHOW : SW_HIDE); };
  show(294, f == 2);
  show(295, f == 2);
  for (int id : {286, 293, 296}) show(id, f == 1 || (f == 2 && c == 1));
  show(300, f == 3);
  show(302, f == 3);
  const bool picture = f == 0 || f == 1 || f == 4;
  const bool value = picture || ((f == 2 || f == 3) && settings_ && settings_->IsAnimationValueUsed());
  show(290, value);
  show(291, value && !picture);
  show(228, value && !picture);
  show(292, value && picture);
  show(297, value && picture);
}

bool CSaveSettingsDlg::OnFileNameOK(const std::wstring& path) {
  if (!settings_) return false;
  settings_->SetFormat(FormatFromFilterIndex(filterIndex_));
  if (m_hWnd) {
    mfc::CString a, b;
    GetDlgItemText(291, a);
    GetDlgItemText(292, b);
    settings_->SetAnimationValue(ClampedInt(a));
    settings_->SetImageValue(ClampedInt(b));
    settings_->SetCompression(std::max(0, static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 295), CB_GETCURSEL, 0, 0))));
    settings_->SetQuality(static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 293), TBM_GETPOS, 0, 0)));
    if (settings_->GetFormat() == 3) settings_->SetTransparent(IsDlgButtonChecked(300) == BST_CHECKED);
  }
  if (settings_->UsesFilePath()) {
    settings_->SetOutputFilePath(path.c_str());
  } else {
    settings_->SetOutputFolder(PathFolder(path).c_str());
    settings_->SetOutputName(PathStem(path).c_str());
  }
  return true;
}

LRESULT CSaveSettingsDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HSCROLL) {
    mfc::CString q;
    q.Format(L"%i", static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, 293), TBM_GETPOS, 0, 0)));
    SetDlgItemText(296, q.GetString());
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wp), code = HIWORD(wp);
    if (id == 291 && code == EN_KILLFOCUS) {
      mfc::CString text;
      GetDlgItemText(291, text);
      SetDlgItemInt(291, static_cast<UINT>(ClampedInt(text)));
    } else if (id == 300 && code == BN_CLICKED) {
      const bool on = IsDlgButtonChecked(300) == BST_CHECKED;
      ::EnableWindow(::GetDlgItem(m_hWnd, 302), on);
      if (settings_) settings_->SetTransparent(on);
    } else if (id == 302 && code == BN_CLICKED) {
      if (settings_) settings_->MarkColorChosen(true);
    } else if (id == 295 && code == CBN_SELCHANGE) {
      UpdateControlVisibility();
    }
  }
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

int ShowSaveSettingsDialog(const boost::shared_ptr<IAnimationOutputSettings>& settings, mfc::CWnd* frame) {
  if (!settings) return IDCANCEL;
  ResourceScope scope;
  const std::wstring name = settings->UsesFilePath() ? settings->GetOutputFilePath().str()
                                                     : PathJoin(settings->GetOutputFolder().str(), settings->GetOutputName().str());
  const mfc::CString filter = SaveSettingsFilter();
  mfc::CFileDialog chooser(FALSE, FormatExtension(settings->GetFormat()), name.c_str(), OFN_EXPLORER | OFN_PATHMUSTEXIST,
                           filter.GetString(), frame);
  chooser.m_ofn.nFilterIndex = static_cast<DWORD>(FilterIndexFromFormat(settings->GetFormat()));
  const INT_PTR result = chooser.DoModal();
  if (result != IDOK) return static_cast<int>(result);
  // The options keep their values from the settings; the chosen file type sets the format.
  CSaveSettingsDlg options(settings, frame);
  options.SetFilterIndex(static_cast<int>(chooser.m_ofn.nFilterIndex));
  options.OnFileNameOK(chooser.GetPathName().GetString());
  return IDOK;
}

}  // namespace motiqa
