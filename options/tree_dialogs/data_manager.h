// The tree dialogs' data manager: presents a container as pages of rows of elements (a label and
// a value per option, a header per group), hands edited values back to the container and
// reports which elements and rows changed since it was last asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/tree_dialogs/tree_dialogs.h"

namespace znq_tree_dialogs {

enum ElementKind : int { Caption = 0, CheckBox = 1, ChoiceList = 2, SpecialEditor = 3, Number = 4, Text = 5 };

class IZNQ_DataManager;

class IZNQ_DlgElement {
 public:
  virtual ~IZNQ_DlgElement() = default;
  virtual int GetKind() = 0;
  virtual std::vector<std::wstring> GetChoices() = 0;
  virtual int GetFirstColumn() = 0;
  /// -1: to the row's end.
  virtual int GetColumnSpan() = 0;
  virtual int GetLastColumn(int columns) = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsIndented() = 0;
  virtual bool IsHidden() = 0;
  virtual int GetGridRow() = 0;
  virtual void SetGridRow(int row) = 0;
  /// Hands the element's value to the container.
  virtual void Apply(IZNQ_DataManager& manager) = 0;
  /// Editor name and value of a special editor ("table", "goal_table", ...).
  virtual void GetEditor(std::wstring& name, std::wstring& value) = 0;
  virtual bool GetChecked() = 0;
  virtual void SetChecked(bool on) = 0;
  virtual int GetChoiceIndex() = 0;
  virtual void SetChoiceIndex(int index) = 0;
  virtual int GetUnit() = 0;
  virtual std::wstring GetText() = 0;
  virtual void SetText(const std::wstring& text) = 0;
  virtual std::wstring GetDisplayText() = 0;
  virtual double GetNumber() = 0;
  virtual void SetNumber(double value) = 0;
  virtual std::vector<double> GetTableValues() = 0;
  virtual void SetTableValues(const std::vector<double>& values) = 0;
  virtual std::vector<std::wstring> GetStrings(const std::wstring& key) = 0;
  virtual void SetStrings(const std::wstring& key, const std::vector<std::wstring>& values) = 0;
  /// The container item behind the element (0 for captions).
  virtual int Item() = 0;

  // Elements that fill one column over several grid rows (one sub-element per row).
  virtual bool IsMultiRow() { return false; }
  virtual int GetSubRowCount() { return 0; }
  /// Null when there is no such sub-row.
  virtual std::shared_ptr<IZNQ_DlgElement> GetSubElement(int /*subRow*/) { return nullptr; }
  /// Whether a change of a check box to `value` needs the user's confirmation: true with
  /// `confirm`, the confirmation's kind ("ok_cancel") and its message filled in.
  virtual bool CheckChange(IZNQ_DataManager& /*manager*/, bool /*value*/, bool& /*confirm*/, std::wstring& /*kind*/,
                           std::wstring& /*message*/) {
    return false;
  }
  /// True when the element judges a typed number itself (its verdict in `accept`).
  virtual bool CheckNumber(double /*value*/, bool& /*accept*/) { return false; }
  /// The number is a difference (a temperature step, not a temperature).
  virtual bool IsDifference() { return false; }
};

class IZNQ_DlgRow {
 public:
  virtual ~IZNQ_DlgRow() = default;
  /// 0: a group header.
  virtual int GetLevel() = 0;
  virtual bool IsHidden() = 0;
  virtual bool IsCollapsed() = 0;
  virtual void SetCollapsed(bool collapsed) = 0;
  virtual int GetElementCount() = 0;
  virtual std::shared_ptr<IZNQ_DlgElement> GetElement(int index) = 0;
  /// The element that owns a column; null when none does.
  virtual std::shared_ptr<IZNQ_DlgElement> GetElementAt(int column) = 0;
  /// The same in one sub-row of a multi-row row (-1: the element itself).
  virtual std::shared_ptr<IZNQ_DlgElement> GetElementInSubRow(int column, int subRow) {
    auto e = GetElementAt(column);
    if (!e || subRow < 0 || !e->IsMultiRow()) return e;
    return e->GetSubElement(subRow);
  }
  virtual bool IsExcluded() = 0;
};

class IZNQ_DlgPage {
 public:
  virtual ~IZNQ_DlgPage() = default;
  virtual int GetColumnCount() = 0;
  virtual std::vector<double> GetColumnWidths() = 0;
  virtual int GetRowCount() = 0;
  virtual std::shared_ptr<IZNQ_DlgRow> GetRow(int index) = 0;
};

class IZNQ_DataManager {
 public:
  virtual ~IZNQ_DataManager() = default;
  virtual int GetPageCount() = 0;
  virtual std::shared_ptr<IZNQ_DlgPage> GetPage(int index) = 0;
  /// What changed since the previous call: (page, row index, element) of values, and rows
  /// whose hidden state changed.
  struct Change {
    int page;
    int row;
    std::shared_ptr<IZNQ_DlgElement> element;
  };
  virtual std::vector<Change> TakeChangedValues() = 0;
  virtual std::vector<Change> TakeChangedStates() = 0;
  virtual void SetConditions(const std::vector<std::wstring>& names, const std::vector<bool>& values) = 0;
  virtual std::shared_ptr<IZNQ_DlgDataContainer> Container() = 0;
};

/// The manager of a container filled by BuildDialog(0): four pages (finishing conditions,
/// refinement, solving, saving) of groups and their options; the goal table as one row per goal.
bool CreateDataManager(std::shared_ptr<IZNQ_DataManager>& manager,
                       const std::shared_ptr<IZNQ_DlgDataContainer>& container);

}  // namespace znq_tree_dialogs
