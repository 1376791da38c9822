// The exchange files between a study of the external-optimiser mode and the optimiser program:
// "in.xml" (points to solve, from the optimiser), "out.xml" (results, from the study) and
// "result.xml" (the optimiser's verdict and Pareto set). Readers are bounded and never throw:
// a damaged file is reported with its reason; files are written to a temporary and renamed.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exchange {

/// Names of the three files inside the exchange folder.
inline constexpr const char* kInputFile = "in.xml";
inline constexpr const char* kOutputFile = "out.xml";
inline constexpr const char* kResultFile = "result.xml";
/// The folder beside "out.xml" that takes the exported results of solved points.
inline constexpr const char* kResultsFolder = "results";

/// Limits of what the readers take in; larger files are damaged.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;
inline constexpr std::size_t kMaxPoints = 10000;
inline constexpr std::size_t kMaxValuesPerPoint = 10000;

/// One `InputParameter`: its column index (-1 when missing or not an integer) and value text.
struct InputValue {
  int index = -1;
  std::wstring text;
};

/// One `Point` of "in.xml"; index and pointnum are -1 when missing or not integers.
struct InputPoint {
  int index = -1;
  int pointnum = -1;
  std::vector<InputValue> values;
};

/// The verdict of "result.xml" and its Pareto points as (pointnum, index) pairs in order.
struct ResultData {
  bool stop = false;
  std::vector<std::pair<int, int>> pareto;
};

/// One reported point of "out.xml".
struct OutputPoint {
  int index = -1;
  int pointnum = -1;
  bool normal = false;                         // the row has results
  std::vector<std::pair<int, double>> inputs;  // (column, value) of the numeric columns
  std::vector<double> outputs;                 // one per goal column (written only when normal)
};

/// A decimal 32-bit integer, optionally signed, and nothing else; false otherwise.
bool ParseInt(std::wstring_view text, int& out);
/// A complete finite floating-point number after every "," became "."; no blanks around it.
bool ParseNumber(std::wstring_view text, double& out);
/// 15 significant digits, the shorter of fixed and exponent form, "." as separator.
std::string FormatNumber(double value);

/// Parses "in.xml": its `InputData` points in document order. False with the reason when the
/// text is not well-formed, has no `InputData`, a `Point` lacks `InputParameters`, an
/// `InputParameter` lacks `value`, or a limit is passed; `points` is then empty.
bool ParseInputData(std::string_view bytes, std::vector<InputPoint>& points, std::string& why);
/// What a "result.xml" text gave.
enum class ResultParse { kVerdict, kOtherRoot, kMalformed };
/// Parses "result.xml". When the text is not well-formed, or its first top-level node (comments
/// count) is not `ResultData`, the verdict is "continue" without points.
ResultParse ParseResultData(std::string_view bytes, ResultData& out);
/// The text of "out.xml" (CR LF line ends).
std::string FormatOutputData(const std::vector<OutputPoint>& points);

/// How reading an exchange file went.
enum class ReadOutcome { kRead, kMissing, kTooLarge };
/// Reads a regular file of at most kMaxFileBytes, trying `attempts` times `pause` apart while
/// it is absent. A link or another kind of entry counts as absent.
ReadOutcome ReadExchangeFile(const std::filesystem::path& path, int attempts, std::chrono::milliseconds pause,
                             std::string& bytes);
/// Replaces path by a new file holding bytes (temporary file, then rename). A link at path is
/// replaced, never written through.
bool WriteExchangeFile(const std::filesystem::path& path, std::string_view bytes);
/// Creates the folder and its missing parents; true when it is a folder afterwards.
bool CreateFolderTree(const std::wstring& path);

}  // namespace exchange
