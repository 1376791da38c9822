// The run module's table operations forwarded to the panel's table slots.
#include "study/controller/scenario_table_view.h"

namespace {

varistad::GoalColumnHeader GoalHeader(const VaristadGoalRow& row) {
  return {row.name, row.units, row.objective, row.present};
}

constexpr int kNoView = 3;

}  // namespace

int CScenarioTableViewAdapter::AddParameterColumn(const CZNQString& header) {
  return m_target ? static_cast<int>(m_target->AddParameterColumn({header, {}})) : kNoView;
}
int CScenarioTableViewAdapter::UpdateParameterColumn(int index, const CZNQString& header) {
  return m_target ? static_cast<int>(m_target->SetParameterColumn(index, {header, {}})) : kNoView;
}
int CScenarioTableViewAdapter::RemoveParameterColumn(int index) {
  return m_target ? static_cast<int>(m_target->RemoveParameterColumn(index)) : kNoView;
}
int CScenarioTableViewAdapter::AddGoalColumn(const VaristadGoalRow& row) {
  return m_target ? static_cast<int>(m_target->AddGoalColumn(GoalHeader(row))) : kNoView;
}
int CScenarioTableViewAdapter::UpdateGoalColumn(int index, const VaristadGoalRow& row) {
  return m_target ? static_cast<int>(m_target->SetGoalColumn(index, GoalHeader(row))) : kNoView;
}
int CScenarioTableViewAdapter::RemoveGoalColumn(int index) {
  return m_target ? static_cast<int>(m_target->RemoveGoalColumn(index)) : kNoView;
}
int CScenarioTableViewAdapter::AddRow(const ScenarioRow& row) {
  return m_target ? static_cast<int>(m_target->AddRow(row)) : kNoView;
}
int CScenarioTableViewAdapter::InsertRow(int index, const ScenarioRow& row) {
  return m_target ? static_cast<int>(m_target->InsertRow(index, row)) : kNoView;
}
int CScenarioTableViewAdapter::UpdateRow(int index, const ScenarioRow& row) {
  return m_target ? static_cast<int>(m_target->SetRow(index, row)) : kNoView;
}
int CScenarioTableViewAdapter::RemoveRow(int index) {
  return m_target ? static_cast<int>(m_target->RemoveRow(index)) : kNoView;
}
int CScenarioTableViewAdapter::SetParetoPoint(int index, int value) {
  return m_target ? static_cast<int>(m_target->SetRowRank(index, value)) : kNoView;
}
int CScenarioTableViewAdapter::SetTargetColumn(const VaristadGoalRow& row) {
  return m_target ? static_cast<int>(m_target->SetTargetColumn(GoalHeader(row))) : kNoView;
}
int CScenarioTableViewAdapter::RemoveAllRows() {
  return m_target ? static_cast<int>(m_target->RemoveAllRows()) : kNoView;
}
int CScenarioTableViewAdapter::SetCellText(int row, int column, const CZNQString& text) {
  return m_target ? static_cast<int>(m_target->SetCellText(row, column, text)) : kNoView;
}
int CScenarioTableViewAdapter::AddSummaryColumn(const CZNQString& name, const CZNQString& tag) {
  return m_target ? static_cast<int>(m_target->AddSummaryColumn({name, tag})) : kNoView;
}
int CScenarioTableViewAdapter::UpdateSummaryColumn(int index, const CZNQString& name, const CZNQString& tag) {
  return m_target ? static_cast<int>(m_target->SetSummaryColumn(index, {name, tag})) : kNoView;
}
int CScenarioTableViewAdapter::RemoveSummaryColumn(int index) {
  return m_target ? static_cast<int>(m_target->RemoveSummaryColumn(index)) : kNoView;
}
int CScenarioTableViewAdapter::SetRsmParameters(const znq_shared_array<VaristadScenarioRsmDesc>& descs) {
  if (!m_target) return kNoView;
  if (const long rc = m_target->RemoveResponseSurfaceColumns()) return static_cast<int>(rc);
  const long rc = m_target->AddResponseSurfaceColumns(descs);
  if (rc != 0) m_target->RemoveResponseSurfaceColumns();  // no half set of columns stays
  return static_cast<int>(rc);
}
int CScenarioTableViewAdapter::ClearRsmParameters() {
  return m_target ? static_cast<int>(m_target->RemoveResponseSurfaceColumns()) : kNoView;
}
int CScenarioTableViewAdapter::ShowParetoOnly(bool flag) {
  return m_target ? static_cast<int>(m_target->SetHideNonOptimal(flag)) : kNoView;
}
int CScenarioTableViewAdapter::SuspendRedraw() {
  return m_target ? static_cast<int>(m_target->BeginUpdate()) : kNoView;
}
int CScenarioTableViewAdapter::RefreshRows() {
  return m_target ? static_cast<int>(m_target->EndUpdate()) : kNoView;
}
int CScenarioTableViewAdapter::SetResponseValues(const znq_shared_array<boost::optional<double>>& values) {
  if (!m_target) return kNoView;
  znq_shared_array<VaristadGoalValue> shown(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    shown[i].status = values[i] ? 1 : 0;
    if (values[i]) shown[i].text.Format(L"%lg", *values[i]);
  }
  return static_cast<int>(m_target->SetResponseSurfaceValues(shown));
}
