// The FMU export of a characterised component's response surface: an FMI 1.0 model-exchange FMU
// that carries C sources (no binaries), the adopted model texts, the characterisation metadata
// and the component's geometry, packed into one zip file.
#pragma once

#include <stdexcept>
#include <string>

#include "study/rsm/fmu_host.h"
#include "study/rsm/fmu_metadata.h"
#include "study/rsm/fmu_records.h"

namespace fmu {

/// A model the export refuses before it writes anything; its text says why.
struct validation_exception : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Exports the model to destination and answers true only when every step succeeded: the package
/// is staged in a fresh private temporary folder (removed afterwards, whatever happens), every
/// write, model text, template and libzip call is checked, and every generated index is checked
/// against the design-space matrix. model receives its value references, metadata is completed.
/// scenarioInputs holds, per scenario in table order, the values of the model's inputs (one per
/// input). host may be null (no fluids, features or geometry). On failure error (if given) says why
/// and destination is left as it was.
bool ExportRsmFmu(const std::wstring& destination, ModelInfo& model, CharacterisationMetadata& metadata,
                  const DesignSpaceMatrix& scenarioInputs, const HostProject* host,
                  std::string* error = nullptr);

}  // namespace fmu
