// The product core as the study, the remote-run and the monitor modules call it: named
// operations on the application, its documents, projects, run set-up and calculations.
// Results are codes or bool; no operation throws across these interfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/guid.h"
#include "platform/core/outcome.h"

namespace platform::core {

class IZNQGUIProject;
class IZNQCalculation;

/// A named configuration of the CAD document.
class IZNQConfiguration {
 public:
  virtual ~IZNQConfiguration() = default;
  /// Op 2: the configuration's name.
  virtual std::wstring GetName() const = 0;
};

/// The folder and files of one project.
class IZNQPathObject {
 public:
  virtual ~IZNQPathObject() = default;
  /// The project's folder (no trailing separator).
  virtual std::wstring GetFolder() const = 0;
  /// File of a kind (9, 12, 14, 19, 24, 25) relative to the folder with a leading separator;
  /// empty for an unknown kind.
  virtual std::wstring GetFile(int kind) const = 0;
};

/// What the run configuration written by set-up op 11 reports.
struct RunConfiguration {
  std::wstring path;  // the ".xmlconfig" written
  int cores = 0;
  std::wstring identity;  // braced GUID text
  int status = 0;         // 0 written; 1 or 2 refused
};

/// The run set-up of a project.
class IZNQCalculationSetup {
 public:
  virtual ~IZNQCalculationSetup() = default;
  /// Op 11: writes the run configuration for the computer, port and cores.
  virtual RunConfiguration PrepareRunConfiguration(const std::wstring& computer, int port, int cores,
                                                   bool close_monitor, const std::wstring& reuse_base,
                                                   bool take_previous) = 0;
  /// Op 13: creates the result folder; false when it cannot be made or lies outside the project.
  virtual bool CreateResultFolder(const std::wstring& folder) = 0;
  /// Op 14: the project takes up the results its folder holds.
  virtual void LoadResults() {}
};

/// One project of the document.
class IZNQGUIProject {
 public:
  virtual ~IZNQGUIProject() = default;
  /// Op 4: the configuration the project belongs to.
  virtual std::shared_ptr<IZNQConfiguration> GetConfiguration() = 0;
  /// Op 8: the run set-up.
  virtual std::shared_ptr<IZNQCalculationSetup> GetSetup() = 0;
  /// Op 20: the text of the last failed operation.
  virtual std::wstring GetLastError() const = 0;
  /// Op 26: folder and file paths.
  virtual std::shared_ptr<IZNQPathObject> GetPathObject() = 0;
  /// Op 66: applies a parameter file, all or nothing; false with op 20's text set.
  virtual bool ApplyParameterFile(const std::wstring& path, const std::wstring& reference, int mode) = 0;
  /// Op 74: writes the host data file for a request code; false when it could not be written.
  virtual bool WriteDataFile(int request_code, const std::wstring& path) = 0;
  /// Op 97: a dimension's current value in base units.
  virtual bool GetModelValue(const std::wstring& document, const std::wstring& name, double& value) = 0;
  /// Op 99: a design-table entry's current value.
  virtual bool GetDesignTableValue(const std::wstring& name, double& value) = 0;
  /// Op 108: the scenario identity the project was made for (empty for the host project).
  virtual std::wstring ScenarioIdentity() const = 0;
  /// Op 65: takes over the scratch copy a run applied its values to.
  virtual void TakeScratchCopy(const std::shared_ptr<IZNQGUIProject>& /*scratch*/) {}
  /// Op 59: refreshes the project's state (after a run: three 0 and three false).
  virtual void Refresh(int, int, int, bool, bool, bool) {}
  /// Op 98: re-reads the project's files after they changed on disk.
  virtual void ReloadFiles() {}
};

/// The CAD document with its projects.
class IZNQDocument {
 public:
  virtual ~IZNQDocument() = default;
  /// Op 3: the document's folder.
  virtual std::wstring GetPath() const = 0;
  /// Op 8: the host project.
  virtual std::shared_ptr<IZNQGUIProject> Project() = 0;
  /// Op 41 of the manager: the configuration names.
  virtual std::vector<std::wstring> ConfigurationNames() const = 0;
  /// Op 23: copies the host project into a new folder below `folder` (empty: a private
  /// scratch folder); null when refused, with the reason in the host project's op 20.
  virtual std::shared_ptr<IZNQGUIProject> CopyProject(const std::wstring& folder) = 0;
  /// Op 50: a new project named `name` in configuration `configuration`; null when refused.
  virtual std::shared_ptr<IZNQGUIProject> NewProject(const std::wstring& name,
                                                     const std::wstring& configuration) = 0;
  /// Op 6: the names of the document's items in a configuration.
  virtual std::vector<std::wstring> ItemNames(const std::wstring& /*configuration*/) const { return {}; }
  /// Op 9: makes a project the active one.
  virtual void ActivateProject(const std::shared_ptr<IZNQGUIProject>& /*project*/, int /*flag*/) {}
  /// Op 46: readies a dimension of the current model before a configuration is made from it.
  virtual void PrepareDimension(const std::wstring& /*name*/) {}
  /// Op 42 of the configuration manager (op 17): a configuration by name; null when none.
  virtual std::shared_ptr<IZNQConfiguration> FindConfiguration(const std::wstring& /*name*/) {
    return nullptr;
  }
  /// Ops 34, then 58, of the configuration manager (op 17): rebuilt and shown after a run.
  virtual void RebuildConfigurations() {}
  virtual void ShowConfigurations() {}
};

/// Finished callback of a calculation: its finish code. Runs on the child watcher's thread.
using FinishedCallback = std::function<void(int finish_code)>;

/// A calculation as the remote-run module sees it.
class IZNQCalculation {
 public:
  virtual ~IZNQCalculation() = default;
  /// Starts the solver; false when it could not be started.
  virtual bool Start() = 0;
  /// Brings the calculation's monitor forward (recorded).
  virtual void Activate() = 0;
  /// 0 for a local calculation.
  virtual int GetPort() const = 0;
  /// Empty for a local calculation.
  virtual std::wstring GetHost() const = 0;
  /// The calculation's identity.
  virtual GUID GetGuid() const = 0;
  /// Calls cb once when the calculation ends (at once, on the caller's thread, when it has
  /// already ended); a token for UnsubscribeFinished, 0 when refused.
  virtual std::uint64_t SubscribeFinished(FinishedCallback cb) = 0;
  /// After this returns true the callback never runs.
  virtual bool UnsubscribeFinished(std::uint64_t token) = 0;
  /// The solver's process id (0 inline or not started).
  virtual int GetSolverProcessId() const = 0;
};

/// A calculation as the study controller sees it (the same object).
class IZNQCalculationControl {
 public:
  virtual ~IZNQCalculationControl() = default;
  /// Op 8 with 0: asks the solver to stop (it ends as stopped, or is killed after a grace period).
  virtual long Stop(int mode) = 0;
  /// Op 10: follow the calculation (recorded).
  virtual long Follow() = 0;
  /// Op 12: writes the 16-byte identity; 0 on success.
  virtual long WriteIdentity(std::uint8_t* bytes16) const = 0;
};

/// The calculation's agent as the monitor sees it.
class IZNQCalculationAgent {
 public:
  virtual ~IZNQCalculationAgent() = default;
  /// Op 6: suspends (true) or resumes (false) the solver.
  virtual bool SuspendResume(bool suspend) = 0;
  /// Op 9 of the control object with command 4: the solver saves its state now.
  virtual bool Command(int command) = 0;
};

/// The product core's system object (one per process).
class IZNQSystem {
 public:
  virtual ~IZNQSystem() = default;
  /// Op 11: starts the calculation prepared in `config`; finish code 0 and the object, or a code.
  virtual int StartPreparedCalculation(const std::wstring& config, int cores, const GUID& identity, int& pid,
                                       std::shared_ptr<IZNQCalculation>& calculation) = 0;
};

}  // namespace platform::core
