// The table editor dialog.
#include "options/stabivo/ui/table_dlg.h"

#include <algorithm>

#include "options/stabivo/core_data.h"
#include "options/stabivo/pasted_values.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/guard.h"
#include "platform/base/message_box.h"
#include "platform/mfc/olectl.h"
#include "platform/winapi/clipboard_text.h"

namespace stabivo {
namespace {

constexpr long kSortCustom = 9;

long ArgLong(const std::vector<_variant_t>& args, std::size_t i) {
  if (i >= args.size()) return -1;
  VARIANT v;
  VariantInit(&v);
  const VARIANT& a = args[i];
  if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(&a), 0, VT_I4))) return -1;
  return v.lVal;
}

// Out-values of the grid's events come by reference.
void SetRefShort(const std::vector<_variant_t>& args, std::size_t i, short value) {
  if (i >= args.size()) return;
  const VARIANT& a = args[i];
  if (a.vt == (VT_I2 | VT_BYREF) && a.piVal) *a.piVal = value;
  else if (a.vt == (VT_BOOL | VT_BYREF) && a.pboolVal) *a.pboolVal = value;
}

bool HasFocus(HWND dlg, int id) { return ::GetFocus() && ::GetFocus() == ::GetDlgItem(dlg, id); }

}  // namespace

BEGIN_MESSAGE_MAP(CDitTableDlg, CResizeDlg)
  ON_COMMAND(1008, &CDitTableDlg::OnAddRow)
  ON_COMMAND(1009, &CDitTableDlg::OnDeleteRows)
  ON_COMMAND(9, &CDitTableDlg::ShowTableHelp)
  ON_MESSAGE(WM_HELP, &CDitTableDlg::OnHelpMessage)
  ON_EVENT(1007, gridkit::event::kValidateEdit, &CDitTableDlg::OnGridValidateEdit)
  ON_EVENT(1007, gridkit::event::kAfterEdit, &CDitTableDlg::OnGridAfterEdit)
  ON_EVENT(1007, gridkit::event::kCompare, &CDitTableDlg::OnGridCompare)
  ON_EVENT(1007, gridkit::event::kKeyDown, &CDitTableDlg::OnGridKeyDown)
END_MESSAGE_MAP()

CDitTableDlg::CDitTableDlg(const CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent)
    : CResizeDlg(kTemplate, parent), tabrix::KeystrokeWindowBase(specifics.Keystrokes()) {}

std::wstring CDitTableDlg::Format(double value) const {
  return SCoreData::Instance()->FormatValue(value, m_unitKind, true);
}

bool CDitTableDlg::Parse(const std::wstring& text, double& value) const {
  return SCoreData::Instance()->ParseValue(text, m_unitKind, value);
}

bool CDitTableDlg::CellValue(long row, long col, double& value) const {
  const std::wstring text = m_grid.TextMatrix(row, col);
  if (auto it = shown_.find(text); it != shown_.end()) {
    value = it->second;  // untouched: the value as stored, not its rounded text
    return true;
  }
  return Parse(text, value);
}

void CDitTableDlg::Message(int id) {
  platform::MessageBoxRequest r;
  r.owner = m_hWnd;
  r.text = UiString(id);
  r.caption = BuildProductCaption();
  r.style = MB_OK;
  platform::ShowMessageBox(r);
}

BOOL CDitTableDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return Guarded(L"Table", [&] { return InitGrid(); }, FALSE);
}

BOOL CDitTableDlg::InitGrid() {
  SetWindowText(m_title.c_str());
  HWND site = ::GetDlgItem(m_hWnd, 1007);
  IUnknown* control = site ? mfc::AfxEnableControlContainer()->ControlOf(site) : nullptr;
  m_grid = IVSFlexGrid(control);
  if (!m_grid) return FALSE;
  m_grid.PutLong(L"SelectionMode", gridkit::kSelectListBox);
  m_grid.PutLong(L"Editable", gridkit::kEditKeyboardMouse);
  m_intervalMode = m_tableMode == 2;
  m_grid.FixedCols(0);  // every column holds values
  if (m_intervalMode) {
    m_grid.Cols(2);
    for (long c : {0L, 1L}) {
      m_grid.PutIndexedLong(L"ColAlignment", c, gridkit::kAlignLeftCenter);
      // The kit centres fixed cells by itself where it has no FixedAlignment member.
      try {
        m_grid.PutIndexedLong(L"FixedAlignment", c, gridkit::kAlignCenterCenter);
      } catch (const _com_error&) {
      }
    }
    m_grid.OutlineBarSymbolsLeaf();
    m_grid.Rows(1);
    m_grid.FixedRows(1);
    const long half = m_grid.GetLong(L"ClientWidth") / 2;
    m_grid.ColWidth(0, half);
    m_grid.ColWidth(1, half);
    m_grid.TextMatrix(0, 0, UiString(16147));
    m_grid.TextMatrix(0, 1, UiString(45128));
  } else {
    m_grid.Cols(1);
    m_grid.FixedRows(0);
    m_grid.ColWidth(0, m_grid.GetLong(L"ClientWidth"));
    m_grid.Rows(0);
  }
  for (double v : m_values) {
    const std::wstring text = Format(v);
    shown_[text] = v;
    m_grid.AddItem(text);
  }
  if (m_intervalMode && !m_endValues.empty() && m_endValues.size() == m_values.size())
    for (std::size_t i = 0; i < m_endValues.size(); ++i) {
      const std::wstring text = Format(m_endValues[i]);
      shown_[text] = m_endValues[i];
      m_grid.TextMatrix(static_cast<long>(i) + 1, 1, text);
    }
  if (!m_values.empty()) SortRows();
  std::wstring label;
  if (m_labelKind == 0) label = ModuleString(25);
  if (m_labelKind == 1) label = ModuleString(26);
  if (m_labelKind == 2) {
    const std::wstring unit = SCoreData::Instance()->GetUnitName(22);
    label = ModuleString(27) + (unit.empty() ? L"" : L" [" + unit + L"]");  // no empty brackets without units
  }
  ::SetDlgItemTextW(m_hWnd, 1010, label.c_str());
  if (m_sizeGrip.m_hWnd) m_sizeGrip.ShowWindow(SW_HIDE);
  for (int id : {1, 2, 9, 1010, 1008, 1009}) AddControl(id, kMove, kMove, kStay, kStay, 1);
  AddControl(1007, kFraction, kFraction, kFraction, kFraction, 1, 0, 1, 0, 1);
  // The first entry is offered once the dialog has settled; the call goes with the dialog.
  m_prepareCall.request(std::chrono::milliseconds(100), [this] {
    if (m_hWnd && ::IsWindow(m_hWnd) && m_grid) PrepareNextEntry();
  });
  return TRUE;
}

void CDitTableDlg::SortRows() {
  // The kit sorts the selected rows: select every row below the fixed ones first.
  const long rows = m_grid.Rows(), fixed = m_grid.GetLong(L"FixedRows");
  if (rows <= fixed) return;
  m_grid.Select(fixed, 0, rows - 1, m_grid.Cols() - 1);
  m_grid.Sort(kSortCustom);
}

void CDitTableDlg::OnGridKeyDown(const std::vector<_variant_t>& args) {
  GuardedVoid(L"OnGridKeyDown", [&] { OnGridKeyDownBody(args); });
}

void CDitTableDlg::OnGridKeyDownBody(const std::vector<_variant_t>& args) {
  // The grid's own key event: the dialog sees Ctrl+V and Ctrl+Insert here when no message loop
  // offers it the key first.
  if (args.size() < 2 || m_grid.EditWindow()) return;
  const VARIANT& key = args[0];
  const long code = key.vt == (VT_I2 | VT_BYREF) && key.piVal ? *key.piVal : ArgLong(args, 0);
  const long shift = ArgLong(args, 1);
  if ((shift & 2) && !(shift & 1) && (code == 'V' || code == VK_INSERT)) {
    PasteFromClipboard();
    SetRefShort(args, 0, 0);
  }
}

void CDitTableDlg::PrepareNextEntry() {
  const long rows = m_grid.Rows();
  const long last_col = m_grid.Cols() - 1;
  auto open_new_row = [&] {
    m_grid.AddItem(L"");
    const long r = m_grid.Rows() - 1;
    m_grid.Select(r, 0, r, last_col);
    m_grid.Row(r);
    m_grid.Col(0);
    m_grid.EditCell();
  };
  if (!m_intervalMode) {
    if (rows > 0 && m_grid.TextMatrix(rows - 1, 0).empty()) return;
    open_new_row();
    return;
  }
  const long r = rows - 1;
  if (r >= 1)
    for (long c : {0L, 1L})
      if (m_grid.TextMatrix(r, c).empty()) {
        m_grid.Select(r, c, r, c);
        m_grid.Row(r);
        m_grid.Col(c);
        m_grid.EditCell();
        return;
      }
  open_new_row();
}

bool CDitTableDlg::IsValueAllowed(double value, long col) const {
  return m_intervalMode && col == 0 ? value >= 0 : value > 0;
}

bool CDitTableDlg::IsInFirstColumn(const std::wstring& text, long skip) const {
  const long rows = m_grid.Rows();
  for (long r = 0; r < rows; ++r)
    if (r != skip && m_grid.TextMatrix(r, 0) == text) return true;
  return false;
}

bool CDitTableDlg::CheckCellValue(long row, long col, const std::wstring& text, bool messages) {
  double v = 0;
  if (Parse(text, v) && IsValueAllowed(v, col)) {
    const std::wstring formatted = shown_.count(text) ? text : Format(v);
    if (!m_intervalMode && IsInFirstColumn(formatted, row)) {
      if (!messages) return false;
      Message(44006);
      m_grid.TextMatrix(row, col, text);
      return false;
    }
    m_grid.TextMatrix(row, col, formatted);
    return true;
  }
  if (!messages) return false;
  Message(11008);
  m_grid.TextMatrix(row, col, text);
  return false;
}

void CDitTableDlg::OnGridValidateEdit(const std::vector<_variant_t>& args) {
  GuardedVoid(L"OnGridValidateEdit", [&] { OnGridValidateEditBody(args); });
}

void CDitTableDlg::OnGridValidateEditBody(const std::vector<_variant_t>& args) {
  if (m_cancelling || HasFocus(m_hWnd, IDCANCEL)) return;
  const long row = ArgLong(args, 0), col = ArgLong(args, 1);
  const std::wstring text = m_grid.GetText(L"EditText");
  if (m_intervalMode) {
    if (m_grid.TextMatrix(row, col == 0 ? 1 : 0).empty()) return;
  } else if (text.empty() && row == m_grid.Rows() - 1) {
    return;
  }
  if (!CheckCellValue(row, col, text, true)) SetRefShort(args, 2, -1);
}

void CDitTableDlg::OnGridAfterEdit(const std::vector<_variant_t>& args) {
  GuardedVoid(L"OnGridAfterEdit", [&] { OnGridAfterEditBody(args); });
}

void CDitTableDlg::OnGridAfterEditBody(const std::vector<_variant_t>& args) {
  const long row = ArgLong(args, 0), col = ArgLong(args, 1);
  if (row < 0 || col < 0) return;
  if (CheckCellValue(row, col, m_grid.TextMatrix(row, col), false) && !HasFocus(m_hWnd, IDOK)) {
    SortRows();
    PrepareNextEntry();
  }
}

void CDitTableDlg::OnGridCompare(const std::vector<_variant_t>& args) {
  GuardedVoid(L"OnGridCompare", [&] { OnGridCompareBody(args); });
}

void CDitTableDlg::OnGridCompareBody(const std::vector<_variant_t>& args) {
  const long r1 = ArgLong(args, 0), r2 = ArgLong(args, 1);
  short result = 0;
  if (r1 != -1 && r2 != -1) {
    double a = 0, b = 0;
    const bool va = CellValue(r1, 0, a) && IsValueAllowed(a, 0);
    const bool vb = CellValue(r2, 0, b) && IsValueAllowed(b, 0);
    if (!va) result = 1;
    else if (!vb) result = -1;
    else result = a == b ? 0 : (b > a ? -1 : 1);
  }
  SetRefShort(args, 2, result);
}

std::vector<long> CDitTableDlg::CollectSelectedRows() const {
  std::vector<long> rows;
  const long mode = m_grid.GetLong(L"SelectionMode");
  const long fixed = m_grid.GetLong(L"FixedRows");
  if (mode == gridkit::kSelectFree) {
    const long r1 = std::min(m_grid.Row(), m_grid.GetLong(L"RowSel"));
    const long r2 = std::max(m_grid.Row(), m_grid.GetLong(L"RowSel"));
    for (long r = r1; r <= r2; ++r)
      if (r >= fixed) rows.push_back(r);
  } else if (mode == gridkit::kSelectByRow) {
    rows.push_back(m_grid.Row());
  } else if (mode == gridkit::kSelectListBox) {
    const long n = m_grid.Rows();
    for (long r = 0; r < n; ++r)
      if (m_grid.GetIndexedBool(L"IsSelected", r)) rows.push_back(r);
  }
  return rows;
}

void CDitTableDlg::OnAddRow() { m_grid.AddItem(L""); }

void CDitTableDlg::OnDeleteRows() {
  const auto rows = CollectSelectedRows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_grid.RemoveItem(*it);
  const long n = m_grid.Rows();
  if (n > 0) m_grid.Select(n - 1, 0, n - 1, 0);
}

void CDitTableDlg::ShowTableHelp() {
  if (m_tableMode == 0) ShowHelpTopic(8020, "hlp_cco_refine_table");
  else if (m_tableMode == 2) ShowHelpTopic(15001, "hlp_cco_table_of_intervals");
  else ShowHelpTopic(9022, "hlp_cco_table_of_saving");
}

LRESULT CDitTableDlg::OnHelpMessage(WPARAM, LPARAM) {
  ShowTableHelp();
  return TRUE;
}

BOOL CDitTableDlg::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && m_grid && !m_grid.EditWindow()) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
    if (ctrl && !shift && (msg->wParam == 'V' || msg->wParam == VK_INSERT)) {
      PasteFromClipboard();
      return TRUE;
    }
  }
  return CResizeDlg::PreTranslateMessage(msg);
}

void CDitTableDlg::PasteFromClipboard() {
  std::wstring text;
  if (::OpenClipboard(m_hWnd)) {
    text = platform::winapi::ClipboardBlockText(::GetClipboardData(CF_UNICODETEXT));
    ::CloseClipboard();
  }
  for (const auto& piece : SplitPastedValues(text)) {
    double v = 0;
    if (!Parse(piece, v) || !(v > 0)) {
      Message(11008);
      break;
    }
    m_grid.AddItem(Format(v));
  }
  SortRows();
}

bool CDitTableDlg::ValidateIntervals() {
  const long rows = m_grid.Rows();
  if (rows > 0) SortRows();
  double previous_end = -1;
  for (long r = 0; r < rows; ++r) {
    double start = 0, end = 0;
    if (!CellValue(r, 0, start) || start < 0) continue;
    if (!CellValue(r, 1, end) || !(end > 0)) continue;
    if (end <= start) {
      m_grid.Select(r, 0, r, m_grid.Cols() - 1);
      Message(45129);
      return false;
    }
    if (previous_end >= 0 && previous_end > start) {
      m_grid.Select(r, 0, r, m_grid.Cols() - 1);
      Message(45130);
      return false;
    }
    previous_end = end;
  }
  return true;
}

void CDitTableDlg::OnOK() {
  m_values.clear();
  m_endValues.clear();
  if (!m_grid) return mfc::CDialog::OnCancel();
  if (m_grid.Rows() > 0) SortRows();
  if (m_intervalMode && !ValidateIntervals()) return;
  std::vector<double> values, ends;
  const long rows = m_grid.Rows();
  const long first = m_intervalMode ? 1 : 0;  // the header row of interval mode
  for (long r = first; r < rows; ++r) {
    const bool empty = m_grid.TextMatrix(r, 0).empty() && (!m_intervalMode || m_grid.TextMatrix(r, 1).empty());
    if (empty) continue;  // the row left open for the next entry
    double start = 0, end = 0;
    bool ok = CellValue(r, 0, start) && IsValueAllowed(start, 0);
    if (m_intervalMode) ok = ok && CellValue(r, 1, end) && IsValueAllowed(end, 1);
    if (!ok) {
      // A row that is no value is refused, not dropped without a word.
      m_grid.Select(r, 0, r, m_grid.Cols() - 1);
      Message(11008);
      return;
    }
    values.push_back(start);
    if (m_intervalMode) ends.push_back(end);
  }
  m_values = std::move(values);
  m_endValues = std::move(ends);
  mfc::CDialog::OnOK();
}

void CDitTableDlg::OnCancel() {
  m_cancelling = true;
  mfc::CDialog::OnCancel();
}

}  // namespace stabivo
