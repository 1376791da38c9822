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
#include "platform/com/picture.h"
#include "platform/core/calculation_control.h"
#include "platform/mfc/afx.h"

namespace stabivo {

namespace tdl = znq_tree_dialogs;

/// Project-side values that may be constants or dependencies, by the ids the rows name.
using DependencyMap = std::map<int, std::shared_ptr<platform::core::IZNQDependency>>;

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
  /// The dependency editor for a "dependency" cell: the id read from the cell's attribute (an
  /// unreadable id raises std::invalid_argument / std::out_of_range); false for an id without
  /// an object or a press outside the cell's button; else what ShowDependencyDialog says.
  bool EditDependency(const std::wstring& idText, const DependencyMap& dependencies, IVSFlexGrid& grid);
  /// The product's dependency editor over the object (modal, changes it in place); false
  /// without the product's controls.
  bool ShowDependencyDialog(const std::shared_ptr<platform::core::IZNQDependency>& dependency);
  /// The object copied into a record's parameter (`enabled`, `textF`, `textD` untouched).
  static void ReadDependency(platform::core::IZNQDependency& dependency, ExcelParameter& out);

  /// The cell pictures, one cell of the grid high (a missing grid raises E_POINTER).
  void MakePictures(IVSFlexGrid& grid);
  // Cell pictures: the drop-down arrow, the "..." button, none.
  void ShowDropDownPicture(IVSFlexGrid& grid, long row, long col);
  void ShowEllipsisPicture(IVSFlexGrid& grid, long row, long col);
  void ClearCellPicture(IVSFlexGrid& grid, long row, long col);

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

  /// Pictures one cell high, made at Attach for the dialog window (null when none could be made).
  std::shared_ptr<IPictureDisp> dropDownPicture, ellipsisPicture;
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

/// The widths of n columns that share a client width by fractions: each but the last the
/// truncated share, the last the rest, so that they fill the width exactly.
std::vector<long> ColumnWidths(long clientWidth, const std::vector<double>& fractions, int n);

class COptionGridController {
 public:
  explicit COptionGridController(const CADWindowIntegrationSpecifics& specifics);
  ~COptionGridController();

  bool SetDescription(const std::shared_ptr<tdl::IZNQ_DlgDataContainer>& container);
  /// A data manager made elsewhere (a description of other pages than tree dialog 0).
  void UseDataManager(std::shared_ptr<tdl::IZNQ_DataManager> manager) { dataManager_ = std::move(manager); }
  void SetResetFunction(std::function<void(int, int)> reset) { reset_ = std::move(reset); }
  void SetCloseCheck(std::function<bool(const std::shared_ptr<tdl::IZNQ_DataManager>&, mfc::CWnd*)> check) {
    closeCheck_ = std::move(check);
  }
  void SetConditions(const std::map<std::wstring, bool>& conditions);
  /// The dependency objects the "dependency" cells name by id.
  void SetDependencies(const DependencyMap& dependencies) {
    if (&dependencies != &dependencies_) dependencies_ = dependencies;
  }
  const DependencyMap& dependencies() const { return dependencies_; }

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
  /// Every element of the expanded group's rows takes up its state again.
  void RefreshGroup(const ElInfo& header);
  /// The reset function with (index, flag), then everything redisplayed; nothing without one.
  void Reset(int index, int flag);
  /// The close check's answer; false (reported) without one.
  bool CheckClose();

  // Grid events, by grid index (every one catches and reports what it raises).
  bool OnBeforeEdit(int index, int row, int col);
  bool OnValidateEdit(int index, int row, int col);
  void OnAfterEdit(int index, int row, int col);
  void OnChangeEdit(int index);
  void OnKeyDown(int index, short* keyCode, int shift);
  void OnAfterCollapse(int index, int row, bool collapsed);
  void OnClick(int index);
  void OnCellButtonClick(int index, int row, int col);
  bool OnBeforeMouseDown(int index, int x, int y);

  COptionCellEditor& cellEditor() { return cellEditor_; }
  const std::shared_ptr<tdl::IZNQ_DataManager>& dataManager() const { return dataManager_; }
  const std::vector<IVSFlexGrid>& grids() const { return grids_; }

 private:
  void FillGrid(IVSFlexGrid& grid, const std::shared_ptr<tdl::IZNQ_DlgPage>& page, int index);
  void MarkRow(IVSFlexGrid& grid, long r, int level);
  bool InCollapsedGroup(const ElInfo& info);
  std::wstring NumberText(tdl::IZNQ_DlgElement& e) const;
  /// The text of a special editor's cell; false when the cell keeps its text.
  bool SpecialText(tdl::IZNQ_DlgElement& e, std::wstring& text);
  /// The element and, for multi-row elements, each sub-element in turn.
  static void ForEachOf(const std::shared_ptr<tdl::IZNQ_DlgElement>& e,
                        const std::function<void(const std::shared_ptr<tdl::IZNQ_DlgElement>&)>& fn);
  /// The registered object a "dependency" element names (null for none).
  std::shared_ptr<platform::core::IZNQDependency> DependencyOf(tdl::IZNQ_DlgElement& e, bool& registered);
  void EditCustomTable(const ElInfo& info);
  std::vector<IVSFlexGrid> grids_;
  COptionCellEditor cellEditor_;
  std::shared_ptr<tdl::IZNQ_DataManager> dataManager_;
  std::map<int, std::map<int, int>> rowMap_;
  DependencyMap dependencies_;
  std::function<void(int, int)> reset_;
  std::function<bool(const std::shared_ptr<tdl::IZNQ_DataManager>&, mfc::CWnd*)> closeCheck_;
  CADWindowIntegrationSpecifics specifics_;
};

}  // namespace stabivo
