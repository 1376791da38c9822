// The configuration files of the plot tests: the image configuration file of one image, the
// sectioned test configuration file of a working folder, the parameter check they share and
// the error line that reports a bad line of either to the product log.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "plottest/compare.h"
#include "plottest/export.h"

namespace regression_tests {

/// The settings and points of one image; the five settings are -1 when unset.
struct image_cfg_t {
  std::vector<point_t> points;
  std::int32_t blur_radius = -1;
  double tolerance = -1.0;
  std::int32_t tolerance2 = -1;
  std::int32_t rectangle_step = -1;
  std::int32_t test_type = -1;
  std::wstring image_name;
  std::wstring work_dir;
  std::wstring image_path;
  std::wstring ref_dir;
};

/// One parameter set of a test section.
struct test_params_t {
  std::int32_t blur_radius = -1;
  double tolerance = -1.0;
  std::int32_t tolerance2 = -1;
  std::int32_t rectangle_step = -1;
  std::int32_t test_type = -1;
};

/// A name inside a folder.
IMGAUGE_API std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

/// Empty when the set is complete and consistent, else the complaint of the first rule broken.
IMGAUGE_API std::string CheckTestParameters(std::int32_t blur_radius, double tolerance, std::int32_t tolerance2,
                                            std::int32_t rectangle_step, std::int32_t test_type);

/// Writes "<file>: <message or default> on line <n>" to the product log at the failure level
/// (without the line part when the number is not above 0).
class ConfigErrorReporter {
 public:
  explicit ConfigErrorReporter(std::wstring default_text) : default_text_(std::move(default_text)) {}
  void ReportConfigError(int line, const std::wstring& file, const std::wstring& message) const;

 private:
  std::wstring default_text_;
};

/// Derives the image's names and paths into `cfg` (whose work_dir is set) and reads the image
/// configuration file "<work_dir>/<ref_dir>/<base>_config.txt" when there is one. False after a
/// reported failure.
IMGAUGE_API bool ReadImageConfig(std::wstring image_name, image_cfg_t& cfg, const std::wstring& ref_dir);

/// The two forms of the image configuration file, read from the stream's start.
IMGAUGE_API bool ReadSectionedImageConfig(std::istream& in, image_cfg_t& cfg);
IMGAUGE_API bool ReadBlockImageConfig(std::istream& in, image_cfg_t& cfg);

/// What the sectioned test configuration file gives the run manager.
struct TestConfigData {
  std::vector<std::wstring> images;
  std::vector<test_params_t> parameter_sets;
  std::wstring ref_dir;
  std::wstring work_dir;
};

/// Reads the sectioned test configuration file; true when it was read and every check passed.
/// Errors go to the product log. `path` names the file in the log lines.
IMGAUGE_API bool ReadSectionedTestConfig(TestConfigData& data, std::istream& in, const std::wstring& path);
IMGAUGE_API bool ReadSectionedTestConfig(TestConfigData& data, const std::wstring& path);

}  // namespace regression_tests
