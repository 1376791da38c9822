#include "study/run/study_file.h"

#include <algorithm>
#include <set>

#include "study/model/goal.h"
#include "study/model/parameter.h"
#include "study/rsm/rsm_store.h"

namespace {

// The save writes a table column once per identity (the saver's own comparison), while every
// row keeps a value per column: a second column of one identity would come back with rows one
// value too long, and the next load would refuse them all. Such a column is left out here, with
// a note naming its entry, and the columns kept are returned by their table positions.
template <class Entity, class Less>
std::vector<std::size_t> DropRepeatedColumns(std::vector<boost::shared_ptr<Entity>>& columns,
                                             const std::vector<boost::shared_ptr<Entity>>& whole,
                                             const wchar_t* list, Less less,
                                             std::vector<LeftOutEntry>& leftOut) {
  std::set<boost::shared_ptr<Entity>, Less> seen(less);
  std::vector<boost::shared_ptr<Entity>> kept;
  std::vector<std::size_t> dropped;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i] || seen.insert(columns[i]).second) {
      kept.push_back(columns[i]);
      continue;
    }
    dropped.push_back(i);
    const auto at = std::find(whole.begin(), whole.end(), columns[i]);
    leftOut.push_back({list, static_cast<int>(at - whole.begin()), {}, false});
  }
  if (!dropped.empty()) columns = std::move(kept);
  return dropped;
}

// Removes the values of left-out columns (table positions, ascending) from a row's list, when
// the row has one value per column it was saved with; any other row is left as it is for the
// scenario reader to judge.
void DropRowValues(CZNQProjectSettings& row, const wchar_t* key, const std::vector<std::size_t>& dropped,
                   std::size_t columnsSaved) {
  if (dropped.empty()) return;
  const auto list = row.m_children.find(key);
  if (list == row.m_children.end() || list->second.size() != columnsSaved) return;
  for (auto i = dropped.rbegin(); i != dropped.rend(); ++i)
    list->second.erase(list->second.begin() + static_cast<std::ptrdiff_t>(*i));
}

}  // namespace

bool SaveStudy(const StudyContent& study, CZNQProjectSettings& root, std::vector<std::wstring>& failures) {
  CStudySaver saver;
  saver.SetStudyMode(study.studyMode);
  saver.SetMaxSolvers(study.maxSolvers);
  CStudyTreeWriter writer(saver);
  std::vector<std::wstring> entityFailures;
  for (const auto& p : study.studyParameters)
    if (!saver.SaveStudyParameter(p))
      entityFailures.push_back(L"parameter " + (p ? p->GetNameWithUnits().str() : L"?"));
  for (const auto& g : study.studyGoals)
    if (!saver.SaveStudyGoal(g)) entityFailures.push_back(L"goal " + (g ? g->GetName().str() : L"?"));
  if (study.table) {
    const CScenarioTable& table = *study.table;
    for (int i = 0; i < table.GetParameterCount(); ++i)
      if (!saver.SaveTableParameter(table.GetParameter(i)))
        entityFailures.push_back(L"table parameter " + std::to_wstring(i + 1));
    for (int i = 0; i < table.GetGoalCount(); ++i)
      if (!saver.SaveTableGoal(table.GetGoal(i)))
        entityFailures.push_back(L"table goal " + std::to_wstring(i + 1));
    for (int i = 0; i < table.GetScenarioCount(); ++i) {
      CZNQProjectSettings node;
      const bool saved = table.GetScenario(i)->Save(saver, node);
      writer.SaveScenario(std::move(node), saved, std::to_wstring(i + 1));
    }
    for (int i = 0; i < table.GetSummaryCount(); ++i) writer.SaveSummaryItem(table.GetSummaryItem(i));
    writer.SaveScenarioCriteria(table.GetTargetGoal());
    CZNQProjectSettings rsm;
    table.GetRsmParameters().Save(saver, rsm);
    writer.SaveRsm(rsm);
    CZNQProjectSettings surface;
    fmu::proj::SaveEnthalpyRsms(table.GetResponseSurface(), surface);
    writer.SaveResponseSurface(surface);
  }
  znq_shared_array<VaristadComputer> computers;
  if (study.pool) study.pool->GetComputers(computers);
  writer.SaveComputers(computers);
  if (study.options && (study.studyMode == 1 || study.studyMode == 2 || study.studyMode == 6))
    writer.SaveStudyOptions(*study.options);
  saver.m_originalConfigurationName = study.originalConfigurationName;
  saver.m_folderName = study.folderName;
  if (study.criteria) writer.SaveCriteria(study.criteria);
  if (study.saveExtras) study.saveExtras(saver, root);
  const bool written = writer.Save(root);
  failures = entityFailures;
  failures.insert(failures.end(), writer.Failures().begin(), writer.Failures().end());
  return written && entityFailures.empty();
}

bool LoadStudy(CStudyLoader& loader, const CZNQProjectSettings& root, const std::wstring& hostFolder,
               LoadedStudy& out, std::vector<ScenarioPtr>& scenarios) {
  if (!LoadStudyTree(loader, root, out)) return false;
  const std::size_t parametersSaved = out.tableParameters.size();
  const std::size_t goalsSaved = out.tableGoals.size();
  const auto droppedParameters = DropRepeatedColumns(
      out.tableParameters, out.parameters, L"Parameter",
      [](const boost::shared_ptr<CParameter>& a, const boost::shared_ptr<CParameter>& b) { return *a < *b; },
      out.leftOut);
  const auto droppedGoals =
      DropRepeatedColumns(out.tableGoals, out.goals, L"Goal", &CGoal::LessById, out.leftOut);
  if (out.rsm) {
    // Scenario values are made from the study's response-surface parameters.
    const auto rsm = rsm::LoadRsmParameters(loader, *out.rsm);
    loader.SetRsmParameters(rsm->parameters);
    out.rsmParameters = rsm->parameters;
  }
  ScenarioColumns columns;
  columns.parameters = out.tableParameters;
  columns.goals = out.tableGoals;
  columns.summaryItems = out.summaryItems;
  // An empty criteria node loads as no goal, which is what the table's target then is.
  columns.targetGoal = out.scenarioCriteria;
  columns.hostFolder = hostFolder;
  columns.studyFolderName = out.folderName;
  const std::size_t rows = out.scenarioNodes ? out.scenarioNodes->size() : 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const CZNQProjectSettings& saved = (*out.scenarioNodes)[i];
    ScenarioPtr scenario;
    ClearSettingsMiss();
    if (droppedParameters.empty() && droppedGoals.empty()) {
      scenario = LoadScenarios(loader, saved, columns);
    } else {
      CZNQProjectSettings row = saved;
      DropRowValues(row, L"Parameter", droppedParameters, parametersSaved);
      DropRowValues(row, L"Goal", droppedGoals, goalsSaved);
      scenario = LoadScenarios(loader, row, columns);
    }
    if (scenario)
      scenarios.push_back(scenario);
    else
      out.leftOut.push_back(LeftOutWithMiss(L"Scenario", i));
  }
  return true;
}
