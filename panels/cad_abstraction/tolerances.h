// The tolerance look-up table: 21 levels of seven tolerances that steer the qualification of
// the network, kept in "tolerance_look_up_table.csv" beside the model file.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <string>

namespace cad_abstraction {

/// One row of the table; angles in radians. -1 marks a column an edited file left unset.
struct Tolerances {
  double centre_drift = 0;
  double radius_variation = 0;
  double max_radius_over_diameter = 0;
  double area_difference = 0;
  double min_normalised_length = 0;
  double min_mitre_angle = 0;
  double cone_angle = 0;
};

/// One level (0 to 20) per column, in the column order of `Tolerances`.
struct ToleranceValues {
  std::int64_t centre_drift = 10;
  std::int64_t radius_variation = 10;
  std::int64_t max_radius_over_diameter = 10;
  std::int64_t area_difference = 10;
  std::int64_t min_normalised_length = 10;
  std::int64_t min_mitre_angle = 10;
  std::int64_t cone_angle = 10;
};

constexpr int kToleranceLevels = 21;
constexpr int kToleranceColumns = 7;
/// The file's name in the folder of the model.
inline constexpr const char* kToleranceFileName = "tolerance_look_up_table.csv";

/// Levels 0 to 20, row 0 first.
using ToleranceTable = std::array<Tolerances, kToleranceLevels>;

/// Result of a read or a save: success, and the failure when there was one.
struct ToleranceOutcome {
  bool ok = true;
  std::shared_ptr<const std::exception> failure;
};

/// The built-in table.
ToleranceTable DefaultToleranceTable();

/// Reads the file into `table` (rows stored as they are read) and sets `complete` after the
/// 21st row. A missing file is success without `complete`. A field that is not a finite decimal
/// number ("nan", "inf", hexadecimal, out of range) is a format error. Never throws.
ToleranceOutcome ReadToleranceTable(const std::wstring& path, ToleranceTable& table, bool& complete);

/// Writes the table through a temporary file renamed over the target; an existing file is kept
/// as "<name>.bak" first. Never throws.
ToleranceOutcome SaveToleranceTable(const std::wstring& path, const ToleranceTable& table);

/// Reads the table from the folder of `modelPath`, repairing the file when it is missing or
/// unreadable; always leaves a complete table. An empty model path (an unsaved model) or one
/// without a folder leaves the table at its value and touches no file.
void LoadToleranceTable(ToleranceTable& table, const std::wstring& modelPath);

/// The path of the table file for a model path; empty when the model path has no folder.
std::wstring ToleranceFilePath(const std::wstring& modelPath);

/// Column j of the result is the table's value at row levels[j], column j. Throws `bad_arg`
/// for a level outside 0 to 20.
Tolerances SelectTolerances(const ToleranceTable& table, const ToleranceValues& levels);

/// One row in the file's line format, without the line end (angles in degrees).
void WriteTolerances(std::ostream& out, const Tolerances& row);

}  // namespace cad_abstraction
