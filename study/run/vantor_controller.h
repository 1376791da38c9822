// The run controller of engine studies: the design-exploration engine chooses the designs, the
// study solves them as rows of the scenario table, and the rows of the Pareto set are marked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "study/run/run_controller.h"
#include "study/run/vantor_project.h"

/// Ids of the texts the engine run controller shows.
namespace vantor_strings {
inline constexpr int kDefinitionNoVariable = 234;
inline constexpr int kDefinitionNoGoal = 240;
inline constexpr int kNeedsTwoValues = 5812;
inline constexpr int kDefinitionTwoGoals = 5813;
inline constexpr int kDefinitionNoOptions = 5814;
inline constexpr int kDefinitionNoEngine = 5815;
inline constexpr int kEngineSays = 5816;
inline constexpr int kNoObjective = 5817;
inline constexpr int kTwoObjectives = 5818;
inline constexpr int kKeepRowsQuestion = 5819;
inline constexpr int kTooFewIterations = 5820;
/// Our own: a parameter that the engine cannot vary (no variation of its own).
inline constexpr int kNotVariable = 45301;
/// Our own: the engine named a design the table cannot hold.
inline constexpr int kBadDesign = 45302;
/// Our own: the study has no work folder for the engine.
inline constexpr int kNoWorkFolder = 45303;
/// Our own: rows the engine did not take were moved aside.
inline constexpr int kRowsNotTaken = 45304;
/// Our own: an engine call failed without a message of the engine's.
inline constexpr int kEngineRefused = 45305;
}  // namespace vantor_strings

/// The text of one of the ids above: the module's text, or the built-in English one.
CZNQString VantorText(int id);

/// Runs a study of mode 6 through the engine.
class CVANTORCalculationController : public ICalculationController {
 public:
  /// The study name of the panel's toolbar (in/out, the default passed in) and whether it
  /// differs from the study type's name; 0 when a panel answered.
  using StudyNameSource = std::function<int(CZNQString& name, bool& differs)>;

  explicit CVANTORCalculationController(ICalculationControllerEventsHandler* handler);
  ~CVANTORCalculationController() override;

  /// Describes the study to the engine and starts its first design set; every refusal is a
  /// message and leaves the controller idle. Nothing happens while a run is going on.
  void Run(int studyMode) override;
  /// The base's Finish, then the engine study ends.
  void Finish() override;
  /// Counts a finished row; a complete design set is reported and the next one added.
  void OnScenarioDone() override;
  void UpdateProgress() override;

  /// The folder below which the engine keeps its working folder ("VANTOR").
  void SetWorkFolder(const wchar_t* path) override { m_workFolder = path ? path : L""; }
  CZNQString GetWorkFolder() const override { return m_workFolder; }
  /// Asked at each run when no work folder was set (the study folder).
  void SetWorkFolderSource(std::function<std::wstring()> source) { m_workFolderSource = std::move(source); }
  void SetStudyNameSource(StudyNameSource source) { m_studyName = std::move(source); }
  /// The product's module folder (the engine lies in its "vantor" folder); by default the bin
  /// folder of the product-dependent functions, else the running program's folder.
  void SetModuleFolder(const std::wstring& folder) { m_moduleFolder = folder; }

  /// (ParetoCount at least 12, a quarter rounded up, times 4, plus half, plus 8) for a
  /// multi-objective study; 2 otherwise.
  static int MinimumDesignCount(const StudyOptions& options);

  const vantor::project& GetEngine() const { return m_engine; }
  const std::vector<int>& GetDesignSet() const { return m_designSet; }
  int GetFinishedCount() const { return m_finishedCount; }

 private:
  void RefreshParetoRanks();
  bool DesignSetComplete() const;
  /// Reports every complete design set and asks for the next, until a set has rows to solve.
  void AdvanceDesignSets();
  bool AddDesignRow(int position, const vantor::matrix& values);
  void ShowEngineMessages(const std::string& text);
  void Message(const CZNQString& text);
  /// The goal value in display units; NaN when it holds none.
  double GoalValue(const ScenarioPtr& scenario, int goal) const;
  /// Adds the rows of a new design set; false (with a message) when a design cannot be placed.
  bool AddDesignRows(const vantor::matrix& values);
  /// Shares the table's rows; false when the engine's numbering cannot be applied.
  bool ShareRows(const vantor::matrix& variables, const vantor::matrix& results,
                 const std::vector<bool>& solved);
  std::wstring ModuleFolder() const;

  CScenarioTable* m_table;
  vantor::project m_engine;
  int m_finishedCount = 0;
  std::vector<int> m_designSet;
  bool m_enoughSolved = false;
  CZNQString m_workFolder;
  std::function<std::wstring()> m_workFolderSource;
  StudyNameSource m_studyName;
  std::wstring m_moduleFolder;
  bool m_engineSpoke = false;  // the engine's messages were shown since the last engine call
};
