// The program's side of one study in the design-exploration engine: the definition texts of the
// study's parameters, goals and options, loading and binding the engine library, and the calls
// that create the study, fetch design sets, return results and ask for the Pareto set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/multi_array.hpp>

namespace vantor {

/// A name and its definition text.
struct pair {
  std::string name;
  std::string value;
};

/// One goal on its way into the definition texts.
struct response {
  explicit response(std::string n) : name(std::move(n)) {}
  void set_lower_limit(double x) {
    lowerTarget = x;
    hasLower = true;
  }
  void set_upper_limit(double x) {
    upperTarget = x;
    hasUpper = true;
  }
  void set_maximize(double weight) { SetObjective(weight, 1); }
  void set_minimize(double weight) { SetObjective(weight, -1); }

  std::string name;
  double acceptMin = -1e308;
  double acceptMax = 1e308;
  double lowerTarget = -1e308;
  double upperTarget = 1e308;
  double target = 1.0;
  double linearWeight = 1.0;
  int option = -1;
  bool hasLower = false;
  bool hasUpper = false;
  bool isObjective = false;

 private:
  void SetObjective(double weight, int direction) {
    linearWeight = weight;
    target = 1.0;
    option = direction;
    isObjective = true;
  }
};

/// Rows by columns.
using matrix = boost::multi_array<double, 2>;

/// The engine's solver folder below the product's module folder, and its library's file name.
inline constexpr const wchar_t* kSolverSubfolder = L"vantor";
inline constexpr const char* kLibraryFile = "libvantor.so";

/// The loaded library: its handle and one function per export. Without a handle every function
/// is null. The library is closed when the object goes.
class dll {
 public:
  /// Loads path and binds every export by name; a missing export is logged and leaves the object
  /// without a handle (a failed load), as does a library that cannot be opened.
  explicit dll(const std::string& path);
  ~dll();
  dll(const dll&) = delete;
  dll& operator=(const dll&) = delete;
  bool loaded() const { return m_handle != nullptr; }

  char* (*getMessageLog)() = nullptr;
  void (*freePtr)(void*) = nullptr;
  void (*clearMessageLog)() = nullptr;
  void (*endStudy)() = nullptr;
  int (*initializeStudySetup)(const char*) = nullptr;
  int (*defineNewDiscreteSet)(const char*, const char*) = nullptr;
  int (*defineNewProjectParameter)(const char*, const char*) = nullptr;
  int (*defineNewProjectResponse)(const char*, const char*) = nullptr;
  int (*createNewStudy)(const char*, const char*) = nullptr;
  int (*addVariableToStudy)(const char*, const char*) = nullptr;
  int (*addResponseToStudy)(const char*, const char*) = nullptr;
  int (*defineStudyLevelData)(const char*, const char*) = nullptr;
  int (*defineStudyRuntimeOptions)(const char*, const char*) = nullptr;
  int (*defineSearchMethodData)(const char*, const char*) = nullptr;
  int (*finalizeStudyData)() = nullptr;
  int (*getNextSetOfDesignsFromStudy)(int**, double***) = nullptr;
  int (*updateResultsForDesignSet)(int, int*, int*, double**, void*, void*) = nullptr;
  int (*isStudyComplete)() = nullptr;
  int (*getParetoDesignIds)(int**, int**) = nullptr;
  int (*getBestDesignId)() = nullptr;
  double (*getPerformanceValueForDesign)() = nullptr;
  int (*shareDesigns)(const char*, int, int*, int, double**, int, double**, int**, void*, void*,
                      void*) = nullptr;

 private:
  void Clear();
  void* m_handle = nullptr;
};

/// The texts of a real number and of an integer in the definition texts.
std::string FormatReal(double x);

/// Joins two path texts with one separator between them ("/" when neither has one).
std::wstring JoinPath(const std::wstring& a, const std::wstring& b);

/// One engine study. Not copyable; used from one thread.
class project {
 public:
  using logger_type = std::function<void(const std::string&)>;

  project() = default;
  /// Ends an active study (and removes its lock file), then lets go of the library.
  ~project();
  project(const project&) = delete;
  project& operator=(const project&) = delete;

  /// Empties the definition lists and restarts variable ids at 1.
  void reset();
  void add_continuous_variable(const std::string& name, double min, double max, double baseline,
                               int resolution);
  void add_discrete_variable(const std::string& name, int baselineIndex, const double* values, int count,
                             bool ordered);
  void add_response(const response& r);
  void set_study_options(const std::string& studyName, int studyId, double randomSeed,
                         const std::string& workingFolder, bool deleteResults, int nParallel, int evaluations,
                         int multiObjective, int paretoCount);
  /// 0 when the study can be created; 5 no library, 4 no options, 1 no variable, 2 no goal,
  /// 3 fewer than two goals in a multi-objective study.
  int definition_status() const;
  /// Sets VANTOR_ROOT to the solver folder below moduleFolder and loads the library there;
  /// true when it was loaded with every export.
  bool load(const std::wstring& moduleFolder, logger_type logger);
  /// Creates the study in the engine; false at the first refused definition (or an unusable
  /// working folder), the engine's messages going to the logger.
  bool new_study();
  /// Ends an active study; removes the lock file whenever a working folder is set.
  void end_study();
  std::string take_messages();
  bool check(int result, const char* callText);
  /// The next design set into rows (0-based design rows) and values; its size, 0 for none or a
  /// failure (then rows and values keep what they held).
  int get_designs_to_evaluate(std::vector<int>& rows, matrix& values);
  /// Results of a design set: one row of goal values per design row, statuses 0 solved, 1 not.
  bool update(std::vector<int> rows, const matrix& results, const std::vector<int>& statuses);
  /// Hands solved (and unsolved) designs to the engine; per design its design row, or a negative
  /// value when the engine did not take it; empty on any mismatch.
  std::vector<int> share_designs(const std::string& name, const matrix& variables, const matrix& results,
                                 const std::vector<bool>& solved);
  /// The Pareto set (multi-objective) or the best design as (row, rank) pairs.
  std::vector<std::pair<int, int>> best_design_id();
  bool is_study_complete();

  // Read access for the controller and the tests.
  const std::vector<pair>& projectParameters() const { return m_projectParameters; }
  const std::vector<pair>& studyVariables() const { return m_studyVariables; }
  const std::vector<pair>& discreteSets() const { return m_discreteSets; }
  const std::vector<pair>& projectResponses() const { return m_projectResponses; }
  const std::vector<pair>& studyResponses() const { return m_studyResponses; }
  const std::vector<int>& responseColumns() const { return m_responseColumns; }
  const std::string& initialization_setup() const { return m_initialization_setup; }
  const pair& new_study_settings() const { return m_new_study_settings; }
  const pair& level_data() const { return m_level_data; }
  const pair& runtime_options() const { return m_runtime_options; }
  const pair& search_method() const { return m_search_method; }
  bool active() const { return m_active; }
  const std::string& working_folder() const { return m_workingFolder; }
  /// The lock file's path; empty without a working folder.
  std::string lock_file() const;

 private:
  matrix ResponseMatrix(const matrix& results, const std::vector<bool>* solved) const;

  std::vector<pair> m_projectParameters;
  std::vector<pair> m_studyVariables;
  std::vector<pair> m_discreteSets;
  std::vector<pair> m_projectResponses;
  std::vector<pair> m_studyResponses;
  std::vector<int> m_responseColumns;
  std::string m_initialization_setup;
  pair m_new_study_settings;
  pair m_level_data;
  pair m_runtime_options;
  pair m_search_method;
  int m_paretoCount = 0;
  int m_multiObjective = 0;
  std::uint64_t m_lastVariableId = 0;
  bool m_active = false;
  int m_studyId = 0;
  std::string m_workingFolder;
  std::shared_ptr<dll> m_dll;
  logger_type m_logger;
};

}  // namespace vantor
