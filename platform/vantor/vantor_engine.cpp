// The engine's exports over one study held in the process (see vantor_engine.h).
#include "platform/vantor/vantor_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vantor/internal/ranking.h"

namespace fs = std::filesystem;

namespace {

// The study's texts are read line by line; a key's value is everything after the first colon.
struct Definition {
  std::vector<std::pair<std::string, std::string>> keys;
  std::vector<std::string> bareLines;  // lines without a colon (a set's values)

  const std::string* Find(const std::string& key) const {
    for (const auto& [k, v] : keys)
      if (k == key) return &v;
    return nullptr;
  }
};

Definition Parse(const char* text) {
  Definition d;
  if (!text) return d;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos)
      d.bareLines.push_back(line);
    else
      d.keys.emplace_back(line.substr(0, colon), line.substr(colon + 1));
  }
  return d;
}

// Whole-text numbers only ("1e308", "-2"); a trailing rest makes the text no number.
std::optional<double> ToReal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

std::optional<long long> ToInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
  return v;
}

struct DiscreteSet {
  bool ordered = false;
  std::vector<double> values;
};

struct Variable {
  std::string name;
  long long id = 0;
  bool continuous = true;
  double min = 0, max = 0, baseline = 0;
  int resolution = 2;
  std::string set;  // discrete: the set's name
  int baselineIndex = 0;
  bool inStudy = false;
};

struct Response {
  std::string name;
  double acceptMin = -1e308, acceptMax = 1e308;
};

// One entry of the study's responses: an objective or one constraint limit of a response.
struct StudyResponse {
  int response = 0;  // index into the project responses
  bool objective = true;
  int option = -1;
  double target = 0;
  double weight = 1;
};

enum class Phase { kNone, kSetup, kStudy, kFinal };

struct Engine {
  std::mutex lock;
  std::string log;
  Phase phase = Phase::kNone;
  std::string workingFolder;
  std::map<std::string, DiscreteSet> sets;
  std::vector<Variable> parameters;  // project parameters in definition order
  std::vector<Response> responses;
  std::string studyName;
  std::vector<int> variables;  // indexes into parameters, in study order
  std::vector<StudyResponse> studyResponses;
  double randomSeed = 0;
  std::string filePrefix = "OXU";
  int nParallel = 1;
  long long methodId = 0;
  long long evaluations = 0;
  bool multiObjective = false;
  int archiveSize = 0;
  bool searchDefined = false;

  // The running study.
  std::mt19937_64 random;
  std::vector<vantor_internal::Design> designs;
  std::vector<int> pendingShared;  // shared designs without results, proposed first
  std::vector<int> outstanding;    // the set given out and not yet reported
  long long asked = 0;             // designs the engine asked for
  long long reported = 0;

  void Message(const std::string& text) { log += text + "\n"; }
  void Reset() {
    phase = Phase::kNone;
    workingFolder.clear();
    sets.clear();
    parameters.clear();
    responses.clear();
    studyName.clear();
    variables.clear();
    studyResponses.clear();
    randomSeed = 0;
    filePrefix = "OXU";
    nParallel = 1;
    methodId = 0;
    evaluations = 0;
    multiObjective = false;
    archiveSize = 0;
    searchDefined = false;
    designs.clear();
    pendingShared.clear();
    outstanding.clear();
    asked = reported = 0;
  }
  fs::path LockFile() const {
    return fs::path(workingFolder) / (filePrefix + std::to_string(methodId) + ".lock");
  }
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

char* CopyText(const std::string& text) {
  char* p = static_cast<char*>(std::malloc(text.size() + 1));
  if (p) std::memcpy(p, text.c_str(), text.size() + 1);
  return p;
}

// One allocation: n row pointers followed by n * m values.
double** NewMatrix(std::size_t n, std::size_t m) {
  const std::size_t head = n * sizeof(double*);
  auto* block = static_cast<char*>(std::malloc(head + n * m * sizeof(double) + 1));
  if (!block) return nullptr;
  auto** rows = reinterpret_cast<double**>(block);
  auto* values = reinterpret_cast<double*>(block + head);
  for (std::size_t i = 0; i < n; ++i) rows[i] = values + i * m;
  return rows;
}

int* NewInts(std::size_t n) { return static_cast<int*>(std::malloc((n + 1) * sizeof(int))); }

// A fresh definition step must come in its phase.
bool Expect(Engine& e, Phase phase, const char* call) {
  if (e.phase == phase) return true;
  e.Message(std::string(call) + ": not expected now (the study is defined in a fixed order)");
  return false;
}

bool RequireName(Engine& e, const char* name, const char* call) {
  if (name && *name) return true;
  e.Message(std::string(call) + ": no name");
  return false;
}

std::optional<double> Real(Engine& e, const Definition& d, const char* key, const std::string& who) {
  const std::string* v = d.Find(key);
  std::optional<double> x = v ? ToReal(*v) : std::nullopt;
  if (!x || std::isnan(*x)) e.Message(who + ": \"" + key + "\" is missing or not a number");
  return x;
}

std::optional<long long> Integer(Engine& e, const Definition& d, const char* key, const std::string& who) {
  const std::string* v = d.Find(key);
  std::optional<long long> x = v ? ToInteger(*v) : std::nullopt;
  if (!x) e.Message(who + ": \"" + key + "\" is missing or not an integer");
  return x;
}

// ---- Design values -----------------------------------------------------------------------------

double Uniform(Engine& e) { return static_cast<double>(e.random() >> 11) * 0x1.0p-53; }

double Normal(Engine& e) {
  const double u1 = std::max(Uniform(e), 1e-300), u2 = Uniform(e);
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

int SetSize(const Engine& e, const Variable& v) {
  const auto it = e.sets.find(v.set);
  return it == e.sets.end() ? 0 : static_cast<int>(it->second.values.size());
}

// Continuous values on their grid; discrete values as indexes.
double Snap(const Engine& e, const Variable& v, double x) {
  if (!v.continuous) {
    const int n = SetSize(e, v);
    return std::clamp(std::round(x), 0.0, static_cast<double>(std::max(n - 1, 0)));
  }
  if (v.max <= v.min) return v.min;
  const double step = (v.max - v.min) / (v.resolution - 1);
  const double k = std::clamp(std::round((x - v.min) / step), 0.0, static_cast<double>(v.resolution - 1));
  return k == v.resolution - 1 ? v.max : v.min + k * step;
}

bool InRange(const Engine& e, const Variable& v, double x) {
  if (!std::isfinite(x)) return false;
  if (v.continuous) {
    const double slack = 1e-9 * std::max({1.0, std::fabs(v.min), std::fabs(v.max)});
    return x >= v.min - slack && x <= v.max + slack;
  }
  return x >= 0 && x < SetSize(e, v) && x == std::floor(x);
}

bool Known(const Engine& e, const std::vector<double>& values) {
  for (const auto& d : e.designs)
    if (d.values == values) return true;
  return false;
}

// Latin hypercube: each variable's range cut into n strata, one design per stratum, shuffled.
std::vector<std::vector<double>> LatinHypercube(Engine& e, int n) {
  std::vector<std::vector<double>> out(n, std::vector<double>(e.variables.size()));
  for (std::size_t j = 0; j < e.variables.size(); ++j) {
    const Variable& v = e.parameters[e.variables[j]];
    std::vector<int> strata(n);
    for (int i = 0; i < n; ++i) strata[i] = i;
    for (int i = n - 1; i > 0; --i) std::swap(strata[i], strata[static_cast<int>(Uniform(e) * (i + 1))]);
    for (int i = 0; i < n; ++i) {
      const double u = (strata[i] + Uniform(e)) / n;
      const double x = v.continuous ? v.min + u * (v.max - v.min) : u * SetSize(e, v) - 0.5;
      out[i][j] = Snap(e, v, x);
    }
  }
  return out;
}

std::vector<double> RandomDesign(Engine& e) {
  std::vector<double> values(e.variables.size());
  for (std::size_t j = 0; j < e.variables.size(); ++j) {
    const Variable& v = e.parameters[e.variables[j]];
    values[j] = v.continuous ? Snap(e, v, v.min + Uniform(e) * (v.max - v.min))
                             : Snap(e, v, Uniform(e) * SetSize(e, v) - 0.5);
  }
  return values;
}

// The designs the search breeds from: the first front, else the least violating design.
std::vector<int> Parents(const Engine& e) {
  std::vector<int> front = vantor_internal::FirstFront(e.designs, e.studyResponses.size());
  if (front.empty()) {
    for (std::size_t i = 0; i < e.designs.size(); ++i)
      if (e.designs[i].evaluated) front.push_back(static_cast<int>(i));
  }
  return front;
}

std::vector<double> Offspring(Engine& e, const std::vector<int>& parents) {
  if (parents.empty()) return RandomDesign(e);
  const auto pick = [&] { return parents[static_cast<std::size_t>(Uniform(e) * parents.size())]; };
  std::vector<double> values = e.designs[pick()].values;
  const std::vector<double>& mate = e.designs[pick()].values;
  const double used = e.evaluations > 0 ? static_cast<double>(e.asked) / e.evaluations : 1.0;
  const double sigma = 0.25 * (1 - used) + 0.03;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const Variable& v = e.parameters[e.variables[j]];
    if (Uniform(e) < 0.5) values[j] = mate[j];
    if (v.continuous) {
      values[j] = Snap(e, v, values[j] + Normal(e) * sigma * (v.max - v.min));
    } else if (Uniform(e) < 0.35) {
      const auto& set = e.sets.at(v.set);
      const double moved =
          set.ordered ? values[j] + (Uniform(e) < 0.5 ? -1 : 1) : Uniform(e) * set.values.size() - 0.5;
      values[j] = Snap(e, v, moved);
    }
  }
  return values;
}

int AddDesign(Engine& e, std::vector<double> values) {
  vantor_internal::Design d;
  d.values = std::move(values);
  e.designs.push_back(std::move(d));
  return static_cast<int>(e.designs.size());  // the id
}

// Feasibility and objectives of a design from its response row.
void Score(Engine& e, vantor_internal::Design& d, const double* row) {
  d.evaluated = true;
  d.objectives.clear();
  d.violation = 0;
  d.weighted = 0;
  d.valid = row != nullptr;
  if (!row) return;
  for (std::size_t k = 0; k < e.studyResponses.size(); ++k) {
    const StudyResponse& r = e.studyResponses[k];
    const Response& resp = e.responses[r.response];
    const double x = row[k];
    if (!std::isfinite(x)) {
      d.valid = false;
      return;
    }
    const double scale = std::max(1.0, std::fabs(r.target));
    if (x < resp.acceptMin) d.violation += (resp.acceptMin - x) / std::max(1.0, std::fabs(resp.acceptMin));
    if (x > resp.acceptMax) d.violation += (x - resp.acceptMax) / std::max(1.0, std::fabs(resp.acceptMax));
    if (r.objective) {
      // Minimised form: a maximised response counts negative.
      const double m = r.option == 1 ? -x : x;
      d.objectives.push_back(m);
      d.weighted += r.weight * m;
    } else if (r.option == -1 && x > r.target) {
      d.violation += (x - r.target) / scale;
    } else if (r.option == 1 && x < r.target) {
      d.violation += (r.target - x) / scale;
    }
  }
}

bool Complete(const Engine& e) {
  return e.phase != Phase::kFinal || (e.outstanding.empty() && e.reported >= e.evaluations);
}

}  // namespace

// ---- Messages ------------------------------------------------------------------------------------

char* VANTOR_getMessageLog() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  return e.log.empty() ? nullptr : CopyText(e.log);
}

void VANTOR_freePtr(void* pointer) { std::free(pointer); }

void VANTOR_clearMessageLog() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  e.log.clear();
}

void VANTOR_endStudy() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (e.phase == Phase::kFinal) {
    std::error_code ec;
    fs::remove(e.LockFile(), ec);
    e.Message("study \"" + e.studyName + "\" ended after " + std::to_string(e.reported) + " evaluations");
  }
  e.Reset();
}

// ---- Definition ----------------------------------------------------------------------------------

int VANTOR_initializeStudySetup(const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  e.Reset();
  const Definition d = Parse(text);
  const std::string* folder = d.Find("workingDirectory");
  if (!folder || folder->empty()) {
    e.Message("initializeStudySetup: no \"workingDirectory\"");
    return 0;
  }
  e.workingFolder = *folder;
  e.phase = Phase::kSetup;
  return 1;
}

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
  if (!e.sets.emplace(name, std::move(set)).second) {
    e.Message(who + ": defined twice");
    return 0;
  }
  return 1;
}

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
    const auto min = Real(e, d, "min", who), max = Real(e, d, "max", who), base = Real(e, d, "baseline", who);
    const auto resolution = Integer(e, d, "resolution", who);
    if (!min || !max || !base || !resolution) return 0;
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
    if (!set || !e.sets.count(*set)) {
      e.Message(who + ": its set is not defined");
      return 0;
    }
    v.continuous = false;
    v.set = *set;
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
    if (v.id != *id || !type || *type != (v.continuous ? "Continuous" : "Discrete") || v.inStudy) {
      e.Message(who + ": does not match its project parameter, or was added twice");
      return 0;
    }
    v.inStudy = true;
    e.variables.push_back(static_cast<int>(i));
    return 1;
  }
  e.Message(who + ": no such project parameter");
  return 0;
}

int VANTOR_addResponseToStudy(const char* name, const char* text) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "addResponseToStudy") || !RequireName(e, name, "addResponseToStudy"))
    return 0;
  const std::string who = std::string("study response \"") + name + "\"";
  const Definition d = Parse(text);
  int index = -1;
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
  e.searchDefined = true;
  return 1;
}

int VANTOR_finalizeStudyData() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (!Expect(e, Phase::kStudy, "finalizeStudyData")) return 0;
  int objectives = 0;
  for (const auto& r : e.studyResponses) objectives += r.objective ? 1 : 0;
  if (e.variables.empty() || e.studyResponses.empty() || !e.searchDefined || objectives == 0 ||
      (e.multiObjective && objectives < 2)) {
    e.Message(
        "finalizeStudyData: a study needs variables, an objective (two when multi-objective) and a "
        "search method");
    return 0;
  }
  std::error_code ec;
  fs::create_directories(e.workingFolder, ec);
  std::ofstream lock(e.LockFile(), std::ios::trunc);
  if (!lock) {
    e.Message("finalizeStudyData: cannot write the lock file " + e.LockFile().string());
    return 0;
  }
  lock << e.studyName << "\n";
  e.random.seed(static_cast<std::uint64_t>(e.randomSeed * 9007199254740992.0));
  e.phase = Phase::kFinal;
  e.Message("study \"" + e.studyName + "\": " + std::to_string(e.variables.size()) + " variables, " +
            std::to_string(e.studyResponses.size()) + " responses, " + std::to_string(e.evaluations) +
            " evaluations");
  return 1;
}

// ---- Running -------------------------------------------------------------------------------------

int VANTOR_getNextSetOfDesignsFromStudy(int** ids, double*** values) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (ids) *ids = nullptr;
  if (values) *values = nullptr;
  if (!ids || !values) {
    e.Message("getNextSetOfDesignsFromStudy: no place for the result");
    return 0;
  }
  if (e.phase != Phase::kFinal) {
    e.Message("getNextSetOfDesignsFromStudy: no study");
    return 0;
  }
  if (!e.outstanding.empty()) {
    e.Message("getNextSetOfDesignsFromStudy: the previous set has not been reported");
    return 0;
  }
  const long long left = e.evaluations - e.asked;
  if (left <= 0) return 0;
  const int n = static_cast<int>(std::min<long long>(left, e.nParallel));
  std::vector<int> set;
  while (!e.pendingShared.empty() && static_cast<int>(set.size()) < n) {
    set.push_back(e.pendingShared.front() + 1);
    e.pendingShared.erase(e.pendingShared.begin());
  }
  const bool first =
      std::none_of(e.designs.begin(), e.designs.end(), [](const auto& d) { return d.evaluated; });
  std::vector<std::vector<double>> fresh;
  if (first) fresh = LatinHypercube(e, n - static_cast<int>(set.size()));
  const std::vector<int> parents = Parents(e);
  for (int i = static_cast<int>(set.size()), k = 0; i < n; ++i, ++k) {
    std::vector<double> values = first ? fresh[k] : Offspring(e, parents);
    for (int tries = 0; tries < 30 && Known(e, values); ++tries)
      values = tries < 20 ? Offspring(e, parents) : RandomDesign(e);
    set.push_back(AddDesign(e, std::move(values)));
  }
  const std::size_t m = e.variables.size();
  int* outIds = NewInts(set.size());
  double** outValues = NewMatrix(set.size(), m);
  if (!outIds || !outValues) {
    std::free(outIds);
    std::free(outValues);
    e.Message("getNextSetOfDesignsFromStudy: out of memory");
    return 0;
  }
  for (std::size_t i = 0; i < set.size(); ++i) {
    outIds[i] = set[i];
    const auto& v = e.designs[set[i] - 1].values;
    std::copy(v.begin(), v.end(), outValues[i]);
  }
  e.outstanding = set;
  e.asked += static_cast<long long>(set.size());
  *ids = outIds;
  *values = outValues;
  return static_cast<int>(set.size());
}

int VANTOR_updateResultsForDesignSet(int count, int* ids, int* statuses, double** results, void*, void*) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (e.phase != Phase::kFinal || e.outstanding.empty()) {
    e.Message("updateResultsForDesignSet: no design set is outstanding");
    return 0;
  }
  if (count != static_cast<int>(e.outstanding.size()) || !ids || !statuses || !results) {
    e.Message("updateResultsForDesignSet: expected " + std::to_string(e.outstanding.size()) + " designs");
    return 0;
  }
  std::set<int> expected(e.outstanding.begin(), e.outstanding.end()), seen;
  for (int i = 0; i < count; ++i) {
    if (!expected.count(ids[i]) || !seen.insert(ids[i]).second || (statuses[i] != 0 && statuses[i] != 1) ||
        (statuses[i] == 0 && !results[i])) {
      e.Message("updateResultsForDesignSet: design " + std::to_string(ids[i]) +
                " is not in the set, repeated, or has no results");
      return 0;
    }
  }
  for (int i = 0; i < count; ++i) {
    auto& d = e.designs[ids[i] - 1];
    Score(e, d, statuses[i] == 0 ? results[i] : nullptr);
    if (!d.valid) e.Message("design " + std::to_string(ids[i]) + " has no usable results");
  }
  e.reported += count;
  e.outstanding.clear();
  return 1;
}

int VANTOR_isStudyComplete() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  return Complete(e) ? 1 : 0;
}

int VANTOR_getParetoDesignIds(int** ids, int** ranks) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (ids) *ids = nullptr;
  if (ranks) *ranks = nullptr;
  if (e.phase != Phase::kFinal || !e.multiObjective || !ids || !ranks) {
    e.Message("getParetoDesignIds: no multi-objective study");
    return 0;
  }
  const std::vector<int> archive = vantor_internal::ParetoArchive(e.designs, e.archiveSize);
  int* outIds = NewInts(e.archiveSize);
  int* outRanks = NewInts(e.archiveSize);
  if (!outIds || !outRanks) {
    std::free(outIds);
    std::free(outRanks);
    e.Message("getParetoDesignIds: out of memory");
    return 0;
  }
  for (int i = 0; i < e.archiveSize; ++i) {
    const bool used = i < static_cast<int>(archive.size());
    outIds[i] = used ? archive[i] + 1 : 0;
    outRanks[i] = used ? i : -1;
  }
  *ids = outIds;
  *ranks = outRanks;
  return 1;
}

int VANTOR_getBestDesignId() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  return vantor_internal::BestDesign(e.designs) + 1;
}

double VANTOR_getPerformanceValueForDesign() { return 0; }

int VANTOR_shareDesigns(const char* name, int count, int* flags, int variableCount, double** variables,
                        int responseCount, double** results, int** ids, void*, void*, void*) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  if (ids) *ids = nullptr;
  const std::string who = std::string("shareDesigns \"") + (name ? name : "") + "\"";
  if (e.phase != Phase::kFinal || !e.outstanding.empty()) {
    e.Message(who + ": no study, or a design set is outstanding");
    return 0;
  }
  if (count < 0 || !ids || (count > 0 && (!flags || !variables || !results)) ||
      variableCount != static_cast<int>(e.variables.size()) ||
      responseCount != static_cast<int>(e.studyResponses.size())) {
    e.Message(who + ": the designs do not match the study's variables and responses");
    return 0;
  }
  int* out = NewInts(static_cast<std::size_t>(count));
  if (!out) return 0;
  int taken = 0;
  for (int i = 0; i < count; ++i) {
    out[i] = 0;
    if (!flags[i] || !variables[i]) continue;
    std::vector<double> values(variables[i], variables[i] + variableCount);
    bool ok = true;
    for (int j = 0; j < variableCount && ok; ++j) ok = InRange(e, e.parameters[e.variables[j]], values[j]);
    if (!ok) {
      e.Message(who + ": design " + std::to_string(i + 1) + " lies outside the variables' ranges");
      continue;
    }
    const int id = AddDesign(e, std::move(values));
    if (results[i])
      Score(e, e.designs[id - 1], results[i]);
    else
      e.pendingShared.push_back(id - 1);
    out[i] = id;
    ++taken;
  }
  *ids = out;
  e.Message(who + ": " + std::to_string(taken) + " of " + std::to_string(count) + " designs taken");
  return taken;
}
