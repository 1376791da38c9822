// The design-exploration engine of optimisation studies: a shared library (libvantor.so) with a
// C interface that the study module loads at run time and binds by name. One study per process.
//
// How it behaves:
// - Definition texts are lines "key:value" (a discrete set's values follow "values:" as lines of
//   their own). A study is defined in this order: initializeStudySetup, discrete sets, project
//   parameters, project responses, createNewStudy, study variables, study responses, level data,
//   runtime options, search method, finalizeStudyData. initializeStudySetup starts over. A text
//   that cannot be read, a reference to an undefined set, parameter or response, or a call out of
//   order fails (result 0) and says why in the message log. While a study runs (from
//   finalizeStudyData to endStudy) another is refused.
// - Variables: "Continuous" (min <= baseline <= max, resolution >= 2: values lie on the grid of
//   resolution points from min to max) and "Discrete" (an index into a value set, 0-based).
// - Responses: objectives ("option:1" maximise, "option:-1" minimise, "linearWt:" weight) and
//   constraint limits ("option:-1": the value must not exceed "target:", "option:1": it must not
//   fall below it); every response must also lie in [acceptMin, acceptMax].
// - Designs: the first set is a Latin hypercube of nParallel designs; later sets take parents
//   from the non-dominated feasible designs and mutate (and cross) them, shrinking the step as
//   the budget is used. Designs already known are not proposed again while another can be found.
//   Design ids are 1-based and count every design the engine took, shared ones included.
// - The budget "numEvalsTotal" counts the designs the engine asked for; the study is complete
//   when that many were reported and no set is outstanding. A new set is given only after the
//   previous one was reported.
// - Ranking: constrained non-dominated sorting (a feasible design beats an infeasible one, of two
//   infeasible ones the smaller violation wins; a design reported not solved, or with a value that
//   is not a number, takes no part). The Pareto set of a multi-objective study holds only the
//   first front, at most archiveSize designs chosen by crowding distance; its arrays always have
//   archiveSize entries, the unused ones id 0 and rank -1, and a design's rank is its place in
//   the set (0 first). A single-objective study's best design minimises the violation, then the
//   weighted sum of its objectives (maximised ones counted negative).
// - The same seed ("randomSeed:", a real in [0, 1]) and the same results give the same designs.
// - finalizeStudyData creates the working folder when missing and the lock file
//   "<filePrefix><id>.lock" in it; endStudy removes the lock file and forgets the study.
// - Everything returned through a pointer is one allocation, given back with VANTOR_freePtr
//   (a design matrix is a block of row pointers followed by the values).
// - Every call is safe from any thread (one lock), but the study is one per process.
#pragma once

#define VANTOR_API extern "C" __attribute__((visibility("default")))

/// The pending messages as one text (lines ending in a line feed), or null when there are none.
VANTOR_API char* VANTOR_getMessageLog();
/// Gives back what the engine returned through a pointer; null does nothing.
VANTOR_API void VANTOR_freePtr(void* pointer);
/// Drops the pending messages.
VANTOR_API void VANTOR_clearMessageLog();
/// Ends the study: the lock file is removed and every definition forgotten.
VANTOR_API void VANTOR_endStudy();

/// Starts a new definition: "workingDirectory:", "deleteResults:" yes or no; refused while a
/// study runs.
VANTOR_API int VANTOR_initializeStudySetup(const char* text);
/// "ordered:" 0 or 1, "values:" n, then n lines of one value each.
VANTOR_API int VANTOR_defineNewDiscreteSet(const char* name, const char* text);
/// "id:", "type:" Continuous (min, baseline, max, resolution) or Discrete (set, baseline index).
VANTOR_API int VANTOR_defineNewProjectParameter(const char* name, const char* text);
/// "type:API", "acceptMin:", "acceptMax:".
VANTOR_API int VANTOR_defineNewProjectResponse(const char* name, const char* text);
/// "type:optimization" names the study.
VANTOR_API int VANTOR_createNewStudy(const char* name, const char* text);
/// A project parameter (same name and "id:") becomes a variable of the study.
VANTOR_API int VANTOR_addVariableToStudy(const char* name, const char* text);
/// A project response becomes an objective ("type:objective") or a constraint limit.
VANTOR_API int VANTOR_addResponseToStudy(const char* name, const char* text);
/// "randomSeed:", "filePrefix:", "nParallel:" (other keys are accepted).
VANTOR_API int VANTOR_defineStudyLevelData(const char* name, const char* text);
/// Runtime switches; accepted and kept out of the search.
VANTOR_API int VANTOR_defineStudyRuntimeOptions(const char* name, const char* text);
/// "id:", "numEvalsTotal:", "method:" KELDRA or MOKELDRA, "archiveSize:" (multi-objective).
VANTOR_API int VANTOR_defineSearchMethodData(const char* name, const char* text);
/// Checks the definition as a whole and starts the study.
VANTOR_API int VANTOR_finalizeStudyData();

/// The next design set: its count (0: none now), ids (1-based) and one row of values per design
/// (one value per study variable, in the order they were added).
VANTOR_API int VANTOR_getNextSetOfDesignsFromStudy(int** ids, double*** values);
/// Results of the outstanding set: statuses 0 solved, 1 not solved; one row of responses per
/// design, one value per study response in the order they were added.
VANTOR_API int VANTOR_updateResultsForDesignSet(int count, int* ids, int* statuses, double** results,
                                                void* reserved1, void* reserved2);
/// Non-zero when the study is complete (or no study is running).
VANTOR_API int VANTOR_isStudyComplete();
/// The Pareto set of a multi-objective study (see above); 0 when there is no such study.
VANTOR_API int VANTOR_getParetoDesignIds(int** ids, int** ranks);
/// The best design's id; 0 when no design has a result.
VANTOR_API int VANTOR_getBestDesignId();
/// Not used by the study module: 0.
VANTOR_API double VANTOR_getPerformanceValueForDesign();
/// Hands over designs known before the study (a null result row: not solved yet, proposed in the
/// next set). ids receives one id per design, 0 for a design that was not taken (values outside
/// the variables' ranges). The result is the number taken.
VANTOR_API int VANTOR_shareDesigns(const char* name, int count, int* flags, int variableCount,
                                   double** variables, int responseCount, double** results, int** ids,
                                   void* reserved1, void* reserved2, void* reserved3);
