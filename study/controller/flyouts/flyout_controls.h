// The controls a flyout pane holds, as the flyout logic drives them. The panel's flyout
// framework implements them; the logic holds them through the shared pointers the pane's Add
// operations return. Results: 0 done, 3 refused (no window, unknown id, not admitted yet),
// 11 a bad argument, 14 not supported by that control. Every signal fires for user actions
// only, never for values set through these interfaces.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/controller/flyouts/flyout_pane.h"
#include "study/controller/study_types.h"
#include "study/model/study_context.h"
#include "study/run/computer_pool.h"

namespace gridkit {
struct IGridControl;
}

/// The head of every control interface.
class IZNQParametricStudyFlyoutControl {
 public:
  virtual ~IZNQParametricStudyFlyoutControl() = default;
  virtual long Enable(bool enable) = 0;
  /// Hides or shows the control and lays the pane out; 14 where not supported.
  virtual long Show(bool show) = 0;
};

/// A numeric field with spin arrows, an icon and an optional fx button.
class IZNQParametricStudyFlyoutSpinEdit : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetIcon(int kind) = 0;
  virtual long SetText(const wchar_t* text) = 0;
  virtual long GetText(CZNQString& text) = 0;
  /// The field shows the invalid-input background until its text next changes.
  virtual long MarkInvalid() = 0;
  virtual long ShowFxButton(bool show) = 0;
  /// Locks the field and its arrows; the picture and the fx button stay usable.
  virtual long SetLocked(bool locked) = 0;
  virtual long SetTooltip(const wchar_t* text) = 0;
  virtual FlyoutConnection ConnectEditFinished(const std::function<void()>& handler) = 0;
  virtual FlyoutConnection ConnectStepUp(const std::function<void()>& handler) = 0;
  virtual FlyoutConnection ConnectStepDown(const std::function<void()>& handler) = 0;
  virtual FlyoutConnection ConnectFxClicked(const std::function<void()>& handler) = 0;
};

/// A checkable tree (or flat list) of groups, features and parameters. Item ids are 32-bit,
/// handed out by one process-wide counter and never reused.
class IZNQParametricStudyFlyoutParamSelector : public IZNQParametricStudyFlyoutControl {
 public:
  /// Removes every item.
  virtual long ResetContent() = 0;
  virtual long AddItem(const wchar_t* text, std::uint32_t parent, std::uint32_t& id) = 0;
  virtual long GetCheck(std::uint32_t id, bool& checked) = 0;
  virtual long SetCheck(std::uint32_t id, bool checked) = 0;
  virtual FlyoutConnection ConnectCheckChanged(const std::function<void(std::uint32_t)>& handler) = 0;
  virtual FlyoutConnection ConnectSelectionChanged(const std::function<void(std::uint32_t)>& handler) = 0;
  /// A key pressed on the tree: its code, the shift state and a handled flag; a slot that sets
  /// the flag keeps the tree's own handling of the key (its copy) from running.
  virtual FlyoutConnection ConnectKeyDown(const std::function<void(const short*, short, bool&)>& handler) = 0;
  /// Collapses every group, then opens again those the previous selector left open.
  virtual long RestoreExpandState() = 0;
  /// The grid control behind the tree (not owned); null without one.
  virtual gridkit::IGridControl* GetGrid() = 0;
  /// Has the pane lay its controls out again after the selector was filled.
  virtual void RequestLayout() = 0;
};

/// Checkable goal rows addressed by index, under an all-goals row.
class IZNQParametricStudyFlyoutGoalSelector : public IZNQParametricStudyFlyoutControl {
 public:
  /// Removes every goal row; the all-goals row stays as it is.
  virtual long ClearGoals() = 0;
  virtual long AddGoal(const wchar_t* name) = 0;
  /// 11 for an index outside the goal rows.
  virtual long IsGoalChecked(int index, bool& checked) = 0;
  /// Raises no signal.
  virtual long SetGoalChecked(int index, bool checked) = 0;
  /// Raised with the goal's index when the user changed its check box.
  virtual FlyoutConnection ConnectGoalClicked(const std::function<void(int)>& handler) = 0;
  /// Shows or hides the all-goals row; 3 while there is no row.
  virtual long ShowAllRow(bool show) = 0;
};

/// A sorted list of named items with ids handed out by the box, one box of a pane's group
/// active at a time. Operations on a box not yet admitted to a pane answer 3.
class IZNQParametricStudyFlyoutSelectionBox : public IZNQParametricStudyFlyoutControl {
 public:
  /// Removes every item (no signal); 3 without a list window.
  virtual long ResetContent() = 0;
  /// Adds the text at its sorted place and gives its new id; 11 for null, 3 when refused.
  virtual long AddItem(const wchar_t* text, int* id) = 0;
  /// The ids of all items in list order.
  virtual long GetItems(znq_shared_array<int>& ids) = 0;
  /// Raised when the user removed items.
  virtual FlyoutConnection ConnectItemsRemoved(const std::function<void()>& handler) = 0;
  /// Makes this box the pane's active one and deactivates the others; notify fires activated.
  virtual long Activate(bool notify) = 0;
  virtual bool IsActive() = 0;
  virtual long GetActive(bool* active) = 0;
  virtual FlyoutConnection ConnectActivated(const std::function<void()>& handler) = 0;
  virtual FlyoutConnection ConnectSelectionChanged(const std::function<void()>& handler) = 0;
  /// The id of the current item, when there is one.
  virtual long GetSelected(znq_shared_array<int>& ids) = 0;
  /// Clears the selection of a multiple-selection box.
  virtual long ClearSelection() = 0;
  virtual long GetCount(int* count) = 0;
  /// The picture of the kind at the list's left; 11 when it cannot be loaded.
  virtual long SetIcon(int kind) = 0;
  /// The tip of the box and its list; 11 for null.
  virtual long SetTooltip(const wchar_t* text) = 0;
  virtual long Deactivate() = 0;
  /// The extra context-menu command; offered only while a handler is connected.
  virtual FlyoutConnection ConnectContextCommand(const std::function<void()>& handler) = 0;
  /// The picture of the kind in the line above the list, beside the caption.
  virtual long SetPicture(int kind) = 0;
  /// The caption drawn in the line above the list; 11 for null.
  virtual long SetCaption(const wchar_t* text) = 0;
};

/// The editable list of solver computers.
class IZNQParametricStudyFlyoutComputerList : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetConnectionTester(const ComputerTester& tester) = 0;
  virtual long GetComputers(znq_shared_array<VaristadComputer>& computers) = 0;
  virtual long SetComputers(const znq_shared_array<VaristadComputer>& computers) = 0;
  /// The port shown for new remote computers; 3 without the port field.
  virtual long SetPort(int port) = 0;
};

/// A grouped checklist of named entries.
class IZNQParametricStudyFlyoutCompareFeatureSelector : public IZNQParametricStudyFlyoutControl {
 public:
  struct Feature {
    CZNQString name;
    bool checked = false;
  };
  struct Features {
    CZNQString name;
    znq_shared_array<Feature> features;
  };
  /// One group per record; a record without features is one checkable entry of its name.
  virtual long SetFeatures(const znq_shared_array<Features>& groups) = 0;
  /// 0 with the state of the entry of that name; non-zero when there is none.
  virtual long IsFeatureChecked(const wchar_t* name, bool& checked) = 0;
};

/// The objective and response constraints editor of the experiment studies; the responses
/// are the record's names.
class IZNQParametricStudyFlyoutObjectiveFunction : public IZNQParametricStudyFlyoutControl {
 public:
  /// Raised by the apply command after the edited record was written back.
  virtual FlyoutConnection ConnectChanged(const std::function<void()>& handler) = 0;
};

/// The experiment count and the commands of a characterization study.
class IZNQParametricStudyFlyoutCharacterizationOptions : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetCount(const int* count) = 0;
  /// 0 with the field's integer (empty is 0, a sign accepted); 3 and valid false otherwise.
  virtual long GetCount(int* count, bool* valid) = 0;
  virtual FlyoutConnection ConnectChanged(const std::function<void()>& handler) = 0;
  /// The handler leaves ok false to have the focus put back into the count field.
  virtual FlyoutConnection ConnectDesignClicked(const std::function<void(bool& ok)>& handler) = 0;
  virtual FlyoutConnection ConnectCharacterizeClicked(const std::function<void()>& handler) = 0;
  virtual FlyoutConnection ConnectExportClicked(const std::function<void()>& handler) = 0;
};

/// The experiment count and the commands of design-of-experiments and calibration studies.
class IZNQParametricStudyFlyoutExperimentsOptions : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetCount(const int* count) = 0;
  virtual long GetCount(int* count, bool* valid) = 0;
  virtual FlyoutConnection ConnectChanged(const std::function<void()>& handler) = 0;
  virtual FlyoutConnection ConnectDesignClicked(const std::function<void(bool& ok)>& handler) = 0;
  virtual FlyoutConnection ConnectOptimizeClicked(const std::function<void(bool& ok)>& handler) = 0;
};

class IZNQParametricStudyFlyoutCheckBox : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetText(const wchar_t* text) = 0;
  virtual long SetCheck(bool checked) = 0;
  /// 11 for a null out.
  virtual long GetCheck(bool* checked) = 0;
  virtual FlyoutConnection ConnectClicked(const std::function<void()>& handler) = 0;
};

/// A single radio button; several stay exclusive through their click handlers.
class IZNQParametricStudyFlyoutRadioBtn : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetText(const wchar_t* text) = 0;
  virtual long SetCheck(bool checked) = 0;
  /// 11 for a null out.
  virtual long GetCheck(bool* checked) = 0;
  virtual FlyoutConnection ConnectClicked(const std::function<void()>& handler) = 0;
  virtual long SetBackgroundColor(int kind) = 0;
};

/// A single line of text.
class IZNQParametricStudyFlyoutStaticBox : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetText(const wchar_t* text) = 0;
  virtual long SetBackgroundColor(int kind) = 0;
};

/// A one-column list of strings.
class IZNQParametricStudyFlyoutListBox : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long AddItem(const wchar_t* text) = 0;
  virtual long IsSelected(int row, bool& selected) = 0;
  virtual FlyoutConnection ConnectDoubleClicked(const std::function<void()>& handler) = 0;
  /// The grid's line style (the grid's GridLines values); nothing without a grid.
  virtual void SetGridLines(int style) = 0;
};

/// A one-column outline of strings.
class IZNQParametricStudyFlyoutTreeListBox : public IZNQParametricStudyFlyoutControl {
 public:
  /// A row at the outline level, bold at level 0; the flag changes nothing.
  virtual long AddItem(const wchar_t* text, int level, bool flag) = 0;
  /// -1 when no row is selected.
  virtual long GetSelectedRow(int& row) = 0;
  /// Opens the row and every outline ancestor above it.
  virtual long ExpandToRow(int row) = 0;
  virtual long CollapseAll() = 0;
  virtual FlyoutConnection ConnectDoubleClicked(const std::function<void()>& handler) = 0;
  virtual FlyoutConnection ConnectSelectionChanged(const std::function<void()>& handler) = 0;
};

class IZNQParametricStudyFlyoutComboBox : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetItems(const znq_shared_array<CZNQString>& items) = 0;
  virtual long SetCurSel(int index) = 0;
  virtual long GetCurSel(int& index) = 0;
  /// The selected entry's text.
  virtual long GetText(CZNQString& text) = 0;
  /// The tip of the box and its pane; an empty text removes it. 11 for null.
  virtual long SetTooltip(const wchar_t* text) = 0;
  virtual long ResetContent() = 0;
  virtual FlyoutConnection ConnectSelectionChanged(const std::function<void()>& handler) = 0;
};

/// An editable single-column list. Its Enable and Show answer 14.
class IZNQParametricStudyFlyoutListEdit : public IZNQParametricStudyFlyoutControl {
 public:
  /// Called with report true and the trimmed text of each committed entry (the validator may
  /// rewrite it; false refuses it), and with report false for each entry of a paste.
  using Validator = std::function<bool(bool report, CZNQString& text)>;
  virtual long SetValues(const znq_shared_array<CZNQString>& values) = 0;
  virtual long GetValues(znq_shared_array<CZNQString>& values) = 0;
  virtual long SetValidator(const Validator& validator) = 0;
};

/// An editable table of text columns.
class IZNQParametricStudyFlyoutTableEdit : public IZNQParametricStudyFlyoutControl {
 public:
  using Columns = znq_shared_array<znq_shared_array<CZNQString>>;
  using Validator = std::function<bool(bool report, CZNQString& text, int column)>;
  virtual long SetTable(const Columns& columns) = 0;
  virtual long GetTable(Columns& columns) = 0;
  virtual long SetValidator(const Validator& validator) = 0;
  /// Raised when a cell starts editing (data coordinates); a slot that sets cancel stops the edit.
  virtual FlyoutConnection ConnectStartEdit(const std::function<void(int row, int column, bool& cancel)>& handler) = 0;
  virtual FlyoutConnection ConnectCurrentCellChanged(
      const std::function<void(int oldRow, int oldColumn, int row, int column)>& handler) = 0;
  virtual long SetCellText(int row, int column, const wchar_t* text) = 0;
  virtual long SetCellButton(int row, int column, bool show) = 0;
};

/// How an optimisation parameter's target counts: option 0, 1 or 2, and for options 1 and 2 a
/// factor from 1 to 2.
class IZNQParametricStudyFlyoutOptimizeProperties : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetMode(int option) = 0;
  /// 3 when no option is chosen.
  virtual long GetMode(int& option) = 0;
  virtual long GetValue(double& factor) = 0;
  virtual long SetValue(double factor) = 0;
  /// Two operations the control does not support: 14.
  virtual long Unsupported6() = 0;
  virtual long Unsupported7() = 0;
  /// Raised when the user picks an option or steps the factor.
  virtual FlyoutConnection ConnectChanged(const std::function<void()>& handler) = 0;
};

/// A tree of materials addressed by item index (0 is the root), and the list of the materials
/// chosen from it.
class IZNQParametricStudyFlyoutMaterialSelector : public IZNQParametricStudyFlyoutControl {
 public:
  /// Empties the chosen list, the tree and the drop-down.
  virtual long ResetContent() = 0;
  virtual long AddItem(const wchar_t* text, int parent, int& index) = 0;
  virtual long GetChosenMaterials(znq_shared_array<int>& items) = 0;
  /// 11 when an index is unknown.
  virtual long SetChosenMaterials(const znq_shared_array<int>& items) = 0;
  /// Raised with the material's text when the user adds one; the text is null when nothing is
  /// picked and lives only for the call.
  virtual FlyoutConnection ConnectMaterialAdded(const std::function<void(const wchar_t*)>& handler) = 0;
  virtual long SelectItem(int index) = 0;
};

/// The toolbar row at the top of a pane.
class IZNQParametricStudyFlyoutToolbar {
 public:
  virtual ~IZNQParametricStudyFlyoutToolbar() = default;
  /// Does nothing; 0.
  virtual long Enable(bool enable) = 0;
  /// Not supported; 14.
  virtual long Show(bool show) = 0;
  /// style 2 a check button, 1 a push button; the first right-aligned button is the rightmost.
  virtual long AddButton(int iconKind, int command, const wchar_t* tooltip, unsigned style, bool rightAligned) = 0;
  virtual long SetButtonChecked(int command, bool checked) = 0;
  virtual FlyoutConnection ConnectButtonClicked(const std::function<void(VaristadButton)>& handler) = 0;
};

/// The study's run-options record as the study-options control shows and returns it.
struct StudyOptionsRecord {
  bool Recalculate = false;
  bool TakePreviousResults = false;
  bool SaveProject = true;
  bool CloseMonitor = true;
  bool UseComputer = false;
  CZNQString Computer;
  bool UseCPULimit = false;
  /// The index of the cores choice (0 its first entry); -1 when nothing is selected.
  int CPULimit = 0;
  int MaxIterations = 128;
  int OptimizationMethod = 0;
  int ParetoCount = 16;
  bool SaveOnlyFinalProject = true;
};

/// The run options of the optimisation study modes.
class IZNQParametricStudyFlyoutStudyOptions : public IZNQParametricStudyFlyoutControl {
 public:
  virtual long SetOptions(const znq_shared_array<VaristadComputer>& computers,
                          const StudyOptionsRecord& options) = 0;
  /// valid is false when the count field holds no whole number.
  virtual long GetOptions(StudyOptionsRecord& options, bool& valid) = 0;
  virtual FlyoutConnection ConnectChanged(const std::function<void()>& handler) = 0;
};
