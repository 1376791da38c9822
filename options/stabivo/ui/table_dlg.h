// The table editor: one list of numbers of an option (the refinement table, the saving table,
// or time-averaging intervals as start and end pairs) in a grid, typed, added, deleted and
// pasted, kept in ascending order and checked entry by entry, in the option's display unit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "options/stabivo/ui/control_site.h"
#include "options/stabivo/ui/reset_dlg.h"
#include "options/stabivo/ui/resize_dlg.h"
#include "options/stabivo/ui/vs_grid.h"
#include "platform/runtime/main_thread.h"

namespace stabivo {

class CDitTableDlg : public CResizeDlg, public tabrix::KeystrokeWindowBase {
 public:
  static constexpr UINT kTemplate = 133;
  CDitTableDlg(const CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent);

  std::vector<double> m_values;
  std::vector<double> m_endValues;
  int m_labelKind = 5;
  int m_unitKind = 0;
  IVSFlexGrid m_grid;
  std::wstring m_title;
  int m_tableMode = 0;
  bool m_cancelling = false;
  bool m_intervalMode = false;

  /// The grid controls are made through the module's context-aware control site.
  INT_PTR DoModal() override {
    ocx_context::ControlSiteScope sites;
    return CResizeDlg::DoModal();
  }
  BOOL Create(UINT id, mfc::CWnd* parent = nullptr) override {
    ocx_context::ControlSiteScope sites;
    return CResizeDlg::Create(id, parent);
  }
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  void OnAddRow();
  void OnDeleteRows();
  void ShowTableHelp();
  LRESULT OnHelpMessage(WPARAM, LPARAM);
  void OnGridValidateEdit(const std::vector<_variant_t>& args);
  void OnGridAfterEdit(const std::vector<_variant_t>& args);
  void OnGridCompare(const std::vector<_variant_t>& args);
  void OnGridKeyDown(const std::vector<_variant_t>& args);
  /// Sorts every data row in the custom order.
  void SortRows();

  /// Appends an empty row (or opens the first empty cell of the last row) and its editor.
  void PrepareNextEntry();
  /// Parses, range-checks, formats back and (outside interval mode) refuses duplicates.
  bool CheckCellValue(long row, long col, const std::wstring& text, bool messages);
  bool IsValueAllowed(double value, long col) const;
  bool IsInFirstColumn(const std::wstring& text, long skip) const;
  /// Ctrl+V / Ctrl+Insert: the clipboard's values appended.
  void PasteFromClipboard();
  bool ValidateIntervals();
  std::vector<long> CollectSelectedRows() const;

 private:
  CDelayedFunctionCall::Owned m_prepareCall;  ///< the deferred first entry
  BOOL InitGrid();
  void OnGridValidateEditBody(const std::vector<_variant_t>& args);
  void OnGridAfterEditBody(const std::vector<_variant_t>& args);
  void OnGridCompareBody(const std::vector<_variant_t>& args);
  void OnGridKeyDownBody(const std::vector<_variant_t>& args);
  std::wstring Format(double value) const;
  bool Parse(const std::wstring& text, double& value) const;
  /// A cell's value: the stored value when the text is still the one it was shown with.
  bool CellValue(long row, long col, double& value) const;
  void Message(int id);
  std::map<std::wstring, double> shown_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace stabivo
