// The stand-in core's FMU features over a stand-in project file: the project's parameters
// (variables, dimensions, design-table entries and user parameters) and goals, the FMU-import
// features with their files and stored links, the host feature the FMU panel edits (an FMU
// co-simulation, kind 241, or the project's FMU export, kind 243) with its run options, and the
// GUI project that hands them out. Every call is logged (host::CallLog).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/fmu_services.h"
#include "platform/host/scripted_services.h"

class IZNQUIUnitsConverterExt;

namespace standin_fmu {

inline constexpr int kCoSimulationKind = 241;
inline constexpr int kExportKind = 243;

class FmuImportFeature;
class FmuProject;

/// An FMU-import feature of the project (and, named "", the project's FMU-import object).
class FmuImportFeature : public host::ScriptedObject<FmuImportFeature, IZNQUIFMUImport, IZNQUIFeature> {
 public:
  FmuImportFeature(std::shared_ptr<host::CallLog> log, FmuProject* project, std::wstring name, std::wstring path);
  std::wstring name, path, displayName, linkName;
  bool locked = false;
  CZNQString MakeUniqueName(const CZNQString& modelName) override;
  CZNQString GetDisplayName() override { return displayName; }
  CZNQString GetLinkName() override { return linkName; }
  bool IsLocked() override { return locked; }
  CZNQString GetFmuPath(const boost::shared_ptr<IZNQGUIProject>&) override { return path; }
  CZNQString GetFeatureName() override { return name; }
  znq_shared_array<fmu_cosimulation::relation> GetRelations(const CZNQString& linkName) override;
  void SetRelations(const CZNQString& linkName, const znq_shared_array<fmu_cosimulation::relation>& links) override;
  znq_shared_array<ProjectEntry> GetParameterEntries(bool locked, const CZNQString& featureName) override;
  znq_shared_array<ProjectEntry> GetGoalEntries(bool locked) override;
  int GetKind() override { return kCoSimulationKind; }

 private:
  FmuProject* project_;
};

/// The host feature of the panel.
class FmuHostFeature
    : public host::ScriptedObject<FmuHostFeature, IZNQUIFMU, IZNQUIFeature, IZNQUIFMUExport> {
 public:
  FmuHostFeature(std::shared_ptr<host::CallLog> log, int kind, std::wstring name, std::wstring linkName);
  int kind;
  std::wstring name, linkName;
  bool locked = false, projectFit = true;
  int targetCount = 0, sourceCount = 0;
  fmu_run_settings runOptions;
  FmuHostData stored;  ///< the last SetFmuData
  int commits = 0, releases = 0, restores = 0;
  bool IsLocked() override { return locked; }
  CZNQString GetLinkName() override { return linkName; }
  CZNQString GetFeatureName() override { return name; }
  std::int32_t GetTargetCount() override { return targetCount; }
  std::int32_t GetSourceCount() override { return sourceCount; }
  void SetFmuData(const FmuHostData& data, const boost::shared_ptr<IZNQGUIProject>& project) override;
  int GetKind() override { return kind; }
  bool CanHighlight() override { return true; }
  boost::shared_ptr<IZNQUnknown> GetWorkingCopy(const boost::shared_ptr<IZNQGUIProject>&) override;
  /// Selections it made record each entity as a line "entity first fourth fifth second name flag third".
  boost::shared_ptr<IZNQFeatureSelection> CreateSelection() override;
  long CommitSelection(const boost::shared_ptr<IZNQGUIProject>&, const boost::shared_ptr<IZNQFeatureSelection>& selection,
                       bool& changed, bool) override;
  boost::shared_ptr<IZNQFeatureSelection> committed;  ///< the selection of the last commit
  void ReleaseWorkingCopy(const boost::shared_ptr<IZNQUIFeature>&) override { ++releases; }
  void RestoreWorkingCopy(const boost::shared_ptr<IZNQGUIProject>&, const boost::shared_ptr<IZNQUIFeature>&) override {
    ++restores;
  }
  bool CheckProject(const boost::shared_ptr<IZNQGUIProject>&) override { return projectFit; }
  void GetRunOptions(fmu_run_settings& settings, const boost::shared_ptr<IZNQGUIProject>&) override;
  void SetRunOptions(const boost::shared_ptr<IZNQGUIProject>&, int choiceIndex, int threadCount, bool excludeResults,
                     int secondChoiceIndex, bool addModel) override;
};

/// The GUI project.
class FmuProject : public host::ScriptedObject<FmuProject, IZNQGUIProject, IZNQProjectData, IZNQUIFeatureHighlighter,
                                               IZNQViewModeService> {
 public:
  explicit FmuProject(std::shared_ptr<host::CallLog> log);
  /// Reads the parameters and goals of a stand-in project file (standin.json); false when it
  /// cannot be read.
  bool LoadProject(const std::wstring& standinJson);
  znq_shared_array<ProjectEntry> parameters, goals;
  std::wstring primaryName = L"Heatsink", secondaryName = L"Default", projectFile;
  boost::shared_ptr<FmuImportFeature> fmuImport;  ///< the project's own object
  std::vector<boost::shared_ptr<FmuImportFeature>> importFeatures;
  std::map<std::wstring, znq_shared_array<fmu_cosimulation::relation>> relations;
  std::vector<int> modes;           ///< modes held now
  std::vector<std::wstring> highlights;  ///< "mode name" per highlight
  int redraws = 0;
  boost::shared_ptr<IZNQUIUnitsConverterExt> units;
  /// Adds an FMU-import feature for a file.
  boost::shared_ptr<FmuImportFeature> AddImportFeature(const std::wstring& name, const std::wstring& path);

  boost::shared_ptr<IZNQFeatureList> GetFeatureList() override { return {}; }
  boost::shared_ptr<IZNQUIFMUImport> GetFMUImport() override { return fmuImport; }
  std::vector<boost::shared_ptr<IZNQUnknown>> GetFeatureItems(bool, int kind) override;
  boost::shared_ptr<IZNQProjectData> GetProjectData() override;
  boost::shared_ptr<IZNQUIFeatureHighlighter> GetHighlighter() override;
  boost::shared_ptr<IZNQViewModeService> GetViewModes() override;
  void Redraw() override { ++redraws; }
  CZNQString GetPrimaryName() override { return primaryName; }
  CZNQString GetSecondaryName() override { return secondaryName; }
  CZNQString GetProjectFilePath() override { return projectFile; }
  void Highlight(int kind, const CZNQString& name, int mode) override;
  void EnterMode(int mode) override;
  void LeaveMode(int mode) override;
};

/// A project with its FMU-import object, over the log.
boost::shared_ptr<FmuProject> MakeProject(std::shared_ptr<host::CallLog> log = std::make_shared<host::CallLog>());

}  // namespace standin_fmu
