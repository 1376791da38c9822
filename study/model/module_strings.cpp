// The built-in English texts of the study model's resource ids.
#include "study/model/module_strings.h"

#include <map>
#include <mutex>

namespace {

const std::map<int, const wchar_t*>& BuiltInTexts() {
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
  };
  return texts;
}

std::mutex g_sourceLock;
std::function<CZNQString(int)> g_source;

}  // namespace

CZNQString LoadModuleString(int id) {
  std::function<CZNQString(int)> source;
  {
    std::lock_guard<std::mutex> lock(g_sourceLock);
    source = g_source;
  }
  if (source) return source(id);
  const auto& texts = BuiltInTexts();
  const auto it = texts.find(id);
  return it == texts.end() ? CZNQString() : CZNQString(it->second);
}

void SetModuleStringSource(std::function<CZNQString(int)> source) {
  std::lock_guard<std::mutex> lock(g_sourceLock);
  g_source = std::move(source);
}
