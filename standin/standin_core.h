// The stand-in product core: opens a document folder (`standin.json`), gives its host project
// and the projects made from it (copy, new), applies parameter files, writes host data files
// and run configurations, and starts calculations whose exits reach the main thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/core_interfaces.h"
#include "standin/feed_reader.h"
#include "standin/solver/standin_model.h"

namespace platform::runtime {
class Executor;
class ChildWatcher;
}  // namespace platform::runtime

namespace standin {

class StandinApp;
class StandinCalculation;
class StandinProductFunctions;
class StandinDocument;
struct CoreShared;
struct StandinAnalysisState;

/// How calculations run.
enum class SolverMode { kSpawn, kInline };

/// Settings of a core.
struct CoreOptions {
  SolverMode mode = SolverMode::kSpawn;
  /// The solver program; empty: "standin-solver" beside the running program, or the
  /// environment's TARNWELL_STANDIN_SOLVER.
  std::filesystem::path solver_program;
  /// How long a stopped solver may take before it is killed.
  std::chrono::milliseconds grace{5000};
  /// Folder of the list of running calculations; empty: $XDG_RUNTIME_DIR/tarnwell, else a
  /// folder below the core's private temporary folder.
  std::filesystem::path runtime_dir;
  /// Solvers wait before their final write until ReleaseGate().
  bool use_gates = false;
  /// Extra arguments for every solver (e.g. "--fault", "crash").
  std::vector<std::string> solver_args;
  /// When set, each calculation's monitor feed is read as it is written and handed to this
  /// handler on the main thread.
  FeedHandler on_feed;
  /// When set, each calculation's run has a monitor that its feed fills on the main thread.
  bool monitors = false;
};

/// Called on the main thread when a calculation has ended: its identity and host code.
using CalculationFinishedHandler = std::function<void(const GUID& identity, int host_code)>;

/// The core: one per process in practice. Destroying it stops live solvers (SIGTERM, then
/// SIGKILL after the grace period), waits until each is reaped, and joins its watcher.
class StandinCore : public platform::core::IZNQSystem {
 public:
  /// A core whose main thread is the executor's.
  StandinCore(CoreOptions options, platform::runtime::Executor& executor);
  ~StandinCore() override;
  StandinCore(const StandinCore&) = delete;
  StandinCore& operator=(const StandinCore&) = delete;

  /// Opens the document folder; null with `error` when `standin.json` is missing or refused.
  /// The document becomes the application's active one.
  std::shared_ptr<StandinDocument> OpenDocument(const std::filesystem::path& folder, std::string& error);
  /// The application object (op 3 gives the document opened last).
  std::shared_ptr<StandinApp> App() const;
  /// The product-dependent functions this core hands out (installed for the process when
  /// none are).
  std::shared_ptr<StandinProductFunctions> ProductFunctions() const;
  /// Lets file operations also write below `root` (the study folder).
  void AddAllowedRoot(const std::filesystem::path& root);
  /// The core's private temporary folder (made with mkdtemp, removed with the core).
  const std::filesystem::path& PrivateFolder() const;
  /// True when `path` lies below the document folders, the allowed roots or the private folder.
  bool IsAllowedPath(const std::filesystem::path& path) const;

  /// Receives OnCalculationFinished on the main thread.
  void SetFinishedHandler(CalculationFinishedHandler handler);

  int StartPreparedCalculation(const std::wstring& config, int cores, const GUID& identity, int& pid,
                               std::shared_ptr<platform::core::IZNQCalculation>& calculation) override;
  /// A calculation for a run configuration, not started yet; null when the path is not allowed.
  std::shared_ptr<StandinCalculation> CreateCalculation(const std::filesystem::path& config,
                                                        const GUID& identity);
  /// A calculation whose Start names its run configuration (the calculation queue's way).
  std::shared_ptr<platform::core::IZNQCalculation> CreateCalculation() override;
  /// Binds to a calculation another core of this user started (the list of running
  /// calculations); its end is learnt from the process and the status log. Local runs only.
  std::shared_ptr<platform::core::IZNQCalculation> ConnectCalculation(const std::string& host, unsigned port,
                                                                      const GUID& identity) override;
  /// Asks the computer's solver dispatcher for its run mode, cores and memory (at most 2 s);
  /// null when no dispatcher answers, an object whose error query says why when it refuses.
  std::shared_ptr<platform::core::IZNQRemoteComputer> ConnectDispatcher(const std::string& host,
                                                                        int port) override;
  /// A service connection to the dispatcher at (host, port) (at most 2 s); null when none can
  /// be made.
  std::shared_ptr<platform::core::IZNQServiceConnection> ServiceConnection(const std::string& host,
                                                                           int port) override;
  /// The active document's scripted "coreFaults.freeBytes" when it sets one, else the file
  /// system's answer.
  std::optional<std::uint64_t> FreeBytes(const std::wstring& folder) override;
  /// The post-processor: its summary (object 38) and the results of project folders.
  std::shared_ptr<platform::core::IZNQ_Postprocessor> GetPostprocessor() override;
  /// The application in the stand-in CAD host: CAD kind 0, product code 1 (the flow product).
  std::shared_ptr<platform::core::IZNQApplication> GetApplication() override;
  /// Calculations started and not yet finished.
  std::size_t LiveCalculations() const;
  /// Why the run `identity` on another computer failed on the way (not launched, lost, its
  /// results not copied back); empty when it did not.
  std::wstring RunError(const GUID& identity) const;
  /// The cluster job that ran the run `identity` on another computer; 0 when none did.
  int RunJobId(const GUID& identity) const;
  /// Stops every live calculation (as op 8 does).
  void StopAll();

  platform::runtime::ChildWatcher& watcher();
  const CoreOptions& options() const;

 private:
  std::shared_ptr<CoreShared> shared_;
  std::unique_ptr<platform::runtime::ChildWatcher> watcher_;
  std::unique_ptr<FeedReader> feed_;
  std::shared_ptr<StandinApp> app_;
  std::shared_ptr<platform::core::IZNQ_Postprocessor> postprocessor_;
  std::shared_ptr<StandinProductFunctions> functions_;
  std::shared_ptr<void> controls_;  // the product controls this core installed, while it lives
};

class StandinProject;

/// A configuration of the document.
class StandinConfiguration : public platform::core::IZNQConfiguration {
 public:
  explicit StandinConfiguration(std::wstring name) : name_(std::move(name)) {}
  std::wstring GetName() const override { return name_; }

 private:
  std::wstring name_;
};

/// The document: the authored file, its host project and the projects made from it.
class StandinDocument : public platform::core::IZNQDocument,
                        public std::enable_shared_from_this<StandinDocument> {
 public:
  StandinDocument(std::weak_ptr<CoreShared> core, std::filesystem::path folder, Json doc);
  std::wstring GetPath() const override;
  std::shared_ptr<platform::core::IZNQGUIProject> Project() override;
  std::vector<std::wstring> ConfigurationNames() const override;
  std::shared_ptr<platform::core::IZNQGUIProject> CopyProject(const std::wstring& folder) override;
  std::shared_ptr<platform::core::IZNQGUIProject> NewProject(const std::wstring& name,
                                                             const std::wstring& configuration) override;
  /// Makes `<parent of folder>/<name>/` with the values of `base` (the host project when null)
  /// in `configuration`, which is added to the document when it is new.
  std::shared_ptr<platform::core::IZNQGUIProject> NewProject(
      const std::shared_ptr<platform::core::IZNQGUIProject>& base, const std::wstring& name,
      const std::wstring& configuration, const std::wstring& folder, bool flag1, bool flag2) override;
  /// The projects (host and made) registered in the configuration, by their names.
  std::vector<std::shared_ptr<platform::core::IZNQItem>> ConfigurationItems(
      const platform::core::IZNQConfiguration& configuration) override;
  std::vector<std::shared_ptr<platform::core::IZNQItem>> AllItems() override;
  bool ActivateProject(const std::shared_ptr<platform::core::IZNQGUIProject>& project, int mode) override;
  std::shared_ptr<platform::core::IZNQConfigurationManager> Manager() override;
  void FlyoutOpened() override;
  void FlyoutClosed() override;
  void NoteDimension(const std::wstring& name) override;
  /// The "uuid" of the first item named name among the document's "features" groups.
  std::optional<std::vector<std::wstring>> FeatureUuids(const std::wstring& name) override;

  /// What the document's recorded operations saw.
  struct Record {
    int flyouts_opened = 0, flyouts_closed = 0, activations = 0, refreshes = 0, full_refreshes = 0;
    std::vector<std::wstring> noted_dimensions;
  };
  Record record() const;
  /// The project made active last (op 9); the host project until then.
  std::shared_ptr<platform::core::IZNQGUIProject> ActiveProject() const;
  /// Counts a refresh of the manager (op 34 when `all` is false, op 58 when true).
  void CountRefresh(bool all);

  /// The host project, typed.
  std::shared_ptr<StandinProject> HostProject() const { return host_; }
  /// The projects made by copy or new, in order, with their registered names.
  std::vector<std::pair<std::wstring, std::shared_ptr<StandinProject>>> Projects() const;
  const Json& doc() const { return doc_; }
  const std::filesystem::path& folder() const { return folder_; }
  /// Makes the host project's folder and files when missing; false when they cannot be made.
  bool Prepare(std::string& error);

 private:
  std::shared_ptr<StandinProject> MakeProject(const std::filesystem::path& folder, const Json& values,
                                              const std::wstring& configuration, std::string& error);
  std::shared_ptr<platform::core::IZNQGUIProject> MakeNamedProject(
      const std::shared_ptr<StandinProject>& base, const std::wstring& name,
      const std::wstring& configuration, const std::filesystem::path& parent);
  std::vector<std::shared_ptr<platform::core::IZNQItem>> ItemsWhere(
      const std::function<bool(const StandinProject&)>& pred) const;
  std::weak_ptr<CoreShared> core_;
  std::filesystem::path folder_;
  Json doc_;
  std::string stem_;
  std::shared_ptr<StandinProject> host_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::wstring, std::shared_ptr<StandinProject>>> projects_;
  std::vector<std::wstring> configurations_;
  std::weak_ptr<platform::core::IZNQGUIProject> active_;
  Record record_;
};

/// One project: a folder with `<stem>.sproj` (the applied values), `.geom` and `.msh`.
class StandinProject : public platform::core::IZNQGUIProject,
                       public std::enable_shared_from_this<StandinProject> {
 public:
  StandinProject(std::weak_ptr<CoreShared> core, std::filesystem::path folder, std::string stem, Json values,
                 std::wstring configuration);
  std::shared_ptr<platform::core::IZNQConfiguration> GetConfiguration() override;
  std::shared_ptr<platform::core::IZNQCalculationSetup> GetSetup() override;
  std::wstring GetLastError() const override;
  std::shared_ptr<platform::core::IZNQPathObject> GetPathObject() override;
  bool ApplyParameterFile(const std::wstring& path, const std::wstring& reference, int mode) override;
  bool WriteDataFile(int request_code, const std::wstring& path) override;
  bool GetModelValue(const std::wstring& document, const std::wstring& name, double& value) override;
  bool GetDesignTableValue(const std::wstring& name, double& value) override;
  std::wstring ScenarioIdentity() const override;
  void SetScenarioIdentity(const std::wstring& id) override;
  /// The document's "document.newConfigurationFlag".
  bool NewConfigurationFlag() override;
  /// The project's input: its time settings are time-dependent when the document's
  /// "document.measurementTime" is a number, and that number is their physical time.
  std::shared_ptr<platform::core::IZNQProjectInput> GetInput() override;
  /// The characterisation arms of the document as items (arm kind 200, 201, 202 gives 0, 1, 2).
  std::vector<std::shared_ptr<platform::core::IZNQItem>> Items(int a, int b) override;
  /// False, with op 20's text, when the document scripts "coreFaults.prepareRefuses".
  bool PrepareRun(int a, int b, int c, bool f1, bool f2, bool f3) override;
  /// Takes the scratch copy's values and rewrites the definition; false for a foreign object.
  bool RestoreFromScratchCopy(const std::shared_ptr<platform::core::IZNQGUIProject>& scratch) override;
  /// Reads `<stem>.sproj` anew; false (values kept) when it is missing or refused.
  bool Reload() override;
  void PrepareDesignTableTargets() override;
  std::shared_ptr<platform::core::IZNQCalculationAgent> CurrentCalculation() override;
  /// The project's comparer (made on first use), which writes only where the core may.
  std::shared_ptr<znq_compare::IZNQPanelData> GetPanelData() override;
  // The calculation-control side (project_options.cpp).
  std::shared_ptr<platform::core::IZNQSettingsService> GetSettingsService() override;
  std::shared_ptr<platform::core::IZNQAnalysis> GetAnalysis() override;
  std::shared_ptr<platform::core::IZNQCalculationControlStore> GetCalculationControl() override;
  void SetCalculationControl(const std::shared_ptr<platform::core::IZNQCalculationControlStore>& store,
                             bool notify) override;
  std::shared_ptr<platform::core::IZNQCalculationObject> GetCalculation() override;
  /// A converter set to the display units of the project's document ("units"), so that the
  /// options dialog and the solver monitor show values as the user reads them.
  std::shared_ptr<IZNQUIUnitsConverter> GetOptionsUnitsConverter() override;
  /// The catalogue service over the project's substances ("analysis"."fluids" names), made on
  /// first use and kept while the project lives.
  std::shared_ptr<platform::core::IZNQParameterService> GetParameterService() override;

  /// What the project's recorded operations saw.
  struct Record {
    int prepares = 0, restores = 0, reloads = 0, design_table_preparations = 0, results_taken = 0;
  };
  Record record() const;
  void CountResultsTaken();
  const std::wstring& configuration() const { return configuration_; }

  /// Writes `.sproj` and `.geom` from the current values; false when either cannot be written.
  bool WriteDefinition();
  /// The same from `v`, the values just put in place (no copy of them taken again).
  bool WriteDefinitionOf(const Json& v);
  /// The document's own project: its files are the user's, written only as the user has them
  /// (when the document opens, and before the user's own run of it). A study's changes in place
  /// (a row's values, the values put back afterwards) stay in memory, so that a run killed
  /// half-way never leaves a row's value in the user's project.
  void KeepFilesAsTheUsersOwn() { users_files_ = true; }
  /// Before a run of this project itself: the values held in memory go to its files.
  bool WriteChangesForRun();
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& stem() const { return stem_; }
  Json values() const;
  void SetLastError(std::string text);
  std::weak_ptr<CoreShared> core() const { return core_; }

 private:
  std::weak_ptr<CoreShared> core_;
  std::filesystem::path folder_;
  std::string stem_;
  std::wstring configuration_;
  mutable std::mutex mutex_;
  Json values_;
  bool users_files_ = false;
  bool changed_in_memory_ = false;  // values differ from what the user's files hold
  std::string last_error_;
  std::wstring scenario_;
  Record record_;
  std::shared_ptr<znq_compare::IZNQPanelData> panel_;
  std::shared_ptr<platform::core::IZNQCalculationControlStore> control_;
  std::shared_ptr<platform::core::IZNQCalculationObject> calculation_object_;
  std::shared_ptr<StandinAnalysisState> analysis_state_;  // the analysis' values while the project lives
  std::shared_ptr<platform::core::IZNQParameterService> parameter_service_;
};

}  // namespace standin
