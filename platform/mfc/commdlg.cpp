// File and colour dialogs.
#include "platform/mfc/commdlg.h"

namespace mfc {

CFileDialog::CFileDialog(BOOL open, const wchar_t* default_ext, const wchar_t* file_name, DWORD flags,
                         const wchar_t* filter, CWnd* parent)
    : open_(open), default_ext_(default_ext ? default_ext : L""), file_(file_name ? file_name : L"") {
  // "A|*.a|B|*.b||" becomes "A\0*.a\0B\0*.b\0\0".
  if (filter) {
    filter_ = filter;
    for (auto& c : filter_)
      if (c == L'|') c = L'\0';
    filter_.push_back(L'\0');
  }
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.nFilterIndex = 1;
}

INT_PTR CFileDialog::DoModal() {
  std::wstring buf = file_;
  buf.resize(std::max<std::size_t>(buf.size() + 1, 1024), L'\0');
  m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
  m_ofn.lpstrDefExt = default_ext_.empty() ? nullptr : default_ext_.c_str();
  m_ofn.lpstrFile = buf.data();
  m_ofn.nMaxFile = static_cast<DWORD>(buf.size());
  if (!m_ofn.hwndOwner)
    if (CWnd* main = AfxGetMainWnd()) m_ofn.hwndOwner = main->m_hWnd;
  m_ofn.lpCheckBoxes = checks_.empty() ? nullptr : checks_.data();
  m_ofn.nCheckBoxes = static_cast<UINT>(checks_.size());
  const BOOL ok = open_ ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  m_ofn.lpstrFile = nullptr;
  m_ofn.lpCheckBoxes = nullptr;
  if (!ok) return IDCANCEL;
  path_ = CString(buf.c_str());
  // A name typed without an extension gets the default one.
  if (!default_ext_.empty() && GetFileExt().IsEmpty()) path_ += CString(L".") + default_ext_.c_str();
  return IDOK;
}

void CFileDialog::AddCheckButton(DWORD id, const CString& label, BOOL checked) {
  checks_.push_back({static_cast<int>(id), static_cast<const wchar_t*>(label), checked != FALSE});
}

HRESULT CFileDialog::GetCheckButtonState(DWORD id, BOOL& checked) const {
  for (const auto& c : checks_)
    if (c.id == static_cast<int>(id)) {
      checked = c.checked ? TRUE : FALSE;
      return S_OK;
    }
  return E_INVALIDARG;
}

CString CFileDialog::GetFileName() const {
  const int slash = path_.ReverseFind(L'/');
  return slash < 0 ? path_ : path_.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(L'.');
  return dot <= 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(L'.');
  return dot <= 0 ? name : name.Left(dot);
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
  m_cc.rgbResult = initial;
  m_cc.Flags = flags | CC_RGBINIT;
  m_cc.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_cc.lpCustColors = custom_;
}

INT_PTR CColorDialog::DoModal() { return ::ChooseColorW(&m_cc) ? IDOK : IDCANCEL; }

}  // namespace mfc
