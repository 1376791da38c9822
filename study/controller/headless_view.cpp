// The windowless panel: lists and table in memory with a panel's answer codes.
#include "study/controller/headless_view.h"

#include <algorithm>

#include <boost/signals2/signal.hpp>


#include "platform/base/text.h"

namespace {

// The answer codes of the panel's methods. Zero is success, which is what makes the "if (long rc =
// Enter(...))" tests work. kNoGrid is answered where the grid or the main toolbar is absent, and
// also for a button number that is not accepted; kBadIndex is for an index or argument that does
// not fit.
constexpr long kDone = 0;
constexpr long kNoGrid = 3;
constexpr long kBadIndex = 11;

// The sign is tested before the cast, because -1 as a size_t would be a huge number. An index
// equal to the size is already out of range.
template <class V>
bool InRange(const V& v, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

// The output gets a new array instead of being emptied in place, so whoever shares its old storage
// keeps the old contents. The set hands the indices over in ascending order and without
// duplicates.
template <class T>
void FillSelection(const std::set<int>& selected, znq_shared_array<T>& out) {
  out = znq_shared_array<T>();
  for (int i : selected) out.push_back(i);
}

void FillSelection(const std::set<int>& selected, std::vector<int>& out) { out.assign(selected.begin(), selected.end()); }

/// Keeps the indices below a removed row, moves those above it down by one.
void DropIndex(std::set<int>& selected, int removed) {
  // With {1, 3, 5} selected and row 3 removed the result is {1, 4}: 3 drops out and 5 follows its
  // row down.
  std::set<int> next;
  for (int i : selected)
    if (i < removed)
      next.insert(i);
    else if (i > removed)
      next.insert(i - 1);
  selected = std::move(next);
}

// Indices at or behind the new row move up by one, so the same rows stay selected: {1, 3} with an
// insert at 3 becomes {1, 4}. The new row itself is not selected.
void ShiftForInsert(std::set<int>& selected, int inserted) {
  std::set<int> next;
  for (int i : selected) next.insert(i >= inserted ? i + 1 : i);
  selected = std::move(next);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Message-box policy and journal

ZNQMessageBoxResults_e CMessageBoxPolicy::DefaultAnswer(int options) {
  // The first flag that matches decides. A box that offers Cancel or No is answered with it, so a
  // question nobody sees is not confirmed; OK is left for the remaining boxes.
  if (options & mboYesNoCancel) return mbrCancel;
  if (options & mboYesNo) return mbrNo;
  if (options & mboOkCancel) return mbrCancel;
  return mbrOk;
}

// Rules are tried in order and the first match wins, so narrow rules have to stand before broad
// ones. Options of -1 and an empty text each match everything; other options must be equal as a
// whole, not just share a flag.
ZNQMessageBoxResults_e CMessageBoxPolicy::Answer(const std::wstring& text, int options) const {
  for (const Rule& rule : m_rules) {
    if (rule.options != -1 && rule.options != options) continue;
    if (!rule.contains.empty() && text.find(rule.contains) == std::wstring::npos) continue;
    return rule.answer;
  }
  return DefaultAnswer(options);
}

// Notes the call, then decides its answer, so a refused call is recorded too. Codes queued for the
// operation are used up one per call and come before its standing answer: with 3 and 0 queued, the
// first call is refused, the second passes, and from the third on m_always decides, or kDone
// without an entry there. A queued 0 therefore lifts a standing refusal for one call.
long CViewJournal::Enter(const std::string& op, const std::string& args) {
  if (recording) calls.push_back(op + "(" + args + ")");
  auto queued = m_refusals.find(op);
  if (queued != m_refusals.end() && !queued->second.empty()) {
    const long code = queued->second.front();
    queued->second.pop_front();
    return code;
  }
  auto always = m_always.find(op);
  return always == m_always.end() ? kDone : always->second;
}

// rfind from position 0 can match only at the start, which makes this a prefix test. Entries look
// like "SetGoal(1)", so "SetGoal(" counts the calls of that operation, while "SetGoal(1" counts
// row 12 as well.
int CViewJournal::Count(const std::string& prefix) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// ---------------------------------------------------------------------------------------------
// Goal list

long CHeadlessGoalList::AddGoal(const VaristadCriteriaRow& row) {
  // The pattern of most methods here: a nonzero answer from the journal is returned before
  // anything changes, so a refused call leaves the list as it was. Names are journaled in UTF-8
  // because the journal keeps narrow strings.
  if (long rc = Enter("AddGoal", platform::ToUtf8(row.name.str()))) return rc;
  goals.push_back(row);
  return kDone;
}
long CHeadlessGoalList::SetGoal(int index, const VaristadCriteriaRow& row) {
  if (long rc = Enter("SetGoal", std::to_string(index))) return rc;
  if (!InRange(goals, index)) return kBadIndex;
  goals[index] = row;
  return kDone;
}
long CHeadlessGoalList::GetSelectedGoals(znq_shared_array<int>& rows) {
  if (long rc = Enter("GetSelectedGoals")) return rc;
  FillSelection(selectedGoals, rows);
  return kDone;
}
long CHeadlessGoalList::SelectGoals(const znq_shared_array<int>& rows) {
  if (long rc = Enter("SelectGoals")) return rc;
  // All indices are checked before the selection is replaced, so one bad index keeps the old
  // selection whole. An empty array clears it.
  for (int i : rows)
    if (!InRange(goals, i)) return kBadIndex;
  selectedGoals = std::set<int>(rows.begin(), rows.end());
  return kDone;
}
long CHeadlessGoalList::RemoveGoal(int index) {
  if (long rc = Enter("RemoveGoal", std::to_string(index))) return rc;
  if (!InRange(goals, index)) return kBadIndex;
  goals.erase(goals.begin() + index);
  // The selection has to follow the erased row, or its later indices would each point one row too
  // far.
  DropIndex(selectedGoals, index);
  return kDone;
}
long CHeadlessGoalList::RemoveAllGoals() {
  if (long rc = Enter("RemoveAllGoals")) return rc;
  goals.clear();
  selectedGoals.clear();
  return kDone;
}
// The feature is stored although the answer is not zero, so a caller cannot read a nonzero code as
// proof that nothing was added. Only a refusal from the journal comes before the change.
// RemoveProjectGoals and RemoveAllProjectGoals answer in the same way after removing.
long CHeadlessGoalList::AddProjectGoal(const VaristadCompareFeature& feature) {
  if (long rc = Enter("AddProjectGoal", platform::ToUtf8(feature.name.str()))) return rc;
  features.push_back(feature);
  return study_result::kNotSupported;  // the list's answer after adding
}
long CHeadlessGoalList::AddProjectGoals(const znq_shared_array<VaristadCompareFeature>& list) {
  if (long rc = Enter("AddProjectGoals")) return rc;
  // Unlike the single add, this one answers kDone after adding, and it turns an empty list away.
  if (list.empty()) return kBadIndex;
  features.insert(features.end(), list.begin(), list.end());
  return kDone;
}
long CHeadlessGoalList::GetSelectedProjectGoals(znq_shared_array<CZNQString>& names) {
  if (long rc = Enter("GetSelectedProjectGoals")) return rc;
  names = znq_shared_array<CZNQString>();
  // Project goals are selected by name and not by row. The names come back in list order, a
  // selected name without a feature is left out, and two features of the same name both appear.
  for (const auto& f : features)
    if (selectedFeatures.count(f.name.str())) names.push_back(f.name);
  return kDone;
}
// The names are not checked against the list: an unknown one is kept and takes effect once a
// feature of that name is added.
long CHeadlessGoalList::SelectProjectGoals(const znq_shared_array<CZNQString>& names) {
  if (long rc = Enter("SelectProjectGoals")) return rc;
  selectedFeatures.clear();
  for (const auto& n : names) selectedFeatures.insert(n.str());
  return kDone;
}
long CHeadlessGoalList::RemoveProjectGoals(const znq_shared_array<CZNQString>& names) {
  if (long rc = Enter("RemoveProjectGoals")) return rc;
  std::set<std::wstring> gone;
  for (const auto& n : names) gone.insert(n.str());
  // Every feature with one of the names goes, duplicates included, and names that match nothing
  // are ignored. The names then leave the selection too, so a feature added later under the same
  // name does not start out selected.
  features.erase(
      std::remove_if(features.begin(), features.end(),
                     [&](const VaristadCompareFeature& f) { return gone.count(f.name.str()) > 0; }),
      features.end());
  for (const auto& n : gone) selectedFeatures.erase(n);
  return study_result::kNotSupported;
}
long CHeadlessGoalList::RemoveAllProjectGoals() {
  if (long rc = Enter("RemoveAllProjectGoals")) return rc;
  features.clear();
  selectedFeatures.clear();
  return study_result::kNotSupported;
}
long CHeadlessGoalList::AddSummaryItem(const VaristadSummaryRow& row) {
  if (long rc = Enter("AddSummaryItem", platform::ToUtf8(row.name.str()))) return rc;
  summaries.push_back(row);
  return kDone;
}
long CHeadlessGoalList::SetSummaryItem(int index, const VaristadSummaryRow& row) {
  if (long rc = Enter("SetSummaryItem", std::to_string(index))) return rc;
  if (!InRange(summaries, index)) return kBadIndex;
  summaries[index] = row;
  return kDone;
}
long CHeadlessGoalList::GetSelectedSummaryItems(znq_shared_array<int>& rows) {
  if (long rc = Enter("GetSelectedSummaryItems")) return rc;
  FillSelection(selectedSummaries, rows);
  return kDone;
}
long CHeadlessGoalList::SelectSummaryItems(const znq_shared_array<int>& rows) {
  if (long rc = Enter("SelectSummaryItems")) return rc;
  for (int i : rows)
    if (!InRange(summaries, i)) return kBadIndex;
  selectedSummaries = std::set<int>(rows.begin(), rows.end());
  return kDone;
}
long CHeadlessGoalList::RemoveSummaryItem(int index) {
  if (long rc = Enter("RemoveSummaryItem", std::to_string(index))) return rc;
  if (!InRange(summaries, index)) return kBadIndex;
  summaries.erase(summaries.begin() + index);
  DropIndex(selectedSummaries, index);
  return kDone;
}
long CHeadlessGoalList::RemoveAllSummaryItems() {
  if (long rc = Enter("RemoveAllSummaryItems")) return rc;
  summaries.clear();
  selectedSummaries.clear();
  return kDone;
}
// Creates no window and ignores the parent; it fails only when the journal holds a nonzero answer
// for "Create".
bool CHeadlessGoalList::Create(mfc::CWnd*, int) { return Enter("Create") == 0; }
IZNQParametricStudyEventsHandler* CHeadlessGoalList::GetEventsHandler() {
  Enter("GetEventsHandler");
  return nullptr;  // no owning tab
}
bool CHeadlessGoalList::GetButtonState(int, bool&) { return false; }  // maps no button

// ---------------------------------------------------------------------------------------------
// Scenario table

bool CHeadlessScenarioTable::Fits(const ScenarioRow& row) const {
  // A row needs exactly one cell for each parameter, goal and summary column, so the columns have
  // to be in place before the rows that fill them. Response-surface columns and the target column
  // are not counted.
  return row.parameterTexts.size() == parameterColumns.size() &&
         row.goalValues.size() == goalColumns.size() && row.summaryTexts.size() == summaryColumns.size();
}

bool CHeadlessScenarioTable::IsShown(int row) const {
  // Rank -1 hides a row while the filter is on. Rows are inserted with rank 0, so they stay
  // visible until SetParetoRank gives them -1.
  return InRange(rows, row) && !(hideNonOptimal && rows[row].rank == -1);
}

long CHeadlessScenarioTable::AddParameter(const varistad::VaristadParamHeader& header) {
  if (long rc = Enter("AddParameter", platform::ToUtf8(header.name.str()))) return rc;
  if (!hasGrid) return kNoGrid;
  // Rows already in the table are not widened. They keep their old number of texts until
  // SetScenario gives them a row that fits, which is why the removals below test the length of
  // each row before they take a cell out.
  parameterColumns.push_back(header);
  return kDone;
}
// The checks run in a fixed order: journal, grid, index. Without a grid the answer is therefore
// kNoGrid even when the index is bad as well.
long CHeadlessScenarioTable::SetParameter(int index, const varistad::VaristadParamHeader& header) {
  if (long rc = Enter("SetParameter", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(parameterColumns, index)) return kBadIndex;
  parameterColumns[index] = header;
  return kDone;
}
long CHeadlessScenarioTable::SetResponseErrors(const znq_shared_array<boost::optional<double>>& values) {
  if (long rc = Enter("SetResponseErrors")) return rc;
  // The old values go before the count is checked, so a refused array leaves no values at all.
  responseSurfaceValues.clear();
  // One value per response-surface column whose feature is not 1, or per goal column in the
  // modes whose surfaces are fitted on goals; the view cannot tell the mode, so either fits.
  std::size_t surfaces = 0;
  for (const auto& d : responseSurfaceColumns)
    if (d.featureKind != 1) ++surfaces;
  // An empty array is accepted and just clears. With three surface columns, one of them of kind 1,
  // and four goal columns, arrays of 2 or 4 values fit and one of 3 is refused.
  if (!values.empty() && values.size() != surfaces && values.size() != goalColumns.size()) return kBadIndex;
  responseSurfaceValues.assign(values.begin(), values.end());
  return kDone;
}
long CHeadlessScenarioTable::GetSelectedParameters(std::vector<int>& columns) {
  if (long rc = Enter("GetSelectedParameters")) return rc;
  FillSelection(selectedParameterColumns, columns);
  return kDone;
}
long CHeadlessScenarioTable::RemoveParameter(int index) {
  if (long rc = Enter("RemoveParameter", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(parameterColumns, index)) return kBadIndex;
  parameterColumns.erase(parameterColumns.begin() + index);
  for (auto& r : rows)
    if (InRange(r.data.parameterTexts, index)) {
      // Each row loses the cell of the removed column, or its texts would stand under the wrong
      // headers and their count would no longer match. The array is built anew because its storage
      // may be shared with the row that the caller passed in.
      znq_shared_array<CZNQString> texts;
      for (int i = 0; i < static_cast<int>(r.data.parameterTexts.size()); ++i)
        if (i != index) texts.push_back(r.data.parameterTexts[i]);
      r.data.parameterTexts = texts;
    }
  DropIndex(selectedParameterColumns, index);
  return kDone;
}
long CHeadlessScenarioTable::AddGoal(const varistad::VaristadGoalHeader& header) {
  if (long rc = Enter("AddGoal", platform::ToUtf8(header.name.str()))) return rc;
  if (!hasGrid) return kNoGrid;
  goalColumns.push_back(header);
  return kDone;
}
long CHeadlessScenarioTable::AddResponseRows(
    const znq_shared_array<VaristadScenarioRsmDesc>& descs) {
  // Each description is journaled by itself as AddResponseRow, so a refusal of the third leaves
  // the first two in the table. An empty list records nothing and succeeds, even without a grid.
  for (const auto& d : descs) {
    if (long rc = Enter("AddResponseRow", platform::ToUtf8(d.name.str()))) return rc;
    if (!hasGrid) return kNoGrid;
    responseSurfaceColumns.push_back(d);
  }
  return kDone;
}
long CHeadlessScenarioTable::RemoveResponseRows() {
  // Takes the columns from the front, one journal entry for each. A refusal stops the loop with
  // the remaining columns still there, so a second call can go on from that point.
  while (!responseSurfaceColumns.empty()) {
    if (long rc = Enter("RemoveResponseRow")) return rc;
    if (!hasGrid) return kNoGrid;
    responseSurfaceColumns.erase(responseSurfaceColumns.begin());
  }
  return kDone;
}
long CHeadlessScenarioTable::SetGoal(int index, const varistad::VaristadGoalHeader& header) {
  if (long rc = Enter("SetGoal", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(goalColumns, index)) return kBadIndex;
  goalColumns[index] = header;
  return kDone;
}
long CHeadlessScenarioTable::GetSelectedGoals(std::vector<int>& columns) {
  if (long rc = Enter("GetSelectedGoals")) return rc;
  FillSelection(selectedGoalColumns, columns);
  return kDone;
}
long CHeadlessScenarioTable::RemoveGoal(int index) {
  if (long rc = Enter("RemoveGoal", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(goalColumns, index)) return kBadIndex;
  goalColumns.erase(goalColumns.begin() + index);
  for (auto& r : rows)
    if (InRange(r.data.goalValues, index)) {
      // Rebuilt as in RemoveParameter, so that an array shared with the caller's row is not
      // changed.
      znq_shared_array<VaristadGoalValue> values;
      for (int i = 0; i < static_cast<int>(r.data.goalValues.size()); ++i)
        if (i != index) values.push_back(r.data.goalValues[i]);
      r.data.goalValues = values;
    }
  DropIndex(selectedGoalColumns, index);
  return kDone;
}
long CHeadlessScenarioTable::AddScenario(const varistad::VaristadScenarioRow& row) {
  // Appending is an insert at the end, so the journal shows InsertScenario, and a refusal has to
  // be set under that name to take effect.
  return InsertScenario(static_cast<int>(rows.size()), row);
}
long CHeadlessScenarioTable::InsertScenario(int index, const varistad::VaristadScenarioRow& row) {
  if (long rc = Enter("InsertScenario", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  // The index may equal the number of rows, which appends; with 3 rows, 0 to 3 are accepted.
  if (index < 0 || index > static_cast<int>(rows.size()) || !Fits(row)) return kBadIndex;
  rows.insert(rows.begin() + index, Row{row, 0});
  // Done after the insert so that the selected rows stay the same ones, now one place further down
  // where they lie behind the new row.
  ShiftForInsert(selectedRows, index);
  return kDone;
}
long CHeadlessScenarioTable::SetScenario(int index, const varistad::VaristadScenarioRow& row) {
  if (long rc = Enter("SetScenario", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(rows, index) || !Fits(row)) return kBadIndex;
  // Only the data is replaced; the rank stays, so a row hidden by the filter remains hidden.
  rows[index].data = row;
  return kDone;
}
long CHeadlessScenarioTable::GetSelectedScenarios(std::vector<int>& out) {
  if (long rc = Enter("GetSelectedScenarios")) return rc;
  FillSelection(selectedRows, out);
  return kDone;
}
long CHeadlessScenarioTable::RemoveScenario(int index) {
  if (long rc = Enter("RemoveScenario", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(rows, index)) return kBadIndex;
  rows.erase(rows.begin() + index);
  DropIndex(selectedRows, index);
  // The current index is pulled back only when it has run past the end: with three rows and row 2
  // current, any removal makes it 1. Removing the last remaining row gives -1, which means no
  // current row.
  if (currentRow >= static_cast<int>(rows.size())) currentRow = static_cast<int>(rows.size()) - 1;
  return kDone;
}
long CHeadlessScenarioTable::SetComputers(const znq_shared_array<VaristadComputer>& computers) {
  if (long rc = Enter("SetComputers")) return rc;
  // Needs no grid, unlike the row and column calls; rows already in the table are not compared
  // with the new choices.
  choices.assign(computers.begin(), computers.end());
  return kDone;
}
long CHeadlessScenarioTable::SetParetoRank(int row, int rank) {
  if (long rc = Enter("SetParetoRank", std::to_string(row) + "," + std::to_string(rank))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(rows, row)) return kBadIndex;
  rows[row].rank = rank;
  return kDone;
}
long CHeadlessScenarioTable::ShowParetoOnly(bool only) {
  if (long rc = Enter("ShowParetoOnly", only ? "1" : "0")) return rc;
  // No row is removed or renumbered. Only what IsShown answers changes, so row indices go on
  // counting hidden rows too.
  hideNonOptimal = only;
  return kDone;
}
long CHeadlessScenarioTable::SetTargetGoal(const varistad::VaristadGoalHeader& header) {
  if (long rc = Enter("SetTargetGoal", platform::ToUtf8(header.name.str()))) return rc;
  if (!hasGrid) return kNoGrid;
  // There is a single target column, and a second call replaces it. It is kept apart from
  // goalColumns, so rows need no extra goal value for it.
  hasTargetColumn = true;
  targetColumn = header;
  return kDone;
}
long CHeadlessScenarioTable::RemoveAllScenarios() {
  if (long rc = Enter("RemoveAllScenarios")) return rc;
  if (!hasGrid) return kNoGrid;
  // Rows go, columns stay, so new rows must still fit the same headers.
  rows.clear();
  selectedRows.clear();
  currentRow = -1;
  return kDone;
}
void CHeadlessScenarioTable::BeginUpdate() {
  // The method returns nothing, so a refusal shows only in a depth that does not change. Updates
  // nest: two calls of BeginUpdate need two of EndUpdate to come back to 0.
  if (Enter("BeginUpdate")) return;
  ++updateDepth;
}
void CHeadlessScenarioTable::EndUpdate() {
  if (Enter("EndUpdate")) return;
  // An EndUpdate without a matching BeginUpdate is ignored rather than taking the depth below
  // zero.
  if (updateDepth > 0) --updateDepth;
}
long CHeadlessScenarioTable::SetParameterValueText(int row, int column, const CZNQString& text) {
  if (long rc = Enter("SetParameterValueText", std::to_string(row) + "," + std::to_string(column))) return rc;
  if (!hasGrid) return kNoGrid;
  // The row is tested first because the second test reads it. The column is checked against the
  // texts this row really holds and not against the headers, since a row may be narrower than the
  // table.
  if (!InRange(rows, row) || !InRange(rows[row].data.parameterTexts, column)) return kBadIndex;
  // The text is changed in an array with its own storage, as writing into the old one could also
  // change the row the caller still holds.
  znq_shared_array<CZNQString> texts(rows[row].data.parameterTexts.begin(),
                                     rows[row].data.parameterTexts.end());
  texts[column] = text;
  rows[row].data.parameterTexts = texts;
  return kDone;
}
long CHeadlessScenarioTable::AddSummaryItem(const varistad::VaristadSummaryHeader& header) {
  if (long rc = Enter("AddSummaryItem", platform::ToUtf8(header.name.str()))) return rc;
  if (!hasGrid) return kNoGrid;
  summaryColumns.push_back(header);
  return kDone;
}
long CHeadlessScenarioTable::SetSummaryItem(int index, const varistad::VaristadSummaryHeader& header) {
  if (long rc = Enter("SetSummaryItem", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(summaryColumns, index)) return kBadIndex;
  summaryColumns[index] = header;
  return kDone;
}
long CHeadlessScenarioTable::RemoveSummaryItem(int index) {
  if (long rc = Enter("RemoveSummaryItem", std::to_string(index))) return rc;
  if (!hasGrid) return kNoGrid;
  if (!InRange(summaryColumns, index)) return kBadIndex;
  summaryColumns.erase(summaryColumns.begin() + index);
  for (auto& r : rows)
    if (InRange(r.data.summaryTexts, index)) {
      znq_shared_array<CZNQString> texts;
      for (int i = 0; i < static_cast<int>(r.data.summaryTexts.size()); ++i)
        if (i != index) texts.push_back(r.data.summaryTexts[i]);
      r.data.summaryTexts = texts;
    }
  return kDone;
}
long CHeadlessScenarioTable::GetSelectionKind(varistad::ScenarioSelectionKind& kind) {
  if (long rc = Enter("GetSelectionKind")) return rc;
  kind = static_cast<varistad::ScenarioSelectionKind>(selectionKind);
  return kDone;
}

// ---------------------------------------------------------------------------------------------
// Frame, parameter list, run-count selector

struct CHeadlessStudyView::RunsChanged {
  // The signal sits in a struct that the view owns through a unique_ptr, so only this source file
  // needs its definition.
  boost::signals2::signal<void()> signal;
};

CHeadlessStudyView::CHeadlessStudyView() : m_runsChanged(std::make_unique<RunsChanged>()) {
  // Every button starts enabled, the last one included, and the two toggles start unchecked. At
  // first just the input and scenarios tabs are shown; the others appear through EnableTab,
  // UpdateTabs or SetStudyType.
  for (int b = 0; b <= kLastVaristadButton; ++b) buttonEnabled[b] = true;
  buttonChecked[btnSystemLink] = false;
  buttonChecked[btnHideNonOptimal] = false;
  shownTabs = {tabInput, tabScenarios};
}

// Defined here because the unique_ptr needs the complete RunsChanged to delete it.
CHeadlessStudyView::~CHeadlessStudyView() = default;

long CHeadlessStudyView::EnableTab(int tab, bool enable) {
  if (long rc = journal.Enter("EnableTab", std::to_string(tab) + (enable ? ",1" : ",0"))) return rc;
  // Tab numbers run without a break from tabInput to tabPlots, so two comparisons are enough.
  // Hiding the active tab does not choose another one: activeTab keeps its value.
  if (tab < tabInput || tab > tabPlots) return kBadIndex;
  if (enable)
    shownTabs.insert(tab);
  else
    shownTabs.erase(tab);
  return kDone;
}
long CHeadlessStudyView::SetButtonState(VaristadButton button, int state) {
  if (long rc = journal.Enter("SetButtonState", std::to_string(button) + "," + std::to_string(state)))
    return rc;
  if (button < 0 || button > kLastVaristadButton) return kNoGrid;
  // Any nonzero state enables the button, so 1 and 2 have the same effect here. Whether a toggle
  // is checked is kept apart and is not touched.
  buttonEnabled[button] = state != 0;
  return kDone;
}
long CHeadlessStudyView::SetButtonChecked(VaristadButton button, bool checked) {
  if (long rc = journal.Enter("SetButtonChecked", std::to_string(button))) return rc;
  if (!IsToggleButton(button)) return kNoGrid;
  buttonChecked[button] = checked;
  return kDone;
}
long CHeadlessStudyView::IsButtonChecked(VaristadButton button, bool& checked) {
  if (long rc = journal.Enter("IsButtonChecked", std::to_string(button))) return rc;
  // A button that is not a toggle is refused before checked is written, so the caller's value
  // survives.
  if (!IsToggleButton(button)) return kNoGrid;
  checked = buttonChecked[button];
  return kDone;
}
long CHeadlessStudyView::SelectTab(int tab) {
  if (long rc = journal.Enter("SelectTab", std::to_string(tab))) return rc;
  if (tab < tabInput || tab > tabPlots) return kBadIndex;
  // The tab does not have to be among the shown ones to become active.
  activeTab = tab;
  return kDone;
}
long CHeadlessStudyView::ShowMessage(const wchar_t* text, const wchar_t* caption,
                                     ZNQMessageBoxOptions_e options, ZNQMessageBoxResults_e& result) {
  // Missing text or caption is turned away before the journal is reached: the call leaves no entry
  // and result is not set.
  if (!text || !caption) return kBadIndex;
  // The answer comes from the policy alone. The journal is called afterwards and its answer is
  // dropped, so a refusal queued for ShowMessage is used up without any effect.
  result = policy.Answer(text, options);
  messages.push_back({text, caption, options, result});
  journal.Enter("ShowMessage", std::to_string(options));
  return kDone;
}
// The callback runs before this returns and has to cope with a null host object. An empty function
// is accepted and does nothing.
long CHeadlessStudyView::RunWithHostObject(const std::function<void(void*)>& callback) {
  journal.Enter("RunWithHostObject");
  if (callback) callback(nullptr);  // no host container behind a windowless panel
  return kDone;
}
long CHeadlessStudyView::SetStudyType(VaristadMode mode) {
  if (long rc = journal.Enter("SetStudyType", std::to_string(mode))) return rc;
  if (!hasMainToolbar) return kNoGrid;
  studyType = mode;
  // The mode alone decides about the calibration and plots tabs. Each call sets both, overriding
  // what EnableTab did to them before, so a wish that differs from the mode has to be applied
  // after this call.
  if (mode == modeCalibration)
    shownTabs.insert(tabCalibration);
  else
    shownTabs.erase(tabCalibration);
  if (mode == modeWhatIf || mode == modeDesignOfExperiments || mode == modeVANTOR)
    shownTabs.insert(tabPlots);
  else
    shownTabs.erase(tabPlots);
  return kDone;
}
// The study type serves as a button number: it writes the same enabled flag as SetButtonState does
// for that number.
long CHeadlessStudyView::SetStudyTypeState(int studyType, int state) {
  if (long rc = journal.Enter("SetStudyTypeState", std::to_string(studyType))) return rc;
  if (studyType < 0 || studyType > kLastVaristadButton) return kNoGrid;
  buttonEnabled[studyType] = state != 0;
  return kDone;
}
long CHeadlessStudyView::ShowTargetValueDialog(const VaristadTargetValueCallbacks&, VaristadTargetValue&,
                                               int& outcome) {
  // The call itself succeeds and the cancel travels in outcome, where CTargetValueWizard::Run
  // takes anything but 0 as not finished and keeps the caller's target.
  journal.Enter("ShowTargetValueDialog");
  outcome = 3;  // nobody to finish the wizard: cancelled, the target unchanged
  return kDone;
}
long CHeadlessStudyView::SetProgress(double fraction, int total) {
  journal.Enter("SetProgress");
  progressFraction = fraction;
  progressTotal = total;
  // Both values are stored although the answer is not zero, so the usual test for success does not
  // apply to this call.
  return 1;
}
long CHeadlessStudyView::SetProgressText(const wchar_t* text) {
  journal.Enter("SetProgressText");
  progressText = text ? text : L"";
  return kDone;
}
long CHeadlessStudyView::SetStudyNames(const znq_shared_array<int>& modes,
                                       const znq_shared_array<CZNQString>& names, const CZNQString&,
                                       const CZNQString&, bool editable) {
  if (long rc = journal.Enter("SetStudyNames")) return rc;
  // At least one name is needed because the first becomes the current name. The two arrays are
  // stored as they come, without comparing their lengths.
  if (names.empty() || !hasMainToolbar) return kNoGrid;
  studyNameModes = modes;
  studyNames = names;
  studyName = names[0];
  studyNameReadOnly = !editable;
  return kDone;
}
long CHeadlessStudyView::GetStudyName(CZNQString& name, bool& differs) {
  if (long rc = journal.Enter("GetStudyName")) return rc;
  if (!hasMainToolbar) return kNoGrid;
  name = studyName;
  differs = studyNameDiffers;
  return kDone;
}
long CHeadlessStudyView::SetStudyNameReadOnly() {
  if (long rc = journal.Enter("SetStudyNameReadOnly")) return rc;
  if (!hasMainToolbar) return kNoGrid;
  studyNameReadOnly = true;
  return kDone;
}
long CHeadlessStudyView::UpdateTabs(bool withCriteria, bool withOutput) {
  journal.Enter("UpdateTabs", std::string(withCriteria ? "1" : "0") + (withOutput ? ",1" : ",0"));
  // The criteria tab depends on the output tab: asking for criteria without output hides both.
  if (withOutput) {
    shownTabs.insert(tabOutput);
    if (withCriteria)
      shownTabs.insert(tabCriteria);
    else
      shownTabs.erase(tabCriteria);
  } else {
    shownTabs.erase(tabOutput);
    shownTabs.erase(tabCriteria);
  }
  return kDone;
}

long CHeadlessStudyView::AddParameter(const VaristadParameterRow& row) {
  if (long rc = journal.Enter("AddParameter", platform::ToUtf8(row.name.str()))) return rc;
  parameters.push_back(row);
  return kDone;
}
long CHeadlessStudyView::SetParameter(int index, const VaristadParameterRow& row) {
  if (long rc = journal.Enter("SetParameter", std::to_string(index))) return rc;
  if (!InRange(parameters, index)) return kBadIndex;
  parameters[index] = row;
  return kDone;
}
long CHeadlessStudyView::GetSelectedParameters(znq_shared_array<int>& rows) {
  if (long rc = journal.Enter("GetSelectedParameters")) return rc;
  FillSelection(selectedParameters, rows);
  return kDone;
}
long CHeadlessStudyView::SelectParameters(const znq_shared_array<int>& rows) {
  if (long rc = journal.Enter("SelectParameters")) return rc;
  for (int i : rows)
    if (!InRange(parameters, i)) return kBadIndex;
  selectedParameters = std::set<int>(rows.begin(), rows.end());
  return kDone;
}
long CHeadlessStudyView::RemoveParameter(int index) {
  if (long rc = journal.Enter("RemoveParameter", std::to_string(index))) return rc;
  if (!InRange(parameters, index)) return kBadIndex;
  parameters.erase(parameters.begin() + index);
  // If row 1 of three was the only one selected, the set is now empty and the row that moved up to
  // 1 gets selected. After removing the last row nothing stands at that index, so nothing is
  // selected.
  DropIndex(selectedParameters, index);
  // The next row is selected, as a list does after a removal.
  if (selectedParameters.empty() && InRange(parameters, index)) selectedParameters.insert(index);
  return kDone;
}
long CHeadlessStudyView::RemoveAllParameters() {
  if (long rc = journal.Enter("RemoveAllParameters")) return rc;
  parameters.clear();
  selectedParameters.clear();
  return kDone;
}
long CHeadlessStudyView::EnableList(bool enable) {
  journal.Enter("EnableList");
  parameterListEnabled = enable;
  return kDone;
}

long CHeadlessStudyView::SetRunCount(int count) {
  journal.Enter("SetRunCount", std::to_string(count));
  // The selector always offers one run, also while the host cannot tell its limit.
  runCount = std::max(count, 1);
  // A choice above the new count is cut down to it: going from 8 runs to 4 turns a choice of 6
  // into 4. The value 1000, which SetMaxRuns accepts under allowAll, is left alone.
  if (maxRuns > runCount && maxRuns != 1000) maxRuns = runCount;
  return kDone;
}
long CHeadlessStudyView::GetMaxRuns(int& count) {
  if (long rc = journal.Enter("GetMaxRuns")) return rc;
  count = maxRuns;
  return kDone;
}
long CHeadlessStudyView::SetMaxRuns(int count) {
  if (long rc = journal.Enter("SetMaxRuns", std::to_string(count))) return rc;
  // With a run count of 4 the values 1 to 4 are accepted, and 1000 only while allowAll is on.
  // Anything else keeps the present choice.
  const bool offered = (count >= 1 && count <= runCount) || (count == 1000 && allowAll);
  if (!offered) return kBadIndex;
  maxRuns = count;
  return kDone;
}
// The slot hears only of choices made through ChooseMaxRuns. SetMaxRuns, SetRunCount and
// SetAllowAll change the value silently, so a slot may call them without setting itself off again.
boost::signals2::connection CHeadlessStudyView::ConnectChanged(const std::function<void()>& slot) {
  return m_runsChanged->signal.connect(slot);
}
long CHeadlessStudyView::ChooseMaxRuns(int count) {
  // Stands in for the user's pick: it goes through the same check and the same journal entry as
  // SetMaxRuns. Slots run only for an accepted value, before this returns, and already see the new
  // choice.
  const long rc = SetMaxRuns(count);
  if (rc == kDone) m_runsChanged->signal();
  return rc;
}
long CHeadlessStudyView::SetAllowAll(bool allow) {
  journal.Enter("SetAllowAll");
  allowAll = allow;
  // Once allowAll is off, 1000 would be refused by SetMaxRuns, so a choice of it falls back to the
  // full run count.
  if (!allow && maxRuns == 1000) maxRuns = runCount;
  return kDone;
}

void CHeadlessCalibrationPane::AddExperiments(const znq_shared_array<int>& indices,
                                              const znq_shared_array<CZNQString>& names,
                                              const znq_shared_array<CalibrationMeasurement>& records) {
  // The three arrays are read side by side and the shortest sets the end. An index refers to the
  // list as it stands at that step, with the rows inserted earlier in this call, so the order of
  // the entries matters.
  for (std::size_t i = 0; i < indices.size() && i < names.size() && i < records.size(); ++i) {
    const int index = indices[i];
    if (index < 0) continue;
    // With rows A and B, index 1 named B overwrites B, while index 1 named C gives A, C, B. Index
    // 2 appends, and index 5 is dropped because it would leave a gap.
    std::pair<CZNQString, CalibrationMeasurement> row{names[i], records[i]};
    // An index inside the rows replaces the row there only when it names the same experiment.
    if (index < static_cast<int>(experiments.size()) && experiments[index].first == names[i])
      experiments[index] = std::move(row);
    else if (index <= static_cast<int>(experiments.size()))
      experiments.insert(experiments.begin() + index, std::move(row));
  }
}

void CHeadlessCalibrationPane::RemoveExperiment(int index) {
  // An index outside the list is ignored without notice; the rows behind a removed one move up.
  if (index >= 0 && index < static_cast<int>(experiments.size())) experiments.erase(experiments.begin() + index);
}

void CHeadlessCalibrationPane::SetExperimentNames(int firstIndex, const znq_shared_array<CZNQString>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // A negative firstIndex turns into a huge number here, but the next line stops the loop before
    // it is used. Names past the end are dropped: with 3 rows and firstIndex 2, only the first
    // text is taken. The measurements stay as they are.
    const std::size_t at = static_cast<std::size_t>(firstIndex) + i;
    if (firstIndex < 0 || at >= experiments.size()) break;
    experiments[at].first = texts[i];
  }
}
