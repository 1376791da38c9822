// The values behind the CAD-to-1D options: the length-scale text, its spin steps, the control
// kinds the logic addresses, the tolerance levels and the proportional splitter's sizes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panels/cad_abstraction/tolerances.h"

namespace engineering::cad_to_1d {

/// Control ids of the options column.
enum ControlId : int {
  kFindBodies = 7149,
  kBuildNetwork = 7150,
  kExport = 7151,
  kLevelSlider = 7152,
  kLevelLow = 7153,
  kLevelHigh = 7154,
  kPicture = 7155,
  kFaceList = 7156,
  kLengthLabel = 7157,
  kLengthEdit = 7158,
  kLengthSpin = 7159,
  kOneTolerance = 7160,
  kSevenTolerances = 7161,
  kToleranceLabel = 7162,
  kEditTolerances = 7163,
  kUseCadFaces = 7178,
  kFluidVolumes = 7179,
};

/// The controls a control kind names, in the order the kind's operations visit them; empty for
/// a kind that names none.
const std::vector<int>& ControlsOfKind(int kind);

/// The length scale a text holds: a comma reads as a decimal point; the whole text must be one
/// finite number. Anything else (empty, "abc", "1e", "nan", "inf") reads as 0, which is never
/// a valid length scale.
double ReadLengthScale(const std::wstring& text);
/// The text a length scale shows: a positive finite value at single precision, in the fewest
/// significant digits (up to nine) that read back as that value; empty for every other value. Throws std::range_error for a value beyond
/// single precision.
std::wstring FormatLengthScale(double value);
/// Positive and finite.
bool IsValidLengthScale(double value);
/// The value one spin step gives: 5 % up for a delta below 1, 5 % down otherwise; nothing when
/// the start or the result is not a valid length scale.
std::optional<double> StepLengthScale(double value, int delta);

/// Seven times the one level.
cad_abstraction::ToleranceValues SameLevels(int level);

/// The first pane's size for a total size and the first pane's proportion (truncated, never
/// negative and never more than the total).
int FirstPaneSize(int total, double proportion);
/// The proportion two pane sizes give; `fallback` when both are 0.
double ProportionOf(int first, int second, double fallback);

}  // namespace engineering::cad_to_1d
