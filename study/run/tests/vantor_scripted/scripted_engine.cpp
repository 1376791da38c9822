// An engine library whose design sets follow a script named by VANTOR_TEST_SCRIPT, for the
// cases the real engine never produces:
//   "finished"  the first set names only the first shared row (already solved), then one new design;
//   "gap"       the first set names a new design that skips a row;
//   "badindex"  the first set's new design gives the discrete variable an index past its list;
//   "refuse"    the definition is refused, without a message;
//   "noupdate"  the results of the first set are refused, without a message.
// Every shared design is taken in order; the best design is always the first.
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_shared = 0;
int g_sets = 0;
int g_variables = 0;

std::string Script() {
  const char* s = std::getenv("VANTOR_TEST_SCRIPT");
  return s ? s : "";
}

int Set(int** ids, double*** values, int id, double a, double b) {
  *ids = static_cast<int*>(std::malloc(sizeof(int)));
  (*ids)[0] = id;
  char* block = static_cast<char*>(std::malloc(sizeof(double*) + 2 * sizeof(double)));
  auto** rows = reinterpret_cast<double**>(block);
  rows[0] = reinterpret_cast<double*>(block + sizeof(double*));
  rows[0][0] = a;
  rows[0][1] = b;
  *values = rows;
  return 1;
}
}  // namespace

EXPORT char* VANTOR_getMessageLog() { return nullptr; }
EXPORT void VANTOR_freePtr(void* p) { std::free(p); }
EXPORT void VANTOR_clearMessageLog() {}
EXPORT void VANTOR_endStudy() {}
EXPORT int VANTOR_initializeStudySetup(const char*) {
  g_shared = g_sets = g_variables = 0;
  return 1;
}
EXPORT int VANTOR_defineNewDiscreteSet(const char*, const char*) { return 1; }
EXPORT int VANTOR_defineNewProjectParameter(const char*, const char*) { return 1; }
EXPORT int VANTOR_defineNewProjectResponse(const char*, const char*) { return 1; }
EXPORT int VANTOR_createNewStudy(const char*, const char*) { return 1; }
EXPORT int VANTOR_addVariableToStudy(const char*, const char*) { return ++g_variables; }
EXPORT int VANTOR_addResponseToStudy(const char*, const char*) { return 1; }
EXPORT int VANTOR_defineStudyLevelData(const char*, const char*) { return 1; }
EXPORT int VANTOR_defineStudyRuntimeOptions(const char*, const char*) { return 1; }
EXPORT int VANTOR_defineSearchMethodData(const char*, const char*) { return 1; }
EXPORT int VANTOR_finalizeStudyData() { return Script() == "refuse" ? 0 : 1; }
EXPORT int VANTOR_getNextSetOfDesignsFromStudy(int** ids, double*** values) {
  const std::string script = Script();
  const int set = g_sets++;
  if (script == "finished") {
    if (set == 0) return Set(ids, values, 1, 0, 0);
    if (set == 1) return Set(ids, values, g_shared + 1, 0.5, 0);
  }
  if (script == "gap" && set == 0) return Set(ids, values, g_shared + 2, 0.5, 0);
  if (script == "badindex" && set == 0) return Set(ids, values, g_shared + 1, 0.5, 7);
  if (script == "noupdate" && set == 0) return Set(ids, values, g_shared + 1, 0.5, 1);
  return 0;
}
EXPORT int VANTOR_updateResultsForDesignSet(int, int*, int*, double**, void*, void*) {
  return Script() == "noupdate" ? 0 : 1;
}
EXPORT int VANTOR_isStudyComplete() { return 0; }
EXPORT int VANTOR_getParetoDesignIds(int**, int**) { return 0; }
EXPORT int VANTOR_getBestDesignId() { return 1; }
EXPORT double VANTOR_getPerformanceValueForDesign() { return 0; }
EXPORT int VANTOR_shareDesigns(const char*, int count, int*, int, double**, int, double**, int** ids, void*,
                               void*, void*) {
  g_shared = count;
  *ids = static_cast<int*>(std::malloc(sizeof(int) * (count + 1)));
  for (int i = 0; i < count; ++i) (*ids)[i] = i + 1;
  return count;
}
