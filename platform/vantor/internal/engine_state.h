// The engine's state: the study's definition as the definition texts gave it, the designs and
// the search that proposes them. One engine per process, behind one lock.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/vantor/internal/ranking.h"

namespace vantor_internal {

namespace fs = std::filesystem;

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

/// The process's engine.
Engine& TheEngine();

// Definition texts.
Definition Parse(const char* text);
/// Whole-text numbers only; a trailing rest makes the text no number.
std::optional<double> ToReal(const std::string& text);
std::optional<long long> ToInteger(const std::string& text);
/// A required key's value; a missing or unreadable one is said in the message log.
std::optional<double> Real(Engine& e, const Definition& d, const char* key, const std::string& who);
std::optional<long long> Integer(Engine& e, const Definition& d, const char* key, const std::string& who);
/// The call comes in its phase of the definition; otherwise said in the message log.
bool Expect(Engine& e, Phase phase, const char* call);
bool RequireName(Engine& e, const char* name, const char* call);

// What goes back through pointers: one allocation each, freed with free().
char* CopyText(const std::string& text);
/// n row pointers followed by n * m values.
double** NewMatrix(std::size_t n, std::size_t m);
int* NewInts(std::size_t n);

// The search.
int SetSize(const Engine& e, const Variable& v);
/// A value on its variable's grid (continuous) or a valid index (discrete).
double Snap(const Engine& e, const Variable& v, double x);
bool InRange(const Engine& e, const Variable& v, double x);
bool Known(const Engine& e, const std::vector<double>& values);
/// Latin hypercube of n designs over the study's variables.
std::vector<std::vector<double>> LatinHypercube(Engine& e, int n);
std::vector<double> RandomDesign(Engine& e);
/// The designs the search breeds from: the first front, else every evaluated design.
std::vector<int> Parents(const Engine& e);
/// A new design bred from parents (a random one without parents).
std::vector<double> Offspring(Engine& e, const std::vector<int>& parents);
/// Appends a design; its id (1-based).
int AddDesign(Engine& e, std::vector<double> values);
/// Feasibility and objectives of a design from its response row (null: not solved).
void Score(Engine& e, Design& d, const double* row);
bool Complete(const Engine& e);

}  // namespace vantor_internal
