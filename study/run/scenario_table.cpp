#include "study/run/scenario_table.h"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

namespace {
template <class V>
bool InRange(const V& v, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < v.size();
}
}  // namespace

struct CScenarioTable::Signals {
  boost::signals2::signal<void(int)> edited, added, removed, inserted, changed;
  boost::signals2::signal<void()> outputAdded, outputRemoved;
};

CScenarioTable::CScenarioTable(IUIProvider* uiProvider)
    : m_ui(uiProvider),
      m_signals(std::make_unique<Signals>()),
      m_surface(boost::make_shared<fmu::proj::ResponseSurface>()),
      m_rsmParameters(boost::make_shared<rsm::CRsmParameterList>()) {
  ConnectOwnSignals();
  BindResponseSurface();  // no panel is attached yet: nothing to send
}

void CScenarioTable::ConnectOwnSignals() {
  auto invalidate = [this](int) { InvalidateResponseSurface(); };
  m_own.emplace_back(m_signals->edited.connect(invalidate));
  m_own.emplace_back(m_signals->added.connect(invalidate));
  m_own.emplace_back(m_signals->removed.connect(invalidate));
  m_own.emplace_back(m_signals->inserted.connect(invalidate));
  m_own.emplace_back(m_signals->outputAdded.connect([this] { InvalidateResponseSurface(); }));
  m_own.emplace_back(m_signals->outputRemoved.connect([this] { InvalidateResponseSurface(); }));
}

CScenarioTable::~CScenarioTable() {
  m_own.clear();
  // A surface that outlives the table must not call into it.
  m_surface->changeCallback = nullptr;
}

boost::signals2::connection CScenarioTable::ConnectScenarioAdded(const RowSlot& slot) {
  return m_signals->added.connect(slot);
}
boost::signals2::connection CScenarioTable::ConnectScenarioEdited(const RowSlot& slot) {
  return m_signals->edited.connect(slot);
}
boost::signals2::connection CScenarioTable::ConnectScenarioInserted(const RowSlot& slot) {
  return m_signals->inserted.connect(slot);
}
boost::signals2::connection CScenarioTable::ConnectScenarioRemoved(const RowSlot& slot) {
  return m_signals->removed.connect(slot);
}
boost::signals2::connection CScenarioTable::ConnectScenarioChanged(const RowSlot& slot) {
  return m_signals->changed.connect(slot);
}
boost::signals2::connection CScenarioTable::ConnectOutputColumnsAdded(const std::function<void()>& slot) {
  return m_signals->outputAdded.connect(slot);
}
boost::signals2::connection CScenarioTable::ConnectOutputColumnsRemoved(const std::function<void()>& slot) {
  return m_signals->outputRemoved.connect(slot);
}

void CScenarioTable::InvalidateResponseSurface() {
  ++m_surfaceChanges;
  m_surface->Clear();
}

void CScenarioTable::BindResponseSurface() {
  m_surface->SetChangeCallback([this](const fmu::proj::ResponseSurface::ErrorArray& values) {
    if (auto* view = View()) view->SetResponseValues(values);  // the view shares the array
  });
}

void CScenarioTable::SetResponseSurface(const boost::shared_ptr<fmu::proj::ResponseSurface>& surface) {
  if (!surface) return;
  m_surface->changeCallback = nullptr;
  m_surface = surface;
  ++m_surfaceChanges;
  BindResponseSurface();
  m_surface->changeCallback(m_surface->errors);
}

void CScenarioTable::AddParameter(const boost::shared_ptr<CParameter>& parameter) {
  auto* view = View();
  if (!parameter || !view) return;
  if (view->AddParameterColumn(parameter->GetNameWithUnits()) != 0) return;
  m_parameters.push_back(parameter);
  auto value = parameter->NewValue();
  for (auto& s : m_scenarios) s->AddParameterValue(value ? value->Clone() : value);
}

void CScenarioTable::RemoveParameter(int index) {
  auto* view = View();
  if (!view || !InRange(m_parameters, index)) return;
  if (view->RemoveParameterColumn(index) != 0) return;
  for (auto& s : m_scenarios) s->RemoveParameterValue(index);
  m_parameters.erase(m_parameters.begin() + index);
}

void CScenarioTable::UpdateParameterColumn(int index) {
  auto* view = View();
  if (!view || !InRange(m_parameters, index)) return;
  view->UpdateParameterColumn(index, m_parameters[index]->GetNameWithUnits());
}

void CScenarioTable::AddGoal(const boost::shared_ptr<CGoal>& goal) {
  auto* view = View();
  if (!goal || !view) return;
  VaristadGoalRow row;
  goal->GetGoalRow(row);
  if (view->AddGoalColumn(row) != 0) return;
  m_goals.push_back(goal);
  for (auto& s : m_scenarios) s->AddGoalValue(goal->CreateValue());
  m_signals->outputAdded();
}

void CScenarioTable::RemoveGoal(int index) {
  auto* view = View();
  if (!view || !InRange(m_goals, index)) return;
  if (view->RemoveGoalColumn(index) != 0) return;
  for (auto& s : m_scenarios) s->RemoveGoalValue(index);
  m_goals.erase(m_goals.begin() + index);
  m_signals->outputRemoved();
}

void CScenarioTable::UpdateGoalColumn(int index) {
  auto* view = View();
  if (!view || !InRange(m_goals, index)) return;
  VaristadGoalRow row;
  m_goals[index]->GetGoalRow(row);
  view->UpdateGoalColumn(index, row);
}

void CScenarioTable::RefreshScenarioParameterColumns(boost::shared_ptr<CMaterialGroup>& database,
                                                     const refresh::ImportMaterials& import) {
  refresh::RefreshMaterialParameters(m_parameters, database, import,
                                     [this](int i) { UpdateParameterColumn(i); });
}

void CScenarioTable::UpdateHostParameterColumns(const refresh::ParameterList& host,
                                                refresh::Missing& missing) {
  refresh::UpdateHostParameters(m_parameters, host, missing, [this](int i) { UpdateParameterColumn(i); });
}

void CScenarioTable::UpdateGoalColumns(const std::vector<refresh::HostGoal>& host,
                                       refresh::Missing& missing) {
  refresh::UpdateGoals(m_goals, host, missing, [this](int i) { UpdateGoalColumn(i); });
}

void CScenarioTable::UpdateModelParameterColumns(const refresh::ModelValueQuery& query,
                                                 refresh::Missing& missing) {
  refresh::UpdateModelParameters(m_parameters, query, missing, [this](int i) { UpdateParameterColumn(i); });
}

void CScenarioTable::UpdateDesignTableParameterColumns(const refresh::DesignTableQuery& query,
                                                       refresh::Missing& missing) {
  refresh::UpdateDesignTableParameters(m_parameters, query, missing,
                                       [this](int i) { UpdateParameterColumn(i); });
}

void CScenarioTable::SetTargetGoal(const boost::shared_ptr<CGoal>& goal) {
  auto* view = View();
  if (!goal || !view) return;
  VaristadGoalRow row;
  goal->GetGoalRow(row);
  if (view->SetTargetColumn(row) != 0) return;
  m_targetGoal = goal;
  for (auto& s : m_scenarios) s->SetCriteriaValue(goal->CreateValue());
  m_signals->outputAdded();
}

void CScenarioTable::AddSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) {
  if (!item) return;
  for (const auto& existing : m_summaryItems)
    if (existing->IsSameTag(*item)) return;
  // Values refer to the item weakly: an unowned item throws here, before anything changed.
  std::vector<boost::shared_ptr<CResultSummaryItemValue>> values;
  for (std::size_t i = 0; i < m_scenarios.size(); ++i)
    values.push_back(boost::make_shared<CResultSummaryItemValue>(item->shared_from_this()));
  if (m_scenarios.empty()) (void)item->shared_from_this();
  m_summaryItems.push_back(item);
  for (std::size_t i = 0; i < m_scenarios.size(); ++i) m_scenarios[i]->AddSummaryValue(values[i]);
  auto* view = View();
  if (!view) return;
  CZNQString name, tag;
  item->GetNameAndTag(name, tag);
  if (view->AddSummaryColumn(name, tag) != 0) {
    // The view did not take the column: take it back, or every later row would not match.
    m_summaryItems.pop_back();
    for (auto& s : m_scenarios) s->RemoveSummaryValue(static_cast<int>(s->SummaryCount()) - 1);
    return;
  }
  m_signals->outputAdded();
}

void CScenarioTable::RemoveSummaryItem(int index) {
  auto* view = View();
  if (!view || !InRange(m_summaryItems, index)) return;
  if (view->RemoveSummaryColumn(index) != 0) return;
  for (auto& s : m_scenarios) s->RemoveSummaryValue(index);
  m_summaryItems.erase(m_summaryItems.begin() + index);
  m_signals->outputRemoved();
}

boost::shared_ptr<CParameter> CScenarioTable::GetParameter(int i) const {
  return InRange(m_parameters, i) ? m_parameters[i] : nullptr;
}
boost::shared_ptr<CGoal> CScenarioTable::GetGoal(int i) const {
  return InRange(m_goals, i) ? m_goals[i] : nullptr;
}
boost::shared_ptr<CResultSummaryItem> CScenarioTable::GetSummaryItem(int i) const {
  return InRange(m_summaryItems, i) ? m_summaryItems[i] : nullptr;
}
ScenarioPtr CScenarioTable::GetScenario(int i) const {
  return InRange(m_scenarios, i) ? m_scenarios[i] : nullptr;
}

ScenarioPtr CScenarioTable::NewScenario() {
  CScenario::ParameterValues values;
  for (const auto& p : m_parameters) values.push_back(p->NewValue());
  return CreateScenario(values);
}

ScenarioPtr CScenarioTable::CreateScenario(const CScenario::ParameterValues& values) {
  if (values.size() != m_parameters.size()) return {};
  CScenario::GoalValues goals;
  for (const auto& g : m_goals) goals.push_back(g->CreateValue());
  CScenario::SummaryValues summaries;
  for (const auto& item : m_summaryItems)
    summaries.push_back(boost::make_shared<CResultSummaryItemValue>(item->shared_from_this()));
  auto scenario = boost::make_shared<CScenario>(goals, values, summaries, m_rsmParameters->CreateValues());
  if (m_targetGoal) scenario->SetCriteriaValue(m_targetGoal->CreateValue());
  return scenario;
}

void CScenarioTable::AddScenario(const ScenarioPtr& scenario, bool silent) {
  auto* view = View();
  if (!scenario || !view) return;
  ScenarioRow row;
  scenario->GetRowData(row);
  if (view->AddRow(row) != 0) return;
  m_scenarios.push_back(scenario);
  const int index = static_cast<int>(m_scenarios.size()) - 1;
  if (!silent) m_signals->added(index);
  scenario->WritePsInfo(index);
}

void CScenarioTable::InsertScenario(int index, const ScenarioPtr& scenario, bool silent) {
  auto* view = View();
  if (!scenario || !view || index < 0 || index > static_cast<int>(m_scenarios.size())) return;
  ScenarioRow row;
  scenario->GetRowData(row);
  if (view->InsertRow(index, row) != 0) return;
  m_scenarios.insert(m_scenarios.begin() + index, scenario);
  if (!silent) m_signals->inserted(index);
  RewriteAllPsInfo();
}

void CScenarioTable::BackUpFolder(const ScenarioPtr& scenario) {
  if (!scenario || !scenario->projectFiles || !m_backups) return;
  m_backups->BackUpScenarioFolder(scenario->projectFiles->folder);
}

void CScenarioTable::RemoveScenario(int index, bool deleteFolder, bool silent) {
  if (!InRange(m_scenarios, index)) return;
  auto* view = View();
  if (!view) return;
  // The view decides first: a refused removal must leave the row's project where it is. Once
  // agreed, the folder goes aside; when it cannot, the row still goes and the folder stays.
  if (view->RemoveRow(index) != 0) return;
  if (deleteFolder) BackUpFolder(m_scenarios[index]);
  m_scenarios.erase(m_scenarios.begin() + index);
  if (!silent) m_signals->removed(index);
  RewriteAllPsInfo();
}

void CScenarioTable::ClearScenarios(bool deleteFolders) {
  auto* view = View();
  if (m_scenarios.empty() || !view) return;
  view->RemoveAllRows();
  if (deleteFolders)
    for (const auto& s : m_scenarios) BackUpFolder(s);
  m_scenarios.clear();
}

void CScenarioTable::Clear(const std::set<int>& keptFolders) {
  // The view is asked to remove the first row once per row, as if the rows went one by one; a
  // refused turn leaves that row first for the next turn. Each row's folder is decided by the
  // row's own index before the clearing. The rows go from the list together, and the rows left
  // are renumbered once: renumbering all of them after every removal made clearing a long table
  // quadratic (and wrote row files into the folders of rows already gone).
  auto* view = View();
  std::size_t removed = 0;
  for (std::size_t turn = 0; view && turn < m_scenarios.size() && removed < m_scenarios.size(); ++turn) {
    if (view->RemoveRow(0) != 0) continue;
    if (keptFolders.count(static_cast<int>(removed)) == 0) BackUpFolder(m_scenarios[removed]);
    ++removed;
  }
  m_scenarios.erase(m_scenarios.begin(), m_scenarios.begin() + static_cast<std::ptrdiff_t>(removed));
  if (removed > 0) RewriteAllPsInfo();
  for (int n = static_cast<int>(m_parameters.size()); n > 0 && !m_parameters.empty(); --n) RemoveParameter(0);
  for (int n = static_cast<int>(m_goals.size()); n > 0 && !m_goals.empty(); --n) RemoveGoal(0);
  for (int n = static_cast<int>(m_summaryItems.size()); n > 0 && !m_summaryItems.empty(); --n)
    RemoveSummaryItem(0);
  SetResponseSurface(boost::make_shared<fmu::proj::ResponseSurface>());
}

void CScenarioTable::ReorderScenarios(const std::vector<std::pair<int, int>>& moves) {
  std::vector<ScenarioPtr> fresh(moves.size());
  bool same = moves.size() == m_scenarios.size();
  for (const auto& [from, to] : moves) {
    if (!InRange(m_scenarios, from) || to < 0 || static_cast<std::size_t>(to) >= fresh.size() || fresh[to])
      return;
    fresh[to] = m_scenarios[from];
    same = same && from == to;
  }
  if (same) return;
  auto* view = View();
  if (!view) return;
  view->RemoveAllRows();
  m_scenarios = std::move(fresh);
  for (const auto& s : m_scenarios) {
    ScenarioRow row;
    s->GetRowData(row);
    view->AddRow(row);
  }
}

void CScenarioTable::UpdateScenarioRow(int index) {
  auto* view = View();
  if (!view || !InRange(m_scenarios, index)) return;
  ScenarioRow row;
  m_scenarios[index]->GetRowData(row);
  view->UpdateRow(index, row);
  m_signals->changed(index);
  m_scenarios[index]->WritePsInfo(index);
}

void CScenarioTable::NotifyScenarioEdited(int index) {
  InvalidateResponseSurface();
  m_signals->edited(index);
}

void CScenarioTable::SetParetoPoint(int index, int value) {
  if (!InRange(m_scenarios, index) || m_scenarios[index]->paretoPoint == value) return;
  m_scenarios[index]->paretoPoint = value;
  if (auto* view = View()) {
    view->SetParetoPoint(index, value);
    m_scenarios[index]->WritePsInfo(index);
  }
}

int CScenarioTable::IndexOf(const ScenarioPtr& scenario) const {
  for (std::size_t i = 0; i < m_scenarios.size(); ++i)
    if (m_scenarios[i] == scenario) return static_cast<int>(i);
  return -1;
}

int CScenarioTable::FindScenarioById(const CZNQString& id) const {
  for (std::size_t i = 0; i < m_scenarios.size(); ++i)
    if (m_scenarios[i]->id == id) return static_cast<int>(i);
  return -1;
}

void CScenarioTable::RewriteAllPsInfo() const {
  for (std::size_t i = 0; i < m_scenarios.size(); ++i) m_scenarios[i]->WritePsInfo(static_cast<int>(i));
}

void CScenarioTable::SetRsmParameters(const boost::shared_ptr<rsm::CRsmParameterList>& list) {
  auto* view = View();
  if (!view || !list) return;
  // The rows' values belong to the list they were made from: a refused list does not stay, or
  // values would be saved and read against the wrong parameters.
  auto previous = m_rsmParameters;
  m_rsmParameters = list;
  if (view->SetRsmParameters(list->GetShownRsmDescs()) != 0) {
    m_rsmParameters = previous;
    return;
  }
  for (auto& s : m_scenarios) s->SetRsmValues(list->CreateValues()->values);
}

void CScenarioTable::ClearRsmParameters() {
  auto* view = View();
  if (!view || view->ClearRsmParameters() != 0) return;
  m_rsmParameters->parameters.clear();
  for (auto& s : m_scenarios) s->SetRsmValues({});
}

void CScenarioTable::SetCharacterizationData(
    const std::vector<boost::shared_ptr<rsm::CRsmParameter>>& parameters) {
  if (parameters.empty()) return ClearRsmParameters();
  auto list = boost::make_shared<rsm::CRsmParameterList>();
  for (const auto& p : parameters) list->Add(p);
  SetRsmParameters(list);
}

std::vector<double> CScenarioTable::SolvedRsmValues(std::size_t k) const {
  std::vector<double> out;
  for (const auto& s : m_scenarios)
    if (s->rsmValues)
      if (auto v = s->rsmValues->GetValue(k)) out.push_back(*v);
  return out;
}

bool CScenarioTable::HasHeatFlowImbalance() const {
  return m_rsmParameters->HasHeatFlowImbalance([this](std::size_t k) { return SolvedRsmValues(k); });
}

void CScenarioTable::UpdateRsmRanges() {
  m_rsmParameters->UpdateRanges([this](std::size_t k) { return SolvedRsmValues(k); });
}

void CScenarioTable::AddParameterWithValues(const boost::shared_ptr<CParameter>& parameter) {
  const int before = GetParameterCount();
  AddParameter(parameter);
  auto* view = View();
  if (!view || GetParameterCount() == before) return;
  const int column = GetParameterCount() - 1;
  for (std::size_t i = 0; i < m_scenarios.size(); ++i) {
    const auto value = m_scenarios[i]->GetParameterValue(column);
    view->SetCellText(static_cast<int>(i), column, value ? value->GetText(false) : CZNQString());
  }
}

void CScenarioTable::AddOrUpdateGoal(const boost::shared_ptr<CGoal>& goal) {
  if (!goal) return;
  for (std::size_t i = 0; i < m_goals.size(); ++i) {
    auto& kept = m_goals[i];
    if (!kept->IsSameId(*goal)) continue;
    if (auto* view = View()) {
      VaristadGoalRow row;
      kept->GetGoalRow(row);
      view->UpdateGoalColumn(static_cast<int>(i), row);
    }
    kept->constraint1On = false;
    kept->constraint2On = false;
    kept->lowerBound = goal->lowerBound;
    kept->lowerBoundOn = goal->lowerBoundOn;
    kept->upperBound = goal->upperBound;
    kept->upperBoundOn = goal->upperBoundOn;
    return;
  }
  AddGoal(goal);
}

void CScenarioTable::UpdateTargetColumn() {
  auto* view = View();
  if (!view || !m_targetGoal) return;
  VaristadGoalRow row;
  m_targetGoal->GetGoalRow(row);
  view->SetTargetColumn(row);
}

void CScenarioTable::AddOrUpdateSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) {
  if (!item) return;
  for (std::size_t i = 0; i < m_summaryItems.size(); ++i) {
    if (!m_summaryItems[i]->IsSameTag(*item)) continue;
    if (auto* view = View()) {
      CZNQString name, tag;
      m_summaryItems[i]->GetNameAndTag(name, tag);
      view->UpdateSummaryColumn(static_cast<int>(i), name, tag);
    }
    return;
  }
  AddSummaryItem(item);
}

int CScenarioTable::CompareParameters(const std::vector<boost::shared_ptr<CParameter>>& others) const {
  int result = 0;
  for (const auto& p : m_parameters) {
    const auto equal =
        std::find_if(others.begin(), others.end(), [&](const auto& o) { return o && p->IsEqual(*o); });
    if (equal == others.end())
      result |= 2;
    else if (!p->HasSameVariation(**equal))
      result |= 1;
  }
  return result;
}

ScenarioPtr CScenarioTable::CloneScenario(const ScenarioPtr& source) {
  if (!source || source->ParameterCount() != m_parameters.size() || source->GoalCount() != m_goals.size())
    return {};
  CScenario::ParameterValues values;
  for (std::size_t k = 0; k < m_parameters.size(); ++k) {
    auto value = m_parameters[k]->CreateValue();
    if (!value || !source->parameterValues[k] || !value->Assign(*source->parameterValues[k])) return {};
    values.push_back(value);
  }
  CScenario::GoalValues goals;
  for (std::size_t k = 0; k < m_goals.size(); ++k) {
    auto value = m_goals[k]->CreateValue();
    if (const auto& from = source->goalValues[k]; from && from->state != 0) {
      value->value = from->value;
      value->state = 1;
    }
    goals.push_back(value);
  }
  CScenario::SummaryValues summaries;
  for (std::size_t k = 0; k < m_summaryItems.size(); ++k) {
    auto value = boost::make_shared<CResultSummaryItemValue>(m_summaryItems[k]->shared_from_this());
    const auto from = source->GetSummaryValue(static_cast<int>(k));
    if (from && from->state != 0) {
      value->value = from->value;
      value->state = 1;
    }
    summaries.push_back(value);
  }
  auto clone = boost::make_shared<CScenario>(goals, values, summaries, m_rsmParameters->CreateValues());
  clone->status = source->status;
  clone->runOptions = source->runOptions;
  clone->hostProject = source->hostProject;
  clone->controllerObject = source->controllerObject;
  clone->projectFiles = source->projectFiles;
  clone->rsmSource = source->rsmSource;
  clone->id = source->id;
  return clone;
}

int CScenarioTable::ShowParetoOnly(bool flag) {
  m_paretoOnly = flag;
  auto* view = View();
  return view ? view->ShowParetoOnly(flag) : 0;
}

void CScenarioTable::ResetScenarios() {
  auto* view = View();
  if (view && view->SuspendRedraw() != 0) return;
  for (int i = 0; i < GetScenarioCount(); ++i) {
    bool changed = false;
    m_scenarios[static_cast<std::size_t>(i)]->Reset(changed);
    if (changed) UpdateScenarioRow(i);
  }
  if (view) view->RefreshRows();
}

int CScenarioTable::SuspendRedraw() {
  auto* view = View();
  return view ? view->SuspendRedraw() : 0;
}

int CScenarioTable::RefreshRows() {
  auto* view = View();
  return view ? view->RefreshRows() : 0;
}
