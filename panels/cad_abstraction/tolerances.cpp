/*
 * Keeps a table of 21 rows by seven tolerances, in memory with the angles in radians and in a
 * comma-separated file with them in degrees. Loading derives the file's path from the model path
 * and reads into the caller's table; when the file is missing or broken, that table is written
 * back out, and the built-in rows are used only if the save fails too. Selection then picks one
 * value per column, each from a row of its own. The loops all go through one mapping from column
 * index to field, so file, table and selection share the same column order.
 */
#include "panels/cad_abstraction/tolerances.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "panels/cad_abstraction/errors.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace cad_abstraction {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr const char* kFormatError = "Tolerances file format error.";

// The built-in levels in file units: the two angle columns in degrees.
constexpr double kDefaultRows[kToleranceLevels][kToleranceColumns] = {
    {0.95, 0.95, 0.5, 1, 10, 180, 45},
    {0.709698, 0.709698, 0.609963, 0.794328, 8.60708, 158.057178, 38.731859},
    {0.53006, 0.53006, 0.708676, 0.630957, 7.408182, 138.789285, 33.33682},
    {0.395772, 0.395772, 0.823364, 0.501187, 6.376282, 121.870237, 28.693267},
    {0.295385, 0.295385, 0.956612, 0.398107, 5.488116, 107.013699, 24.696524},
    {0.220341, 0.220341, 1.111425, 0.316228, 4.723666, 93.96824, 21.256495},
    {0.164242, 0.164242, 1.291292, 0.251189, 4.065697, 82.513082, 18.295635},
    {0.122305, 0.122305, 1.500267, 0.199526, 3.499377, 72.45436, 15.747199},
    {0.090955, 0.090955, 1.743061, 0.158489, 3.011942, 63.621843, 13.55374},
    {0.067519, 0.067519, 2.025148, 0.125893, 2.592403, 55.866049, 11.665812},
    {0.05, 0.05, 2.5, 0.1, 2.5, 45, 10},
    {0.036904, 0.036904, 2.733664, 0.079433, 1.920499, 43.075606, 8.642246},
    {0.027113, 0.027113, 3.176065, 0.063096, 1.652989, 37.824493, 7.43845},
    {0.019795, 0.019795, 3.690061, 0.050119, 1.422741, 33.213514, 6.402333},
    {0.014323, 0.014323, 4.287239, 0.039811, 1.224564, 29.164635, 5.510539},
    {0.010234, 0.010234, 4.981061, 0.031623, 1.053992, 25.609333, 4.742965},
    {0.007176, 0.007176, 5.787168, 0.025119, 0.90718, 22.487438, 4.082308},
    {0.004891, 0.004891, 6.723729, 0.019953, 0.780817, 19.746117, 3.513675},
    {0.003182, 0.003182, 7.811859, 0.015849, 0.672055, 17.338975, 3.024248},
    {0.001905, 0.001905, 9.076085, 0.012589, 0.578443, 15.225275, 2.602994},
    {0.00095, 0.00095, 10, 0.01, 0.5, 15, 2.5},
};

// The single place that fixes which field belongs to which column index. The order must match the
// columns of kDefaultRows, the list in Level and the angle test in IsAngle; moving a field here
// also changes the meaning of files already saved.
double& Column(Tolerances& row, int j) {
  double* columns[kToleranceColumns] = {
      &row.centre_drift,    &row.radius_variation,      &row.max_radius_over_diameter,
      &row.area_difference, &row.min_normalised_length, &row.min_mitre_angle,
      &row.cone_angle};
  return *columns[j];
}
// The const_cast only lets the lookup above be reused; the value is returned by copy, so the row
// is not modified.
double Column(const Tolerances& row, int j) { return Column(const_cast<Tolerances&>(row), j); }
// Columns 5 and 6, the mitre and cone angles, are the ones converted between degrees and radians.
// A column inserted before them would shift this limit.
bool IsAngle(int j) { return j >= 5; }

// Must list the fields in the same order as Column, or a level would select a row for the wrong
// tolerance.
std::int64_t Level(const ToleranceValues& v, int j) {
  const std::int64_t levels[kToleranceColumns] = {
      v.centre_drift,    v.radius_variation,      v.max_radius_over_diameter,
      v.area_difference, v.min_normalised_length, v.min_mitre_angle,
      v.cone_angle};
  return levels[j];
}

// The field's number: leading blanks skipped, the longest decimal prefix taken, 0 when there
// is none. A value that is not a finite decimal number ("nan", "inf", hexadecimal, out of
// range) would steer the qualification with garbage: it is refused as a format error.
double ParseField(const std::string& field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n' || field[i] == '\r' ||
                              field[i] == '\v' || field[i] == '\f'))
    ++i;
  bool negative = false;
  std::size_t start = i;
  // The sign is taken off by hand because std::from_chars does not accept a leading plus.
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    start = i + 1;
  }
  // Without this test "0x10" would be read as its decimal prefix 0 and pass as a valid value.
  if (start + 1 < field.size() && field[start] == '0' && (field[start + 1] == 'x' || field[start + 1] == 'X'))
    throw yk::file_format_error(kFormatError);
  // std::from_chars in general format also recognises "inf" and "nan", so a field starting with
  // either letter, after an optional sign, is refused before it gets there.
  if (start < field.size() &&
      (field[start] == 'n' || field[start] == 'N' || field[start] == 'i' || field[start] == 'I'))
    throw yk::file_format_error(kFormatError);
  double value = 0;
  const char* first = field.data() + start;
  const char* last = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // Text without a number counts as 0, so an empty field between two commas is accepted.
  // Characters after a number are ignored: "2.5 mm" gives 2.5, and the carriage return of a
  // Windows line end does no harm.
  if (ec == std::errc::invalid_argument || ptr == first) return 0;
  if (ec == std::errc::result_out_of_range || !std::isfinite(value))
    throw yk::file_format_error(kFormatError);
  return negative ? -value : value;
}

std::string TableText(const ToleranceTable& table) {
  std::ostringstream out;
  for (const Tolerances& row : table) {
    WriteTolerances(out, row);
    out << '\n';
  }
  return out.str();
}

std::string PathUtf8(const std::wstring& path) { return ToUtf8(path); }

}  // namespace

ToleranceTable DefaultToleranceTable() {
  ToleranceTable table;
  for (int i = 0; i < kToleranceLevels; ++i) {
    for (int j = 0; j < kToleranceColumns; ++j) {
      const double v = kDefaultRows[i][j];
      // Converts degrees to radians for the angles only: in row 0 the 180 becomes pi and the 45
      // becomes about 0.785, while 0.95 stays as it is.
      Column(table[i], j) = IsAngle(j) ? v * kPi / 180 : v;
    }
  }
  return table;
}

ToleranceOutcome ReadToleranceTable(const std::wstring& path, ToleranceTable& table, bool& complete) {
  ToleranceOutcome outcome;
  try {
    std::ifstream in(platform::PathFromWide(path));
    // A file that cannot be opened returns with ok still true and complete untouched, so callers
    // must set complete to false beforehand and test it, not ok, to learn whether the table was
    // read.
    if (!in) return outcome;
    for (int i = 0; i < kToleranceLevels; ++i) {
      std::string line;
      if (!std::getline(in, line)) throw yk::file_format_error(kFormatError);
      std::istringstream fields(line);
      for (int j = 0; j < kToleranceColumns; ++j) {
        std::string field;
        // The last column reads to the end of the line, so extra columns land in that field and
        // are ignored after its number. A line with fewer than seven fields fails here, as does
        // one that ends right after the sixth comma.
        if (!std::getline(fields, field, j + 1 < kToleranceColumns ? ',' : '\n'))
          throw yk::file_format_error(kFormatError);
        const double v = ParseField(field);
        // Stored at once, so an error in a later line leaves the earlier rows, and the earlier
        // fields of the failing row, already replaced in the caller's table.
        Column(table[i], j) = IsAngle(j) ? v * kPi / 180 : v;
      }
    }
    complete = true;
  } catch (const std::exception& e) {
    znqlog(2) << e.what();
    outcome.ok = false;
    // The caught exception ends with this handler, so the outcome gets an error object of its own
    // that the caller can keep.
    outcome.failure = std::make_shared<error>(e);
  }
  return outcome;
}

ToleranceOutcome SaveToleranceTable(const std::wstring& path, const ToleranceTable& table) {
  ToleranceOutcome outcome;
  try {
    const std::filesystem::path target = platform::PathFromWide(path);
    std::error_code ec;
    // The user may have edited the file: the old one stays beside the new one. The copy goes
    // in under a temporary name, so that a copy that fails part way leaves the earlier backup.
    if (std::filesystem::is_regular_file(target, ec)) {
      std::filesystem::path backup = target;
      backup += ".bak";
      // A failed backup ends the save before the target is touched, so the user's edited file is
      // not replaced without a copy beside it.
      if (!platform::files::CopyFileAtomically(target, backup, {}, &ec)) throw error("Unable to save tolerances.");
    }
    platform::files::ReplaceOptions options;
    options.keep_mode = true;
    if (!platform::files::ReplaceFileAtomically(target, TableText(table), options, &ec))
      throw error("Unable to save tolerances.");
  } catch (const std::exception& e) {
    znqlog(2) << e.what();
    outcome.ok = false;
    outcome.failure = std::make_shared<error>(e);
  }
  return outcome;
}

std::wstring ToleranceFilePath(const std::wstring& modelPath) {
  // Both separators are accepted. For "/a/m" the cut is at 2, the folder is "/a" and the result
  // starts with "/a/"; for "C:\m" the folder is first "C:" and is then widened to "C:\", which
  // needs no added separator.
  const std::size_t cut = modelPath.find_last_of(L"/\\");
  if (cut == std::wstring::npos) return {};
  std::wstring folder = modelPath.substr(0, cut);
  // The parent of a file at a root ("/m", "C:\m") is the root itself, separator included.
  if (folder.empty() || (folder.size() == 2 && folder[1] == L':')) folder = modelPath.substr(0, cut + 1);
  const wchar_t last = folder.back();
  if (last != L'/' && last != L'\\' && last != L':') folder += L'/';
  const std::string name = kToleranceFileName;
  return folder + std::wstring(name.begin(), name.end());
}

void LoadToleranceTable(ToleranceTable& table, const std::wstring& modelPath) {
  const std::wstring path = ToleranceFilePath(modelPath);
  if (path.empty()) {
    // An unsaved model has no folder of its own; no file is read or written anywhere else.
    znqlog(0) << "No model folder: the tolerance file is skipped and the table kept.";
    return;
  }
  bool complete = false;
  ReadToleranceTable(path, table, complete);
  // The flag stays false for a missing file as well as for a malformed one, so both go on to the
  // repair below.
  if (complete) return;
  znqlog(0) << "Reading of tolerances failed. "
            << "Attempting to create default file in '" << PathUtf8(path) << "'";
  // Writes the table as it now stands: the caller's values, with whatever was read before an error
  // already merged in. Only a failed save replaces them with the built-in ones.
  if (!SaveToleranceTable(path, table).ok) {
    table = DefaultToleranceTable();
    znqlog(0) << "values set to defaults.\n" << TableText(table);
  }
}

Tolerances SelectTolerances(const ToleranceTable& table, const ToleranceValues& levels) {
  Tolerances result;
  for (int j = 0; j < kToleranceColumns; ++j) {
    const std::int64_t level = Level(levels, j);
    // Tested while still signed and before indexing, since a negative level cast to std::size_t
    // would become a huge index.
    if (level < 0 || level >= kToleranceLevels)
      throw bad_arg("tolerance level " + std::to_string(level) + " outside 0 to 20");
    // Each column may come from a different row: cone_angle level 0 takes 45 degrees from row 0,
    // while centre_drift level 10 takes 0.05 from row 10, both from the built-in table.
    Column(result, j) = Column(table[static_cast<std::size_t>(level)], j);
  }
  return result;
}

void WriteTolerances(std::ostream& out, const Tolerances& row) {
  for (int j = 0; j < kToleranceColumns; ++j) {
    if (j > 0) out << ',';
    const double v = Column(row, j);
    out << (IsAngle(j) ? v * 180 / kPi : v);
  }
}

}  // namespace cad_abstraction
