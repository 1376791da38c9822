// The FMI 1.0 model description ("modelDescription.xml") of the response-surface FMU. Writing it
// gives every variable its value reference: output k gets 2k, its derivative 2k + 1, input j
// gets 2 * outputs + j.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "study/rsm/fmu_records.h"

namespace fmu {

/// Writes the document and stores the value references into the model's variables. Variable
/// names are the cleaned display names; names that clean to the same text get "_2", "_3", ...
/// so that every name is unique. Throws on a failing stream.
void WriteModelDescription(std::ostream& out, ModelInfo& model);

/// The unique cleaned variable names of the model's outputs (with " Out"), then its inputs, as the
/// model description writes them.
std::vector<std::string> ModelVariableNames(const ModelInfo& model);

}  // namespace fmu
