// Generating experiments as new scenario rows: in a characterization study a design over the
// ranges of the min-max parameters that keeps away from the rows already there; in the other
// study modes the response-surface optimiser's design of experiments. And whether a
// characterization can go on, with the text the status line shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/znq/znq_string.h"
#include "study/controller/study_types.h"

class CScenarioTable;

/// A min-max parameter's range, in base units.
struct ExperimentRange {
  double minimum = 0;
  double maximum = 0;
};

/// Designs count new points, one double per range, away from the existing points; false (and
/// no designs) when it cannot.
using ExperimentDesigner = std::function<bool(const std::vector<ExperimentRange>& ranges,
                                              const std::vector<std::vector<double>>& existing, int count,
                                              std::vector<std::vector<double>>& designs)>;

/// The default designer: a Latin hypercube of the compact-model numerics over the ranges that
/// takes the existing points into account. False for a range that is not finite or whose
/// minimum exceeds its maximum. Without ranges, count empty designs.
bool LatinHypercubeDesigner(const std::vector<ExperimentRange>& ranges,
                            const std::vector<std::vector<double>>& existing, int count,
                            std::vector<std::vector<double>>& designs);

/// The ranges of the table's min-max parameter columns, in column order (the first two values
/// of each one's variation).
std::vector<ExperimentRange> CharacterizationRanges(const CScenarioTable& table);
/// A row's values of the min-max parameter columns, in column order.
std::vector<double> CharacterizationRowValues(const CScenarioTable& table, int row);

/// How a generation ended.
struct ExperimentGeneration {
  int added = 0;
  bool ok = true;
  std::wstring why;
};

/// Generates count experiments. Characterization: the designer gets the ranges, the existing
/// rows' values and the count; each design becomes a row whose min-max columns take the design's
/// values in order and whose other columns take the first value of their variation. Other
/// modes: generateDoE(count) (the optimiser's own design; nothing without it). A count below 1
/// or one that would take the table beyond kMaxScenarioCount rows is refused with why.
ExperimentGeneration GenerateExperiments(VaristadMode mode, CScenarioTable& table, int count,
                                         const ExperimentDesigner& designer,
                                         const std::function<void(int count)>& generateDoE);

/// Whether a characterization can go on: the error text of the arms code (errorText; empty
/// for a complete set-up) stays in text and gives false; no error gives the ready text and true.
bool GetCharacterizationStatus(int armsCode, const std::function<CZNQString(int code)>& errorText,
                               CZNQString& text);
