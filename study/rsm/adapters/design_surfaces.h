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

/// What the FMU export takes: the model (inputs, outputs, the surface with the model texts) and
/// the input values of the rows the models were fitted on.
struct FmuRecords {
  FmuRecords() = default;
  // The model points at the surface beside it: a copy would point at the original's.
  FmuRecords(const FmuRecords&) = delete;
  FmuRecords& operator=(const FmuRecords&) = delete;
  fmu::proj::ResponseSurface surface;
  fmu::ModelInfo model;
  fmu::DesignSpaceMatrix rows;
};

/// Builds the export's records from a successful fit: inputs take the export's input kind (1),
/// outputs the kind of the model text's responses (2); each input starts at the low end of its
/// solved range. The model's surface points into the result, so keep it where it is made.
/// Throws std::invalid_argument when the outcome has no model text or a used row lacks a value.
void MakeDesignFmu(const DesignResponseTable& table, const RsmOutcome& fit, const std::wstring& modelName,
                   FmuRecords& out);

/// Builds the export's records of a fitted characterisation, as the study controller does before
/// an export: inputs are the kind-1 and kind-3 parameters, outputs the kind-2, kind-3 and kind-4
/// parameters (each in list order, named as the fits named them), one row per scenario with its
/// input values, the table's surface with the arms given, the reference arm and the other arms
/// (the names of the kind-1 parameters). Throws std::invalid_argument when the table has no
/// fitted surface or a scenario lacks an input value.
void MakeCharacterisationFmu(ScenarioTable& table, const std::wstring& modelName,
                             const std::wstring& referenceArm, const std::vector<fmu::proj::Arm>& arms,
                             FmuRecords& out);

}  // namespace rsm::adapters
