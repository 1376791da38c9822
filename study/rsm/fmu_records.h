// Records shared by the FMU export of a characterised component: its variables, the model record,
// the characterisation's stored response surface and the design-space matrix.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/optional.hpp>

#include "study/rsm/results_xml.h"

namespace rsm {

/// The delta-total-enthalpy fit of one arm: fitted on the scenario rows with the arm's mass flow
/// positive, over the inputs at the given positions of the input vector.
struct EnthalpyResponseSurfaceDefinition {
  std::wstring name;      ///< name of the arm's kind-3 parameter
  std::string modelText;  ///< empty when the fit had no experiment
  std::vector<std::uint64_t> inputPositions;
  std::vector<std::uint64_t> scenarioRows;
};

}  // namespace rsm

namespace fmu {

/// An FMI input of the exported model.
struct InputVariable {
  std::uint64_t valueReference = 0;
  int kind = 0;
  std::wstring displayName;
  std::wstring plainName;
  double firstValue = 0;  ///< the start value
  double secondValue = 0;
};

/// An FMI output (a continuous state with its derivative) of the exported model.
struct OutputVariable {
  std::uint64_t valueReference = 0;
  std::uint64_t derivativeValueReference = 0;
  int kind = 0;  ///< 2 pressure drop, 3 delta total enthalpy of the arm plainName, 4 net heat flow
  std::wstring displayName;
  std::wstring plainName;
  double firstValue = 0;
  double secondValue = 0;
};

namespace proj {

/// The characterisation result kept by the study: model texts, enthalpy definitions, arms and the
/// fit errors (absent where no fit was made).
struct ResponseSurface {
  using ErrorArray = znq_shared_array<boost::optional<double>>;
  std::string pressureDropText;
  std::vector<rsm::EnthalpyResponseSurfaceDefinition> enthalpyDefinitions;
  std::string netHeatFlowText;
  znq_shared_array<Arm> arms;
  ErrorArray errors;
  std::function<void(const ErrorArray&)> changeCallback;

  /// Takes the errors (sharing the caller's array) and tells the change callback.
  void SetErrors(ErrorArray e) {
    errors = std::move(e);
    if (changeCallback) changeCallback(errors);
  }
  /// Errors that are all present, from plain values.
  void SetErrorValues(std::vector<double> values) {
    ErrorArray e;
    e.reserve(values.size());
    for (double v : values) e.push_back(v);
    SetErrors(std::move(e));
  }
  void SetChangeCallback(std::function<void(const ErrorArray&)> callback) { changeCallback = std::move(callback); }
  /// Appends an arm. Shared or full storage is first copied into a block half as large again, so
  /// a reader holding the list keeps the arms it saw and a list filled one by one grows seldom.
  void AddArm(const CZNQString& name, double area) {
    const std::size_t n = arms.size();
    if (arms.is_shared() || n == arms.capacity()) {
      znq_shared_array<Arm> grown;
      grown.reserve(n + n / 2 + 1);
      for (const auto& a : arms) grown.push_back(a);
      arms = std::move(grown);
    }
    arms.push_back({name, area});
  }
  /// Empties everything but the arms and the callback.
  void Clear() {
    pressureDropText.clear();
    enthalpyDefinitions.clear();
    netHeatFlowText.clear();
    SetErrors(ErrorArray());
  }
  bool operator==(const ResponseSurface& o) const {
    if (pressureDropText != o.pressureDropText || netHeatFlowText != o.netHeatFlowText ||
        errors != o.errors || arms.size() != o.arms.size() ||
        enthalpyDefinitions.size() != o.enthalpyDefinitions.size())
      return false;
    for (std::size_t i = 0; i < arms.size(); ++i)
      if (arms[i].name != o.arms[i].name || arms[i].area != o.arms[i].area) return false;
    for (std::size_t i = 0; i < enthalpyDefinitions.size(); ++i) {
      const auto &a = enthalpyDefinitions[i], &b = o.enthalpyDefinitions[i];
      if (a.name != b.name || a.modelText != b.modelText || a.inputPositions != b.inputPositions ||
          a.scenarioRows != b.scenarioRows)
        return false;
    }
    return true;
  }
};

}  // namespace proj

/// The model to export.
struct ModelInfo {
  std::wstring name;
  std::wstring identifier = L"Veltra_RSMFmu";  ///< must be a C identifier
  std::wstring version = L"1.0";
  std::array<unsigned char, 16> guid{};
  std::wstring referenceArmName;
  std::vector<std::wstring> otherArmNames;
  std::vector<InputVariable> inputs;
  std::vector<OutputVariable> outputs;
  const proj::ResponseSurface* surface = nullptr;  ///< not owned
};

/// Rows are experiments (scenarios), columns the inputs of the model.
using DesignSpaceMatrix = std::vector<std::vector<double>>;

}  // namespace fmu
