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
  /// Where the compare of two rows' configurations goes, and the two rows (counted from 1).
  std::optional<std::filesystem::path> compareWorkbook;
  int compareRows[2] = {1, 2};
};

/// Reads "A,B" (two row numbers from 1) into the options; false when it is not that.
bool ParseCompareRows(const char* text, BatchExportOptions& options);

/// Runs the asked exports on the study; each adds its entry ("fmu", "experiments", "compare")
/// to summary.
/// False when an asked export was not written.
bool RunBatchExports(CParametricStudyDlg& study, const BatchExportOptions& options, nlohmann::ordered_json& summary);
