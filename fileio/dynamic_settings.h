// Time-dependent state of a solver result: the time step and time of the stored
// state, the time-stepping and output settings and a few physical references.
// Read from block 508 of a result file (compressed), written back, filled from the
// solver's raw arrays, and written as JSON.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>  // the full library is needed only where JSON is written
#include <vector>

#include "fileio/c_file_io.h"
#include "fileio/config_data.h"

namespace RPR {
namespace fastsim {
/// Anything that can say how many bytes of data it holds.
class ICapacityEstimatable {
 public:
  virtual ~ICapacityEstimatable() = default;
  virtual std::uint64_t EstimateCapacity() const = 0;
};
}  // namespace fastsim

/// A result that can take the values of another of its kind.
template <class T>
class IInteractiveSimulationResult {
 public:
  virtual ~IInteractiveSimulationResult() = default;
  virtual T& Assign(const T& other) = 0;
};
}  // namespace RPR

/// The physical base settings of a calculation.
class CDynamicCalculationSettingsBase
    : public RPR::IInteractiveSimulationResult<CDynamicCalculationSettingsBase>,
      public virtual RPR::fastsim::ICapacityEstimatable {
 public:
  /// The configuration pointer is kept, never read here.
  explicit CDynamicCalculationSettingsBase(PRE::CConfigData* config);

  /// Copies the seven base settings (not the configuration pointer).
  CDynamicCalculationSettingsBase& Assign(const CDynamicCalculationSettingsBase& other) override;
  /// Fills from the solver's arrays (at least 100 ints and 320 doubles; shorter arrays are refused).
  virtual void FillFromSolverData(int kind, const std::vector<std::int32_t>& ints,
                                  const std::vector<double>& doubles);
  /// Writes the record at the file's write position; always true.
  virtual bool Write(C_file_io& file);
  /// Reads a versioned record; false for an unknown version (nothing stored then).
  virtual bool Read(C_file_io& file, bool state_only);
  /// Reads the version-0 layout (the version word already read).
  virtual bool ReadLegacy(C_file_io& file, bool state_only);
  /// Sets parent["base_settings"].
  virtual void ToJson(nlohmann::ordered_json& parent) const;
  std::uint64_t EstimateCapacity() const override { return 72; }

  bool frozen = false;
  double normalized_lma = 0;
  double omega = 0;
  double gravity_vector[3] = {0, 0, 0};
  double p_ref = 0;
  double rho_ref_grav = 0;
  double rho_averaged_at_start = 0;
  PRE::CConfigData* configuration;

 protected:
  struct BaseValues;
  static void CheckArrays(const std::vector<std::int32_t>& ints, const std::vector<double>& doubles);
  void StoreBase(const BaseValues& v);
  nlohmann::json BaseJson() const;
};

/// The full dynamic settings of a result file.
class CProjectDynamicCalculationSettings
    : public CDynamicCalculationSettingsBase,
      public RPR::IInteractiveSimulationResult<CProjectDynamicCalculationSettings> {
 public:
  static constexpr std::int32_t kVersion = 6;

  explicit CProjectDynamicCalculationSettings(PRE::CConfigData* config);

  /// Reads block 508 (inside a compressed region); false when the block is absent or
  /// the record unknown. Read errors (a damaged block) throw c_QJ_io_error.
  bool ReadFromFile(C_file_io& file, bool state_only, bool skip);

  using CDynamicCalculationSettingsBase::Assign;
  /// Copies the base settings and all twenty run fields.
  CProjectDynamicCalculationSettings& Assign(const CProjectDynamicCalculationSettings& other) override;
  CDynamicCalculationSettingsBase& Assign(const CDynamicCalculationSettingsBase& other) override;
  void FillFromSolverData(int kind, const std::vector<std::int32_t>& ints,
                          const std::vector<double>& doubles) override;
  bool Write(C_file_io& file) override;
  bool Read(C_file_io& file, bool state_only) override { return Read(file, state_only, false); }
  bool Read(C_file_io& file, bool state_only, bool skip);
  bool ReadLegacy(C_file_io& file, bool state_only) override { return ReadLegacy(file, state_only, false); }
  bool ReadLegacy(C_file_io& file, bool state_only, bool skip);
  /// Sets parent["project_dynamic_settings"]; keys in sorted order.
  void ToJson(nlohmann::ordered_json& parent) const override;
  std::uint64_t EstimateCapacity() const override { return 200; }

  std::uint32_t start_t_step = 0;
  double start_time = 0;
  std::uint32_t t_step = 0;
  double time = 0;
  double time_step = 0;
  double time_step_auto = 1e40;
  double user_time_step = 0;
  double end_time = 0;
  double outp_time = 0;
  double outp_time_start = 0;
  std::int32_t t_mesh_ref_step = 0;
  std::int32_t stab_control = 0;
  std::int32_t t_step_stab_control = 0;
  std::int32_t out_control = 0;
  std::int32_t hd_out_control = 0;
  std::int32_t hd_backup_control = 0;
  std::int32_t total_outer_iter_number = 0;
  double vcurrent = 0;
  std::int32_t cpu_time = 0;
  std::int32_t comb_clacl_stage = 0;

 private:
  /// Stores the six controls and the time-stepping settings d[2] to d[6] of a record.
  void StoreControls(const std::int32_t (&controls)[6], const double (&d)[7]);
};
