/*
 * Keeps a study's parameters, goals, summary items and criterion goal in step with the lists the
 * panel shows. An addition is offered to the matching view first and kept only when the view
 * answers 0; without a view nothing is added. Signals go out after the stored lists have changed,
 * so a listener reads the new state. Parameter groups live in the same flat list as plain
 * parameters: a group's entry is followed directly by its members, marked IsSubParam, and
 * grouping, ungrouping and removal all rely on that run staying unbroken.
 */
#include "study/run/study_definition.h"

#include <algorithm>

#include <boost/signals2/signal.hpp>

#include "study/model/feature.h"

namespace study_run {

namespace {

// The sign is tested before the cast, so a negative index such as -1 never turns into a huge
// unsigned one.
template <class V>
bool InRange(const V& v, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

znq_shared_array<int> Single(int index) {
  znq_shared_array<int> rows(1);
  rows[0] = index;
  return rows;
}

VaristadParameterRow ListRow(const boost::shared_ptr<CParameter>& p) {
  VaristadParameterRow row;
  p->GetListRow(row);
  return row;
}

VaristadCriteriaRow CriteriaRow(const boost::shared_ptr<CGoal>& g) {
  VaristadCriteriaRow row;
  g->GetCriteriaRow(row);
  return row;
}

}  // namespace

struct CStudyDefinition::Signals {
  // changed stands for a different set or order of entries, rowsUpdated for the same entries with
  // their rows sent again; the outputs pair follows goals, summary items and the criterion.
  boost::signals2::signal<void()> changed, rowsUpdated, outputsAdded, outputsRemoved;
};

CStudyDefinition::CStudyDefinition(IDefinitionViews* uiProvider)
    : m_signals(std::make_unique<Signals>()), m_ui(uiProvider) {}

// Defaulted here, where Signals is a complete type, since the owning pointer must be able to
// delete it.
CStudyDefinition::~CStudyDefinition() = default;

boost::signals2::connection CStudyDefinition::ConnectChanged(const Slot& slot) {
  return m_signals->changed.connect(slot);
}
boost::signals2::connection CStudyDefinition::ConnectRowsUpdated(const Slot& slot) {
  return m_signals->rowsUpdated.connect(slot);
}
boost::signals2::connection CStudyDefinition::ConnectOutputsAdded(const Slot& slot) {
  return m_signals->outputsAdded.connect(slot);
}
boost::signals2::connection CStudyDefinition::ConnectOutputsRemoved(const Slot& slot) {
  return m_signals->outputsRemoved.connect(slot);
}

// Asked of the provider on each call and not kept; null without a UI, so callers test it before
// use.
IZNQParametricStudyParamList* CStudyDefinition::ParamList() const {
  return HasUI() ? m_ui->GetParamList() : nullptr;
}
IZNQParametricStudyGoalList* CStudyDefinition::GoalList() const {
  return HasUI() ? m_ui->GetGoalList() : nullptr;
}
IZNQParametricStudyGoalList* CStudyDefinition::CriteriaList() const {
  return HasUI() ? m_ui->GetCriteriaList() : nullptr;
}

// An index out of range gives null, as in the two getters below.
boost::shared_ptr<CParameter> CStudyDefinition::GetParameter(int index) const {
  return InRange(m_parameters, index) ? m_parameters[index] : nullptr;
}
boost::shared_ptr<CGoal> CStudyDefinition::GetGoal(int index) const {
  return InRange(m_goals, index) ? m_goals[index] : nullptr;
}
boost::shared_ptr<CResultSummaryItem> CStudyDefinition::GetSummaryItem(int index) const {
  return InRange(m_summaryItems, index) ? m_summaryItems[index] : nullptr;
}

// Compares by IsEqual, so another object describing the same parameter is found too; IndexOfObject
// looks for the very object. The index is written only on a hit and keeps the caller's value
// otherwise.
bool CStudyDefinition::FindParameter(const boost::shared_ptr<CParameter>& p, unsigned& index) const {
  if (!p) return false;
  for (std::size_t i = 0; i < m_parameters.size(); ++i)
    if (p->IsEqual(*m_parameters[i])) {
      index = static_cast<unsigned>(i);
      return true;
    }
  return false;
}

bool CStudyDefinition::FindGoal(const boost::shared_ptr<CGoal>& g, unsigned& index) const {
  if (!g) return false;
  for (std::size_t i = 0; i < m_goals.size(); ++i)
    if (g->IsSameId(*m_goals[i])) {
      index = static_cast<unsigned>(i);
      return true;
    }
  return false;
}

// Walks the list once, remembering the last group passed and forgetting it at a plain parameter.
// In [A, G, s1, s2, B], s2 gives G, while B gives null. Null also for a parameter that is not in
// the list.
boost::shared_ptr<CComplexParameter> CStudyDefinition::FindOwnerGroup(
    const boost::shared_ptr<CParameter>& p) const {
  boost::shared_ptr<CParameter> group;
  for (const auto& entry : m_parameters) {
    if (entry->IsGroup())
      group = entry;
    else if (!entry->IsSubParam)
      group.reset();
    if (entry == p) return p->IsSubParam ? boost::dynamic_pointer_cast<CComplexParameter>(group) : nullptr;
  }
  return {};
}

// A group and its members are separate entries here, each counted by its own variation kind.
int CStudyDefinition::CountVariedParameters() const {
  return static_cast<int>(std::count_if(m_parameters.begin(), m_parameters.end(), [](const auto& p) {
    return p->GetVariationKind() != vtConst;
  }));
}

int CStudyDefinition::IndexOfObject(const boost::shared_ptr<CParameter>& p) const {
  const auto it = std::find(m_parameters.begin(), m_parameters.end(), p);
  return it == m_parameters.end() ? -1 : static_cast<int>(it - m_parameters.begin());
}

// Only ever suspends the check; ClearLimitFreeFeatures is what resumes it. A parameter without a
// feature is left alone.
void CStudyDefinition::ApplyLimitFreedom(const boost::shared_ptr<CParameter>& p) const {
  if (!p || !p->Feature) return;
  // The host names its characterization items by name, a stored study by the feature's identity.
  for (const auto& free : m_limitFreeFeatures)
    if (free == p->Feature->UUID || free == p->Feature->Name) {
      p->SuspendLimitCheck();
      return;
    }
}

void CStudyDefinition::AddParameter(const boost::shared_ptr<CParameter>& p) {
  auto* view = ParamList();
  if (!p || !view) return;
  if (view->AddParameter(ListRow(p)) != 0) return;
  // The identities may have been set before this parameter came, so they are applied to it here as
  // well.
  ApplyLimitFreedom(p);
  m_parameters.push_back(p);
  // The new entry is the last one: with three parameters now stored, row 2 is selected.
  view->SelectParameters(Single(GetParameterCount() - 1));
  m_signals->changed();
}

void CStudyDefinition::RemoveParameter(int index) {
  if (!InRange(m_parameters, index)) return;
  auto* view = ParamList();
  if (!view) return;
  if (view->RemoveParameter(index) != 0) return;
  // A copy of the pointer, since the erasing below drops the list's own reference and ungrouping
  // can move the entry away from index.
  const auto p = m_parameters[index];
  // Goals aiming at this parameter fall back to a constant target, so none goes on referring to a
  // parameter that has left the list.
  for (std::size_t g = 0; g < m_goals.size(); ++g) {
    auto& goal = m_goals[g];
    if (!goal->targetParameter || !goal->targetParameter->IsEqual(*p)) continue;
    goal->targetType = TARGET_CONSTANT;
    goal->targetTable = {};
    goal->targetText.clear();
    goal->targetParameter.reset();
    UpdateGoalRow(static_cast<int>(g));
  }
  // A group takes its members along: removing index 1 from [A, G, s1, s2, B] leaves [A, B]. The
  // view was asked about one row only, so the whole list is sent again.
  if (p->IsGroup()) {
    auto end = m_parameters.begin() + index + 1;
    while (end != m_parameters.end() && (*end)->IsSubParam) ++end;
    m_parameters.erase(m_parameters.begin() + index, end);
    RefreshParameterList();
  } else if (p->IsSubParam) {
    // Ungrouping first keeps the group's own member list right, and dissolves a group that would
    // be left with one member. It moves p, hence the new search for its position.
    UngroupParameter(p);
    const int at = IndexOfObject(p);
    if (at >= 0) m_parameters.erase(m_parameters.begin() + at);
    RefreshParameterList();
  } else {
    m_parameters.erase(m_parameters.begin() + index);
  }
  m_signals->changed();
}

// Both must already be in the list as these very objects; otherwise nothing changes and the answer
// is false.
bool CStudyDefinition::AddParameterToGroup(const boost::shared_ptr<CParameter>& p,
                                           const boost::shared_ptr<CParameter>& group) {
  if (!p || !group || p == group || IndexOfObject(p) < 0 || IndexOfObject(group) < 0) return false;
  m_parameters.erase(m_parameters.begin() + IndexOfObject(p));
  // The group is looked up after the erase, which may have shifted it. The new member goes behind
  // the last present one: C joining G in [G, s1, B, C] gives [G, s1, C, B].
  auto at = m_parameters.begin() + IndexOfObject(group) + 1;
  while (at != m_parameters.end() && (*at)->IsSubParam) ++at;
  const auto insertAt = at - m_parameters.begin();
  group->AddMember(p);
  m_parameters.insert(m_parameters.begin() + insertAt, p);
  RefreshParameterList();
  return true;
}

// Given a group, dissolves it; given a member, takes it out of its group. False when p is neither.
bool CStudyDefinition::UngroupParameter(const boost::shared_ptr<CParameter>& p) {
  if (!p) return false;
  boost::shared_ptr<CComplexParameter> group =
      p->IsGroup() ? boost::dynamic_pointer_cast<CComplexParameter>(p) : FindOwnerGroup(p);
  if (!group) return false;
  // With three or more members only p leaves. With two, one would remain alone, so the whole group
  // is dissolved instead.
  if (p != group && group->GetParameterCount() > 2) {
    group->RemoveMember(p);
    const int at = IndexOfObject(p);
    if (at >= 0) m_parameters.erase(m_parameters.begin() + at);
    // Moved to the end, clear of the group's run; a plain entry between members would cut the
    // later ones off from FindOwnerGroup.
    m_parameters.push_back(p);
  } else {
    znq_shared_array<boost::shared_ptr<CParameter>> members;
    group->DetachMembers(members);
    const int at = IndexOfObject(group);
    if (members.size() != 0 && at >= 0) {
      // The group's entry and its members form one range, capped at the list's end. With the group
      // at 1 and two members, entries 1 to 3 go, and the members come back at the end without the
      // group.
      const auto last = std::min<std::size_t>(at + 1 + members.size(), m_parameters.size());
      m_parameters.erase(m_parameters.begin() + at, m_parameters.begin() + last);
      for (std::size_t i = 0; i < members.size(); ++i) m_parameters.push_back(members[i]);
    }
  }
  RefreshParameterList();
  return true;
}

// Rebuilds the view from the stored list, so its row numbers match the list's indexes again after
// entries have moved. The view's answers are not looked at; without a view not even the signal is
// sent.
void CStudyDefinition::RefreshParameterList() {
  auto* view = ParamList();
  if (!view) return;
  view->RemoveAllParameters();
  for (const auto& p : m_parameters) view->AddParameter(ListRow(p));
  m_signals->changed();
}

void CStudyDefinition::UpdateParameterRow(int index) {
  auto* view = ParamList();
  if (!view || !InRange(m_parameters, index)) return;
  const auto p = m_parameters[index];
  view->SetParameter(index, ListRow(p));
  // A member's change also sends its group's row again, and rowsUpdated then goes out twice, once
  // for each row.
  if (p->IsSubParam) {
    if (auto group = FindOwnerGroup(p)) {
      unsigned at = 0;
      if (FindParameter(group, at)) {
        view->SetParameter(static_cast<int>(at), ListRow(m_parameters[at]));
        m_signals->rowsUpdated();
      }
    }
  }
  m_signals->rowsUpdated();
}

// Marks every entry equal to p and unmarks the rest; a null p clears all marks. Unmarked rows that
// stay so are not sent again.
void CStudyDefinition::MarkParameter(const boost::shared_ptr<CParameter>& p) {
  auto* view = ParamList();
  if (!view) return;
  for (std::size_t j = 0; j < m_parameters.size(); ++j) {
    const auto& entry = m_parameters[j];
    if (p && p->IsEqual(*entry)) {
      entry->Mark = 1;
      view->SetParameter(static_cast<int>(j), ListRow(entry));
    } else if (entry->Mark != 0) {
      entry->Mark = 0;
      view->SetParameter(static_cast<int>(j), ListRow(entry));
    }
  }
}

// The identities are kept, not just applied, because AddParameter checks later parameters against
// them. Passing the kept list itself simply applies it again.
void CStudyDefinition::SetLimitFreeFeatures(const std::vector<CZNQString>& identities) {
  if (&identities != &m_limitFreeFeatures) m_limitFreeFeatures = identities;
  for (const auto& p : m_parameters) ApplyLimitFreedom(p);
}

// Resumes the check on every parameter, whether or not its feature was listed.
void CStudyDefinition::ClearLimitFreeFeatures() {
  m_limitFreeFeatures.clear();
  for (const auto& p : m_parameters) p->ResumeLimitCheck();
}

void CStudyDefinition::AddGoal(const boost::shared_ptr<CGoal>& g) {
  auto* view = GoalList();
  if (!g || !view) return;
  if (view->AddGoal(CriteriaRow(g)) != 0) return;
  m_goals.push_back(g);
  view->SelectGoals(Single(GetGoalCount() - 1));
  m_signals->changed();
  // Sent besides changed, for listeners that care only about output columns; the goal is already
  // stored by then.
  m_signals->outputsAdded();
}

void CStudyDefinition::RemoveGoal(int index) {
  auto* view = GoalList();
  if (!view || !InRange(m_goals, index)) return;
  if (view->RemoveGoal(index) != 0) return;
  m_goals.erase(m_goals.begin() + index);
  m_signals->changed();
  m_signals->outputsRemoved();
}

// Summary items share this view but stay; ClearAll empties both.
void CStudyDefinition::ClearGoals() {
  auto* view = GoalList();
  if (!view) return;
  if (view->RemoveAllGoals() == 0) m_goals.clear();
  m_signals->changed();
  m_signals->outputsRemoved();
}

// RemoveParameter comes here too, after resetting a goal's target.
void CStudyDefinition::UpdateGoalRow(int index) {
  auto* view = GoalList();
  if (!view || !InRange(m_goals, index)) return;
  view->SetGoal(index, CriteriaRow(m_goals[index]));
  m_signals->rowsUpdated();
}

void CStudyDefinition::AddSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) {
  auto* view = GoalList();
  if (!item || !view) return;
  CZNQString name, tag;
  item->GetNameAndTag(name, tag);
  if (view->AddSummaryItem(name, tag) != 0) return;
  m_summaryItems.push_back(item);
  view->SelectSummaryItems(Single(GetSummaryCount() - 1));
  m_signals->changed();
  m_signals->outputsAdded();
}

void CStudyDefinition::RemoveSummaryItem(int index) {
  auto* view = GoalList();
  if (!view || !InRange(m_summaryItems, index)) return;
  if (view->RemoveSummaryItem(index) != 0) return;
  m_summaryItems.erase(m_summaryItems.begin() + index);
  m_signals->changed();
  m_signals->outputsRemoved();
}

void CStudyDefinition::AddCriterion(const boost::shared_ptr<CGoal>& g) {
  auto* view = CriteriaList();
  if (!g || !view) return;
  if (view->AddGoal(CriteriaRow(g)) != 0) return;
  m_criterionGoal = g;
  m_signals->changed();
  m_signals->outputsAdded();
}

void CStudyDefinition::RemoveCriterion() {
  if (!m_criterionGoal || !HasUI()) return;
  m_criterionGoal.reset();
  auto* view = CriteriaList();
  if (!view || view->RemoveGoal(0) != 0) return;
  m_signals->changed();
  m_signals->outputsRemoved();
}

// One criterion goal is held at a time, so its row is row 0.
void CStudyDefinition::UpdateCriterionRow() {
  auto* view = CriteriaList();
  if (!view || !m_criterionGoal) return;
  view->SetGoal(0, CriteriaRow(m_criterionGoal));
  m_signals->rowsUpdated();
}

// Each list is emptied only if its own view accepts, so a refusal by one leaves that list whole
// while the others go. The limit-free identities are kept.
void CStudyDefinition::ClearAll() {
  if (!HasUI()) return;
  if (auto* params = ParamList(); params && params->RemoveAllParameters() == 0) m_parameters.clear();
  if (auto* goals = GoalList()) {
    if (goals->RemoveAllGoals() == 0) m_goals.clear();
    if (goals->RemoveAllSummaryItems() == 0) m_summaryItems.clear();
  }
  if (auto* criteria = CriteriaList(); criteria && criteria->RemoveAllGoals() == 0) m_criterionGoal.reset();
  m_signals->changed();
}

// The refresh works on the stored list itself and calls back with an index to have that row sent
// again, along with its group's row for a member. The updates below follow the same pattern.
void CStudyDefinition::RefreshStudyParameters(boost::shared_ptr<CMaterialGroup>& database,
                                              const refresh::ImportMaterials& import) {
  refresh::RefreshMaterialParameters(m_parameters, database, import,
                                     [this](int i) { UpdateParameterRow(i); });
}

void CStudyDefinition::UpdateHostParameters(const refresh::ParameterList& host, refresh::Missing& missing) {
  refresh::UpdateHostParameters(m_parameters, host, missing, [this](int i) { UpdateParameterRow(i); });
}

void CStudyDefinition::UpdateStudyGoals(const std::vector<refresh::HostGoal>& host,
                                        refresh::Missing& missing) {
  // Only the goal list is handed over; the criterion goal is held apart and has its own
  // UpdateCriterionRow.
  refresh::UpdateGoals(m_goals, host, missing, [this](int i) { UpdateGoalRow(i); });
}

void CStudyDefinition::UpdateModelParameters(const refresh::ModelValueQuery& query,
                                             refresh::Missing& missing) {
  refresh::UpdateModelParameters(m_parameters, query, missing, [this](int i) { UpdateParameterRow(i); });
}

void CStudyDefinition::UpdateDesignTableParameters(const refresh::DesignTableQuery& query,
                                                   refresh::Missing& missing) {
  refresh::UpdateDesignTableParameters(m_parameters, query, missing,
                                       [this](int i) { UpdateParameterRow(i); });
}

}  // namespace study_run
