// The option grid controller: shows the data manager's pages in the dialog's four grids (one
// grid row or more per page row, one cell or more per element), edits cells in place through the
// grids' events, runs the special editors behind the cells' buttons (the table editor and the
// goal selection), keeps rows hidden and groups collapsed in step, and runs the reset and the
// OK check the entry gives it. Its cell editor holds the colours, the goal names and the last
// mouse-down point.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "options/record/convergence_options.h"
#include "options/stabivo/prm_helper.h"
#include "options/stabivo/ui/reset_dlg.h"
#include "options/stabivo/ui/vs_grid.h"
#include "options/tree_dialogs/data_manager.h"
#include "platform/core/calculation_control.h"
#include "platform/mfc/afx.h"

namespace stabivo {

namespace tdl = znq_tree_dialogs;

/// One cell owner: grid, page, row and (for cells) element.
struct ElInfo {
  int gridIndex = -1;
  IVSFlexGrid grid;
  std::shared_ptr<tdl::IZNQ_DlgPage> page;
  std::shared_ptr<tdl::IZNQ_DlgRow> row;
  std::shared_ptr<tdl::IZNQ_DlgElement> element;
};

class COptionCellEditor {
 public:
  explicit COptionCellEditor(const CADWindowIntegrationSpecifics& specifics);
  /// Tells the parameter service (when one was taken) that this client ends.
  ~COptionCellEditor();
  COptionCellEditor(const COptionCellEditor&) = delete;
  COptionCellEditor& operator=(const COptionCellEditor&) = delete;
  /// Keeps the windows and the data manager; outside restricted mode takes the project's
  /// parameter service and its selection dialog; makes the parameter customisation helper.
  void Attach(HWND dialogWindow, mfc::CWnd* dialog, const std::shared_ptr<tdl::IZNQ_DataManager>& manager);
  /// The kept parameter list, rebuilt through the helper's viewer when empty or forced.
  std::shared_ptr<platform::core::IZNQParameterList> RefreshParameterList(bool force);
  /// The display name of a parameter; false in restricted mode or for a GUID the list lacks.
  bool GetParameterName(const std::wstring& guid, std::wstring& name);
  /// "(" + distinct names of the listed parameters + ")"; empty when none has a name.
  std::wstring FormatParameterList(const std::vector<std::wstring>& ids);
  /// The parameter selection dialog over the current choice; true with both lists replaced
  /// when the user confirmed a choice.
  bool EditParameterList(std::vector<std::wstring>& parameters, std::vector<std::wstring>& substances);
  /// The goal names by identifier, from the record's goal group.
  void SetGoalNames(const SConvergenceOptions::GoalGroup& goals);
  /// "(" + names + ")" of the listed goals, or the text for all of them; empty for none.
  std::wstring FormatGoalList(const std::vector<std::wstring>& ids) const;
  bool EditGoalList(std::vector<std::wstring>& ids);
  /// The table editor for a "table" cell; true when its values are to be stored.
  bool EditIntervalTable(std::vector<double>& values, int unitKind, const std::wstring& tableKind);
  void SetMouseDownPoint(int x, int y) { mouseX = x, mouseY = y; }
  void ReselectCurrentCell(IVSFlexGrid& grid);
  /// The value typed for a dependency cell read in its unit and checked against the project's
  /// maximum and the sign rule; stored as the constant (no longer a dependency) when `store`.
  bool ParseOptionValue(platform::core::IZNQDependency* dependency, const std::wstring& text, bool store);
  /// The cell text of a dependency: module string 82 when it is defined by its expression, else
  /// its constant in unit kind 22 with the unit; nothing (text untouched) without one.
  void FormatDependencyValue(platform::core::IZNQDependency* dependency, std::wstring& text);
  /// Whether the last mouse-down lay in the strip one cell high at the grid's right edge.
  bool IsPointOnCellButton(IVSFlexGrid& grid);
  /// Letters, digits and punctuation only (ASCII classes, whatever the locale); not empty.
  static bool IsPlainText(const std::wstring& text);

  COLORREF menuColour, readOnlyColour, textColour;
  HWND dialogWindow = nullptr;
  mfc::CWnd* dialog = nullptr;
  int mouseX = -1, mouseY = -1;
  std::map<std::wstring, std::wstring> goalNames;
  CADWindowIntegrationSpecifics specifics;
  std::shared_ptr<tdl::IZNQ_DataManager> dataManager;
  std::shared_ptr<platform::core::IZNQParameterDialog> parameterDialog;
  std::shared_ptr<platform::core::IZNQParameterService> parameterService;
  std::shared_ptr<platform::core::IZNQParameterList> parameterList;
  boost::shared_ptr<CCustomizePrmDlgHelper> prmHelper;
};

class COptionGridController {
 public:
  explicit COptionGridController(const CADWindowIntegrationSpecifics& specifics);
  ~COptionGridController();

  bool SetDescription(const std::shared_ptr<tdl::IZNQ_DlgDataContainer>& container);
  void SetResetFunction(std::function<void(int, int)> reset) { reset_ = std::move(reset); }
  void SetCloseCheck(std::function<bool(const std::shared_ptr<tdl::IZNQ_DataManager>&, mfc::CWnd*)> check) {
    closeCheck_ = std::move(check);
  }
  void SetConditions(const std::map<std::wstring, bool>& conditions);

  void Attach(HWND window, mfc::CWnd* dialog, const std::vector<IVSFlexGrid>& grids);
  bool ResolveCell(int grid, int row, int column, ElInfo& out);
  int FindRowItem(int grid, int row) const;
  void ShowValue(const ElInfo& info);
  void UpdateRowState(const ElInfo& info);
  void ApplyChange(const ElInfo& info);
  void ForEachElement(const std::function<void(const ElInfo&)>& fn);
  void ForEachRow(const std::function<void(const ElInfo&)>& fn);
  void RefreshAll();
  void ApplyAll();
  /// The reset function with (index, flag), then everything redisplayed; nothing without one.
  void Reset(int index, int flag);
  /// The close check's answer; false (reported) without one.
  bool CheckClose();

  // Grid events, by grid index (every one catches and reports what it raises).
  bool OnBeforeEdit(int index, int row, int col);
  bool OnValidateEdit(int index, int row, int col);
  void OnAfterEdit(int index, int row, int col);
  void OnChangeEdit(int index);
  void OnAfterCollapse(int index, int row, bool collapsed);
  void OnCellButtonClick(int index, int row, int col);
  bool OnBeforeMouseDown(int index, int x, int y);

  COptionCellEditor& cellEditor() { return cellEditor_; }
  const std::shared_ptr<tdl::IZNQ_DataManager>& dataManager() const { return dataManager_; }
  const std::vector<IVSFlexGrid>& grids() const { return grids_; }

 private:
  void FillGrid(IVSFlexGrid& grid, const std::shared_ptr<tdl::IZNQ_DlgPage>& page, int index);
  bool InCollapsedGroup(const ElInfo& info);
  std::wstring NumberText(tdl::IZNQ_DlgElement& e) const;
  std::vector<IVSFlexGrid> grids_;
  COptionCellEditor cellEditor_;
  std::shared_ptr<tdl::IZNQ_DataManager> dataManager_;
  std::map<int, std::map<int, int>> rowMap_;
  std::function<void(int, int)> reset_;
  std::function<bool(const std::shared_ptr<tdl::IZNQ_DataManager>&, mfc::CWnd*)> closeCheck_;
  CADWindowIntegrationSpecifics specifics_;
};

}  // namespace stabivo
