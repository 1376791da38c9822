// The input tab's parameter list and the output and criteria tabs' goal lists: one grid each,
// row 0 the header, then the rows the controller sends; an empty list shows one grey hint row.
// The lists never change study data: user selections go to the controller, which answers
// through the list operations.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "controls/flex_grid.h"
#include "panels/study/study_tabs.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

/// What both lists share: the grid, the hint and the updating guard.
class ListGrid {
 public:
  ListGrid(Tab& owner, int hintId, std::vector<std::wstring> headers);
  virtual ~ListGrid() = default;
  bool Create(HWND parent);
  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  bool HasGrid() const { return static_cast<bool>(m_grid); }
  /// The grid's data rows as texts (row 1 onwards), for drawing checks and tests.
  std::vector<std::wstring> RowTexts() const;
  /// Whether the grid shows the hint row alone.
  bool ShowsHint() const { return m_showsHint; }
  /// The user selects data rows (0-based); the controller hears of it.
  void UserSelects(const std::vector<int>& rows);

 protected:
  /// The texts of every data row, in order; columns separated by tabs.
  virtual std::vector<std::wstring> Rows() const = 0;
  virtual void OnUserSelection() = 0;
  void Refill();
  void Refill(const std::vector<int>& selected);
  std::vector<int> SelectedDataRows() const;
  void SelectDataRows(const std::vector<int>& rows);
  Tab& m_owner;
  bool m_updating = false;

 private:
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
  int m_hintId;
  std::vector<std::wstring> m_headers;
  bool m_showsHint = true;
};

class ParamList : public ListGrid, public IZNQParametricStudyParamList {
 public:
  explicit ParamList(Tab& owner);
  long AddParameter(const VaristadParameterRow& row) override;
  long SetParameter(int index, const VaristadParameterRow& row) override;
  long GetSelectedParameters(znq_shared_array<int>& rows) override;
  long SelectParameters(const znq_shared_array<int>& rows) override;
  long RemoveParameter(int index) override;
  long RemoveAllParameters() override;
  long EnableList(bool enable) override;
  bool Enabled() const { return m_enabled; }
  /// The context-menu commands offered for the selection, from the page's button states.
  std::vector<int> MenuCommands() const;

 private:
  std::vector<std::wstring> Rows() const override;
  void OnUserSelection() override;
  std::vector<VaristadParameterRow> m_rows;
  bool m_enabled = true;
};

class GoalList : public ListGrid, public IZNQParametricStudyGoalList {
 public:
  /// criteria: the criteria tab's list (other columns and hint).
  GoalList(Tab& owner, bool criteria);
  long AddGoalRow(const VaristadGoalRow& row) override;
  long SetGoalRow(int index, const VaristadGoalRow& row) override;
  long GetSelectedGoalRows(znq_shared_array<int>& rows) override;
  long SelectGoalRows(const znq_shared_array<int>& rows) override;
  long RemoveGoalRow(int index) override;
  long RemoveAllGoalRows() override;
  long AddFeatureRow(const VaristadCompareFeature& feature) override;
  long AddFeatureRows(const znq_shared_array<VaristadCompareFeature>& features) override;
  long GetSelectedFeatureRows(znq_shared_array<CZNQString>& names) override;
  long SelectFeatureRows(const znq_shared_array<CZNQString>& names) override;
  long RemoveFeatureRows(const znq_shared_array<CZNQString>& names) override;
  long RemoveAllFeatureRows() override;
  long AddSummaryRow(const VaristadSummaryRow& row) override;
  long SetSummaryRow(int index, const VaristadSummaryRow& row) override;
  long GetSelectedSummaryRows(znq_shared_array<int>& rows) override;
  long SelectSummaryRows(const znq_shared_array<int>& rows) override;
  long RemoveSummaryRow(int index) override;
  long RemoveAllSummaryRows() override;
  long CreateWindow(void* parent, int controlId) override;
  long ForwardEvent(int event, int row, int column) override;
  long GetButtonState(VaristadButton button, bool& enabled) override;

 private:
  std::vector<std::wstring> Rows() const override;
  void OnUserSelection() override;
  int GoalCount() const { return static_cast<int>(m_goals.size()); }
  int FeatureCount() const { return static_cast<int>(m_features.size()); }
  bool m_criteria;
  std::vector<VaristadGoalRow> m_goals;
  std::vector<VaristadCompareFeature> m_features;
  std::vector<VaristadSummaryRow> m_summaries;
};

}  // namespace ParametricStudy
