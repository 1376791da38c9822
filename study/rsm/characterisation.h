// Response surfaces of a component characterisation: the pressure-drop surface over the inputs, one
// delta-total-enthalpy surface per arm (fitted on the scenarios with the arm's mass flow positive)
// and the net-heat-flow surface when the component exchanges significant heat. The results are
// stored in the study's characterisation surface.
#pragma once

#include <functional>
#include <string>

#include "study/rsm/rsm_creation.h"

namespace fmu {

/// The host's progress display of a running task.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void SetPosition(int percent) = 0;
  virtual void SetText(const std::wstring& text) = 0;
};

/// What the study controller lends to the characterisation.
class ICreateResponseSurfaceCallbacks {
 public:
  virtual ~ICreateResponseSurfaceCallbacks() = default;
  /// The study's work folder; false when there is none.
  virtual bool GetStudyFolder(std::wstring& folder) = 0;
  /// Shows a message (flags 0, or 16 for the error icon).
  virtual void ShowMessage(const std::wstring& text, int flags) = 0;
  /// Tells the controller that the stored surface changed.
  virtual void OnResponseSurfaceUpdated() = 0;
  /// Runs task synchronously with a progress display (which may be null); 0.
  virtual int RunTask(const std::function<void(Progress*)>& task) = 0;
};

/// Fits and stores the characterisation's response surfaces and tells the user the outcome
/// through the callbacks. An existing model is never replaced.
void CreateResponseSurface(ICreateResponseSurfaceCallbacks& callbacks, rsm::ScenarioTable& table);

/// True when some scenario with a non-zero heat-flow scale (kind 5) has a net heat flow (kind 4)
/// above the threshold times that scale; the threshold is QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD
/// or 0.005.
bool HasSignificantNetHeatFlow(const rsm::ScenarioTable& table);

}  // namespace fmu
