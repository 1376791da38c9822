// Property sheets and pages, with the wizard mode (Back, Next, Finish). A sheet is a dialog
// made in memory around its largest page and runs through the modal driver.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/dialog.h"

namespace mfc {

inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  explicit CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate) {}
  /// The page becomes current; FALSE keeps the sheet from showing it.
  virtual BOOL OnSetActive() { return TRUE; }
  /// The page stops being current; FALSE (invalid data) keeps it.
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  /// 0: the next page; -1: stay; otherwise the template id of the page to go to.
  virtual LRESULT OnWizardNext() { return 0; }
  virtual LRESULT OnWizardBack() { return 0; }
  /// FALSE keeps the wizard open.
  virtual BOOL OnWizardFinish() { return TRUE; }
  virtual BOOL OnApply() { return TRUE; }
  virtual BOOL OnQueryCancel() { return TRUE; }
  void OnOK() override {}
  void OnCancel() override {}
  CPropertySheet* GetSheet() const { return sheet_; }

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  explicit CPropertySheet(const wchar_t* caption = L"", CWnd* parent = nullptr, UINT select = 0)
      : m_strCaption(caption), m_pParentWnd(parent), start_(select) {}
  void AddPage(CPropertyPage* page) { pages_.push_back(page); }
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int i) const { return pages_.at(static_cast<std::size_t>(i)); }
  CPropertyPage* GetActivePage() const { return active_ >= 0 ? pages_[static_cast<std::size_t>(active_)] : nullptr; }
  int GetActiveIndex() const { return active_; }
  BOOL SetActivePage(int index);
  void SetWizardMode() { wizard_ = true; }
  /// A Help button (IDHELP) beside Cancel; its command reaches the sheet's OnCommand.
  void SetHelpButton(bool on) { help_ = on; }
  bool HasHelpButton() const { return help_; }
  BOOL IsWizard() const { return wizard_; }
  /// PSWIZB_* flags: which of Back, Next and Finish are available.
  void SetWizardButtons(DWORD flags);
  DWORD GetWizardButtons() const { return wizard_buttons_; }
  /// Runs the sheet through the modal driver: ID_WIZFINISH, IDOK or IDCANCEL (-1 on failure).
  virtual INT_PTR DoModal();
  /// Makes the sheet as a window that stays (not modal) with its first page; FALSE when a page
  /// has no template or the sheet exists already. DestroyWindow ends it.
  BOOL Create(CWnd* parent = nullptr);
  using CWnd::Create;
  CString m_strCaption;
  CWnd* m_pParentWnd;

 protected:
  void OnWizBack();
  void OnWizNext();
  void OnWizFinish();
  void OnSheetOK();
  void OnSheetCancel();
  void OnApplyNow();
  void OnTabChanging(NMHDR*, LRESULT* result);
  void OnTabChange(NMHDR*, LRESULT* result);
  /// Commands from a button the user could not press (disabled or hidden) are ignored.
  bool Pressable(UINT id) const;
  int IndexOfTemplate(UINT id) const;
  /// Makes the sheet's window around its largest page and shows the first page; null on failure.
  HWND Build();
  std::wstring caption_;
  static INT_PTR CALLBACK SheetProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }
  std::vector<CPropertyPage*> pages_;
  UINT start_;
  int active_ = -1;
  bool wizard_ = false;
  bool help_ = false;
  DWORD wizard_buttons_ = 0;
  RECT page_rect_{};
  DECLARE_MESSAGE_MAP()
};

}  // namespace mfc
