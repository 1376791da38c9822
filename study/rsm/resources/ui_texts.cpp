// The wording of the response-surface user-interface texts, by resource id.
#include "study/rsm/resources/ui_texts.h"

#include <map>
#include <string>

#include "study/rsm/rsm_strings.h"

// Finds the wording of a response-surface message, chart label or series label by its rsm_strings
// constant. The exported lookup asks here first and goes on to FlyoutOwnText on null, so null
// means "not mine" and is not an error. An id listed in both tables is therefore answered from
// this one.
const wchar_t* RsmOwnText(int id) {
  // Built by the first call; the language makes concurrent first calls wait for that one
  // construction. If two constants had the same value, the earlier entry would win without any
  // message.
  static const std::map<int, std::wstring> texts = {
      {rsm_strings::kRsmBadInput,
       L"The response surface cannot be built: check that every design parameter has a range and that the "
       L"objective "
       L"weighs at least one goal."},
      {rsm_strings::kRsmNoGoal, L"The study has no goal to build a response surface for."},
      {rsm_strings::kRsmTooFewRuns, L"There are too few solved scenarios to build the response surface."},
      {rsm_strings::kRsmDoeFailed, L"The design of experiments could not be generated."},
      {rsm_strings::kRsmOptimiserFailed, L"The optimiser failed. See the log for details."},
      {rsm_strings::kRsmNameNotWritable,
       L"The response surface cannot be built: the name \"%s\" holds a ';' or a line break, which the model "
       L"file cannot keep. Rename it."},
      {rsm_strings::kCharacterisationDone, L"The response surfaces of the component were created."},
      {rsm_strings::kCharacterisationFailed, L"The response surfaces of the component could not be created."},
      {rsm_strings::kCharacterisationProgress, L"Creating the response surfaces of the component..."},
      {rsm_strings::kCharacterisationMissingValue,
       L"The response surfaces could not be created: a scenario has no value for one of its quantities."},
      {rsm_strings::kCharacterisationExists,
       L"The component already has response surfaces. Run the study again to create new ones."},
      {rsm_strings::kViewerFailed, L"The response surface viewer could not be started."},
      {rsm_strings::kChartDesigns, L"Designs"},
      {rsm_strings::kChartDependency, L"Dependency"},
      {rsm_strings::kChartAllPoints, L"All points"},
      {rsm_strings::kSeriesPareto, L"Pareto points"},
      {rsm_strings::kSeriesFeasible, L"Feasible points"},
      {rsm_strings::kSeriesOutsideBounds, L"Points outside a bound"},
  };
  auto it = texts.find(id);
  // The string belongs to the static table, so the pointer stays usable after the call and must
  // not be freed. The text of kRsmNameNotWritable still holds its %s, which the caller fills in.
  return it == texts.end() ? nullptr : it->second.c_str();
}
