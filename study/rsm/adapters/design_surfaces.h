// The response surfaces of a study that varies its parameters directly: every goal fitted over
// the numeric parameters from the solved rows (one model text), and that model exported as an
// FMU whose inputs are the parameters and whose outputs are the goals.
#pragma once

#include <string>
#include <vector>

#include "study/rsm/adapters/study_tables.h"
#include "study/rsm/fmu_export.h"

namespace rsm::adapters {

/// Fits every goal over the inputs from the solved rows through the response-surface creation
/// (the optimiser is the caller's); modelFilePath is where the fit writes its model file. The
/// outcome's used rows are the solved rows.
RsmOutcome FitDesignSurfaces(const DesignResponseTable& table, const std::wstring& modelFilePath,
                             ZOR::CMOOptimizer& optimizer);

/// What the FMU export of a fitted design takes: the model (inputs, outputs, the surface with the
/// model text) and the input values of the rows the fit used.
struct DesignFmu {
  DesignFmu() = default;
  // The model points at the surface beside it: a copy would point at the original's.
  DesignFmu(const DesignFmu&) = delete;
  DesignFmu& operator=(const DesignFmu&) = delete;
  fmu::proj::ResponseSurface surface;
  fmu::ModelInfo model;
  fmu::DesignSpaceMatrix rows;
};

/// Builds the export's records from a successful fit: inputs take the export's input kind (1),
/// outputs the kind of the model text's responses (2); each input starts at the low end of its
/// solved range. The model's surface points into the result, so keep it where it is made.
/// Throws std::invalid_argument when the outcome has no model text or a used row lacks a value.
void MakeDesignFmu(const DesignResponseTable& table, const RsmOutcome& fit, const std::wstring& modelName,
                   DesignFmu& out);

}  // namespace rsm::adapters
