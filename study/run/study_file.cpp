#include "study/run/study_file.h"

#include "study/rsm/rsm_store.h"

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
  const bool written = writer.Save(root);
  failures = entityFailures;
  failures.insert(failures.end(), writer.Failures().begin(), writer.Failures().end());
  return written && entityFailures.empty();
}

bool LoadStudy(CStudyLoader& loader, const CZNQProjectSettings& root, const std::wstring& hostFolder,
               LoadedStudy& out, std::vector<ScenarioPtr>& scenarios) {
  if (!LoadStudyTree(loader, root, out)) return false;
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
    auto scenario = LoadScenarios(loader, (*out.scenarioNodes)[i], columns);
    if (scenario)
      scenarios.push_back(scenario);
    else
      out.leftOut.push_back({L"Scenario", static_cast<int>(i)});
  }
  return true;
}
