// The key tree of a saved study: the sections written after the entities have saved
// themselves (scenarios, summary items, criteria, computers, options) with the commit into the
// study's node, and the lenient load of the whole tree. Entries that cannot be read keep their
// position as empty placeholders, so references by position still find the right entity.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "fileio/project_settings.h"
#include "study/model/study_context.h"

class CFeature;
class CGoal;
class CGroup;
class CParameter;
class CResultSummaryItem;

/// A computer as the study panel lists it and the study stores it.
struct VaristadComputer {
  CZNQString name;
  int port = 0;
  int cores = 0;
  int cpuLimit = 0;
  int memory = 0;
  bool blocked = false;
  int runMode = 0;
};

/// Collects the study's sections during one save and commits them with the saver's lists.
class CStudyTreeWriter {
 public:
  explicit CStudyTreeWriter(CStudySaver& saver) : m_saver(saver) {}

  /// Appends a scenario node that its own save filled; saved false records a failure that
  /// makes Save() fail (the node is kept, so the rest of the study is still written).
  void SaveScenario(CZNQProjectSettings node, bool saved, const std::wstring& what);
  void SaveSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item);
  void SaveCriteria(const boost::shared_ptr<CGoal>& goal);
  void SaveScenarioCriteria(const boost::shared_ptr<CGoal>& goal);
  void SaveRsm(const CZNQProjectSettings& node);
  void SaveResponseSurface(const CZNQProjectSettings& node);
  void SaveComputers(const znq_shared_array<VaristadComputer>& computers);
  void SaveStudyOptions(const StudyOptions& options);
  void SaveObjectiveAndConstraints(const CZNQProjectSettings& node);
  void SaveCalibration(const CZNQProjectSettings& node);
  /// Writes everything into root, moving the collected scenario and summary nodes there (one
  /// commit per writer); false when some entity could not be saved (see Failures).
  bool Save(CZNQProjectSettings& root);
  /// What could not be saved, one text each.
  const std::vector<std::wstring>& Failures() const { return m_failures; }

 private:
  CStudySaver& m_saver;
  std::vector<CZNQProjectSettings> m_scenarios;
  std::vector<CZNQProjectSettings> m_summaries;
  CZNQProjectSettings m_criteria, m_scenarioCriteria;
  bool m_surfaceSaved = false, m_computersSaved = false, m_optionsSaved = false, m_objectiveSaved = false;
  std::vector<std::wstring> m_failures;
};

/// An entry of a list that could not be read: the list's key and its position.
struct LeftOutEntry {
  std::wstring list;
  int position = 0;
  /// The last key its reader looked for and did not find (or could not read), when known.
  std::wstring key;
  bool keyUnreadable = false;
};

/// A left-out entry of `list` at `position`, with the key its reader missed last (the reader
/// clears the miss before it reads the entry).
LeftOutEntry LeftOutWithMiss(const wchar_t* list, std::size_t position);
/// Clears the thread's last missed key, before an entry is read.
void ClearSettingsMiss();

/// What a study load gives the study controller.
struct LoadedStudy {
  int studyMode = 0;
  std::optional<int> maxSolvers;
  std::wstring folderName;
  std::wstring originalConfigurationName;
  std::vector<VaristadComputer> computers;
  std::vector<boost::shared_ptr<CParameter>> parameters;  // the whole list, placeholders kept
  std::vector<boost::shared_ptr<CParameter>> studyParameters, tableParameters;
  std::vector<boost::shared_ptr<CGoal>> goals;  // the whole list, placeholders kept
  std::vector<boost::shared_ptr<CGoal>> studyGoals, tableGoals;
  boost::shared_ptr<CGoal> criteria, scenarioCriteria;
  std::vector<boost::shared_ptr<CResultSummaryItem>> summaryItems;  // placeholders kept
  std::optional<CZNQProjectSettings> responseSurface, rsm, objectiveAndConstraints;
  /// The tree's scenario nodes, read by the scenario reader afterwards; they are not copied, so
  /// this is valid only while the root that was loaded lives (null without a "Scenarios" list).
  const std::vector<CZNQProjectSettings>* scenarioNodes = nullptr;
  /// The response-surface parameter list read from Globals/"Rsm" (by the study's load).
  std::vector<boost::shared_ptr<rsm::CRsmParameter>> rsmParameters;
  /// Every entry left out, so the controller can tell the user.
  std::vector<LeftOutEntry> leftOut;
};

/// Reads the tree; false only without a "Globals" section. Lists keep an empty placeholder
/// for each entry that fails, and every one is reported in leftOut.
bool LoadStudyTree(CStudyLoader& loader, const CZNQProjectSettings& root, LoadedStudy& out);
