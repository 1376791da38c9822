// CDialog (modal through the modal driver, modeless) and dialog data exchange.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/resources/templates.h"

namespace mfc {

/// One exchange between a window's controls and its members.
class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_idLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
  /// The control of that id (remembered for Fail); throws when the dialog lacks it.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  /// Gives the last control the focus (selecting an edit's text) and ends the exchange.
  [[noreturn]] void Fail();
};

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* parent = nullptr) : m_nIDTemplate(nIDTemplate), m_pParentWnd(parent) {}
  /// Runs the dialog through the modal driver; returns what EndDialog gave, or -1.
  virtual INT_PTR DoModal();
  MFC_HIDE_WINDOW_CLASS_CREATE
  /// Makes the dialog modeless; it stays until DestroyWindow.
  virtual BOOL Create(UINT nIDTemplate, CWnd* parent = nullptr);
  /// Makes the dialog modeless from a template in memory (a WS_CHILD template makes a child).
  BOOL CreateIndirect(const platform::resources::DialogTemplate& t, CWnd* parent = nullptr);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int result);
  void GotoDlgCtrl(CWnd* ctl);
  BOOL PreTranslateMessage(MSG* msg) override;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  /// The dialog procedure shared by every dialog of the module.
  static INT_PTR CALLBACK AfxDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  /// Makes a child dialog from a template of the resource module, styled as a child control.
  BOOL CreateChildFromTemplate(UINT nIDTemplate, CWnd* parent, const RECT* where);
  bool modal_ = false;
  friend class CPropertySheet;
  DECLARE_MESSAGE_MAP()
};
using CDialogEx = CDialog;

/// Binds the next dialog window this thread makes to dlg at its first message (the dialog
/// manager's procedure stays the window's default); null ends the binding.
void AfxDlgBind(CWnd* dlg);
/// Makes a child dialog window for obj from a template of the current resource module (styled
/// as a child control, at `where` in the parent); the window is bound to obj.
BOOL AfxCreateChildDialog(CWnd* obj, UINT nIDTemplate, CWnd* parent, const RECT* where, DLGPROC proc);

// ---- Data exchange ----
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
/// The index of the checked radio button of the group that starts at id; -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_Slider(CDataExchange* dx, int id, int& value);
/// Binds a wrapper to the dialog's control once (subclassing it).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int max);

}  // namespace mfc
