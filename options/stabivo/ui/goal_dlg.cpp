// The goal selection dialog.
#include "options/stabivo/ui/goal_dlg.h"

#include <algorithm>

#include "options/stabivo/texts.h"
#include "options/stabivo/ui/guard.h"
#include "platform/base/message_box.h"
#include "platform/mfc/olectl.h"

namespace sel_goals {

// Shows the goals as one check-box row each and turns the ticks back into a set of identifiers.
// The caller fills goals and selected first; OnInitDialog builds the grid from them, OnOK reads
// the grid back into selected, and GetSelection copies that set out. A grid row number is also the
// index into goals, so goals must keep its order while the dialog is open.
BEGIN_MESSAGE_MAP(CSelectGoalDlg, mfc::CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CSelectGoalDlg::CSelectGoalDlg(const stabivo::CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent)
    : mfc::CDialog(kTemplate, parent), tabrix::KeystrokeWindowBase(specifics.Keystrokes()) {}

void CSelectGoalDlg::SetGoals(const std::map<std::wstring, std::wstring>& map) {
  for (const auto& [id, name] : map) goals.emplace_back(id, name);
  // The map delivers the goals by identifier, and the stable sort keeps that order among goals
  // with equal names.
  std::stable_sort(goals.begin(), goals.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
}

void CSelectGoalDlg::SetSelection(const znq_shared_array<CZNQString>& ids) {
  selected.clear();
  for (const auto& id : std::as_const(ids)) selected.insert(id.str());
}

void CSelectGoalDlg::GetSelection(znq_shared_array<CZNQString>& ids) const {
  ids = {};
  ids.reserve(goals.size());
  for (const auto& id : selected) ids.push_back(CZNQString(id));
}

bool CSelectGoalDlg::FillGrid() {
  grid.PutLong(L"Redraw", gridkit::kRedrawNone);
  grid.Rows(1);
  grid.Cols(1);
  grid.PutLong(L"Ellipsis", 1);
  grid.PutLong(L"ScrollTrack", 1);
  // What the template's persisted properties give the grid: a click toggles a check box.
  grid.PutLong(L"CheckClickToggles", 1);
  grid.PutLong(L"Editable", gridkit::kEditKeyboardMouse);
  grid.FixedRows(0);
  grid.FixedCols(0);
  grid.ColWidth(0, grid.GetLong(L"ClientWidth"));
  // Emptied before the loop, so AddItem starts at row 0 and row r shows goals[r], the match OnOK
  // relies on.
  grid.Rows(0);
  for (const auto& [id, name] : goals) {
    grid.AddItem(L"");
    const long r = grid.Rows() - 1;
    grid.TextMatrix(r, 0, L" " + name);
    // A selected identifier that matches no goal gets no row here, so it drops out of the set on
    // OK.
    _variant_t state(selected.count(id) ? long{gridkit::kChecked} : long{gridkit::kUnchecked});
    grid.Cell(gridkit::kCellChecked, r, 0, r, 0, state);
  }
  if (grid.GetLong(L"Redraw") != gridkit::kRedrawBuffered) grid.PutLong(L"Redraw", gridkit::kRedrawBuffered);
  return true;
}

BOOL CSelectGoalDlg::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  HWND site = ::GetDlgItem(m_hWnd, 1044);
  if (!site) return FALSE;
  // A grid that cannot be made and an error while filling it both end as false.
  const bool filled = stabivo::Guarded(L"Goals", [&] {
    grid = stabivo::IVSFlexGrid(mfc::AfxEnableControlContainer()->ControlOf(site));
    return grid && FillGrid();
  }, false);
  if (!filled) return FALSE;
  layout_.SetOwner(m_hWnd);
  layout_.AddControl(site, true, true, true, true);
  layout_.AddControl(::GetDlgItem(m_hWnd, IDOK), false, false, true, true);
  layout_.AddControl(::GetDlgItem(m_hWnd, IDCANCEL), false, false, true, true);
  SetWindowText(title_.c_str());
  return TRUE;
}

void CSelectGoalDlg::OnOK() {
  const bool ok = stabivo::Guarded(L"Goals", [&] {
    // Rebuilt from the check marks, so marks the user removed leave the set too.
    selected.clear();
    const long rows = grid.Rows();
    for (long i = 0; i < rows; ++i)
      if (grid.CellLong(gridkit::kCellChecked, i, 0) == gridkit::kChecked && i < static_cast<long>(goals.size()))
        selected.insert(goals[static_cast<std::size_t>(i)].first);
    return true;
  }, false);
  if (!ok) return;
  // With nothing checked the base OnOK is not called: the message appears and the dialog stays
  // open.
  if (!selected.empty()) return mfc::CDialog::OnOK();
  platform::MessageBoxRequest r;
  r.owner = m_hWnd;
  r.text = stabivo::UiString(45172);
  r.caption = stabivo::BuildProductCaption();
  r.style = MB_OK | MB_ICONINFORMATION;
  platform::ShowMessageBox(r);
}

void CSelectGoalDlg::OnSize(UINT type, int cx, int cy) {
  mfc::CDialog::OnSize(type, cx, cy);
  layout_.Reposition(cx, cy);
}

}  // namespace sel_goals
