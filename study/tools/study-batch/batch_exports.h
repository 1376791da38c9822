// The batch job's exports after a run: the characterized component's FMU package (its surfaces
// fitted first) and the experiment file of the solved scenarios' arm results.
#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

class CParametricStudyDlg;

struct BatchExportOptions {
  /// Where the characterized component goes (characterization studies only).
  std::optional<std::filesystem::path> fmu;
  /// Where the experiment file goes.
  std::optional<std::filesystem::path> experiments;
};

/// Runs the asked exports on the study; each adds its entry ("fmu", "experiments") to summary.
/// False when an asked export was not written.
bool RunBatchExports(CParametricStudyDlg& study, const BatchExportOptions& options, nlohmann::ordered_json& summary);
