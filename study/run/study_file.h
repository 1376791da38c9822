// Saving a whole study into its node of the settings tree and loading it back, in the order
// the study's key tree fixes, with the scenarios read against the loaded table columns.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "study/model/study_tree.h"
#include "study/run/computer_pool.h"
#include "study/run/scenario_table.h"

/// What one save of a study writes.
struct StudyContent {
  int studyMode = 0;
  int maxSolvers = 1;
  std::vector<boost::shared_ptr<CParameter>> studyParameters;
  std::vector<boost::shared_ptr<CGoal>> studyGoals;
  boost::shared_ptr<CGoal> criteria;  // the study definition's target goal
  const CScenarioTable* table = nullptr;
  const CComputerPull* pool = nullptr;
  std::optional<StudyOptions> options;
  std::wstring folderName;
  std::wstring originalConfigurationName;
  /// Writes what the caller keeps beside the study into the root, through the same saver, so
  /// entities it saves land in the study's lists; called before the tree is written.
  std::function<void(CStudySaver&, CZNQProjectSettings& root)> saveExtras;
};

/// Writes the study into root. False when any entity, scenario included, could not be saved:
/// the caller must not report the study as saved then (failures says what failed).
bool SaveStudy(const StudyContent& study, CZNQProjectSettings& root, std::vector<std::wstring>& failures);

/// Reads the study tree and its scenarios (against the loaded table columns, the scenario
/// projects resolved below hostFolder). False only without a "Globals" section.
bool LoadStudy(CStudyLoader& loader, const CZNQProjectSettings& root, const std::wstring& hostFolder,
               LoadedStudy& out, std::vector<ScenarioPtr>& scenarios);
