// The engine's messages and the running study (see vantor_engine.h).
#include "platform/vantor/vantor_engine.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/vantor/internal/engine_state.h"

using namespace vantor_internal;

// ---- Messages ------------------------------------------------------------------------------------

char* VANTOR_getMessageLog() {
  // Returns a copy that the caller owns and releases with VANTOR_freePtr, or null when the log is
  // empty. Reading does not clear the log.
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  return e.log.empty() ? nullptr : CopyText(e.log);
}

// The one release call for texts, id arrays and value arrays alike, so whatever the engine hands
// out must come from malloc or a relative of it, not from new. Null is allowed.
void VANTOR_freePtr(void* pointer) { std::free(pointer); }

void VANTOR_clearMessageLog() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  e.log.clear();
}

void VANTOR_endStudy() {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  // Only a finalized study has written a lock file, so in other phases the call just resets. The
  // file and the message both use the study's data and must come before Reset. The error code
  // keeps a lock file that has already gone from raising an exception.
  if (e.phase == Phase::kFinal) {
    std::error_code ec;
    fs::remove(e.LockFile(), ec);
    e.Message("study \"" + e.studyName + "\" ended after " + std::to_string(e.reported) + " evaluations");
  }
  e.Reset();
}

// ---- Running -------------------------------------------------------------------------------------

int VANTOR_getNextSetOfDesignsFromStudy(int** ids, double*** values) {
  Engine& e = TheEngine();
  std::lock_guard guard(e.lock);
  // The outputs are cleared before any check, so after a refusal the caller holds null and not an
  // old pointer.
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
  // The budget counts designs handed out, not those reported. With 30 evaluations and sets of 4,
  // 28 are asked after seven sets and the last set holds 2.
  const long long left = e.evaluations - e.asked;
  if (left <= 0) return 0;
  const int n = static_cast<int>(std::min<long long>(left, e.nParallel));
  std::vector<int> set;
  // Shared designs without results go first. The queue holds indexes from 0 while the set holds
  // ids from 1, hence the + 1.
  while (!e.pendingShared.empty() && static_cast<int>(set.size()) < n) {
    set.push_back(e.pendingShared.front() + 1);
    e.pendingShared.erase(e.pendingShared.begin());
  }
  // Until some design has been evaluated there is nothing to breed from, so the places left in the
  // set are filled by a Latin hypercube. Shared designs that came with results count as evaluated
  // and skip this stage.
  const bool first =
      std::none_of(e.designs.begin(), e.designs.end(), [](const auto& d) { return d.evaluated; });
  std::vector<std::vector<double>> fresh;
  if (first) fresh = LatinHypercube(e, n - static_cast<int>(set.size()));
  const std::vector<int> parents = Parents(e);
  for (int i = static_cast<int>(set.size()), k = 0; i < n; ++i, ++k) {
    // This `values` hides the output parameter of the same name inside the loop. `k` counts the
    // new designs from 0 while `i` continues after the shared ones.
    std::vector<double> values = first ? fresh[k] : Offspring(e, parents);
    // Replaces a design that is already known: tries 0 to 19 draw offspring and tries 20 to 29
    // random designs. After that a repeat is accepted, because on a small grid there may be no new
    // design left and the loop must still end.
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
  // Remembers the set, so that another is refused until updateResultsForDesignSet has received
  // this one.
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
  // With the count equal to the set's size, each id in the set and none repeated, the report must
  // cover the whole set. The ids may come in any order, and statuses and results follow the order
  // of `ids`.
  std::set<int> expected(e.outstanding.begin(), e.outstanding.end()), seen;
  for (int i = 0; i < count; ++i) {
    if (!expected.count(ids[i]) || !seen.insert(ids[i]).second || (statuses[i] != 0 && statuses[i] != 1) ||
        (statuses[i] == 0 && !results[i])) {
      e.Message("updateResultsForDesignSet: design " + std::to_string(ids[i]) +
                " is not in the set, repeated, or has no results");
      return 0;
    }
  }
  // Scoring starts after all entries have passed, so a refused report changes no design and can be
  // sent again. A failed design is scored with null in place of its results.
  for (int i = 0; i < count; ++i) {
    auto& d = e.designs[ids[i] - 1];
    Score(e, d, statuses[i] == 0 ? results[i] : nullptr);
    if (!d.valid) e.Message("design " + std::to_string(ids[i]) + " has no usable results");
  }
  // Failed designs count as reported too.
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
  // Both arrays have archiveSize entries whatever the archive holds. With 5 designs in 12 places,
  // ranks 0 to 4 are followed by seven entries with id 0 and rank -1.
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
  // BestDesign gives an index from 0, and ids start at 1.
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
  // Once this array is handed over the caller must free it, even when the return value is 0
  // because no design was taken. A refused call leaves `*ids` null instead.
  int* out = NewInts(static_cast<std::size_t>(count));
  if (!out) return 0;
  int taken = 0;
  for (int i = 0; i < count; ++i) {
    out[i] = 0;
    // Entries with a zero flag or no values keep id 0 and are passed over without a message.
    if (!flags[i] || !variables[i]) continue;
    std::vector<double> values(variables[i], variables[i] + variableCount);
    bool ok = true;
    // Column j belongs to the j-th variable added to the study, whose range is found through its
    // parameter.
    for (int j = 0; j < variableCount && ok; ++j) ok = InRange(e, e.parameters[e.variables[j]], values[j]);
    if (!ok) {
      e.Message(who + ": design " + std::to_string(i + 1) + " lies outside the variables' ranges");
      continue;
    }
    const int id = AddDesign(e, std::move(values));
    // A design with results is scored at once and uses none of the budget. One without results is
    // queued, and is counted when a later set hands it out.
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
