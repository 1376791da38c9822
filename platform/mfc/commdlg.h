// The layer's file and colour dialogs over the window core's choosers (run by the modal
// driver): filters in the "Text (*.txt)|*.txt||" form, 1-based filter index, the chosen path
// and its parts; the chosen colour.
#pragma once

#include "platform/mfc/wnd.h"

namespace mfc {

class CFileDialog {
 public:
  CFileDialog(BOOL open, const wchar_t* default_ext = nullptr, const wchar_t* file_name = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
              CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;
  /// IDOK with the chosen path, IDCANCEL when the user cancelled.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return path_; }
  /// The name with its extension.
  CString GetFileName() const;
  /// The extension without the dot.
  CString GetFileExt() const;
  CString GetFileTitle() const;
  /// A check box shown with the chooser (before DoModal).
  void AddCheckButton(DWORD id, const CString& label, BOOL checked);
  /// The box's state, the user's after OK; E_INVALIDARG for an id not added.
  HRESULT GetCheckButtonState(DWORD id, BOOL& checked) const;
  OPENFILENAMEW m_ofn;

 private:
  std::vector<platform::winapi::FileCheckBox> checks_;
  BOOL open_;
  std::wstring filter_;  // pairs separated by NULs
  std::wstring default_ext_;
  std::wstring file_;
  std::wstring title_;
  CString path_;
};

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual ~CColorDialog() = default;
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  CHOOSECOLORW m_cc;

 private:
  COLORREF custom_[16] = {};
};

}  // namespace mfc
