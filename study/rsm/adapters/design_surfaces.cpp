// The response surfaces of a study that varies its parameters directly.
#include "study/rsm/adapters/design_surfaces.h"

#include <stdexcept>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

namespace rsm::adapters {

// Turns scenario tables into fitted response surfaces and into the records an FMU export takes.
// FitDesignSurfaces hands the surface creation a table, its column indexes and a solved-row
// filter; a successful outcome then goes to MakeDesignFmu. MakeCharacterisationFmu starts instead
// from a surface already stored in its table. Both makers fill the caller's FmuRecords in place
// and finish by pointing the model at the surface beside it.
RsmOutcome FitDesignSurfaces(const DesignResponseTable& table, const std::wstring& modelFilePath,
                             ZOR::CMOOptimizer& optimizer) {
  RsmRequest request;
  request.modelFilePath = modelFilePath;
  request.designIndexes = table.InputIndexes();
  request.responseIndexes = table.ResponseIndexes();
  // Rows that did not solve carry no goal values; they are no experiments.
  request.filter = [&table](std::size_t row) { return table.IsSolvedRow(row); };
  return fmu::zor::CreateRsm(request, table, optimizer);
}

void MakeDesignFmu(const DesignResponseTable& table, const RsmOutcome& fit, const std::wstring& modelName,
                   FmuRecords& out) {
  // Checked before out is touched, so a refused fit leaves the caller's records as they were. A
  // throw from the row loop below comes later and leaves them partly filled.
  if (fit.code != 0 || fit.modelText.empty() || !fit.usedRows)
    throw std::invalid_argument("the fit gave no model text");
  const auto& params = table.RsmParameters();
  std::vector<boost::shared_ptr<CRsmParameter>> inputs, outputs;
  // Inputs follow the order of InputIndexes(), and the row loop below walks the same list, so
  // value k of each row belongs to input k.
  for (auto i : table.InputIndexes()) inputs.push_back(params.at(i));
  for (auto i : table.ResponseIndexes()) outputs.push_back(params.at(i));

  out.surface = fmu::proj::ResponseSurface{};
  // Despite the field's name, the text here models the study's goals.
  out.surface.pressureDropText = fit.modelText;
  out.model = fmu::ModelInfo{};
  out.rows.clear();
  out.model.name = modelName;
  out.model.inputs = MakeFmuInputs(inputs);
  out.model.outputs = MakeFmuOutputs(outputs);
  // Design parameters carry kind 0, so the export's kinds have to be set here.
  for (auto& v : out.model.inputs) v.kind = 1;
  for (auto& v : out.model.outputs) v.kind = 2;
  // A fresh random id on each call: exporting the same fit twice gives two different GUIDs.
  const boost::uuids::uuid id = boost::uuids::random_generator()();
  std::copy(id.begin(), id.end(), out.model.guid.begin());
  for (auto row : *fit.usedRows) {
    std::vector<double> x;
    for (auto i : table.InputIndexes()) {
      // RsmValue gives display units and returns none for a value that is not finite, so a NaN
      // input ends here too.
      const auto v = table.RsmValue(row, i);
      if (!v) throw std::invalid_argument("a used row has no value for an input");
      x.push_back(*v);
    }
    out.rows.push_back(std::move(x));
  }
  // Must come after out.model was replaced above, since that assignment would drop the pointer.
  out.model.surface = &out.surface;
}

namespace {

// One row per scenario in table order: its values of the inputs.
fmu::DesignSpaceMatrix BuildDesignSpaceMatrix(const ScenarioTable& table,
                                              const std::vector<std::size_t>& inputIndexes) {
  fmu::DesignSpaceMatrix rows;
  // Takes every scenario, solved or not, so a single row without an input value stops the whole
  // export. A table without scenarios gives an empty matrix.
  for (std::size_t row = 0; row < table.ScenarioCount(); ++row) {
    std::vector<double> x;
    for (auto i : inputIndexes) {
      const auto v = table.RsmValue(row, i);
      if (!v) throw std::invalid_argument("a scenario has no value for an input");
      x.push_back(*v);
    }
    rows.push_back(std::move(x));
  }
  return rows;
}

}  // namespace

void MakeCharacterisationFmu(ScenarioTable& table, const std::wstring& modelName,
                             const std::wstring& referenceArm, const std::vector<fmu::proj::Arm>& arms,
                             FmuRecords& out) {
  const fmu::proj::ResponseSurface& surface = table.Surface();
  if (surface.pressureDropText.empty())
    throw std::invalid_argument("the characterisation has no fitted surface");
  const auto& params = table.RsmParameters();
  std::vector<boost::shared_ptr<CRsmParameter>> inputs, outputs;
  std::vector<std::size_t> inputIndexes;
  // A null entry counts as kind 0 and is left out. For kinds 1, 3, 2, 4 the inputs are entries 0
  // and 1, and the outputs entries 1, 2 and 3. inputIndexes grows in step with inputs.
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int kind = params[i] ? params[i]->featureKind : 0;
    if (kind == 1 || kind == 3) {
      inputs.push_back(params[i]);
      inputIndexes.push_back(i);
    }
  }
  // Outputs keep the list's order whatever their kinds; a kind-3 parameter is both.
  for (const auto& p : params)
    if (p && (p->featureKind == 2 || p->featureKind == 3 || p->featureKind == 4)) outputs.push_back(p);

  out.surface = surface;
  out.surface.changeCallback = nullptr;  // the copy tells nobody
  out.surface.arms = znq_shared_array<fmu::proj::Arm>(arms);
  out.model = fmu::ModelInfo{};
  out.model.name = modelName;
  out.model.inputs = MakeFmuInputs(inputs);
  out.model.outputs = MakeFmuOutputs(outputs);
  out.model.referenceArmName = referenceArm;
  // Inputs hold no null entries, so none is checked for. Kinds 1, 3, 1 add two names.
  for (const auto& p : inputs)
    if (p->featureKind == 1) out.model.otherArmNames.push_back(p->name.str());
  const boost::uuids::uuid id = boost::uuids::random_generator()();
  std::copy(id.begin(), id.end(), out.model.guid.begin());
  out.rows = BuildDesignSpaceMatrix(table, inputIndexes);
  out.model.surface = &out.surface;
}

}  // namespace rsm::adapters
