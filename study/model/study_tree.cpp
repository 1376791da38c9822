/*
 * Writes a study into a tree of settings nodes and reads such a tree back. The writer gathers
 * scenarios, summaries and criteria in its own members and puts computers, options and
 * response-surface data straight into the saver's globals. Save then copies those globals, takes
 * the saver's entity lists and hangs everything under the root, so the other calls have to come
 * before it. Loading looks up the same keys, hands groups, features and parameters to the loader
 * as it goes and fills a LoadedStudy. A list entry that cannot be read does not stop the load but
 * is noted in leftOut.
 */
#include "study/model/study_tree.h"

#include <sstream>

#include "fileio/project_settings.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/parameter.h"

void CStudyTreeWriter::SaveScenario(CZNQProjectSettings node, bool saved, const std::wstring& what) {
  m_scenarios.push_back(std::move(node));
  if (!saved) m_failures.push_back(L"scenario " + what);
}

// A null item still adds an empty node and counts as no failure, so the stored positions match the
// order of the calls. An item whose save fails also keeps its node.
void CStudyTreeWriter::SaveSummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) {
  CZNQProjectSettings node;
  if (item && !item->Save(m_saver, node)) m_failures.push_back(L"summary item " + item->GetName().str());
  m_summaries.push_back(node);
}

// With a null goal m_criteria stays an empty node, which Save writes all the same.
void CStudyTreeWriter::SaveCriteria(const boost::shared_ptr<CGoal>& goal) {
  if (goal && !goal->Save(m_saver, m_criteria)) m_failures.push_back(L"criteria " + goal->GetName().str());
}

void CStudyTreeWriter::SaveScenarioCriteria(const boost::shared_ptr<CGoal>& goal) {
  if (goal && !goal->Save(m_saver, m_scenarioCriteria))
    m_failures.push_back(L"scenario criteria " + goal->GetName().str());
}

// There is no saved flag here: a repeated call writes slot 0 again, while SaveResponseSurface
// keeps the node of its first call.
void CStudyTreeWriter::SaveRsm(const CZNQProjectSettings& node) {
  m_saver.GetGlobals().SetChildAt(L"Rsm", node, 0);
}

void CStudyTreeWriter::SaveResponseSurface(const CZNQProjectSettings& node) {
  if (m_surfaceSaved) return;
  m_saver.GetGlobals().SetChildAt(L"ResponseSurface", node, 0);
  m_surfaceSaved = true;
}

// Only the first call counts, and an empty list uses it up too. The blocked state is not stored;
// ReadComputers sets it to false.
void CStudyTreeWriter::SaveComputers(const znq_shared_array<VaristadComputer>& computers) {
  if (m_computersSaved) return;
  std::vector<CZNQProjectSettings> nodes;
  for (std::size_t i = 0; i < computers.size(); ++i) {
    const auto& c = computers[i];
    CZNQProjectSettings node;
    node.SetStringValue(L"Name", ToStoredComputerName(c.name));
    node.SetInt(L"CPUs", c.cores);
    node.SetInt(L"Memory", c.memory);
    node.SetInt(L"Port", c.port);
    node.SetInt(L"CPUsLimit", c.cpuLimit);
    node.SetInt(L"RunMode", c.runMode);
    nodes.push_back(std::move(node));
  }
  m_saver.GetGlobals().SetChildList(L"Computer", nodes);
  m_computersSaved = true;
}

// The run options go into the same node as the other options, which is where ReadStudyOptions
// looks for them.
void CStudyTreeWriter::SaveStudyOptions(const StudyOptions& options) {
  if (m_optionsSaved) return;
  CZNQProjectSettings node;
  node.SetInt(L"MaxIterations", options.MaxIterations);
  node.SetBoolValue(L"SaveOnlyFinalProject", options.SaveOnlyFinalProject);
  node.SetInt(L"OptimizationMethod", options.OptimizationMethod);
  node.SetInt(L"ParetoCount", options.ParetoCount);
  CStudySaver::SaveRunOptions(node, options.RunOptions);
  m_saver.GetGlobals().SetChildAt(L"StudyOptions", node, 0);
  m_optionsSaved = true;
}

void CStudyTreeWriter::SaveObjectiveAndConstraints(const CZNQProjectSettings& node) {
  if (m_objectiveSaved) return;
  m_saver.GetGlobals().SetChildAt(L"ObjectiveAndConstraints", node, 0);
  m_objectiveSaved = true;
}

void CStudyTreeWriter::SaveCalibration(const CZNQProjectSettings& node) {
  m_saver.GetGlobals().SetChildAt(L"Calibration", node, 0);
}

bool CStudyTreeWriter::Save(CZNQProjectSettings& root) {
  // This is a copy, so a section put into the saver's globals after this point does not reach
  // root.
  CZNQProjectSettings globals = m_saver.GetGlobals();
  std::wostringstream mode;
  mode << m_saver.GetStudyMode();
  globals.SetStringValue(L"StudyMode", mode.str());
  globals.SetInt(L"MaxSolvers", m_saver.GetMaxSolvers());
  root.SetChildAt(L"Globals", globals, 0);

  // The saver's lists are moved into the tree, not copied (one commit per writer, as below).
  std::vector<int> parameterPositions[3], goalPositions[2];
  // These positions are indexes into the lists taken below, and are fetched while the saver still
  // holds those lists.
  for (int context = 0; context < 3; ++context) parameterPositions[context] = m_saver.GetParameterPositions(context);
  for (int context = 0; context < 2; ++context) goalPositions[context] = m_saver.GetGoalPositions(context);
  CStudySaver::Lists lists = m_saver.TakeLists();
  CZNQProjectSettings parameters;
  parameters.SetChildList(L"Group", std::move(lists.groups));
  parameters.SetChildList(L"Feature", std::move(lists.features));
  std::vector<CZNQProjectSettings>& parameterNodes = lists.parameters;
  // The context is stamped on the nodes before they are moved into the tree. Contexts run upwards,
  // so a parameter listed under both 0 and 2 ends with 2. Positions outside the list are skipped.
  for (int context = 0; context < 3; ++context)
    for (int position : parameterPositions[context])
      if (position >= 0 && static_cast<std::size_t>(position) < parameterNodes.size())
        parameterNodes[position].SetInt(L"Context", context);
  parameters.SetChildList(L"Parameter", std::move(parameterNodes));
  root.SetChildAt(L"Parameters", std::move(parameters), 0);

  CZNQProjectSettings goals;
  std::vector<CZNQProjectSettings>& goalNodes = lists.goals;
  // Goals know only contexts 0 and 1. A goal in neither position list gets no Context here, and
  // the load then files it in the whole list alone.
  for (int context = 0; context < 2; ++context)
    for (int position : goalPositions[context])
      if (position >= 0 && static_cast<std::size_t>(position) < goalNodes.size())
        goalNodes[position].SetInt(L"Context", context);
  goals.SetChildList(L"Goal", std::move(goalNodes));
  root.SetChildAt(L"Goals", std::move(goals), 0);

  // The collected rows are moved, not copied: a study of many rows would otherwise be copied
  // twice more on its way into the tree.
  root.m_children[CZNQString(L"ResultSummary")] = std::move(m_summaries);
  CZNQProjectSettings scenarios;
  scenarios.m_children[CZNQString(L"Scenario")] = std::move(m_scenarios);
  // The one-element list is made first and then assigned to, because building it from an
  // initializer list would copy the node with all its rows.
  root.m_children[CZNQString(L"Scenarios")] = std::vector<CZNQProjectSettings>(1);
  root.m_children[CZNQString(L"Scenarios")][0] = std::move(scenarios);
  // A moved-from vector has no guaranteed content, so both are emptied explicitly. The failures
  // and the criteria nodes are kept.
  m_summaries.clear();
  m_scenarios.clear();
  if (!m_saver.m_originalConfigurationName.empty())
    root.SetStringValue(L"OriginalConfigurationName", m_saver.m_originalConfigurationName);
  if (!m_saver.m_folderName.empty()) root.SetStringValue(L"FolderName", m_saver.m_folderName);
  root.SetChildAt(L"Criteria", m_criteria, 0);
  root.SetChildAt(L"ScenarioCriteria", m_scenarioCriteria, 0);
  // The tree is complete by now even when this is false; the result only tells whether each entity
  // saved itself.
  return m_failures.empty();
}


// Call this straight after the failed read, since a later lookup may replace the recorded miss.
LeftOutEntry LeftOutWithMiss(const wchar_t* list, std::size_t position) {
  const SettingsMiss& miss = LastSettingsMiss();
  return {list, static_cast<int>(position), miss.key, miss.unreadable};
}

void ClearSettingsMiss() { LastSettingsMiss() = {}; }

namespace {

// Computers that fail are dropped without a placeholder. If the middle one of three is bad,
// out.computers holds two entries and leftOut names position 1, which counts in the stored list.
void ReadComputers(CStudyLoader& loader, const CZNQProjectSettings& globals, LoadedStudy& out) {
  std::vector<CZNQProjectSettings> nodes;
  if (!loader.Check(globals.GetChildren(L"Computer", nodes))) return;
  loader.CheckValid(!nodes.empty());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    ClearSettingsMiss();
    VaristadComputer c;
    std::wstring name;
    // Each step runs only while ok holds, so reading stops at the first bad key and no later
    // lookup can hide which one it was.
    bool ok = loader.Check(node.GetString(L"Name", name));
    if (ok) c.name = ToDisplayComputerName(name);
    ok = ok && loader.Check(node.GetInt(L"CPUs", c.cores)) && loader.CheckValid(c.cores > 0);
    ok = ok && loader.Check(node.GetInt(L"Memory", c.memory)) && loader.CheckValid(c.memory > 0);
    ok = ok && loader.Check(node.GetInt(L"Port", c.port)) && loader.CheckValid(c.port > 0);
    // The limit is checked against the cores read above: with 4 cores, 1 to 4 pass, while 0 and 5
    // leave the computer out.
    ok = ok && loader.Check(node.GetInt(L"CPUsLimit", c.cpuLimit)) &&
         loader.CheckValid(c.cpuLimit >= 1 && c.cpuLimit <= c.cores);
    if (!ok) {
      out.leftOut.push_back(LeftOutWithMiss(L"Computer", i));
      continue;
    }
    // A bad run mode does not cost the computer its place; it falls back to 0.
    if (!loader.Check(node.GetInt(L"RunMode", c.runMode)) ||
        !loader.CheckValid(c.runMode >= 0 && c.runMode <= 99))
      c.runMode = 0;
    c.blocked = false;
    out.computers.push_back(c);
  }
}

// Only the node itself and a positive MaxIterations are required. On false the options may be
// partly filled, and the caller then does not hand them to the loader.
bool ReadStudyOptions(CStudyLoader& loader, const CZNQProjectSettings& globals, StudyOptions& options) {
  CZNQProjectSettings node;
  if (!loader.Check(globals.GetChild(L"StudyOptions", node, 0))) return false;
  loader.LoadRunOptions(node, options.RunOptions);
  if (!loader.Check(node.GetInt(L"MaxIterations", options.MaxIterations)) ||
      !loader.CheckValid(options.MaxIterations > 0))
    return false;
  // From here on a value that cannot be read gets a default instead of failing the options.
  if (!loader.Check(node.GetBool(L"SaveOnlyFinalProject", options.SaveOnlyFinalProject)))
    options.SaveOnlyFinalProject = false;
  if (!loader.Check(node.GetInt(L"OptimizationMethod", options.OptimizationMethod)))
    options.OptimizationMethod = 0;
  if (!loader.Check(node.GetInt(L"ParetoCount", options.ParetoCount))) options.ParetoCount = 16;
  return true;
}

}  // namespace

bool LoadStudyTree(CStudyLoader& loader, const CZNQProjectSettings& root, LoadedStudy& out) {
  CZNQProjectSettings globals;
  if (!loader.Check(root.GetChild(L"Globals", globals, 0))) return false;
  // The globals and the mode reach the loader before any entity is read, because the entity
  // readers are given only the loader and their own node.
  loader.SetGlobals(globals);
  root.GetString(L"FolderName", out.folderName);
  int mode = 0;
  // A mode outside 0 to 6 becomes 0, so 7 loads as 0.
  if (loader.Check(globals.GetInt(L"StudyMode", mode))) out.studyMode = (mode >= 0 && mode <= 6) ? mode : 0;
  loader.SetStudyMode(out.studyMode);
  int maxSolvers = 0;
  // With a missing value or one below 1, out.maxSolvers stays unset, so the caller can tell this
  // from a stored number.
  if (globals.GetInt(L"MaxSolvers", maxSolvers) && loader.CheckValid(maxSolvers >= 1))
    out.maxSolvers = maxSolvers;
  CZNQProjectSettings section;
  // The section variable is reused for several keys, so it may only be copied out when its own
  // lookup succeeded.
  if (loader.Check(globals.GetChild(L"ResponseSurface", section, 0))) out.responseSurface = section;
  if (loader.Check(globals.GetChild(L"Rsm", section, 0))) out.rsm = section;
  ReadComputers(loader, globals, out);
  if (out.studyMode == 1 || out.studyMode == 2 || out.studyMode == 6) {
    StudyOptions options;
    if (ReadStudyOptions(loader, globals, options)) loader.SetStudyOptions(options);
  }

  CZNQProjectSettings parameters;
  if (root.GetChild(L"Parameters", parameters, 0)) {
    std::vector<CZNQProjectSettings> nodes;
    // Groups come first, then features, then parameters, so each reader finds the earlier lists
    // already in the loader.
    parameters.GetChildren(L"Group", nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      ClearSettingsMiss();
      auto group = LoadGroup(loader, nodes[i]);
      if (!group) out.leftOut.push_back(LeftOutWithMiss(L"Group", i));
      loader.AddGroup(group);  // a placeholder keeps the later positions
    }
    // Emptied so that no Group node can be read as a feature when the Feature list is missing.
    nodes.clear();
    parameters.GetChildren(L"Feature", nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      ClearSettingsMiss();
      auto feature = LoadFeature(loader, nodes[i]);
      if (!feature) out.leftOut.push_back(LeftOutWithMiss(L"Feature", i));
      loader.AddFeature(feature);
    }
    nodes.clear();
    parameters.GetChildren(L"Parameter", nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      ClearSettingsMiss();
      auto parameter = LoadStudyParameter(loader, nodes[i]);
      // Added before the null test, so that the loader's list and out.parameters both keep the
      // position of a failed entry.
      loader.AddParameter(parameter);
      out.parameters.push_back(parameter);
      if (!parameter) {
        out.leftOut.push_back(LeftOutWithMiss(L"Parameter", i));
        continue;
      }
      // Context 2 means the whole list only: such a parameter goes into neither studyParameters
      // nor tableParameters. A missing context is treated the same way.
      int context = 2;
      if (!loader.Check(nodes[i].GetInt(L"Context", context))) context = 2;
      if (context == 0) out.studyParameters.push_back(parameter);
      if (context == 1) out.tableParameters.push_back(parameter);
    }
  }
  CZNQProjectSettings goals;
  if (root.GetChild(L"Goals", goals, 0)) {
    std::vector<CZNQProjectSettings> nodes;
    goals.GetChildren(L"Goal", nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      ClearSettingsMiss();
      auto goal = LoadGoal(loader, nodes[i]);
      out.goals.push_back(goal);
      if (!goal) {
        out.leftOut.push_back(LeftOutWithMiss(L"Goal", i));
        continue;
      }
      int context = -1;
      if (!loader.Check(nodes[i].GetInt(L"Context", context))) continue;
      if (context == 0) out.studyGoals.push_back(goal);
      if (context == 1) out.tableGoals.push_back(goal);
    }
  }
  std::vector<CZNQProjectSettings> summaries;
  root.GetChildren(L"ResultSummary", summaries);
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    out.summaryItems.push_back(LoadResultSummaryItem(summaries[i]));
    // No miss is cleared or read for summary items, so the entry carries the position with an
    // empty key.
    if (!out.summaryItems.back()) out.leftOut.push_back({L"ResultSummary", static_cast<int>(i), {}, false});
  }
  CZNQProjectSettings criteria;
  // The lookup result is not tested: without the section LoadGoal gets an empty node. A null
  // result is not added to leftOut.
  root.GetChild(L"Criteria", criteria, 0);
  out.criteria = LoadGoal(loader, criteria);
  CZNQProjectSettings scenarioCriteria;
  root.GetChild(L"ScenarioCriteria", scenarioCriteria, 0);
  out.scenarioCriteria = LoadGoal(loader, scenarioCriteria);
  // The rows are read in place: a study of many rows is not copied on its way in.
  const auto rows = root.m_children.find(CZNQString(L"Scenarios"));
  // front() needs a non-empty list, hence the second test. The pointer set below leads into root
  // itself.
  if (rows != root.m_children.end() && !rows->second.empty()) {
    const auto& section = rows->second.front().m_children;
    if (const auto list = section.find(CZNQString(L"Scenario")); list != section.end())
      out.scenarioNodes = &list->second;
  }
  root.GetString(L"OriginalConfigurationName", out.originalConfigurationName);
  if (globals.GetChild(L"ObjectiveAndConstraints", section, 0)) out.objectiveAndConstraints = section;
  CZNQProjectSettings calibration;
  if (globals.GetChild(L"Calibration", calibration, 0)) loader.SetCalibrationSettings(calibration);
  return true;
}
