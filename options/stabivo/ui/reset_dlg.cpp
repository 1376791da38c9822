// The reset dialog.
#include "options/stabivo/ui/reset_dlg.h"

#include "options/stabivo/texts.h"
#include "platform/comctl/comctl.h"

namespace stabivo {

BEGIN_MESSAGE_MAP(CDlgReset, mfc::CDialog)
  ON_MESSAGE(WM_HELP, &CDlgReset::OnHelpMessage)
  ON_COMMAND(9, &CDlgReset::OnHelp)
  ON_BN_CLICKED(1012, &CDlgReset::UpdateEnabling)
  ON_BN_CLICKED(1013, &CDlgReset::UpdateEnabling)
END_MESSAGE_MAP()

CDlgReset::CDlgReset(const CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent)
    : mfc::CDialog(kTemplate, parent), tabrix::KeystrokeWindowBase(specifics.Keystrokes()) {}

void CDlgReset::DoDataExchange(mfc::CDataExchange* dx) { mfc::DDX_Control(dx, 1014, slider); }

BOOL CDlgReset::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  slider.SendMessage(TBM_SETRANGEMIN, FALSE, 1);
  slider.SendMessage(TBM_SETRANGEMAX, FALSE, 8);
  slider.SendMessage(TBM_SETPOS, TRUE, level);
  ::SendDlgItemMessageW(m_hWnd, 1012, BM_SETCHECK, BST_CHECKED, 0);
  UpdateData(FALSE);
  UpdateEnabling();
  return TRUE;
}

void CDlgReset::UpdateEnabling() {
  const bool e = ::SendDlgItemMessageW(m_hWnd, 1013, BM_GETCHECK, 0, 0) == BST_CHECKED;
  for (int id : {1014, 1016, 1017, 1018})
    if (HWND h = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(h, e);
}

void CDlgReset::OnOK() {
  level = static_cast<int>(slider.SendMessage(TBM_GETPOS));
  resetToLevel = ::SendDlgItemMessageW(m_hWnd, 1013, BM_GETCHECK, 0, 0) == BST_CHECKED;
  mfc::CDialog::OnOK();
}

void CDlgReset::OnHelp() { ShowHelpTopic(8025, "hlp_cco_reset"); }

LRESULT CDlgReset::OnHelpMessage(WPARAM, LPARAM) {
  OnHelp();
  return TRUE;
}

}  // namespace stabivo
