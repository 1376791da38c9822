// The two context objects of a study's save and load: CStudySaver writes every entity once
// and refers to it by its position in a list, and keeps the units state and the Globals
// section; CStudyLoader funnels every read, resolves positions and hands out the units
// converter, the material database and the host project. Also the study's run options
// and the three name forms of a computer.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "fileio/project_settings.h"
#include "study/model/number.h"

class CFeature;
class CGoal;
class CGroup;
class CMaterialGroup;
class CNumber;
class CParameter;
struct CParameterDefinition;
class IZNQGUIProject;
namespace rsm {
class CRsmParameter;
}

/// How a scenario is solved.
struct StudyRunOptions {
  bool Recalculate = false;
  bool TakePreviousResults = false;
  bool SaveProject = false;
  bool CloseMonitor = false;
  bool UseComputer = false;
  CZNQString Computer;  // display form in memory
  boost::optional<int> CPULimit;
};

/// Options of the optimisation study modes.
struct StudyOptions {
  StudyRunOptions RunOptions;
  int MaxIterations = 0;
  int OptimizationMethod = 0;
  int ParetoCount = 0;
  bool SaveOnlyFinalProject = false;
};

/// Writes entities once per context into the lists of one study save.
class CStudySaver {
 public:
  CStudySaver();
  ~CStudySaver();
  CStudySaver(const CStudySaver&) = delete;
  CStudySaver& operator=(const CStudySaver&) = delete;

  // Save-once: an entity met before gives its earlier position; a new one is saved into a new
  // node, then appended (so what its own save reaches is appended first). False for an empty
  // pointer or when the entity's own save fails (nothing recorded then).
  bool SaveGroup(const boost::shared_ptr<CGroup>& group, int& index);
  bool SaveFeature(const boost::shared_ptr<CFeature>& feature, int& index);
  bool SaveStudyParameter(const boost::shared_ptr<CParameter>& parameter);
  bool SaveStudyParameter(const boost::shared_ptr<CParameter>& parameter, int& index);
  bool SaveTableParameter(const boost::shared_ptr<CParameter>& parameter);
  bool SaveTableParameter(const boost::shared_ptr<CParameter>& parameter, int& index);
  bool SaveReferencedParameter(const boost::shared_ptr<CParameter>& parameter, int& index);
  bool SaveStudyGoal(const boost::shared_ptr<CGoal>& goal);
  bool SaveTableGoal(const boost::shared_ptr<CGoal>& goal);

  /// Stores the converter's state as base64 in Globals/"Units", once per save; a converter
  /// that cannot give its state leaves the key absent and the next number tries again.
  void SaveUnits(const UnitsConverterPtr& converter);
  /// Writes the eight run-option keys (the computer in stored form).
  static void SaveRunOptions(CZNQProjectSettings& node, const StudyRunOptions& options);

  /// The lists written so far, in position order.
  const std::vector<CZNQProjectSettings>& GetGroupNodes() const { return m_groupNodes; }
  const std::vector<CZNQProjectSettings>& GetFeatureNodes() const { return m_featureNodes; }
  const std::vector<CZNQProjectSettings>& GetParameterNodes() const { return m_parameterNodes; }
  const std::vector<CZNQProjectSettings>& GetGoalNodes() const { return m_goalNodes; }
  /// The four lists, handed over to the tree being written without a copy. The saver starts
  /// over then: an entity saved afterwards is saved anew, into new lists.
  struct Lists {
    std::vector<CZNQProjectSettings> groups, features, parameters, goals;
  };
  Lists TakeLists();
  /// Positions of the parameters saved in a context (0 study, 1 table, 2 referenced), in map
  /// order; likewise goals (0 study, 1 table).
  std::vector<int> GetParameterPositions(int context) const;
  std::vector<int> GetGoalPositions(int context) const;
  /// The Globals section being built.
  CZNQProjectSettings& GetGlobals() { return m_globals; }
  const CZNQProjectSettings& GetGlobals() const { return m_globals; }

  int GetStudyMode() const { return m_studyMode; }
  void SetStudyMode(int mode) { m_studyMode = mode; }
  int GetMaxSolvers() const { return m_maxSolvers; }
  void SetMaxSolvers(int count) { m_maxSolvers = count; }
  CZNQString m_originalConfigurationName;
  CZNQString m_folderName;

 private:
  struct GroupLess {
    bool operator()(const boost::shared_ptr<CGroup>& a, const boost::shared_ptr<CGroup>& b) const;
  };
  struct FeatureLess {
    bool operator()(const boost::shared_ptr<CFeature>& a, const boost::shared_ptr<CFeature>& b) const;
  };
  struct ParameterLess {
    bool operator()(const boost::shared_ptr<CParameter>& a, const boost::shared_ptr<CParameter>& b) const;
  };
  struct GoalLess {
    bool operator()(const boost::shared_ptr<CGoal>& a, const boost::shared_ptr<CGoal>& b) const;
  };
  bool SaveParameterIn(int context, const boost::shared_ptr<CParameter>& parameter, int& index);
  bool SaveGoalIn(int context, const boost::shared_ptr<CGoal>& goal);

  std::map<boost::shared_ptr<CGroup>, int, GroupLess> m_groups;
  std::vector<CZNQProjectSettings> m_groupNodes;
  std::map<boost::shared_ptr<CFeature>, int, FeatureLess> m_features;
  std::vector<CZNQProjectSettings> m_featureNodes;
  std::map<boost::shared_ptr<CParameter>, int, ParameterLess> m_parameters[3];
  std::vector<CZNQProjectSettings> m_parameterNodes;
  std::map<boost::shared_ptr<CGoal>, int, GoalLess> m_goals[2];
  std::vector<CZNQProjectSettings> m_goalNodes;
  CZNQProjectSettings m_globals;
  bool m_unitsSaved = false;
  int m_studyMode = 0;
  int m_maxSolvers = 1;
};

/// Context of one study load: read funnels, resolved lists and the outside services.
class CStudyLoader {
 public:
  using MaterialImport = boost::function<void(boost::shared_ptr<CMaterialGroup>&, long)>;
  using HostProject = boost::function<boost::shared_ptr<IZNQGUIProject>()>;
  using UnitsFactory = std::function<UnitsConverterPtr()>;

  explicit CStudyLoader(MaterialImport materialImport = {}, HostProject hostProject = {});
  ~CStudyLoader();

  // The three funnels: each returns ok unchanged and counts the failures it sees.
  bool Check(bool ok);
  bool CheckValid(bool ok);
  bool CheckWarning(bool ok);
  int GetCheckFailures() const { return m_checkFailures; }
  int GetValidFailures() const { return m_validFailures; }
  int GetWarnings() const { return m_warnings; }

  /// The entry at that position; empty for a negative index or one past the list.
  boost::shared_ptr<CGroup> GetGroup(int index) const;
  boost::shared_ptr<CFeature> GetFeature(int index) const;
  boost::shared_ptr<CParameter> GetParameter(int index) const;

  /// The converter restored from Globals/"Units"; kept once made, empty (and retried on the
  /// next call) when the key is absent, malformed or refused by the converter.
  UnitsConverterPtr GetUnitsConverter();
  /// The material database of a kind, imported through the callback on first use; empty
  /// ("no database") when no callback was given or the callback throws.
  boost::shared_ptr<CMaterialGroup> GetMaterialDatabase(long kind);
  /// The host project from its callback; empty without one.
  boost::shared_ptr<IZNQGUIProject> GetGUIProject() const;
  /// Copies the study options when they were read.
  bool GetStudyOptions(StudyOptions& out) const;
  /// A copy of the Globals "Calibration" section.
  CZNQProjectSettings GetCalibrationSettings() const;
  /// Reads the run-option keys (the computer turned into its display form).
  void LoadRunOptions(const CZNQProjectSettings& node, StudyRunOptions& out);
  /// Reads "Units" and binds the loader's converter to the number; false (number unchanged)
  /// without a converter or without the key.
  bool LoadNumberUnits(const CZNQProjectSettings& node, CNumber& number);
  /// Reads the identity part of a parameter record ("Feature", "Parent", "Type", "Name", ...).
  bool LoadParameterDefinition(const CZNQProjectSettings& node, CParameterDefinition& def);

  // Filled by the study's load, in the order of the key tree.
  void SetGlobals(const CZNQProjectSettings& globals) { m_globals = globals; }
  const CZNQProjectSettings& GetGlobals() const { return m_globals; }
  void AddGroup(const boost::shared_ptr<CGroup>& group) { m_groupList.push_back(group); }
  void AddFeature(const boost::shared_ptr<CFeature>& feature) { m_featureList.push_back(feature); }
  void AddParameter(const boost::shared_ptr<CParameter>& parameter) { m_parameterList.push_back(parameter); }
  void SetStudyOptions(const StudyOptions& options) { m_studyOptions = options; }
  void SetCalibrationSettings(const CZNQProjectSettings& node) { m_calibration = node; }
  int GetStudyMode() const { return m_studyMode; }
  void SetStudyMode(int mode) { m_studyMode = mode; }
  /// The study's response-surface parameters once read (scenario values are made from them).
  void SetRsmParameters(const std::vector<boost::shared_ptr<rsm::CRsmParameter>>& parameters) {
    m_rsmParameters = parameters;
    m_hasRsmParameters = true;
  }
  /// Null until the response-surface parameters were read.
  const std::vector<boost::shared_ptr<rsm::CRsmParameter>>* GetRsmParameters() const {
    return m_hasRsmParameters ? &m_rsmParameters : nullptr;
  }
  /// Replaces how the converter is made (default: CreateUnitsConverter).
  void SetUnitsFactory(UnitsFactory factory) { m_unitsFactory = std::move(factory); }

 private:
  UnitsConverterPtr m_units;
  std::vector<boost::shared_ptr<CGroup>> m_groupList;
  std::vector<boost::shared_ptr<CFeature>> m_featureList;
  std::vector<boost::shared_ptr<CParameter>> m_parameterList;
  boost::optional<StudyOptions> m_studyOptions;
  CZNQProjectSettings m_globals;
  CZNQProjectSettings m_calibration;
  int m_studyMode = 0;
  MaterialImport m_materialImport;
  HostProject m_hostProject;
  UnitsFactory m_unitsFactory;
  boost::shared_ptr<CMaterialGroup> m_materials;
  std::vector<boost::shared_ptr<rsm::CRsmParameter>> m_rsmParameters;
  bool m_hasRsmParameters = false;
  int m_checkFailures = 0;
  int m_validFailures = 0;
  int m_warnings = 0;
};

/// A new units converter from the units plugin (by name, else from this program's folder);
/// empty when the plugin or its entry is missing.
UnitsConverterPtr CreateUnitsConverter();

/// Computer names: the machine name (upper case), the local-computer text and "This computer"
/// all name this machine; comparisons ignore case.
CZNQString ToDisplayComputerName(const CZNQString& name);
CZNQString ToStoredComputerName(const CZNQString& name);
CZNQString ToMachineComputerName(const CZNQString& name);
/// The machine name, upper-cased, read once.
CZNQString GetLocalMachineName();
