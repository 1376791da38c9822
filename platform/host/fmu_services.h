// The product core's interfaces of FMU features as the FMU panel reaches them: the host feature
// of the panel (an FMU co-simulation or the project's FMU export), the project's FMU-import
// object with its parameter and goal lists and stored links, the export feature's run options,
// and the records that cross to the core. The core's inner working is its own; these declarations
// name what the panel passes and relies on.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/host/host_services.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

namespace fmu_cosimulation {
/// One link as the core stores it.
struct relation {
  CZNQString target, source, target_name, source_name;
};
/// One FMU variable as the core stores it.
struct parameter {
  CZNQString name;
  std::uint32_t value_reference = 0;
};
}  // namespace fmu_cosimulation

/// A project parameter or goal (or a group of them), listed depth first.
struct ProjectEntry {
  CZNQString name, value_text, display_text, key;
  double minimum = 0, maximum = 0, value = 0;
  std::int32_t units_kind = 0;
  std::int32_t depth = 0;  ///< tree depth; in the panel's catalogues the selector item id
  bool selectable = false;
  bool second_flag = false;
};

/// The run options of an FMU export feature.
struct fmu_run_settings {
  CZNQString choices, choice_text, second_choices;
  std::int32_t choice_index = -1;
  std::int32_t thread_count = 0;
  bool exclude_results_forced = false;
  bool exclude_results = false;
  bool add_model = false;
};

/// What the panel hands to its host feature.
struct FmuHostData {
  znq_shared_array<fmu_cosimulation::parameter> targets, sources, others;
  CZNQString linkName, fmuPath, binaryName, guid;
};

/// The naming texts and main file of the open project.
class IZNQProjectData : public virtual IZNQUnknown {
 public:
  virtual CZNQString GetPrimaryName() = 0;
  virtual CZNQString GetSecondaryName() = 0;
  virtual CZNQString GetProjectFilePath() = 0;
};

/// The view's highlighter of features (modes are the view's).
class IZNQUIFeatureHighlighter : public virtual IZNQUnknown {
 public:
  virtual void Highlight(int kind, const CZNQString& name, int mode) = 0;
};

/// The view modes a panel holds while it is open.
class IZNQViewModeService : public virtual IZNQUnknown {
 public:
  virtual void EnterMode(int mode) = 0;
  virtual void LeaveMode(int mode) = 0;
};

/// The host feature of the FMU panel; it answers IZNQUIFeature too.
class IZNQUIFMU : public virtual IZNQUnknown {
 public:
  virtual bool IsLocked() = 0;
  virtual CZNQString GetLinkName() = 0;
  virtual CZNQString GetFeatureName() = 0;
  virtual std::int32_t GetTargetCount() = 0;
  virtual std::int32_t GetSourceCount() = 0;
  virtual void SetFmuData(const FmuHostData& data, const boost::shared_ptr<IZNQGUIProject>& project) = 0;
};

/// The project's FMU-import object, and each FMU-import feature of the project.
class IZNQUIFMUImport : public virtual IZNQUnknown {
 public:
  virtual CZNQString MakeUniqueName(const CZNQString& modelName) = 0;
  virtual CZNQString GetDisplayName() = 0;
  virtual CZNQString GetLinkName() = 0;
  virtual bool IsLocked() = 0;
  virtual CZNQString GetFmuPath(const boost::shared_ptr<IZNQGUIProject>& project) = 0;
  virtual CZNQString GetFeatureName() = 0;
  virtual znq_shared_array<fmu_cosimulation::relation> GetRelations(const CZNQString& linkName) = 0;
  virtual void SetRelations(const CZNQString& linkName, const znq_shared_array<fmu_cosimulation::relation>& links) = 0;
  virtual znq_shared_array<ProjectEntry> GetParameterEntries(bool locked, const CZNQString& featureName) = 0;
  virtual znq_shared_array<ProjectEntry> GetGoalEntries(bool locked) = 0;
};

/// The project's FMU export feature.
class IZNQUIFMUExport : public virtual IZNQUnknown {
 public:
  virtual bool CheckProject(const boost::shared_ptr<IZNQGUIProject>& project) = 0;
  virtual void GetRunOptions(fmu_run_settings& settings, const boost::shared_ptr<IZNQGUIProject>& project) = 0;
  virtual void SetRunOptions(const boost::shared_ptr<IZNQGUIProject>& project, int choiceIndex, int threadCount,
                             bool excludeResults, int secondChoiceIndex, bool addModel) = 0;
};
