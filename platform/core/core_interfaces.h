// The product core as the study, the remote-run and the monitor modules call it: named
// operations on the application, its documents, projects, run set-up and calculations.
// Results are codes or bool; no operation throws across these interfaces.
#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/guid.h"
#include "platform/base/signals_fwd.h"
#include "platform/base/text.h"
#include "platform/core/comparer.h"
#include "platform/core/monitor.h"
#include "platform/core/outcome.h"
#include "platform/core/postprocessor.h"
#include "platform/core/product_functions.h"

class IZNQUIUnitsConverter;

namespace platform::core {

class IZNQGUIProject;
class IZNQCalculation;
class IZNQSettingsService;
class IZNQAnalysis;
class IZNQCalculationControlStore;
class IZNQCalculationObject;
class IZNQCalculationAgent;
class IZNQParameterService;

/// An item of the document or of a project (item op 0: its name).
class IZNQItem {
 public:
  virtual ~IZNQItem() = default;
  /// Op 0: the item's name.
  virtual std::wstring GetName() const = 0;
  /// The item's kind as its kind interface answers it (0, 1, 2 for characterisation arms).
  virtual int GetKind() const { return -1; }
};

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
  /// Op 14: the project takes up the results found in its folder; false when there are none.
  virtual bool TakeUpResults() { return false; }
};

/// The time settings of a project's input (input op 19).
class IZNQTimeSettings {
 public:
  virtual ~IZNQTimeSettings() = default;
  /// Op 6: true when the analysis is time-dependent, so that op 8 gives its physical time.
  virtual bool IsTimeDependent() = 0;
  /// Op 8: the physical time the analysis runs over, in seconds.
  virtual double GetPhysicalTime() = 0;
};

/// The input of a project (project op 6).
class IZNQProjectInput {
 public:
  virtual ~IZNQProjectInput() = default;
  /// Op 19: the time settings; null when the input has none.
  virtual std::shared_ptr<IZNQTimeSettings> GetTimeSettings() = 0;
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
  /// Op 108 as the scenario solving calls it: the project is made for this scenario identity.
  virtual void SetScenarioIdentity(const std::wstring& /*identity*/) {}

  /// Op 5 then 0: true when a new project of this one shares its configuration's geometry.
  virtual bool NewConfigurationFlag() { return false; }
  /// Op 6: the project's input; null when the project has none.
  virtual std::shared_ptr<IZNQProjectInput> GetInput() { return nullptr; }
  /// Op 9 (listed with 1 and 0): the project's items.
  virtual std::vector<std::shared_ptr<IZNQItem>> Items(int /*a*/, int /*b*/) { return {}; }
  /// Op 12: the panel object handed to the container with the study panel (null when none).
  virtual std::shared_ptr<void> PanelObject() { return GetPanelData(); }
  /// The same object typed: the study's panel data with its compare factory.
  virtual std::shared_ptr<znq_compare::IZNQPanelData> GetPanelData() { return nullptr; }
  /// Op 59: makes the project ready for a run; false refuses the run.
  virtual bool PrepareRun(int /*a*/, int /*b*/, int /*c*/, bool /*f1*/, bool /*f2*/, bool /*f3*/) {
    return true;
  }
  /// Op 65: takes the values back from the scratch copy made before parameters were applied.
  virtual bool RestoreFromScratchCopy(const std::shared_ptr<IZNQGUIProject>& /*scratch*/) { return false; }
  /// Op 98: reads the project anew from its folder (after files were copied into it).
  virtual bool Reload() { return false; }
  /// Op 100: called before a run with a design-table target (recorded).
  virtual void PrepareDesignTableTargets() {}
  /// 13th as the monitor counts: the calculation started last in the project's folder; null
  /// when none was.
  virtual std::shared_ptr<IZNQCalculationAgent> CurrentCalculation() { return nullptr; }
  /// The project's fluids as an exported component lists them: each its name text and its
  /// description text; none when the project describes none.
  virtual std::vector<std::pair<std::wstring, std::wstring>> Fluids() { return {}; }
  /// True when the name text is one of the project's default fluids.
  virtual bool IsDefaultFluid(const std::wstring& /*name*/) { return false; }
  /// The reference pressure of the boundary condition on the feature named `feature`; nothing
  /// when none is set there.
  virtual std::optional<double> ReferencePressure(const std::wstring& /*feature*/) { return std::nullopt; }

  // The calculation-control side (calculation_control.h); null where a project has none.
  /// May be null: then nothing is read from or written to the settings.
  virtual std::shared_ptr<IZNQSettingsService> GetSettingsService() { return nullptr; }
  virtual std::shared_ptr<IZNQAnalysis> GetAnalysis() { return nullptr; }
  virtual std::shared_ptr<IZNQCalculationControlStore> GetCalculationControl() { return nullptr; }
  /// Takes the store back after the options dialog's OK.
  virtual void SetCalculationControl(const std::shared_ptr<IZNQCalculationControlStore>& /*store*/,
                                     bool /*notify*/) {}
  virtual std::shared_ptr<IZNQCalculationObject> GetCalculation() { return nullptr; }
  /// The converter the options dialog shows numbers through; null shows base units.
  virtual std::shared_ptr<IZNQUIUnitsConverter> GetOptionsUnitsConverter() { return nullptr; }
  /// The project's parameter catalogue and its selection dialog; null where the project has none.
  virtual std::shared_ptr<IZNQParameterService> GetParameterService() { return nullptr; }
};

/// The configuration manager of a document (document op 17).
class IZNQConfigurationManager {
 public:
  virtual ~IZNQConfigurationManager() = default;
  /// Op 18: the document's full path.
  virtual std::wstring FullPath() const = 0;
  /// Op 34: refreshes the view; 0 when done.
  virtual long Refresh() = 0;
  /// Op 58: refreshes everything; 0 when done.
  virtual long RefreshAll() = 0;
  /// Op 41: the configuration names.
  virtual std::vector<std::wstring> ConfigurationNames() const = 0;
  /// Op 42: the configuration of a name; null when there is none.
  virtual std::shared_ptr<IZNQConfiguration> ConfigurationByName(const std::wstring& name) = 0;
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
  /// Op 50 as the study calls it: from `base`, in `configuration` (made when it does not exist
  /// yet), beside the folder `folder` of the base project; null when refused.
  virtual std::shared_ptr<IZNQGUIProject> NewProject(const std::shared_ptr<IZNQGUIProject>& /*base*/,
                                                     const std::wstring& name,
                                                     const std::wstring& configuration,
                                                     const std::wstring& /*folder*/, bool /*flag1*/,
                                                     bool /*flag2*/) {
    return NewProject(name, configuration);
  }
  /// Op 6: the items of a configuration.
  virtual std::vector<std::shared_ptr<IZNQItem>> ConfigurationItems(
      const IZNQConfiguration& /*configuration*/) {
    return {};
  }
  /// Op 7: all items of the document.
  virtual std::vector<std::shared_ptr<IZNQItem>> AllItems() { return {}; }
  /// Op 9: makes a project the active one (with 0); false when it is not the document's.
  virtual bool ActivateProject(const std::shared_ptr<IZNQGUIProject>& /*project*/, int /*mode*/) {
    return false;
  }
  /// Op 17: the configuration manager.
  virtual std::shared_ptr<IZNQConfigurationManager> Manager() { return nullptr; }
  /// Op 18: the study's flyout opened (recorded).
  virtual void FlyoutOpened() {}
  /// Op 19: the study's flyout closed (recorded).
  virtual void FlyoutClosed() {}
  /// Op 46: a dimension's name, before a project is made from a scenario (recorded).
  virtual void NoteDimension(const std::wstring& /*name*/) {}
  /// The topological identity texts (UUIDs) of the first feature of the document named `name`;
  /// nothing when there is no such feature or it carries none.
  virtual std::optional<std::vector<std::wstring>> FeatureUuids(const std::wstring& /*name*/) {
    return std::nullopt;
  }
};

/// The record that application op 22 fills.
struct SolverLimitRecord {
  std::int32_t limit = 0;  // the most solvers the host runs at once
};

/// What selection-service op 14 returns: the subscription lasts while both are kept.
/// The connection is held by pointer so that this header need not load the signals library.
struct SelectionSubscription {
  std::shared_ptr<void> subscription;
  std::shared_ptr<boost::signals2::connection> connection;
};

/// The host's selection service (host UI object op 1 then 16).
class IZNQSelectionService {
 public:
  virtual ~IZNQSelectionService() = default;
  /// Op 14: calls `callback` on the main thread whenever the host's selection changes.
  virtual SelectionSubscription Subscribe(std::function<void()> callback) = 0;
  /// The names selected now.
  virtual std::vector<std::wstring> Selection() const = 0;
};

/// The host's UI object (application op 5).
class IZNQHostUI {
 public:
  virtual ~IZNQHostUI() = default;
  /// Op 1 then 16: the selection service; null when the host has none.
  virtual std::shared_ptr<IZNQSelectionService> SelectionService() = 0;
  /// Op 12: a message box (text, caption, MB_ options); `result` receives the pressed button.
  virtual long MessageBox(const std::wstring& text, const std::wstring& caption, unsigned options,
                          int& result) = 0;
};

/// The product core's application object.
class IZNQApp {
 public:
  virtual ~IZNQApp() = default;
  /// Op 3: the active document; null when none is open.
  virtual std::shared_ptr<IZNQDocument> GetActiveDocument() = 0;
  /// Op 5: the host UI object; null when none.
  virtual std::shared_ptr<IZNQHostUI> GetHostUI() = 0;
  /// Op 22: fills the solver-limit record; 0 on success.
  virtual long GetSolverLimit(SolverLimitRecord& record) = 0;
  /// Op 23 then 27: true when the host refuses runs of this product.
  virtual bool RefusesRuns() = 0;
  /// Op 25: 0 before and 1 after the host model is changed.
  virtual void ModelChange(int phase) = 0;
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
  /// Starts the calculation of a run configuration as the calculation queue does (processors,
  /// capture, solver and continue flags, host and port); 0 when started.
  virtual long Start(const std::wstring& /*config*/, int /*processors*/, bool /*capture*/, bool /*solver*/,
                     bool /*continue_run*/, const std::string& /*host*/, int /*port*/) {
    return Start() ? 0 : 1;
  }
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

/// One run of a calculation.
class IZNQRun {
 public:
  virtual ~IZNQRun() = default;
  /// 4th: the run's monitor.
  virtual std::shared_ptr<fast_sim::IMonitor> Monitor() = 0;
};

/// The calculation's agent as the monitor sees it.
class IZNQCalculationAgent {
 public:
  virtual ~IZNQCalculationAgent() = default;
  /// 19th of the calculation: its current run; null before it starts.
  virtual std::shared_ptr<IZNQRun> CurrentRun() { return nullptr; }
  /// 10th: notifies (on the UI thread) that the agent's state changed, e.g. a new run began.
  /// An agent that never notifies returns an empty connection.
  virtual boost::signals2::connection OnStateChanged(std::function<void()> cb) = 0;
  /// Op 6: suspends (true) or resumes (false) the solver.
  virtual bool SuspendResume(bool suspend) = 0;
  /// Op 9 of the control object with command 4: the solver saves its state now.
  virtual bool Command(int command) = 0;
};

/// A computer's solver dispatcher as the core reached it.
class IZNQRemoteComputer {
 public:
  virtual ~IZNQRemoteComputer() = default;
  /// True, with the reason in `text`, when the computer refuses this client.
  virtual bool GetError(std::wstring& text) = 0;
  virtual int RunMode() = 0;
  virtual int Cores() = 0;
  virtual std::uint64_t MemoryBytes() = 0;
};

/// A service connection to a dispatcher.
class IZNQServiceConnection {
 public:
  virtual ~IZNQServiceConnection() = default;
  /// 0 when the dispatcher can read and write the folder.
  virtual int CheckFolder(const std::wstring& folder) = 0;
};

/// The product core's system object (one per process).
/// The CAD host's object as the product core's application holds it.
class IZNQCADHostObject {
 public:
  virtual ~IZNQCADHostObject() = default;
  /// The kind of CAD host (the look the product's pictures take in it).
  virtual int GetCADKind() = 0;
};

/// The product core's application object.
class IZNQApplication {
 public:
  virtual ~IZNQApplication() = default;
  /// The CAD host's object; null when the application runs without one.
  virtual std::shared_ptr<IZNQCADHostObject> GetCADHost() = 0;
  /// Which product the application is (0: the base product).
  virtual int GetProductCode() = 0;
};

class IZNQSystem {
 public:
  virtual ~IZNQSystem() = default;
  /// The application object; null when the core has none.
  virtual std::shared_ptr<IZNQApplication> GetApplication() { return nullptr; }
  /// Op 11: starts the calculation prepared in `config`; finish code 0 and the object, or a code.
  virtual int StartPreparedCalculation(const std::wstring& config, int cores, const GUID& identity, int& pid,
                                       std::shared_ptr<IZNQCalculation>& calculation) = 0;
  /// A new calculation object, not started (its Start names the run configuration); null when
  /// none can be made.
  virtual std::shared_ptr<IZNQCalculation> CreateCalculation() { return nullptr; }
  /// A calculation object bound to the calculation that runs under `identity` (started by any
  /// process of this user); null when none runs.
  virtual std::shared_ptr<IZNQCalculation> ConnectCalculation(const std::string& /*host*/, unsigned /*port*/,
                                                              const GUID& /*identity*/) {
    return nullptr;
  }
  /// Connects to the solver dispatcher of a computer (at most 2 s); null when it cannot be
  /// reached, an object whose error query reports the reason when it refuses this client.
  virtual std::shared_ptr<IZNQRemoteComputer> ConnectDispatcher(const std::string& /*host*/, int /*port*/) {
    return nullptr;
  }
  /// A service connection to the dispatcher at (host, port); null when none can be made.
  virtual std::shared_ptr<IZNQServiceConnection> ServiceConnection(const std::string& /*host*/,
                                                                   int /*port*/) {
    return nullptr;
  }
  /// The post-processor (`GetCreatePostprocessor`); null when the core has none.
  virtual std::shared_ptr<IZNQ_Postprocessor> GetPostprocessor() { return nullptr; }
  /// Bytes free for an unprivileged writer in the file system that holds `folder`; empty when
  /// that cannot be learnt.
  virtual std::optional<std::uint64_t> FreeBytes(const std::wstring& folder) {
    struct statvfs st {};
    if (folder.empty() || ::statvfs(platform::ToUtf8(folder).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  }
};

/// The process's system object (`ZNQInstance`): null until a core has been installed.
PLATFORM_CORE_API IZNQSystem* ZNQInstance();
/// Installs the process's system object (null removes it); returns the previous one.
PLATFORM_CORE_API IZNQSystem* SetZNQInstance(IZNQSystem* system);

}  // namespace platform::core
