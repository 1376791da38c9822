// The add services and command locks.
#include "study/controller/add_services.h"

#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/parameter.h"

// The switch has no default, so a compiler that checks enum switches can point out a new Kind
// without a button. The return after it serves values outside the enum.
VaristadButton CAddCommandLocks::ButtonOf(Kind kind) {
  switch (kind) {
    case kImportParameters:
      return btnImportHostParameters;
    case kDimensions:
      return btnAddDimensions;
    case kDesignTable:
      return btnAddDesignTableParameters;
    case kGoals:
      return btnAddGoals;
    case kCompareFeatures:
      return btnAddCompareFeatures;
  }
  return btnImportHostParameters;
}

bool CAddCommandLocks::Unlock(Kind kind) {
  // An unlock without a lock would leave the count below 0 and the button enabled while a
  // later flyout holds its lock; it is refused instead.
  if (m_counts[kind] == 0) return false;
  // Locks nest: after two locks and one unlock the count is 1 and the button stays disabled.
  --m_counts[kind];
  return true;
}

// Members wait in `pending` until the next parameter that is no member, or the end, and then join
// the last group seen. For G, m1, P, m2 both m1 and m2 join G, because a plain parameter P does
// not end the group.
void CAddServices::AddParameters(const std::vector<boost::shared_ptr<CParameter>>& parameters) {
  boost::shared_ptr<CParameter> group;
  std::vector<boost::shared_ptr<CParameter>> pending;
  bool attached = false;
  const auto attachPending = [&] {
    if (group) {
      for (const auto& member : pending) group->AddMember(member);
      attached = attached || !pending.empty();
    } else {
      // A member with no group before it stands on its own: without the flag it is not
      // shown as the sub-row of a group that does not exist.
      for (const auto& orphan : pending) orphan->IsSubParam = false;
    }
    // Without this the same members would join again at the next call.
    pending.clear();
  };
  for (const auto& parameter : parameters) {
    if (!parameter) continue;
    if (parameter->IsSubParam) {
      pending.push_back(parameter);
    } else {
      // Must run before `group` changes, or the waiting members would join the group that follows
      // them.
      attachPending();
      if (parameter->IsGroup()) group = parameter;
    }
    m_target.AddStudyParameter(parameter);
  }
  // Members at the end of the list have no later parameter to trigger this.
  attachPending();
  if (m_target.GetStudyMode() == modeCalibration) m_target.EnsureCalibrationParameter();
  m_target.SetParametersChanged();
  // The rows were made in the loop, before the members joined their group.
  if (attached) m_target.ResendParameterRows();
  m_target.UpdateTabsForMode();
  RefreshAddButtons();
}

// Runs even when nothing was added, so the goals count as changed after an empty list too.
void CAddServices::AfterOutputAdd() {
  m_target.SetGoalsChanged();
  m_target.UpdateTabsForMode();
  RefreshAddGoalButton();
}

void CAddServices::AddGoals(const std::vector<boost::shared_ptr<CGoal>>& goals) {
  for (const auto& goal : goals)
    if (goal) m_target.AddStudyGoal(goal);
  AfterOutputAdd();
}

void CAddServices::SetCriterionGoal(const std::vector<boost::shared_ptr<CGoal>>& goals) {
  // If the first goal is null, no later one is tried and no criterion is set.
  if (!goals.empty() && goals.front()) m_target.AddStudyCriterion(goals.front());
  AfterOutputAdd();
}

void CAddServices::AddSummaryItems(const std::vector<boost::shared_ptr<CResultSummaryItem>>& items) {
  for (const auto& item : items)
    if (item) m_target.AddStudySummaryItem(item);
  AfterOutputAdd();
}

void CAddServices::Refresh(CAddCommandLocks::Kind kind) {
  m_target.SetButtonEnabled(CAddCommandLocks::ButtonOf(kind), m_locks.IsEnabled(kind));
}

void CAddServices::RefreshAddButtons() {
  Refresh(CAddCommandLocks::kImportParameters);
  Refresh(CAddCommandLocks::kDimensions);
  Refresh(CAddCommandLocks::kDesignTable);
}

void CAddServices::RefreshAddGoalButton() { Refresh(CAddCommandLocks::kGoals); }

void CAddServices::RefreshAddCompareFeatureButton() { Refresh(CAddCommandLocks::kCompareFeatures); }

void CAddServices::Lock(CAddCommandLocks::Kind kind) {
  m_locks.Lock(kind);
  Refresh(kind);
}

void CAddServices::Unlock(CAddCommandLocks::Kind kind) {
  // A refused unlock needs no handling: the count stays 0 and the refresh enables the button
  // again.
  m_locks.Unlock(kind);
  Refresh(kind);
}
