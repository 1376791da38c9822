// A goal's target as the target-value wizard edits it, and the functions the controller hands
// the wizard so that it shows and reads values in the study's units without knowing them.
#pragma once

#include <functional>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/controller/study_types.h"

/// A point of two doubles (a parameter value and the target there).
struct ZNQ2DPoint {
  double x = 0;
  double y = 0;
  bool operator==(const ZNQ2DPoint&) const = default;
};

/// The goal's target: 0 one value, 1 a table of points over a parameter, 2 a definition text
/// over a parameter.
struct VaristadTargetValue {
  int type = 0;
  double value = 0;
  znq_shared_array<ZNQ2DPoint> table;
  CZNQString text;
};

/// What the wizard may ask of the controller, in this order.
struct VaristadTargetValueCallbacks {
  std::function<ZNQMessageBoxResults_e(const wchar_t* text)> messageBox;
  std::function<bool(double value, CZNQString& text)> formatGoalValue;
  std::function<bool(const wchar_t* text, double& value)> parseGoalValue;
  std::function<bool(double value, CZNQString& text)> formatParameterValue;
  /// True only for a value the parameter takes.
  std::function<bool(const wchar_t* text, double& value)> parseParameterValue;
  std::function<bool(CZNQString& name)> parameterName;
};
