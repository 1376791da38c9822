// The engine's definition calls: each text read, checked and kept (see vantor_engine.h).
#include <cmath>
#include <fstream>
#include <string>

#include "platform/vantor/internal/engine_state.h"
#include "platform/vantor/vantor_engine.h"

using namespace vantor_internal;

// Starts a new round of definitions. The test for a running study has to come before Reset, which
// would otherwise wipe that study. Definitions that were never finalized are dropped without
// complaint, even when the new text is then refused.
int VANTOR_initializeStudySetup(const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  // One study per process: a second one would silently take the running study's place.
  if (e.phase == Phase::kFinal) {
    e.Message("initializeStudySetup: the study \"" + e.studyName + "\" is running; it must end first");
    return 0;
  }
  e.Reset();
  const Definition d = Parse(text);
  const std::string* folder = d.Find("workingDirectory");
  if (!folder || folder->empty()) {
    e.Message("initializeStudySetup: no \"workingDirectory\"");
    return 0;
  }
  e.workingFolder = *folder;
  // The phase moves on only after the folder is known, so a refused setup does not open the way to
  // the definition calls that expect kSetup.
  e.phase = Phase::kSetup;
  return 1;
}

// Reads a named list of numbers: "values" gives the count, and the numbers follow one to a line.
// Their order is kept because a discrete parameter names its baseline by position in this list.
int VANTOR_defineNewDiscreteSet(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kSetup, "defineNewDiscreteSet") || !RequireName(e, name, "defineNewDiscreteSet"))
    return 0;
  const std::string who = std::string("discrete set \"") + name + "\"";
  const Definition d = Parse(text);
  const auto ordered = Integer(e, d, "ordered", who);
  const auto count = Integer(e, d, "values", who);
  if (!ordered || !count) return 0;
  // The count must match the lines that follow: "values:3" with two lines is refused. Testing for
  // less than 1 first keeps a negative count out of the unsigned comparison and guarantees that a
  // stored set is never empty.
  if (*count < 1 || static_cast<std::size_t>(*count) != d.bareLines.size()) {
    e.Message(who + ": \"values\" gives " + std::to_string(*count) + " but " +
              std::to_string(d.bareLines.size()) + " values follow");
    return 0;
  }
  DiscreteSet set;
  set.ordered = *ordered != 0;
  for (const auto& line : d.bareLines) {
    const auto v = ToReal(line);
    if (!v || !std::isfinite(*v)) {
      e.Message(who + ": \"" + line + "\" is not a number");
      return 0;
    }
    set.values.push_back(*v);
  }
  // emplace does not overwrite, so a repeated name is reported and the first set stays as it was.
  if (!e.sets.emplace(name, std::move(set)).second) {
    e.Message(who + ": defined twice");
    return 0;
  }
  return 1;
}

// Builds the parameter in a local variable and stores it at the very end, so a refused text leaves
// the engine's parameters unchanged. Name and id must both be unused, since addVariableToStudy
// later matches on the two together.
int VANTOR_defineNewProjectParameter(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kSetup, "defineNewProjectParameter") ||
      !RequireName(e, name, "defineNewProjectParameter"))
    return 0;
  const std::string who = std::string("parameter \"") + name + "\"";
  const Definition d = Parse(text);
  Variable v;
  v.name = name;
  const auto id = Integer(e, d, "id", who);
  const std::string* type = d.Find("type");
  if (!id) return 0;
  v.id = *id;
  for (const auto& p : e.parameters)
    if (p.name == v.name || p.id == v.id) {
      e.Message(who + ": its name or id is taken");
      return 0;
    }
  if (type && *type == "Continuous") {
    // All the numbers are read before the check, so one call can report several missing or
    // unreadable fields at once.
    const auto min = Real(e, d, "min", who), max = Real(e, d, "max", who), base = Real(e, d, "baseline", who);
    const auto resolution = Integer(e, d, "resolution", who);
    if (!min || !max || !base || !resolution) return 0;
    // The range test is written as a negation so that a NaN, for which every comparison is false,
    // is refused too. With finite ends the baseline is finite as well. For example, min 2,
    // baseline 1, max 3 fails. The upper limit on the resolution lets it fit the int it is cast to
    // below.
    if (!(*min <= *base && *base <= *max) || !std::isfinite(*min) || !std::isfinite(*max) ||
        *resolution < 2 || *resolution > 1000000000) {
      e.Message(who + ": needs min <= baseline <= max and a resolution of at least 2");
      return 0;
    }
    v.min = *min;
    v.max = *max;
    v.baseline = *base;
    v.resolution = static_cast<int>(*resolution);
  } else if (type && *type == "Discrete") {
    const std::string* set = d.Find("set");
    const auto base = Integer(e, d, "baseline", who);
    if (!base) return 0;
    // This must precede the `e.sets[*set]` lookup below, because operator[] on a map would quietly
    // create an empty set under an unknown name.
    if (!set || !e.sets.count(*set)) {
      e.Message(who + ": its set is not defined");
      return 0;
    }
    v.continuous = false;
    v.set = *set;
    // The baseline of a discrete parameter is an index from 0, not a value. In a set of three
    // values 0, 1 and 2 are accepted and 3 is refused.
    if (*base < 0 || *base >= static_cast<long long>(e.sets[*set].values.size())) {
      e.Message(who + ": the baseline index lies outside the set");
      return 0;
    }
    v.baselineIndex = static_cast<int>(*base);
  } else {
    e.Message(who + ": \"type\" must be Continuous or Discrete");
    return 0;
  }
  e.parameters.push_back(std::move(v));
  return 1;
}

// Records a response with its accepted range. The bounds may be equal but not reversed, and both
// must be present, so a caller who wants no real limit passes very large ones.
int VANTOR_defineNewProjectResponse(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kSetup, "defineNewProjectResponse") ||
      !RequireName(e, name, "defineNewProjectResponse"))
    return 0;
  const std::string who = std::string("response \"") + name + "\"";
  const Definition d = Parse(text);
  const std::string* type = d.Find("type");
  const auto lo = Real(e, d, "acceptMin", who), hi = Real(e, d, "acceptMax", who);
  if (!lo || !hi) return 0;
  if (!type || *type != "API" || *lo > *hi) {
    e.Message(who + ": needs \"type:API\" and acceptMin <= acceptMax");
    return 0;
  }
  for (const auto& r : e.responses)
    if (r.name == name) {
      e.Message(who + ": defined twice");
      return 0;
    }
  e.responses.push_back({name, *lo, *hi});
  return 1;
}

// Closes the project part: the sets, parameters and responses made so far are what the study can
// choose from. Moving to kStudy opens the calls that add to the study and describe its search.
int VANTOR_createNewStudy(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kSetup, "createNewStudy") || !RequireName(e, name, "createNewStudy")) return 0;
  const Definition d = Parse(text);
  const std::string* type = d.Find("type");
  if (!type || *type != "optimization") {
    e.Message("createNewStudy: only \"type:optimization\" studies are made");
    return 0;
  }
  e.studyName = name;
  e.phase = Phase::kStudy;
  return 1;
}

// Takes a project parameter into the study. The order of these calls fixes the order of the values
// in each design, both those handed out and those shared in.
int VANTOR_addVariableToStudy(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "addVariableToStudy") || !RequireName(e, name, "addVariableToStudy"))
    return 0;
  const std::string who = std::string("study variable \"") + name + "\"";
  const Definition d = Parse(text);
  const auto id = Integer(e, d, "id", who);
  if (!id) return 0;
  for (std::size_t i = 0; i < e.parameters.size(); ++i) {
    Variable& v = e.parameters[i];
    if (v.name != name) continue;
    const std::string* type = d.Find("type");
    // Id and type are given again and must agree with the project parameter. `inStudy` refuses a
    // second addition, which would give one parameter two columns.
    if (v.id != *id || !type || *type != (v.continuous ? "Continuous" : "Discrete") || v.inStudy) {
      e.Message(who + ": does not match its project parameter, or was added twice");
      return 0;
    }
    v.inStudy = true;
    // Stores the position in `e.parameters`, so ranges and sets are looked up there and not held
    // twice.
    e.variables.push_back(static_cast<int>(i));
    return 1;
  }
  e.Message(who + ": no such project parameter");
  return 0;
}

// Adds a result column to the study, in call order. Unlike a variable, a response may be added
// more than once, for instance as an objective and again as a constraint with its own target.
int VANTOR_addResponseToStudy(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "addResponseToStudy") || !RequireName(e, name, "addResponseToStudy"))
    return 0;
  const std::string who = std::string("study response \"") + name + "\"";
  const Definition d = Parse(text);
  int index = -1;
  // Project response names are unique, so at most one entry matches and the loop needs no early
  // exit.
  for (std::size_t i = 0; i < e.responses.size(); ++i)
    if (e.responses[i].name == name) index = static_cast<int>(i);
  if (index < 0) {
    e.Message(who + ": no such project response");
    return 0;
  }
  const std::string* type = d.Find("type");
  const auto target = Real(e, d, "target", who);
  const auto option = Integer(e, d, "option", who);
  const auto weight = Real(e, d, "linearWt", who);
  if (!target || !option || !weight) return 0;
  if (!type || (*type != "objective" && *type != "constraint") || (*option != 1 && *option != -1)) {
    e.Message(who + ": needs \"type\" objective or constraint and \"option\" 1 or -1");
    return 0;
  }
  e.studyResponses.push_back({index, *type == "objective", static_cast<int>(*option), *target, *weight});
  return 1;
}

// Sets the seed, the largest number of designs handed out at a time and, optionally, the prefix of
// the lock file. Nothing is stored until all three have passed.
int VANTOR_defineStudyLevelData(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "defineStudyLevelData")) return 0;
  if (!name || e.studyName != name) {
    e.Message("defineStudyLevelData: not the study's name");
    return 0;
  }
  const Definition d = Parse(text);
  const auto seed = Real(e, d, "randomSeed", "level data");
  const auto parallel = Integer(e, d, "nParallel", "level data");
  if (!seed || !parallel) return 0;
  const std::string* prefix = d.Find("filePrefix");
  // The negated seed test also refuses NaN. A prefix with a slash or backslash is refused because
  // it becomes part of a file name and could point to another folder. Without a prefix the engine
  // keeps its default.
  if (*parallel < 1 || *parallel > 10000 || !(*seed >= 0 && *seed <= 1) ||
      (prefix && (prefix->empty() || prefix->find_first_of("/\\") != std::string::npos))) {
    e.Message("level data: needs 1 <= nParallel, a seed in [0, 1] and a plain file prefix");
    return 0;
  }
  e.randomSeed = *seed;
  e.nParallel = static_cast<int>(*parallel);
  if (prefix) e.filePrefix = *prefix;
  return 1;
}

// Checks the phase and the study's name but does not read the text, so an empty one is accepted as
// well.
int VANTOR_defineStudyRuntimeOptions(const char* name, const char*) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "defineStudyRuntimeOptions")) return 0;
  if (!name || e.studyName != name) {
    e.Message("defineStudyRuntimeOptions: not the study's name");
    return 0;
  }
  return 1;
}

// Sets the evaluation budget and the method. KELDRA runs a single-objective study and MOKELDRA a
// multi-objective one, and just the latter needs archiveSize, the number of places in the Pareto
// set.
int VANTOR_defineSearchMethodData(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "defineSearchMethodData")) return 0;
  if (!name || e.studyName != name) {
    e.Message("defineSearchMethodData: not the study's name");
    return 0;
  }
  const Definition d = Parse(text);
  const auto id = Integer(e, d, "id", "search method");
  const auto total = Integer(e, d, "numEvalsTotal", "search method");
  const std::string* method = d.Find("method");
  if (!id || !total) return 0;
  if (*id < 0 || *total < 1 || *total > 10000000 || !method ||
      (*method != "KELDRA" && *method != "MOKELDRA")) {
    e.Message(
        "search method: needs an id of 0 or more, numEvalsTotal of 1 or more, method KELDRA or MOKELDRA");
    return 0;
  }
  e.methodId = *id;
  e.evaluations = *total;
  e.multiObjective = *method == "MOKELDRA";
  if (e.multiObjective) {
    const auto archive = Integer(e, d, "archiveSize", "search method");
    if (!archive) return 0;
    if (*archive < 1 || *archive > 100000) {
      e.Message("search method: archiveSize must be 1 or more");
      return 0;
    }
    e.archiveSize = static_cast<int>(*archive);
  }
  // Reached once all the fields this method needs have been accepted. finalizeStudyData refuses a
  // study without it.
  e.searchDefined = true;
  return 1;
}

// Checks that the definitions form a whole study, writes the lock file, seeds the random numbers
// and starts the run. After this the definition calls are out of order until the study ends.
int VANTOR_finalizeStudyData() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "finalizeStudyData")) return 0;
  int objectives = 0;
  for (const auto& r : e.studyResponses) objectives += r.objective ? 1 : 0;
  // Constraints alone are not enough, since there would be nothing to optimise. A multi-objective
  // study needs two objectives, while a single-objective one may have one or more.
  if (e.variables.empty() || e.studyResponses.empty() || !e.searchDefined || objectives == 0 ||
      (e.multiObjective && objectives < 2)) {
    e.Message(
        "finalizeStudyData: a study needs variables, an objective (two when multi-objective) and a "
        "search method");
    return 0;
  }
  std::error_code ec;
  // The error code is not looked at, because a folder that could not be made shows up when the
  // lock file fails to open just below.
  fs::create_directories(e.workingFolder, ec);
  std::ofstream lock(e.LockFile(), std::ios::trunc);
  if (!lock) {
    e.Message("finalizeStudyData: cannot write the lock file " + e.LockFile().string());
    return 0;
  }
  lock << e.studyName << "\n";
  // The seed lies in [0, 1], so a plain cast would turn every seed below 1 into 0. Scaling by 2^53
  // spreads seeds over whole numbers: 0.25 becomes 2251799813685248. Seeding here, once per study,
  // is what makes equal seeds repeat the same designs.
  e.random.seed(static_cast<std::uint64_t>(e.randomSeed * 9007199254740992.0));
  // Set after the lock file is written, so a failed write leaves the study in kStudy and
  // finalizeStudyData can be called again.
  e.phase = Phase::kFinal;
  e.Message("study \"" + e.studyName + "\": " + std::to_string(e.variables.size()) + " variables, " +
            std::to_string(e.studyResponses.size()) + " responses, " + std::to_string(e.evaluations) +
            " evaluations");
  return 1;
}
