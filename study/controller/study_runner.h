// The study's runs against the product core: solving a scenario (parameter file, reuse of an
// earlier scenario's files, disk check, the scenario's own project, start of the solver),
// completion and result import, stopping, the host's named run command with its report,
// cleaning finished scenario folders, projects made from scenarios, and the response-surface
// fit with the viewer start. One runner belongs to one study controller and runs on its thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/core/core_interfaces.h"
#include "study/controller/study_host.h"
#include "study/controller/study_interfaces.h"
#include "study/model/characterisation.h"
#include "study/rsm/fmu_records.h"
#include "study/rsm/results_xml.h"
#include "study/run/scenario.h"

class CParametricStudyDlg;
class CHostDataTempFolder;
class CScenarioTable;
namespace rsm {
class ZorOptimizer;
class ViewRunner;
}

/// Refills the arm list of the table's response surface from a results file, in file order; the
/// list stays empty when the file lists none. The surface is changed in place, so every holder of
/// it sees the new arms.
void ReadArmsIntoTable(const CZNQString& path, CScenarioTable& table);

/// A started calculation as a scenario keeps it.
struct ScenarioCalculation {
  std::shared_ptr<platform::core::IZNQCalculation> calculation;
  std::shared_ptr<platform::core::IZNQCalculationControl> control;
};

/// The run duties of one study controller.
class CStudyRunner {
 public:
  /// Free bytes of the file system that holds a folder; nothing when it cannot be told.
  using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
  /// Starts the viewer with an argument vector (program first); true when it was started.
  using ViewerLauncher = std::function<bool(const std::vector<std::string>& argv)>;

  explicit CStudyRunner(CParametricStudyDlg& study);
  ~CStudyRunner();
  CStudyRunner(const CStudyRunner&) = delete;
  CStudyRunner& operator=(const CStudyRunner&) = delete;

  // Wiring (the host program or a test sets these once).
  /// The product core's system object that starts prepared calculations; none: no solver starts.
  void SetSystem(platform::core::IZNQSystem* system) { m_system = system; }
  platform::core::IZNQSystem* System() const { return m_system; }
  void SetFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }
  /// Replaces how the fitted surfaces' viewer is started (default: a new process from the
  /// argument vector); a batch job that shows nothing records the vector instead.
  void SetViewerLauncher(ViewerLauncher launcher) { m_viewer = std::move(launcher); }
  /// Called after a scenario's end status was stored (row, status).
  std::function<void(int row, int status)> onScenarioEnded;

  // Scenario solving.
  /// 1 started; 7 refused by the core (error from the host project); 8 not enough disk space;
  /// 9 any other failure.
  int RunSolver(int row, CZNQString& error);
  /// Writes the scenario's values to a temporary parameter file and has the host project apply
  /// it; the last applied values are remembered and not sent again.
  bool SendScenarioParameters(const ScenarioPtr& scenario, const ScenarioPtr& base, bool withDomain,
                              int flag);
  /// The scenario's values applied to another project (the last applied values stay).
  bool SendScenarioParametersToProject(const ScenarioPtr& scenario,
                                       const std::shared_ptr<platform::core::IZNQGUIProject>& project);
  /// The parameter file: values of the scenario not equal to those of sent (when given).
  bool WriteScenarioParameterFile(const std::filesystem::path& path, const ScenarioPtr& scenario,
                                  const ScenarioPtr& sent, bool withDomain);
  /// The nearest earlier scenario with the same geometry that has a project (one with project
  /// files first).
  ScenarioPtr FindBaseScenario(int row);
  /// Fills the ten-entry file list a new project may reuse; the bytes of those that exist.
  std::uint64_t ListBaseProjectFiles(int row, const ScenarioPtr& base, std::vector<std::wstring>& list);
  /// Copies the listed files into the row's new project.
  void CopyBaseProjectFiles(int row, const std::vector<std::wstring>& list);
  /// Asks whether to check the space again; true means check again.
  bool OnDiskSpaceShort(const std::wstring& path, std::uint64_t bytes, int errorCode);
  /// True once bytes are free below folder, asking through OnDiskSpaceShort while they are not.
  bool CheckDiskSpaceUntilEnough(const std::filesystem::path& folder, std::uint64_t bytes);
  /// Whether a calculation belongs to a scenario; a question only: nothing is sent to the host.
  bool IsScenarioProject(const CalculationIdentity& identity);

  // Completion.
  /// The end of a calculation: the status of its scenario (when one has it), then the run
  /// controller is told once per scenario end.
  void OnCalculationFinished(const CalculationIdentity& identity, int hostCode);
  bool FindScenarioOfProject(const CalculationIdentity& identity, int& row) const;
  /// Stores a finished scenario's status (a stopping scenario ends stopped) and imports results.
  void SetScenarioStatus(int row, int status);
  /// Reads the goal values of a solved scenario, then its 1D records and the table's arm list;
  /// false with the reason when the goal values cannot be read (nothing then changes).
  bool ReadScenarioResults(const ScenarioPtr& scenario, std::wstring& why);
  /// The characterized component's reference arm and arm names; the problem flags of the
  /// check (0 when the set-up is complete; 4 without host project), and then empty outputs.
  unsigned GetCharacterizationArms(CZNQString& reference, std::vector<CZNQString>& names);
  /// The host project's features as the characterization check reads them (its boundary
  /// conditions are the arms); empty without a host project.
  ProjectFeatures CharacterizationFeatures();
  /// The arms (name, area) of the last imported results file; empty when it listed none.
  const znq_shared_array<fmu::proj::Arm>& TableArms() const;

  // Run control.
  /// Runs the study (or the compare command) and writes the report; 0 when every row ended
  /// solved, 1 when some did not, 3 busy, without view, report not writable, or stopped.
  long RunCommand(const wchar_t* name, const wchar_t* reportPath);
  /// Mode 0 stops the running scenarios at once; other modes let them finish.
  void StopCalculation(int mode);
  void ResetScenario(int row);
  /// Cleans the scenario's folder unless it keeps its project.
  void OnScenarioFinished(int row);
  /// The host project gets the study's base values back after a run.
  void UpdateResults();
  /// Set when the last run was stopped by StopCalculation(0).
  bool WasStopped() const { return m_stopped; }

  // Response surfaces.
  /// The viewer command. Modes 3 and 5: fits and writes "surface.dat" and starts the viewer on
  /// it. Other modes: the surface the table keeps is shown by a viewer placed inside the
  /// product's main window (the previous command's viewer ends); nothing without a kept surface
  /// or a main window. The viewer is the one in the product's bin folder. False with the reason
  /// when no viewer was started.
  bool ShowResponseSurface(std::wstring& why);
  /// The product's bin folder (the viewer's); nothing with the reason when the product names none.
  std::optional<std::filesystem::path> BinFolder(std::wstring& why) const;
  /// The process of the viewer the last command started in a mode other than 3 and 5, while it
  /// runs; 0 otherwise.
  int ViewerProcessId() const;
  /// Starts the viewer program with "3D" and the model file; true when started.
  bool StartViewer(const std::filesystem::path& program, const std::filesystem::path& model);
  /// The errors kept with the table's response surface (one per goal after the viewer's fit;
  /// absent entries where a fit was not made).
  const fmu::proj::ResponseSurface::ErrorArray& RsmErrors() const;
  /// The runner's one optimiser made ready for the study: design space from the parameters,
  /// the objective when withRuns is 1, and the solved rows (calibration: the experiments' runs)
  /// added. Null after a failure, which has been reported to the user (a calibration without
  /// runs reports nothing).
  rsm::ZorOptimizer* PrepareRsmOptimizer(int withRuns);
  /// A fresh response surface holding the fit's errors becomes the table's.
  void StoreRsmErrors(const std::vector<double>& errors);

  // Projects from scenarios.
  /// The toolbar command: projects for the selected rows, asking first when their geometry
  /// differs from the model's; stops at the first row that fails (its problems are logged).
  void CreateScenarioProjects();
  /// 0 no selected row's dimensions differ from the model's, 1 one row, 2 two or more.
  int CountScenariosDifferingFromModel(const znq_shared_array<int>& rows);
  /// Makes a host project for the row in a configuration with its geometry; false when none
  /// was made or it refused the values, or (with the reasons) when a file could not be carried.
  bool CreateProjectFromScenario(int row, std::vector<std::wstring>* problems = nullptr);
  /// A project for the row in a configuration with its geometry (reused, the host's own when
  /// the study has no geometry parameters, else a new one); null with the reasons.
  std::shared_ptr<platform::core::IZNQGUIProject> MakeScenarioProject(
      int row, std::shared_ptr<platform::core::IZNQConfiguration>& configuration,
      std::vector<std::wstring>& problems);
  /// True while one row's project is being made.
  bool IsCreatingProject() const { return m_creatingProject; }
  /// The product variant the product reports (8 when it reports none); 2 gives every project
  /// its own configuration.
  int ReadProductVariant() const;
  /// Replaces the product's answer (tests).
  std::optional<int> productVariantOverride;

  /// The study folder (made when missing); nothing with the reason when there is none.
  std::optional<std::filesystem::path> StudyFolder(std::wstring& why);
  /// Solver processes of this study that still run, as the system lists them (not as the
  /// run counts them): a solver left behind by a lost end report is found as well.
  int RunningSolverProcesses();
  /// Solvers started by this runner and not yet ended.
  int LiveCalculations() const { return m_live; }
  /// The most solvers that were alive at once.
  int PeakCalculations() const { return m_peak; }

  /// The calculation a scenario holds; null when none.
  static std::shared_ptr<ScenarioCalculation> CalculationOf(const CScenario& scenario);
  /// The scenario's own project; null when none.
  static std::shared_ptr<platform::core::IZNQGUIProject> ProjectOf(const CScenario& scenario);

 private:
  std::shared_ptr<platform::core::IZNQGUIProject> HostProject();
  bool ShowKeptResponseSurface(const std::filesystem::path& bin, const std::filesystem::path& studyFolder,
                               std::wstring& why);
  bool IsGeometryParameter(int column) const;
  bool HasGeometryParameters() const;
  /// Whether the product variant is 2, asked once per process and kept once answered.
  bool IsProductVariant2() const;
  std::shared_ptr<platform::core::IZNQGUIProject> MakeProjectInConfiguration(
      const std::shared_ptr<platform::core::IZNQConfiguration>& configuration, int number,
      std::vector<std::wstring>& problems);
  std::shared_ptr<platform::core::IZNQGUIProject> MakeProjectInNewConfiguration(
      int number, bool uniqueAmongItems, std::shared_ptr<platform::core::IZNQConfiguration>& configuration,
      std::vector<std::wstring>& problems);
  /// Product variant 2: every scenario project gets a configuration of its own, named apart
  /// from the document's items too.
  std::shared_ptr<platform::core::IZNQGUIProject> MakeProjectInNewConfigurationVariant(
      int row, std::shared_ptr<platform::core::IZNQConfiguration>& configuration,
      std::vector<std::wstring>& problems);
  bool SameGeometry(const ScenarioPtr& a, const ScenarioPtr& b) const;

  CParametricStudyDlg& m_study;
  platform::core::IZNQSystem* m_system = nullptr;
  FreeSpaceProbe m_freeSpace;
  ViewerLauncher m_viewer;
  // The viewer of the kept surface, ended when it is replaced or the runner goes.
  std::unique_ptr<rsm::ViewRunner> m_viewRunner;
  ScenarioPtr m_lastApplied;
  // Rows stopped in an earlier run and the folder whose last state they continue from.
  std::map<const CScenario*, boost::shared_ptr<CProjectFiles>> m_continueFrom;
  // After a run: the folders of m_continueFrom that no row refers to any more go into the
  // study's folder backups.
  void SetAsideContinuedFolders();
  std::shared_ptr<platform::core::IZNQGUIProject> m_scratch;
  std::unique_ptr<rsm::ZorOptimizer> m_rsmOptimizer;
  // The optimiser's messages go to the user through the study's message box.
  std::function<void(const std::wstring&, int)> RsmMessages();
  std::unique_ptr<CHostDataTempFolder> m_temp;  // private folder of the parameter files
  std::optional<std::filesystem::path> m_studyFolder;
  std::wstring m_studyFolderKey;
  // Before a run: the row folders of earlier runs that neither the study file nor a row names
  // go, when no other live run uses the study folder.
  void RemoveUnnamedRowFolders();
  // The study folder, locked shared while this runner lives: a run that would remove unnamed
  // row folders needs it alone (exclusive), so the folders of a live run are never removed.
  struct FolderClaim {
    int fd = -1;
    ~FolderClaim();
  };
  FolderClaim m_folderClaim;
  bool m_stopped = false;
  bool m_creatingProject = false;
  int m_live = 0;
  int m_peak = 0;
};

/// Brackets a change of the host model: the application's op 25 with 0 now and with 1 at the
/// end of the scope, whatever way it ends. Nothing without an application.
class CModelChangeScope {
 public:
  explicit CModelChangeScope(IZNQApp* app) : m_app(app) {
    if (m_app) m_app->ModelChange(0);
  }
  ~CModelChangeScope() {
    if (m_app) m_app->ModelChange(1);
  }
  CModelChangeScope(const CModelChangeScope&) = delete;
  CModelChangeScope& operator=(const CModelChangeScope&) = delete;

 private:
  IZNQApp* m_app;
};

/// The top-level window of the process that has a system menu, a thick frame and both the
/// minimise and maximise boxes: the product's main window; null when there is none.
HWND FindProcessMainWindow(DWORD processId);

/// Processes of this user that still run (zombies are over) and whose command line names
/// the folder or a path below it: the solvers of a study name their scenario's run file.
int CountProcessesNaming(const std::filesystem::path& folder);

/// The stem of a path: the text after its last separator ("\" or "/"), cut before its last '.'.
std::wstring GetFileStem(const std::wstring& path);
/// '.' and '_' end a file stem.
bool IsStemSeparator(wchar_t c);
/// Copies files and subfolders of source into destination, keeping files already there; with a
/// non-empty name set only the named files. Links are not followed. Every failure is reported.
void CopyFolderTree(const std::filesystem::path& source, const std::filesystem::path& destination,
                    const std::set<std::wstring>& names, std::vector<std::wstring>& problems);

/// Deletes what lies in a finished scenario's folder except the kept names, only when the
/// folder is strictly below studyFolder and is no link; links inside are removed, never
/// followed. Problems are reported; nothing outside the folder is touched.
bool CleanScenarioFolder(const std::filesystem::path& studyFolder, const std::filesystem::path& folder,
                         const std::set<std::wstring>& keep, std::vector<std::wstring>& problems);
