// Bringing the scenario table in line with the study definition: the question whether
// results may go, the rebuild of columns, the what-if rows as the product of the parameters'
// values (capped), and the lighter synchronisations of variations, goals and summary items.
// Solved scenarios are discarded only after the user said yes; otherwise they are kept.
#include <algorithm>

#include "study/controller/controller_strings.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/scenario_count.h"

using namespace controller_strings;

namespace {

/// A kept scenario's values, goal and summary values re-ordered for new columns; columns it
/// did not have take the values of a fresh row.
void FitScenario(const ScenarioPtr& scenario, const ScenarioPtr& fresh,
                 const std::vector<boost::shared_ptr<CParameter>>& oldParameters,
                 const std::vector<boost::shared_ptr<CGoal>>& oldGoals,
                 const std::vector<boost::shared_ptr<CResultSummaryItem>>& oldSummaries,
                 CScenarioTable& table) {
  // fresh must come from a table that already holds the new columns, since its three value lists
  // are read at the new column numbers. Each value starts as the fresh one and is replaced when an
  // old column matches.
  CScenario::ParameterValues values;
  for (int c = 0; c < table.GetParameterCount(); ++c) {
    auto p = table.GetParameter(c);
    boost::shared_ptr<CParamValue> value = fresh->parameterValues[c];
    // The old position j finds the kept value, the new position c decides where it goes. With old
    // columns A, B and new columns B, C, the row ends up with its old B value first and the fresh
    // C value second. The search does not stop at a hit, so of several equal old columns the last
    // one supplies the value.
    for (std::size_t j = 0; j < oldParameters.size(); ++j)
      if (oldParameters[j] && oldParameters[j]->IsEqual(*p) && j < scenario->parameterValues.size())
        value = scenario->parameterValues[j];
    values.push_back(value);
  }
  CScenario::GoalValues goals;
  for (int c = 0; c < table.GetGoalCount(); ++c) {
    auto g = table.GetGoal(c);
    boost::shared_ptr<CGoalValue> value = fresh->goalValues[c];
    // Goals are matched by identity and not by position, so a value follows its goal when the
    // columns change order. The size test covers a row that holds fewer values than there were old
    // columns.
    for (std::size_t j = 0; j < oldGoals.size(); ++j)
      if (oldGoals[j] && oldGoals[j]->GetIdentity() == g->GetIdentity() && j < scenario->goalValues.size())
        value = scenario->goalValues[j];
    goals.push_back(value);
  }
  CScenario::SummaryValues summaries;
  for (int c = 0; c < table.GetSummaryCount(); ++c) {
    auto item = table.GetSummaryItem(c);
    boost::shared_ptr<CResultSummaryItemValue> value = fresh->summaryValues[c];
    for (std::size_t j = 0; j < oldSummaries.size(); ++j)
      if (oldSummaries[j] && oldSummaries[j]->IsSameTag(*item) && j < scenario->summaryValues.size())
        value = scenario->summaryValues[j];
    summaries.push_back(value);
  }
  // The scenario's lists are replaced after all three new ones are complete, because the loops
  // above still read the old lists by their old positions.
  scenario->parameterValues = std::move(values);
  scenario->goalValues = std::move(goals);
  scenario->summaryValues = std::move(summaries);
  // A criteria value the scenario already has is left alone; the fresh one merely fills a gap.
  if (!scenario->GetCriteriaValue() && fresh->GetCriteriaValue())
    scenario->SetCriteriaValue(fresh->GetCriteriaValue());
}

}  // namespace

// The comparison goes by position: the same parameters in another order count as different. Groups
// are left out on the study's side because RebuildScenarioTable gives them no column.
bool CParametricStudyDlg::ParametersDifferFromTable() const {
  std::vector<boost::shared_ptr<CParameter>> study;
  for (const auto& p : m_definition.Parameters())
    if (p && p->GetParameterType() != CParameter::GROUP) study.push_back(p);
  // Equal counts are established first, so the index used on the table in the loop below is in
  // range.
  if (static_cast<int>(study.size()) != m_table.GetParameterCount()) return true;
  for (std::size_t i = 0; i < study.size(); ++i)
    if (!study[i]->IsEqual(*m_table.GetParameter(static_cast<int>(i)))) return true;
  return false;
}

bool CParametricStudyDlg::GoalsDifferFromTable() const {
  if (m_definition.GetGoalCount() != m_table.GetGoalCount()) return true;
  auto a = m_definition.GetTargetGoal();
  auto b = m_table.GetTargetGoal();
  // Both sides must agree on having a target goal before the identities are compared; after this
  // line a set a implies a set b, so b can be dereferenced.
  if (static_cast<bool>(a) != static_cast<bool>(b)) return true;
  if (a && a->GetIdentity() != b->GetIdentity()) return true;
  for (int i = 0; i < m_definition.GetGoalCount(); ++i)
    if (m_definition.GetGoal(i)->GetIdentity() != m_table.GetGoal(i)->GetIdentity()) return true;
  if (m_mode != modeVANTOR) return false;
  // The external engine works with the goals' bounds: a changed bound changes the study.
  // Not-a-number never compares equal, so such a bound counts as changed.
  const auto differs = [](bool onA, double a, bool onB, double b) {
    // A bound that is off on both sides is equal whatever number it stores. With both on, 5
    // against 5 is equal and 5 against 6 differs.
    return onA != onB || (onA && !(a == b));
  };
  for (int i = 0; i < m_definition.GetGoalCount(); ++i) {
    const CGoal& a = *m_definition.GetGoal(i);
    const CGoal& b = *m_table.GetGoal(i);
    if (differs(a.lowerBoundOn, a.lowerBound, b.lowerBoundOn, b.lowerBound) ||
        differs(a.upperBoundOn, a.upperBound, b.upperBoundOn, b.upperBound))
      return true;
  }
  return false;
}

// The result is 1 for Yes on the three-button question, the value RebuildScenarioTable takes as a
// wish to keep results. A refusal and a running study give 2, and 0 stands for going on without
// that wish.
int CParametricStudyDlg::ConfirmScenarioReset(int reason) {
  // This return comes before the guard below exists, so the change flags and an earlier consent
  // stay as they are while the study runs.
  if (IsRunning()) return 2;
  m_discardAgreed = false;
  // The destructor clears the two flags on every return from here on, after the switch has read
  // them. parameterValuesChanged is not among them and outlives the call.
  struct ClearFlags {
    CParametricStudyDlg& d;
    ~ClearFlags() { d.parametersChanged = d.goalsChanged = false; }
  } clear{*this};
  if (m_table.GetScenarioCount() == 0) return 0;

  // Results count only where they can be kept; elsewhere the rebuild keeps them anyway, since
  // no question said they would go (RebuildScenarioTable).
  bool results = false;
  if (CanKeepResults(reason))
    for (int i = 0; i < m_table.GetScenarioCount() && !results; ++i)
      results = m_table.GetScenario(i)->HasResults();
  const bool affected = results || scenariosEdited;
  CZNQString tail;
  if (affected)
    tail = ControllerText(results ? (scenariosEdited ? kResultsAndEditsLost : kResultsLost) : kEditsLost);
  // Each text gets its own line and the warning about what would be lost comes last. Two ids
  // therefore give two lines followed by the tail.
  auto withTail = [&](std::initializer_list<int> ids) {
    std::wstring text;
    for (int id : ids) text += ControllerText(id).str() + L"\n";
    return CZNQString(text + tail.str());
  };

  CZNQString text;
  // The value -1 means that no case has found a reason to ask; the test after the switch then
  // returns 0 without showing a box.
  int options = -1;
  const bool designModes = m_mode >= modeDesignOfExperiments;
  switch (reason) {
    case 1:
      if (affected) text = withTail({kRefreshQuestion}), options = mboYesNo;
      break;
    case 2:
      // This box has an OK button alone and tells what happens. Its answer gives 0 but does not
      // set m_discardAgreed, so rows with results survive the rebuild that follows.
      if (m_mode >= modeDesignOfExperiments && m_mode <= modeCalibration)
        text = ControllerText(kDesignRebuilt), options = mboOk;
      else if (affected)
        text = withTail({kRemoveParameterColumns}), options = mboYesNo;
      break;
    case 3:
      if (affected) text = withTail({kRemoveGoalColumns}), options = mboYesNo;
      break;
    case 4:
      if (affected) text = withTail({kModeChangeQuestion}), options = mboYesNo;
      break;
    default:
      if (designModes) {
        if (parametersChanged)
          text = ControllerText(kDesignRebuilt), options = mboOk;
        else
          return parameterValuesChanged ? 2 : 0;
      } else if (affected && parametersChanged) {
        text = withTail({kParametersChanged, kRefreshQuestion}), options = mboYesNo;
      } else if (affected && parameterValuesChanged) {
        // Three buttons are needed here because there are three outcomes: Yes keeps the results
        // (1), No lets them go (0), Cancel changes nothing (2).
        text = ControllerText(kKeepResultsQuestion), options = mboYesNoCancel;
      }
      break;
  }
  // Nothing is asked; solved rows, if any, are kept by the rebuild.
  if (options < 0) return 0;
  const ZNQMessageBoxResults_e answer = Ask(text, options);
  // Starting from 2 makes Cancel, and any answer not named below, count as a refusal.
  int result = 2;
  if (answer == mbrOk)
    result = 0;
  else if (answer == mbrYes)
    result = options == mboYesNoCancel ? 1 : 0;
  else if (answer == mbrNo)
    result = options == mboYesNoCancel ? 0 : 2;
  // Only a question that said results would go, answered so that they go, lets them go.
  m_discardAgreed = result == 0 && results && (options == mboYesNo || options == mboYesNoCancel);
  return result;
}

// The steps depend on their order: check the cap, remember the old columns and solved rows, clear,
// add the new columns, fit the kept rows to them, and then put rows back. The consent left by
// ConfirmScenarioReset is used up here.
void CParametricStudyDlg::RebuildScenarioTable(int reason, int keepResults) {
  if (!m_view) return;
  // Clearing the text first lets a non-empty m_rebuildRefusal after the call mean that this very
  // rebuild was refused.
  m_rebuildRefusal.clear();
  varistad::IZNQParametricStudyScenarioTable* view = m_view->GetScenarioTable();
  varistad::TableUpdateScope update(view);

  // The what-if product is checked against the cap before anything is removed.
  if (m_mode == modeWhatIf) {
    std::vector<boost::shared_ptr<CParameter>> columns;
    for (const auto& p : m_definition.Parameters())
      if (!p->IsGroup()) columns.push_back(p);
    std::vector<std::uint64_t> counts;
    std::set<boost::shared_ptr<CComplexParameter>> seen;
    for (const auto& p : columns) {
      auto group = m_definition.FindOwnerGroup(p);
      // Members of a group step through their values together, so the group counts once, with the
      // value count of its first member. Two grouped parameters of 3 values and a free one of 4
      // give the counts 3 and 4, hence 12 rows and not 36.
      if (group && !seen.insert(group).second) continue;
      // A negative count is raised to zero before the cast, which would otherwise turn it into a
      // huge unsigned number.
      counts.push_back(static_cast<std::uint64_t>(std::max(0, p->GetValueCount())));
    }
    std::wstring why;
    if (!columns.empty() && !WhatIfScenarioCount(counts, kMaxScenarioCount, why)) {
      m_rebuildRefusal = why;
      std::wstring message = ControllerText(kTooManyScenarios).str();
      const auto at = message.find(L"%s");
      if (at != std::wstring::npos) message.replace(at, 2, why);
      Ask(CZNQString(message), mboErrorIcon);
      // Leaving here keeps the old columns and rows, and the change flags still say that the table
      // is behind the study.
      return;
    }
  }

  // The old columns have to be copied before Clear, because FitScenario needs them to tell which
  // parameter, goal or item each old value belonged to.
  std::vector<boost::shared_ptr<CParameter>> oldParameters;
  std::vector<boost::shared_ptr<CGoal>> oldGoals;
  std::vector<boost::shared_ptr<CResultSummaryItem>> oldSummaries;
  for (int i = 0; i < m_table.GetParameterCount(); ++i) oldParameters.push_back(m_table.GetParameter(i));
  for (int i = 0; i < m_table.GetGoalCount(); ++i) oldGoals.push_back(m_table.GetGoal(i));
  for (int i = 0; i < m_table.GetSummaryCount(); ++i) oldSummaries.push_back(m_table.GetSummaryItem(i));

  // Rows with results are kept when asked to, and also when nobody agreed to discard them.
  std::vector<ScenarioPtr> kept;
  std::set<int> keptRows;
  // Without consent keep is true even when keepResults is 0. If the user was merely informed by an
  // OK box, for instance, solved rows stay.
  const bool keep = keepResults == 1 || !m_discardAgreed;
  // The edit mark stays only when the rebuild keeps what the table holds.
  const bool keepEdits = keepResults == 1 && CanKeepResults(reason);
  // One consent covers one rebuild; the next one needs a new answer.
  m_discardAgreed = false;
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) {
    auto s = m_table.GetScenario(i);
    // An active row with results is kept even after consent to discard. Rows without results are
    // not collected, whatever keep says.
    if (s->HasResults() && (keep || s->IsActive())) {
      kept.push_back(s);
      keptRows.insert(i);
    }
  }
  if (!keepEdits) scenariosEdited = false;

  EnsureFolderBackups();
  m_table.Clear(keptRows);
  for (const auto& p : m_definition.Parameters())
    if (!p->IsGroup()) m_table.AddParameter(p);
  for (const auto& g : m_definition.Goals()) m_table.AddGoal(g);
  for (const auto& item : m_definition.SummaryItems()) m_table.AddSummaryItem(item);
  if (m_definition.GetTargetGoal()) m_table.SetTargetGoal(m_definition.GetTargetGoal());

  // The fresh row is made after all columns were added, so that it has a value for each new column
  // number FitScenario reads.
  ScenarioPtr fresh = m_table.NewScenario();
  for (const auto& s : kept)
    if (fresh) FitScenario(s, fresh, oldParameters, oldGoals, oldSummaries, m_table);

  if (m_mode == modeWhatIf && m_table.GetParameterCount() > 0) {
    // Numeric columns that are not sub-parameters come first, then the rest, both in table order.
    // With a text column 0 and a numeric column 1 the order is 1, 0. The first column in it
    // changes slowest in the generated rows.
    std::vector<int> order;
    for (int c = 0; c < m_table.GetParameterCount(); ++c) {
      auto p = m_table.GetParameter(c);
      if (p->IsNumeric() && !p->IsSubParam) order.push_back(c);
    }
    for (int c = 0; c < m_table.GetParameterCount(); ++c)
      if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    // This buffer is indexed by table column, not by place in order, so the finished rows have
    // their values in column order.
    std::vector<boost::shared_ptr<CParamValue>> values(m_table.GetParameterCount());
    GenerateWhatIfScenarios(order, 0, values);

    std::vector<std::pair<int, ScenarioPtr>> toInsert;
    for (const auto& s : kept) {
      bool replaced = false;
      for (int r = 0; r < m_table.GetScenarioCount() && !replaced; ++r) {
        auto row = m_table.GetScenario(r);
        // The test for results keeps a solved scenario that was already put in from being replaced
        // by a second one with the same values; that second one goes to toInsert instead.
        if (!row->HasResults() && row->HasSameValues(s)) {
          m_table.RemoveScenario(r, false, true);
          m_table.InsertScenario(r, s, true);
          replaced = true;
        }
      }
      if (replaced) continue;
      // The position is found by stepping over rows with smaller values. For a single column with
      // rows 10, 20 and 30, a kept 25 gets position 2, between 20 and 30. A missing value on
      // either side ends the walk for that column.
      int position = 0;
      const int rows = m_table.GetScenarioCount();
      for (int c : order)
        while (position < rows && m_table.GetScenario(position)->parameterValues[c] &&
               s->parameterValues[c] &&
               m_table.GetScenario(position)->parameterValues[c]->IsLess(*s->parameterValues[c]))
          ++position;
      toInsert.emplace_back(position, s);
    }
    // Positions were measured before any insertion. Going from the highest to the lowest keeps the
    // remaining ones valid: inserting at 2 does not shift position 0, while the reverse order
    // would.
    std::stable_sort(toInsert.begin(), toInsert.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [position, s] : toInsert) m_table.InsertScenario(position, s, true);
  } else {
    // The other modes have no generated rows: kept scenarios stay in the table.
    for (const auto& s : kept) m_table.AddScenario(s, true);
  }
  UpdateCompareContent();
  parametersChanged = parameterValuesChanged = goalsChanged = false;
  UpdateScenarioTabButtons();
}

// Each call walks the values of one column or group and recurses for the columns after it; the
// deepest call adds the rows. A with 1, 2 and B with 5, 6, 7 gives (1,5), (1,6), (1,7), (2,5),
// (2,6), (2,7).
void CParametricStudyDlg::GenerateWhatIfScenarios(const std::vector<int>& order, std::size_t position,
                                                  std::vector<boost::shared_ptr<CParamValue>>& values) {
  if (!m_view || position >= order.size()) return;
  std::vector<int> block{order[position]};
  auto group = m_definition.FindOwnerGroup(m_table.GetParameter(order[position]));
  std::size_t next = position + 1;
  // Members of the same group that follow each other in order are joined in one block and advance
  // with a shared index; next then points behind the block.
  if (group)
    for (; next < order.size() && m_definition.FindOwnerGroup(m_table.GetParameter(order[next])) == group;
         ++next)
      block.push_back(order[next]);
  std::vector<ParamValueArray> lists;
  for (int c : block) lists.push_back(m_table.GetParameter(c)->GetValues());
  // The first member's list sets the number of steps. If it has 3 values and another member has 2,
  // the third step leaves that member's column null.
  for (std::size_t i = 0; i < lists.front().size(); ++i) {
    for (std::size_t b = 0; b < block.size(); ++b)
      values[block[b]] = i < lists[b].size() ? lists[b][i] : nullptr;
    if (next < order.size()) {
      GenerateWhatIfScenarios(order, next, values);
      continue;
    }
    // The row takes a copy because values is overwritten by the next step of the loops.
    CScenario::ParameterValues row(values.begin(), values.end());
    ScenarioPtr scenario = m_table.CreateScenario(row);
    if (!scenario) continue;
    if (m_defaultsStored) scenario->SetRunOptions(GetNewScenarioRunOptions());
    m_table.AddScenario(scenario, true);
  }
}

// Columns and study parameters are paired by position, so nothing is copied when the counts
// differ. The table receives clones and does not share variation objects with the study; an empty
// clone leaves the column's variation alone.
void CParametricStudyDlg::CopyVariationsToTable() {
  if (m_table.GetParameterCount() == m_definition.GetParameterCount())
    for (int i = 0; i < m_table.GetParameterCount(); ++i)
      if (auto variation = m_definition.GetParameter(i)->CloneVariation())
        m_table.GetParameter(i)->SetVariation(variation);
  parameterValuesChanged = false;
}

// Columns that left the study are removed before new ones are added, and the rows are brought up
// to date last, when the set of columns is final. Scenarios themselves stay in the table.
void CParametricStudyDlg::SyncGoalColumns() {
  for (int i = 0; i < m_table.GetGoalCount();) {
    const int before = m_table.GetGoalCount();
    unsigned found = 0;
    if (!m_definition.FindGoal(m_table.GetGoal(i), found)) {
      m_table.RemoveGoal(i);
      // After a removal the next goal has moved to index i, so i must not advance. If the count
      // did not shrink, i does advance, which keeps the loop from running forever.
      if (m_table.GetGoalCount() < before) continue;
    }
    ++i;
  }
  for (const auto& g : m_definition.Goals()) {
    bool present = false;
    for (int i = 0; i < m_table.GetGoalCount() && !present; ++i)
      present = m_table.GetGoal(i)->GetIdentity() == g->GetIdentity();
    if (!present) m_table.AddGoal(g);
  }
  if (m_definition.GetTargetGoal()) m_table.SetTargetGoal(m_definition.GetTargetGoal());
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) m_table.UpdateScenarioRow(i);
  goalsChanged = false;
}

void CParametricStudyDlg::SyncSummaryColumns() {
  for (int i = 0; i < m_table.GetSummaryCount();) {
    const auto item = m_table.GetSummaryItem(i);
    bool present = false;
    // Items are recognised by tag, the same test FitScenario uses, so another object with the same
    // tag keeps the column.
    for (const auto& s : m_definition.SummaryItems()) present = present || s->IsSameTag(*item);
    const int before = m_table.GetSummaryCount();
    if (!present) {
      m_table.RemoveSummaryItem(i);
      if (m_table.GetSummaryCount() < before) continue;
    }
    ++i;
  }
  for (const auto& item : m_definition.SummaryItems()) m_table.AddSummaryItem(item);
  for (int i = 0; i < m_table.GetScenarioCount(); ++i) m_table.UpdateScenarioRow(i);
  goalsChanged = false;
}
