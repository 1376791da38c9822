// The navigator control: the COM face of the step list. Its dispatch methods forward to the
// panel (CNavDlg) while the control has a window, and do nothing (or answer "no row") before
// the window is made and after it is gone.
#pragma once

#include "platform/mfc/olectl.h"

namespace wayfold {

class CNavDlg;

class CWayfoldCtrl : public mfc::COleControl {
 public:
  CWayfoldCtrl();
  ~CWayfoldCtrl() override;

  const CLSID& ControlClassID() const override;
  const IID& EventIID() const override;
  const platform::com::DispatchTable* DispatchMembers() const override;
  void DoPropExchange(mfc::CPropExchange* px) override;
  std::vector<UINT> PropertyPages() const override;
  mfc::COlePropertyPage* MakePropertyPage(UINT id) override;
  mfc::CString TypeName() const override;

  /// The panel, while the control's window lives.
  CNavDlg* Panel() const { return m_pDlg; }
  void PanelGone(CNavDlg* dlg) {
    if (m_pDlg == dlg) m_pDlg = nullptr;
  }
  void FireSelectStep(int step_id);
  void FireShowHelp();
  void AboutBox();

 protected:
  int OnCreate(CREATESTRUCTW* cs);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CNavDlg* m_pDlg = nullptr;
};

}  // namespace wayfold
