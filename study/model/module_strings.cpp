// The built-in English texts of the study model's resource ids.
#include "study/model/module_strings.h"

#include <map>
#include <mutex>

namespace {

// Serves user-interface texts by id, from a built-in table or from a function that a host
// installs. SetModuleStringSource swaps that function and LoadModuleString reads it, both under
// one mutex, so the two may be called from different threads. With a function installed the
// built-in table is not consulted; without one, an id the table does not hold gives an empty text.
const std::map<int, const wchar_t*>& BuiltInTexts() {
  // Built on the first call and then kept; the language makes this first-time setup thread-safe,
  // and the const table needs no lock afterwards. Texts with %s or %d are handed out with the
  // markers still in them, so a changed text has to keep the same markers in the same order.
  static const std::map<int, const wchar_t*> texts = {
      {study_strings::kLocalComputer, L"Local computer"},
      {study_strings::kNoConstraints, L"No constraints"},
      {study_strings::kValuePlaceholder, L"value"},
      {study_strings::kTargetTable, L"Dependent on a parameter"},
      {study_strings::kStepOutNeedsCount,
       L"Give a number of steps below or above the value, or a step of 0."},
      {study_strings::kMustBePositive, L"%s must be greater than 0."},
      {study_strings::kLimitsBoolean, L"0 (off) or 1 (on)"},
      {study_strings::kLimitsInteger, L"Any integer"},
      {study_strings::kLimitsIntegerMin, L"An integer of at least %d"},
      {study_strings::kLimitsIntegerAbove, L"An integer greater than %d"},
      {study_strings::kLimitsIntegerMax, L"An integer of at most %d"},
      {study_strings::kLimitsIntegerBelow, L"An integer less than %d"},
      {study_strings::kLimitsIntegerRange, L"An integer from %d to %d"},
      {study_strings::kLimitsReal, L"Any number"},
      {study_strings::kLimitsRealMin, L"A number of at least %s"},
      {study_strings::kLimitsRealAbove, L"A number greater than %s"},
      {study_strings::kLimitsRealMax, L"A number of at most %s"},
      {study_strings::kLimitsRealBelow, L"A number less than %s"},
      {study_strings::kLimitsRealRange, L"A number from %s to %s"},
      {study_strings::kConstraint1, L"Constraint 1"},
      {study_strings::kConstraint2, L"Constraint 2"},
      {study_strings::kEmptyRange, L"The range is empty: the minimum must be less than the maximum."},
      {study_strings::kTheStep, L"The step"},
      {study_strings::kBaselineOutside, L"The baseline must lie between the minimum and the maximum."},
      {study_strings::kResolutionTooSmall, L"The resolution must be greater than 2."},
      {study_strings::kRsmFeature1, L"Dimensionless mass flow"},
      {study_strings::kRsmFeature2, L"Dimensionless pressure drop"},
      {study_strings::kRsmFeature3, L"Delta total enthalpy"},
      {study_strings::kRsmFeature4, L"Net heat flow"},
      {study_strings::kMinAboveMax, L"The minimum must not be greater than the maximum."},
      {study_strings::kGroupCaption, L"Group"},
      {study_strings::kObjectiveNone, L"None"},
      {study_strings::kObjectiveMinimize, L"Minimize"},
      {study_strings::kObjectiveMaximize, L"Maximize"},
      {study_strings::kOnlyMinimumUsed, L"With one value only the minimum is used."},
      {study_strings::kTooManyValues,
       L"These settings give more than %d values, the most a variation may give."},
      {study_strings::kRunFinished, L"Ready"},
      {study_strings::kResultsWillBeLost, L"The results of the scenarios will be lost."},
      {study_strings::kConverged, L"Goal optimization: the goal reached its target."},
      {study_strings::kIterationLimit,
       L"Goal optimization: the iteration limit was reached before the goal reached its target."},
      {study_strings::kNotBracketed,
       L"Goal optimization: the goal misses its target on the same side at both ends of the parameter's "
       L"range, so no value in between is sought."},
      {study_strings::kNoOutputsQuestion,
       L"The study has no goals and no result summary items, so its runs give no results. Run it anyway?"},
      {study_strings::kRemoveRowsQuestion, L"The scenarios of the table are removed before the run. Continue?"},
      {study_strings::kAllSolved, L"Every scenario is solved: there is nothing to run."},
      {study_strings::kAllSolvedDoe, L"Every experiment of the design is solved: there is nothing to run."},
      {study_strings::kNoTarget, L"Goal optimization: the goal's target cannot be computed at the trial value."},
      {study_strings::kNoProgress,
       L"Goal optimization: the search cannot go on (the goal gave the same value twice, or a value that is "
       L"not finite)."},
  };
  return texts;
}

// Guards g_source, not the built-in table.
std::mutex g_sourceLock;
// Empty means that the built-in table is used.
std::function<CZNQString(int)> g_source;

}  // namespace

CZNQString LoadModuleString(int id) {
  // The function is copied under the lock and called after its release. Called inside, a source
  // that itself uses LoadModuleString or SetModuleStringSource would lock the mutex twice, which
  // std::mutex does not allow. A call under way may therefore finish with the old function after a
  // swap, and several threads may run the source at once.
  std::function<CZNQString(int)> source;
  {
    std::lock_guard<std::mutex> lock(g_sourceLock);
    source = g_source;
  }
  // The source's answer is final: an empty text from it is returned without a look in the built-in
  // table.
  if (source) return source(id);
  const auto& texts = BuiltInTexts();
  const auto it = texts.find(id);
  // Id 242 finds the text of kEmptyRange; 243 is not in the table and gives an empty text.
  return it == texts.end() ? CZNQString() : CZNQString(it->second);
}

void SetModuleStringSource(std::function<CZNQString(int)> source) {
  std::lock_guard<std::mutex> lock(g_sourceLock);
  // The parameter is already a copy of its own, so moving it avoids a second copy while the lock
  // is held.
  g_source = std::move(source);
}
