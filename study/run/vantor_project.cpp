/*
 * Turns a study's variables, goals and options into keyed text blocks, passes them to a solver
 * library bound at run time, and then trades design sets and results with it. Definitions gather
 * in the project's lists until new_study sends them, and new_study starts nothing unless
 * definition_status gives 0, which needs a loaded library. After that, rounds of
 * get_designs_to_evaluate and update follow until is_study_complete, and end_study closes. The
 * list sizes still serve as column counts during a run, so the lists must not change while
 * m_active is set. The engine counts designs from 1 and the rows here count from 0; each crossing
 * converts.
 */
#include "study/run/vantor_project.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>

#include "platform/base/c_locale.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace vantor {
namespace {

// Texts are written with the classic locale whatever the process has chosen.
class Text {
 public:
  Text() { m_out.imbue(std::locale::classic()); }
  // The key is followed directly by the value, so keys bring their own colon: Line("type:",
  // "Discrete") gives "type:Discrete". An empty key leaves a bare value on its line, which the
  // members of a discrete set use.
  Text& Line(const char* key, const std::string& value) {
    m_out << key << value << '\n';
    return *this;
  }
  Text& Real(const char* key, double x) { return Line(key, FormatReal(x)); }
  Text& Integer(const char* key, long long x) { return Line(key, std::to_string(x)); }
  std::string str() const { return m_out.str(); }

 private:
  std::ostringstream m_out;
};

// Looks one export up by name and stores it with the type of target. The flag missing is set here
// but not cleared, so one flag can gather the outcome of a whole series of calls.
template <class F>
void Bind(void* handle, const char* name, F& target, bool& missing) {
  // Without a handle missing stays false, so a library that did not open is not also reported
  // symbol by symbol.
  if (!handle) return;
  target = reinterpret_cast<F>(dlsym(handle, name));
  if (!target) {
    platform::WriteProductLog(platform::kLogFailure, std::string("can't load ") + name);
    missing = true;
  }
}

// A working folder the study may empty: an absolute path below some folder, never a root.
bool IsDisposableFolder(const std::string& folder) {
  // The test works on the path text alone; the folder need not exist yet.
  if (folder.empty()) return false;
  // Normalizing first folds inner "..": "/work/.." becomes "/" and is then refused as a root.
  const fs::path p = fs::path(folder).lexically_normal();
  if (!p.is_absolute() || p == p.root_path() || !p.has_parent_path()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

// One digit before the point and 15 after it, sixteen significant digits in all: 0.5 gives
// "5.000000000000000e-01".
std::string FormatReal(double x) {
  std::ostringstream out;
  // A new stream takes the global locale, which may write a decimal comma or group digits.
  out.imbue(std::locale::classic());
  out.setf(std::ios::scientific, std::ios::floatfield);
  out.precision(15);
  out << x;
  return out.str();
}

// An empty side gives the other one back unchanged, so no stray separator appears. "/opt/" with
// "/vantor" and "/opt" with "vantor" both give "/opt/vantor".
std::wstring JoinPath(const std::wstring& a, const std::wstring& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  const auto sep = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  const bool tail = sep(a.back()), head = sep(b.front());
  if (tail && head) return a + b.substr(1);
  if (tail || head) return a + b;
  return a + L"/" + b;
}

// ---- dll ---------------------------------------------------------------------------------------

dll::dll(const std::string& path) {
  // RTLD_NOW resolves the library's undefined functions at once, so an unmet dependency fails here
  // and not in the middle of a study. RTLD_LOCAL keeps its symbols from serving libraries loaded
  // later.
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* reason = m_handle ? nullptr : dlerror();
  // Copied at once, because the text belongs to the loader and a later dl call may overwrite it.
  std::string error = reason ? reason : "";
  bool missing = false;
  // Binding goes on after a missing export, so the log names each one that is absent and not just
  // the first.
  Bind(m_handle, "VANTOR_getMessageLog", getMessageLog, missing);
  Bind(m_handle, "VANTOR_freePtr", freePtr, missing);
  Bind(m_handle, "VANTOR_clearMessageLog", clearMessageLog, missing);
  Bind(m_handle, "VANTOR_endStudy", endStudy, missing);
  Bind(m_handle, "VANTOR_initializeStudySetup", initializeStudySetup, missing);
  Bind(m_handle, "VANTOR_defineNewDiscreteSet", defineNewDiscreteSet, missing);
  Bind(m_handle, "VANTOR_defineNewProjectParameter", defineNewProjectParameter, missing);
  Bind(m_handle, "VANTOR_defineNewProjectResponse", defineNewProjectResponse, missing);
  Bind(m_handle, "VANTOR_createNewStudy", createNewStudy, missing);
  Bind(m_handle, "VANTOR_addVariableToStudy", addVariableToStudy, missing);
  Bind(m_handle, "VANTOR_addResponseToStudy", addResponseToStudy, missing);
  Bind(m_handle, "VANTOR_defineStudyLevelData", defineStudyLevelData, missing);
  Bind(m_handle, "VANTOR_defineStudyRuntimeOptions", defineStudyRuntimeOptions, missing);
  Bind(m_handle, "VANTOR_defineSearchMethodData", defineSearchMethodData, missing);
  Bind(m_handle, "VANTOR_finalizeStudyData", finalizeStudyData, missing);
  Bind(m_handle, "VANTOR_getNextSetOfDesignsFromStudy", getNextSetOfDesignsFromStudy, missing);
  Bind(m_handle, "VANTOR_updateResultsForDesignSet", updateResultsForDesignSet, missing);
  Bind(m_handle, "VANTOR_isStudyComplete", isStudyComplete, missing);
  Bind(m_handle, "VANTOR_getParetoDesignIds", getParetoDesignIds, missing);
  Bind(m_handle, "VANTOR_getBestDesignId", getBestDesignId, missing);
  Bind(m_handle, "VANTOR_getPerformanceValueForDesign", getPerformanceValueForDesign, missing);
  Bind(m_handle, "VANTOR_shareDesigns", shareDesigns, missing);
  // Bind sets missing only when it had a handle, so the handle closed here is not null.
  if (missing) {
    // Every export or none: a partly bound library is a failed load.
    dlclose(m_handle);
    m_handle = nullptr;
    // The pointers bound so far lead into the library just closed; they must be null before anyone
    // can call through them.
    Clear();
    error = "an export is missing";
  }
  // Reached by both kinds of failure: the library did not open, or it was closed again above.
  if (!m_handle)
    platform::WriteProductLog(platform::kLogFailure, "Can't load \"" + path + "\" error: " + error);
}

// Has to list every function pointer of the class. A new export needs its Bind in the constructor
// and its reset here, or a failed load would leave it dangling.
void dll::Clear() {
  getMessageLog = nullptr;
  freePtr = nullptr;
  clearMessageLog = nullptr;
  endStudy = nullptr;
  initializeStudySetup = nullptr;
  defineNewDiscreteSet = defineNewProjectParameter = defineNewProjectResponse = createNewStudy = nullptr;
  addVariableToStudy = addResponseToStudy = defineStudyLevelData = defineStudyRuntimeOptions = nullptr;
  defineSearchMethodData = nullptr;
  finalizeStudyData = nullptr;
  getNextSetOfDesignsFromStudy = nullptr;
  updateResultsForDesignSet = nullptr;
  isStudyComplete = nullptr;
  getParetoDesignIds = nullptr;
  getBestDesignId = nullptr;
  getPerformanceValueForDesign = nullptr;
  shareDesigns = nullptr;
}

dll::~dll() {
  // After a failed load the handle is null, and the constructor has already closed what it had
  // opened.
  if (m_handle) dlclose(m_handle);
}

// ---- project ------------------------------------------------------------------------------------

project::~project() {
  // Ending the study calls into the library, so it must come before the library is let go.
  end_study();
  m_logger = nullptr;
  m_dll.reset();
}

// Touches only the definition lists and the id counter. The study options, the library and the
// active state stay, so definition_status does not fall back to 4 after a reset.
void project::reset() {
  m_projectParameters.clear();
  m_studyVariables.clear();
  m_discreteSets.clear();
  m_projectResponses.clear();
  m_studyResponses.clear();
  m_responseColumns.clear();
  m_lastVariableId = 0;
}

// One variable makes two entries with the same name and id: the project parameter holds the range
// and baseline, the study variable holds the search settings. Both lists therefore keep the same
// order and length.
void project::add_continuous_variable(const std::string& name, double min, double max, double baseline,
                                      int resolution) {
  // Incremented before use, so the first id after a reset is 1. Continuous and discrete variables
  // draw from the same counter.
  const auto n = static_cast<long long>(++m_lastVariableId);
  m_projectParameters.push_back({name, Text()
                                           .Integer("id:", n)
                                           .Line("type:", "Continuous")
                                           .Real("min:", min)
                                           .Real("baseline:", baseline)
                                           .Real("max:", max)
                                           .Integer("resolution:", resolution)
                                           .str()});
  m_studyVariables.push_back({name, Text()
                                        .Integer("id:", n)
                                        .Line("type:", "Continuous")
                                        .Integer("resolution:", resolution)
                                        .Line("distribution:", "NONE")
                                        .str()});
}

void project::add_discrete_variable(const std::string& name, int baselineIndex, const double* values,
                                    int count, bool ordered) {
  // The allowed values live in a set of their own, and the parameter below refers to it by this
  // name.
  const std::string setName = "set_" + name;
  Text set;
  // An ordered set of 1.5 and 2 becomes "ordered:1", "values:2" and then the two numbers, one to a
  // line.
  set.Integer("ordered:", ordered ? 1 : 0).Integer("values:", count);
  for (int i = 0; values && i < count; ++i) set.Real("", values[i]);
  m_discreteSets.push_back({setName, set.str()});
  const auto n = static_cast<long long>(++m_lastVariableId);
  // The baseline is written as an index into the set, unlike the continuous case, where it is a
  // value.
  m_projectParameters.push_back({name, Text()
                                           .Integer("id:", n)
                                           .Line("type:", "Discrete")
                                           .Line("set:", setName)
                                           .Integer("baseline:", baselineIndex)
                                           .str()});
  m_studyVariables.push_back({name, Text().Integer("id:", n).Line("type:", "Discrete").str()});
}

// Adds one project response but up to three study responses: an objective, an upper limit and a
// lower limit. m_responseColumns grows in step with m_studyResponses and records which goal each
// entry reads, which ResponseMatrix depends on.
void project::add_response(const response& r) {
  m_projectResponses.push_back(
      {r.name,
       Text().Line("type:", "API").Real("acceptMin:", r.acceptMin).Real("acceptMax:", r.acceptMax).str()});
  // The goal's 0-based place in the order of adding, which is also its column in the results the
  // caller passes in. A third goal with an objective and an upper limit appends 2 twice to
  // m_responseColumns.
  const int g = static_cast<int>(m_projectResponses.size()) - 1;
  if (r.isObjective) {
    m_studyResponses.push_back({r.name, Text()
                                            .Line("type:", "objective")
                                            .Real("target:", r.target)
                                            .Integer("option:", r.option)
                                            .Line("factor:", "baseline")
                                            .Line("quadWt:", "0")
                                            .Real("linearWt:", r.linearWeight)
                                            .Real("acceptMin:", r.acceptMin)
                                            .Real("acceptMax:", r.acceptMax)
                                            .str()});
    m_responseColumns.push_back(g);
  }
  // A limit becomes a constraint entry under the goal's own name. Its option gives the direction
  // with the same signs as the objectives: -1 for staying below an upper target, 1 for staying
  // above a lower one.
  const auto limit = [&](double target, const char* option) {
    m_studyResponses.push_back({r.name, Text()
                                            .Line("type:", "constraint")
                                            .Real("target:", target)
                                            .Line("factor:", "baseline")
                                            .Line("quadWt:", "10000")
                                            .Line("linearWt:", "0")
                                            .Real("acceptMin:", r.acceptMin)
                                            .Real("acceptMax:", r.acceptMax)
                                            .Line("option:", option)
                                            .str()});
    m_responseColumns.push_back(g);
  };
  if (r.hasUpper) limit(r.upperTarget, "-1");
  if (r.hasLower) limit(r.lowerTarget, "1");
}

// Only builds and stores texts; the engine sees them at the next new_study. The working folder and
// study id are kept as well, because lock_file is built from them.
void project::set_study_options(const std::string& studyName, int studyId, double randomSeed,
                                const std::string& workingFolder, bool deleteResults, int nParallel,
                                int evaluations, int multiObjective, int paretoCount) {
  m_multiObjective = multiObjective;
  m_studyId = studyId;
  m_workingFolder = workingFolder;
  m_paretoCount = paretoCount;
  // Not empty after this call whatever the arguments, which is how definition_status knows that
  // options were given.
  m_initialization_setup =
      "workingDirectory:" + workingFolder + "\ndeleteResults:" + (deleteResults ? "yes" : "no");
  m_new_study_settings = {studyName, "type:optimization"};
  // The file prefix is repeated in lock_file, so the two must change together.
  m_level_data = {studyName, Text()
                                 .Line("mode:", "newStudy")
                                 .Real("randomSeed:", randomSeed)
                                 .Line("filePrefix:", "OXU")
                                 .Line("startAgent:", "0")
                                 .Line("endAgent:", "0")
                                 .Integer("nParallel:", nParallel)
                                 .str()};
  m_runtime_options = {studyName,
                       "saveHistoryForEachEval:yes\nreevaluateDesigns:no\nreevaluateErrorDesigns:no\n"
                       "suppressOutputFiles:no\nverbose:no\nuseBaseline:yes\ndisableHistory:no\n"
                       "overwriteResults:yes\n"};
  Text search;
  search.Line("type:", "optimization")
      .Integer("id:", studyId)
      .Line("evaluateInitialPopDuringInjection:", "no")
      .Integer("numEvalsTotal:", evaluations)
      .Line("saveDesigns:", "All");
  // Only the multi-objective method gets an archive size; best_design_id later reads that many
  // entries of the Pareto set.
  if (multiObjective != 0)
    search.Line("method:", "MOKELDRA").Line("termination:", "no").Integer("archiveSize:", paretoCount);
  else
    search.Line("method:", "KELDRA");
  // The same budget is written twice, here and as numEvalsTotal above.
  search.Integer("numEvals:", evaluations);
  m_search_method = {studyName, search.str()};
}

// The first failing test decides the code, so without a library the answer is 5 even when
// variables and goals are lacking too.
int project::definition_status() const {
  if (!m_dll || !m_dll->loaded()) return 5;
  if (m_initialization_setup.empty()) return 4;
  if (m_studyVariables.empty()) return 1;
  if (m_projectResponses.empty()) return 2;
  // Counts goals, not study responses: a single goal with an objective and two limits makes three
  // study responses but still gives 3 here. No goal at all has already given 2.
  if (m_multiObjective == 1 && m_projectResponses.size() < 2) return 3;
  return 0;
}

bool project::load(const std::wstring& moduleFolder, logger_type logger) {
  m_logger = std::move(logger);
  // The environment variable is set before the library is opened, so code that runs during loading
  // already sees it. The final 1 replaces an earlier value.
  const std::wstring solver = JoinPath(moduleFolder, kSolverSubfolder);
  ::setenv("VANTOR_ROOT", platform::ToUtf8(solver).c_str(), 1);
  // Joining with "/" ensures exactly one separator before the file name, whether or not the solver
  // path ends in one.
  const std::string file = platform::ToUtf8(JoinPath(solver, L"/")) + kLibraryFile;
  // A failed load still leaves an object here, so other methods test loaded() as well as the
  // pointer.
  m_dll = std::make_shared<dll>(file);
  return m_dll->loaded();
}

// With the folder "/work/VANTOR" and study id 7 this gives "/work/VANTOR/OXU7.lock".
std::string project::lock_file() const {
  if (m_workingFolder.empty()) return {};
  return (fs::path(m_workingFolder) / ("OXU" + std::to_string(m_studyId) + ".lock")).string();
}

bool project::new_study() {
  // Refused without a message; a caller that wants the reason asks definition_status.
  if (definition_status() != 0) return false;
  // Also clears m_active, so a refusal at any step below leaves the project without a running
  // study.
  end_study();
  // The engine reads the texts with '.' as the decimal point.
  platform::CLocaleScope cLocale;
  // The folder is emptied, so it must be one of the study's own and never a root or a relative
  // path (an empty work folder would otherwise name the file system's root).
  if (!IsDisposableFolder(m_workingFolder)) {
    const std::string why = "the engine's working folder \"" + m_workingFolder + "\" is not usable";
    platform::WriteProductLog(platform::kLogFailure, why);
    if (m_logger) m_logger(why);
    return false;
  }
  std::error_code ec;
  // remove_all takes the folder itself along with its contents, so it has to be created again.
  // These overloads report through ec and do not throw.
  fs::remove_all(m_workingFolder, ec);
  fs::create_directories(m_workingFolder, ec);
  // A definition status of 0 has already shown that the library is loaded, so the pointer can be
  // followed.
  dll& d = *m_dll;
  if (!check(d.initializeStudySetup(m_initialization_setup.c_str()),
             "m_dll->initializeStudySetup(m_initialization_setup.c_str())"))
    return false;
  // Sets go first, because the text of a discrete parameter names its set.
  for (const auto& v : m_discreteSets)
    if (!check(d.defineNewDiscreteSet(v.name.c_str(), v.value.c_str()),
               "m_dll->defineNewDiscreteSet(v.name.c_str(), v.value.c_str())"))
      return false;
  for (const auto& v : m_projectParameters)
    if (!check(d.defineNewProjectParameter(v.name.c_str(), v.value.c_str()),
               "m_dll->defineNewProjectParameter(v.name.c_str(), v.value.c_str())"))
      return false;
  for (const auto& v : m_projectResponses)
    if (!check(d.defineNewProjectResponse(v.name.c_str(), v.value.c_str()),
               "m_dll->defineNewProjectResponse(v.name.c_str(), v.value.c_str())"))
      return false;
  // Parameters and responses are now known to the engine at project level. The study is created
  // next, and the two loops below attach variables and responses to it under the names used above.
  if (!check(d.createNewStudy(m_new_study_settings.name.c_str(), m_new_study_settings.value.c_str()),
             "m_dll->createNewStudy(m_new_study_settings.name.c_str(), m_new_study_settings.value.c_str())"))
    return false;
  for (const auto& v : m_studyVariables)
    if (!check(d.addVariableToStudy(v.name.c_str(), v.value.c_str()),
               "m_dll->addVariableToStudy(v.name.c_str(), v.value.c_str())"))
      return false;
  for (const auto& v : m_studyResponses)
    if (!check(d.addResponseToStudy(v.name.c_str(), v.value.c_str()),
               "m_dll->addResponseToStudy(v.name.c_str(), v.value.c_str())"))
      return false;
  if (!check(d.defineStudyLevelData(m_level_data.name.c_str(), m_level_data.value.c_str()),
             "m_dll->defineStudyLevelData(m_level_data.name.c_str(), m_level_data.value.c_str())"))
    return false;
  if (!check(d.defineStudyRuntimeOptions(m_runtime_options.name.c_str(), m_runtime_options.value.c_str()),
             "m_dll->defineStudyRuntimeOptions(m_runtime_options.name.c_str(), "
             "m_runtime_options.value.c_str())"))
    return false;
  if (!check(d.defineSearchMethodData(m_search_method.name.c_str(), m_search_method.value.c_str()),
             "m_dll->defineSearchMethodData(m_search_method.name.c_str(), m_search_method.value.c_str())"))
    return false;
  if (!check(d.finalizeStudyData(), "m_dll->finalizeStudyData()")) return false;
  // Set only once every definition was accepted; until then the calls for designs and results
  // refuse to reach the engine.
  m_active = true;
  return true;
}

// May be called repeatedly: without an active study it skips the engine and only tries to remove
// the lock file.
void project::end_study() {
  if (m_active && m_dll && m_dll->loaded()) {
    // Fetched while the study is still open, so its last messages reach the log.
    const std::string messages = take_messages();
    if (!messages.empty()) platform::WriteProductLog(platform::kLogProgress, messages);
    m_dll->endStudy();
  }
  m_active = false;
  // Without a working folder there is no lock file of ours to remove (a bare name would hit a
  // file of the current folder).
  const std::string lock = lock_file();
  if (!lock.empty()) {
    std::error_code ec;
    // A lock file that does not exist is no error for this call.
    fs::remove(lock, ec);
  }
}

// Drains the engine's log: a second call in a row does not repeat what the first one returned.
std::string project::take_messages() {
  if (!m_dll || !m_dll->loaded()) return {};
  char* text = m_dll->getMessageLog();
  if (!text) return {};
  // Copied before the buffer goes back to the library through its own freePtr; the program's own
  // free may belong to another allocator.
  std::string copy(text);
  m_dll->freePtr(text);
  m_dll->clearMessageLog();
  return copy;
}

// Run after an engine call, it takes the messages whatever the result, so they are not mixed with
// those of the next call. Only 0 is a failure, so a negative result would pass. The logger hears
// failures only, while the product log gets the messages in both cases.
bool project::check(int result, const char* callText) {
  const std::string messages = take_messages();
  if (result == 0) {
    platform::WriteProductLog(platform::kLogFailure, callText);
    // The text can be empty when the engine gave no reason.
    if (m_logger) m_logger(messages);
  }
  if (!messages.empty()) platform::WriteProductLog(platform::kLogProgress, messages);
  return result != 0;
}

int project::get_designs_to_evaluate(std::vector<int>& rows, matrix& values) {
  if (!m_active) return 0;
  int* ids = nullptr;
  double** valueRows = nullptr;
  int n = m_dll->getNextSetOfDesignsFromStudy(&ids, &valueRows);
  // A negative count is a failure, like 0.
  if (!check(n > 0 ? n : 0, "getNextSetOfDesignsFromStudy")) n = 0;
  if (n > 0 && ids && valueRows) {
    // Columns follow the order in which the variables were added, so values[i][j] belongs to entry
    // j of m_studyVariables.
    const std::size_t columns = m_studyVariables.size();
    rows.assign(ids, ids + n);
    // Engine designs 1, 2 and 5 become rows 0, 1 and 4.
    for (int& r : rows) r -= 1;
    values.resize(boost::extents[n][columns]);
    for (int i = 0; i < n; ++i)
      for (std::size_t j = 0; j < columns; ++j) values[i][j] = valueRows[i][j];
  } else if (n > 0) {
    n = 0;  // a count without its arrays gives nothing to evaluate
  }
  // Both arrays are given back on success and failure alike, and only after their contents were
  // copied out.
  m_dll->freePtr(ids);
  m_dll->freePtr(valueRows);
  return n;
}

// Widens one column per goal to one column per study response. If goal 0 has an objective and an
// upper limit and goal 1 only an objective, m_responseColumns is 0, 0, 1 and the row 5, 7 becomes
// 5, 5, 7.
matrix project::ResponseMatrix(const matrix& results, const std::vector<bool>*) const {
  const std::size_t n = results.shape()[0];
  matrix out(boost::extents[n][m_studyResponses.size()]);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < m_responseColumns.size(); ++k) {
      const auto column = static_cast<std::size_t>(m_responseColumns[k]);
      out[i][k] = column < results.shape()[1] ? results[i][column] : 0.0;
    }
  return out;
}

bool project::update(std::vector<int> rows, const matrix& results, const std::vector<int>& statuses) {
  if (!m_active) return false;
  const std::size_t n = rows.size();
  // One results row and one status are needed per design, and one column per goal; the widening to
  // study responses happens below, not in the caller.
  if (results.shape()[0] != n || statuses.size() != n || results.shape()[1] != m_projectResponses.size()) {
    platform::WriteProductLog(platform::kLogFailure, "engine results do not match the design set");
    return false;
  }
  std::vector<int> ids(rows);
  for (int& id : ids) id += 1;
  // The engine takes pointers to non-const data, so it gets copies of ids, statuses and results.
  std::vector<int> scenario_statuses(statuses);
  matrix r = ResponseMatrix(results, nullptr);
  std::vector<double*> rd(n);
  // Elements of a row lie side by side, so the address of the first one stands for the whole row.
  // Without elements there is no first one to address. r must outlive the call, since these
  // pointers lead into it.
  for (std::size_t i = 0; i < n; ++i) rd[i] = r.num_elements() ? &r[i][0] : nullptr;
  return check(m_dll->updateResultsForDesignSet(static_cast<int>(n), ids.data(), scenario_statuses.data(),
                                                rd.data(), nullptr, nullptr),
               "m_dll->updateResultsForDesignSet((int)ids.size(), const_cast<int*>(ids.data()), "
               "const_cast<int*>(scenario_statuses.data()), const_cast<double**>(rd.data()), NULL, NULL)");
}

std::vector<int> project::share_designs(const std::string& name, const matrix& variables,
                                        const matrix& results, const std::vector<bool>& solved) {
  const std::size_t n = variables.shape()[0];
  // Checked before any row pointer is built, since the loops below index all three inputs by the
  // same n.
  if (!m_active || results.shape()[0] != n || solved.size() != n ||
      variables.shape()[1] != m_projectParameters.size() || results.shape()[1] != m_projectResponses.size())
    return {};
  matrix r = ResponseMatrix(results, &solved);
  matrix v(variables);
  std::vector<double*> variableRows(n), resultRows(n);
  std::vector<int> flags(n, 1);
  for (std::size_t i = 0; i < n; ++i) {
    variableRows[i] = v.shape()[1] ? &v[i][0] : nullptr;
    // An unsolved design still sends its variable values, but a null pointer in place of its
    // results.
    resultRows[i] = solved[i] && r.shape()[1] ? &r[i][0] : nullptr;
  }
  int* ids = nullptr;
  // Success is judged by the ids that come back, not by the return value.
  m_dll->shareDesigns(name.c_str(), static_cast<int>(n), flags.data(),
                      static_cast<int>(m_projectParameters.size()), variableRows.data(),
                      static_cast<int>(m_studyResponses.size()), resultRows.data(), &ids, nullptr, nullptr,
                      nullptr);
  const std::string messages = take_messages();
  if (!messages.empty()) platform::WriteProductLog(platform::kLogProgress, messages);
  std::vector<int> out;
  if (ids) {
    out.resize(n);
    // Engine ids 4 and 0 become 3 and -1, so an id of 0 turns into the negative value that means
    // the design was not taken.
    for (std::size_t i = 0; i < n; ++i) out[i] = ids[i] - 1;
    m_dll->freePtr(ids);
  }
  return out;
}

std::vector<std::pair<int, int>> project::best_design_id() {
  std::vector<std::pair<int, int>> out;
  if (!m_active) return out;
  if (m_multiObjective == 1) {
    int* ids = nullptr;
    int* ranks = nullptr;
    const int r = m_dll->getParetoDesignIds(&ids, &ranks);
    if (check(r, "m_dll->getParetoDesignIds(&paretoDesignIds, &paretoDesignRanks)") && ids && ranks)
      for (int i = 0; i < m_paretoCount; ++i) out.emplace_back(ids[i] - 1, ranks[i]);
    m_dll->freePtr(ids);
    m_dll->freePtr(ranks);
    return out;
  }
  // A single objective gives exactly one pair, with rank 0.
  out.emplace_back(m_dll->getBestDesignId() - 1, 0);
  return out;
}

bool project::is_study_complete() {
  // Without a running study there is nothing left to wait for, so a loop that polls this comes to
  // an end.
  if (!m_active) return true;
  return m_dll->isStudyComplete() != 0;
}

}  // namespace vantor
