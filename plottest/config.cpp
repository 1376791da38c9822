/*
 * Reads image comparison settings from two text layouts: [SECTION] headers with key=value lines,
 * and numbered I[n] and S[n] entries between block marks. ReadImageConfig splits an image name,
 * looks for the settings file in the reference folder and picks the reader from that file's first
 * line. ReadSectionedTestConfig reads the test-wide file of image names and parameter sets. The
 * readers take lines through NextLine and store values as they go, so a false result can leave the
 * output partly filled. The sectioned readers use CheckTestParameters, which takes -1 as "not
 * given".
 */
#include "plottest/config.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>

#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace regression_tests {

namespace {

// Decodes valid UTF-8; other bytes become characters of the same value, so byte 0xE9 gives U+00E9
// and no input is refused.
std::wstring Wide(const std::string& bytes) {
  if (platform::IsValidUtf8(bytes)) return platform::FromUtf8(bytes);
  std::wstring out;  // not UTF-8: one character per byte
  for (unsigned char c : bytes) out.push_back(wchar_t(c));
  return out;
}

// The path readers open their files in binary mode, so a CRLF ending leaves a '\r' here. Without
// removing it, the exact comparison with "block_end" would miss and image extensions would not
// match.
bool NextLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A whole decimal number in the int32 range; anything else (2.5, 1,5, too many digits) is refused.
std::optional<std::int32_t> WholeNumber(const std::string& text) {
  std::int32_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character it cannot use, so 2.5 parses as 2 with p short of the
  // end; the p != end test is what refuses it. Empty text fails through ec.
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

// A decimal number with at most one point and no comma.
std::optional<double> DecimalNumber(const std::string& text) {
  if (text.empty() || text.find(',') != std::string::npos) return std::nullopt;
  double v = 0;
  const char* end = text.data() + text.size();
  // The fixed format takes no exponent, so 1e3 stops at the 'e' and is refused. It still accepts
  // words such as "inf" and "nan", hence the isfinite test below.
  auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A decimal number truncated toward zero into int32, refused when out of range.
std::optional<std::int32_t> Truncated(float v) {
  // The range test is done in double, which holds both int32 limits exactly. In float the upper
  // limit would round up to 2147483648 and let that value through to an overflowing cast.
  const double t = std::trunc(double(v));
  if (t < double(std::numeric_limits<std::int32_t>::min()) || t > double(std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  return std::int32_t(t);
}

// A name relative to the working folder that stays inside it: not absolute, no ".." step.
bool Confined(const std::wstring& name) {
  if (!name.empty() && (name[0] == L'/' || name[0] == L'\\')) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(L"/\\", start);
    if (end == std::wstring::npos) end = name.size();
    if (name.compare(start, end - start, L"..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

const std::wstring kBadValue = L"Value can not be converted to a number";

// The longest line (or image name) the readers take: the regular expressions that read a line
// recurse about once per character, and a line of some tens of thousands of characters would
// overflow the stack. No configuration line comes near it; a longer one is malformed.
constexpr std::size_t kMaxLineLength = 4096;
const std::wstring kLineTooLong = L"Line longer than 4096 characters";

}  // namespace

// An empty folder adds no slash, so a relative name does not turn into one starting at the root.
// Only '/' counts as an existing separator.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  if (folder.back() == L'/') return folder + name;
  return folder + L"/" + name;
}

// Returns the first complaint found, or an empty string when the set is accepted. The order
// matters: an unset tolerance of -1 must be caught before the 0 to 1 range test, or it would be
// reported as out of range. For example type 11 with tolerance 0.02, blur 0 and step -1 gives
// "RectangleStep value not defined".
std::string CheckTestParameters(std::int32_t blur_radius, double tolerance, std::int32_t tolerance2,
                                std::int32_t rectangle_step, std::int32_t test_type) {
  const bool rgb = test_type == 10 || test_type == 11 || test_type == 12;
  if (tolerance == -1.0) return "Tolerance value not defined";
  if (blur_radius == -1) return "BlurRadius value not defined";
  if (test_type == -1) return "TestType value not defined";
  if (rgb && (tolerance < 0.0 || tolerance > 1.0)) return "Value of Tolerance may be from 0 to 1";
  if ((test_type == 10 || test_type == 12) && rectangle_step != -1)
    return "RectangleStep can not be defined with such TestType value";
  if ((test_type == 0 || test_type == 1 || test_type == 2 || test_type == 11) && rectangle_step == -1)
    return "RectangleStep value not defined";
  if (test_type == 12 && tolerance2 == -1) return "Tolerance2 value for STENCIL comparison is not defined";
  // A grid needs a step forward; 0 or a negative step would never end it.
  if (rectangle_step != -1 && rectangle_step < 1) return "RectangleStep must be at least 1";
  return {};
}

// An empty message stands for the reporter's default text, and a line number of 0 or less leaves
// out the "on line" part.
void ConfigErrorReporter::ReportConfigError(int line, const std::wstring& file, const std::wstring& message) const {
  std::wstring text = file + L": " + (message.empty() ? default_text_ : message);
  if (line > 0) text += L" on line " + std::to_wstring(line);
  platform::WriteProductLog(platform::kLogFailure, text);
}

// Takes the sectioned form for one image. Points are appended to cfg.points, not replaced. Lines
// before the first header are passed over, and text after a header's closing bracket is ignored.
bool ReadSectionedImageConfig(std::istream& in, image_cfg_t& cfg) {
  static const std::regex header(R"(^\[(\w+)\])");
  // The comma is in the character set so that "1,5" is captured whole and then refused by
  // DecimalNumber; without it the match would end at "1" and that would be taken as the value. A
  // minus sign does not match, so a file cannot give -1 itself.
  static const std::regex value(R"(^(\w+)=([\d,.]+))");
  static const std::regex point(R"(^(\d+) (\d+))");
  const ConfigErrorReporter reporter(L"Incorrect image config format");
  enum class Section { None, General, Points } section = Section::None;
  std::string line;
  int number = 0;
  // Captures number by reference, so the log names the line being read at the time of the call.
  auto fail = [&](const std::wstring& detail) {
    reporter.ReportConfigError(number, cfg.image_path, detail);
    return false;
  };
  while (NextLine(in, line)) {
    // Counted before blank and ';' lines are skipped, so that reported numbers agree with the
    // file.
    ++number;
    if (line.empty() || line[0] == ';') continue;
    if (line.size() > kMaxLineLength) return fail(kLineTooLong);
    std::smatch m;
    if (std::regex_search(line, m, header)) {
      if (m[1] == "GENERAL") section = Section::General;
      else if (m[1] == "POINTS") section = Section::Points;
      else return fail(L"Expected [GENERAL] or [POINTS] block");
      continue;
    }
    if (section == Section::General) {
      if (!std::regex_search(line, m, value)) return fail(L"");
      const std::string key = m[1];
      const std::string text = m[2];
      const auto d = DecimalNumber(text);
      if (!d) return fail(kBadValue);
      // Each value passes through float, so a tolerance of 0.1 is stored as the nearest float
      // widened to double, not as the double 0.1. The integer settings are then cut toward zero:
      // BlurRadius=2.9 gives 2, where the test-wide reader refuses a fraction.
      const float f = float(*d);
      std::int32_t* target = nullptr;
      if (key == "Tolerance") {
        cfg.tolerance = double(f);
        continue;
      }
      if (key == "Tolerance2") target = &cfg.tolerance2;
      else if (key == "BlurRadius") target = &cfg.blur_radius;
      else if (key == "TestType") target = &cfg.test_type;
      else if (key == "RectangleStep") target = &cfg.rectangle_step;
      else return fail(L"Unknown variable name");
      const auto t = Truncated(f);
      if (!t) return fail(kBadValue);
      *target = *t;
    } else if (section == Section::Points) {
      // Relies on TestType having been read already, so it takes effect only when [GENERAL] comes
      // before [POINTS]. Reading ends at the first point line.
      if (cfg.test_type == 12) return true;  // stencils take no points
      if (!std::regex_search(line, m, point)) return fail(L"Wrong format of point");
      const auto x = WholeNumber(m[1]);
      const auto y = WholeNumber(m[2]);
      if (!x || !y) return fail(kBadValue);
      cfg.points.push_back({*x, *y});
    }
  }
  if (section == Section::General) {
    const std::string complaint =
        CheckTestParameters(cfg.blur_radius, cfg.tolerance, cfg.tolerance2, cfg.rectangle_step, cfg.test_type);
    if (!complaint.empty()) return fail(Wide(complaint));
  }
  return true;
}

// Works in three states. State 0 drops the opening line, state 1 takes the numbered settings until
// the S[0] line, and state 2 takes point coordinates. Blank and ';' lines get no special treatment
// here, so among the settings or coordinates they are format errors.
bool ReadBlockImageConfig(std::istream& in, image_cfg_t& cfg) {
  static const std::regex entry(R"(^I\[(\d+)\] = (\d+))");
  static const std::regex text_entry(R"(^S\[0\] = .*)");
  static const std::regex point_entry(R"(^I\[\d+\] = (\d+))");
  const ConfigErrorReporter reporter(L"Incorrect image config format");
  std::string line;
  int number = 0, state = 0;
  bool skip_next = false;
  bool have_x = false;
  std::int32_t x = 0;
  auto fail = [&](const std::wstring& detail) {
    reporter.ReportConfigError(number, cfg.image_path, detail);
    return false;
  };
  while (NextLine(in, line)) {
    ++number;
    // Tested before the state, so the end mark counts wherever it stands. Running out of lines
    // without it is also a success.
    if (line == "block_end") return true;
    if (line.size() > kMaxLineLength) return fail(kLineTooLong);
    if (state == 0) {
      state = 1;
      continue;
    }
    std::smatch m;
    if (state == 1) {
      if (std::regex_search(line, m, entry)) {
        const auto index = WholeNumber(m[1]);
        const auto v = WholeNumber(m[2]);
        if (!index || !v) return fail(kBadValue);
        // The index alone says which setting this is. The tolerance is a whole number in this
        // form, so "I[0] = 12" stores 12.0.
        switch (*index) {
          case 0: cfg.tolerance = double(*v); break;
          case 1: cfg.blur_radius = *v; break;
          case 2: cfg.test_type = *v; break;
          case 3: cfg.rectangle_step = *v; break;
          default: return fail(L"");
        }
      } else if (std::regex_search(line, m, text_entry)) {
        // S[0] closes the settings. The line right after it is passed over unread, whatever it
        // holds, and coordinates start on the one after that.
        state = 2;
        skip_next = true;
      } else {
        return fail(L"");
      }
      continue;
    }
    if (skip_next) {
      skip_next = false;
      continue;
    }
    if (!std::regex_search(line, m, point_entry)) return fail(L"");
    const auto v = WholeNumber(m[1]);
    if (!v) return fail(kBadValue);
    // Coordinates come one per line, x first, and pair up by order, not by their index: "I[0] =
    // 40" then "I[1] = 50" gives the point (40, 50). An x with no y after it adds no point.
    if (have_x) cfg.points.push_back({x, *v});
    else x = *v;
    have_x = !have_x;
  }
  return true;
}

// cfg.work_dir must be set by the caller. A refused name or folder returns before cfg is touched.
bool ReadImageConfig(std::wstring image_name, image_cfg_t& cfg, const std::wstring& ref_dir) {
  // The first group is greedy, so the split is at the last dot: "a.b.png" gives base "a.b" and
  // extension "png".
  static const std::wregex name_pattern(LR"((.+)\.([^.]+))");
  std::wsmatch m;
  if (image_name.size() > kMaxLineLength || !std::regex_search(image_name, m, name_pattern)) {
    platform::WriteProductLog(platform::kLogFailure, std::wstring(L"Unsupported image extension"));
    return false;
  }
  const std::wstring base = m[1], extension = m[2];
  if (!Confined(ref_dir) || !Confined(image_name)) {
    platform::WriteProductLog(platform::kLogFailure,
                              image_name + L": image and reference folder must lie inside the working folder");
    return false;
  }
  cfg.ref_dir = ref_dir;
  // Set before a reader runs, since the readers name this path in their error messages.
  cfg.image_path = JoinPath(cfg.work_dir, image_name);
  cfg.image_name = base + L"." + extension;
  // The base keeps any folder in the image name: "sub/plot.png" with reference folder "ref" looks
  // for "ref/sub/plot_config.txt" under the working folder.
  const std::wstring file = JoinPath(JoinPath(cfg.work_dir, ref_dir), base + L"_config.txt");
  std::ifstream in(platform::PathFromWide(file), std::ios::binary);
  // The settings file is optional; without it the settings already in cfg stay as they are.
  if (!in) return true;
  std::string first;
  NextLine(in, first);
  const bool block = first.find("block_begin") != std::string::npos;
  // Reading the first line of an empty file sets the fail bit, and seekg does nothing while it is
  // set, so the state is cleared before going back to the start for the chosen reader.
  in.clear();
  in.seekg(0);
  return block ? ReadBlockImageConfig(in, cfg) : ReadSectionedImageConfig(in, cfg);
}

// Fills data with the reference folder, the image names and one parameter set per [TEST_...]
// header. A repeated header opens a further set.
bool ReadSectionedTestConfig(TestConfigData& data, std::istream& in, const std::wstring& path) {
  static const std::regex header(R"(^\[(\w+)\])");
  static const std::regex general(R"(^(\w+)=([^;]+);*)");
  static const std::regex image(R"((.+)\.([^.]+))");
  static const std::regex value(R"((\w+)=([\d,.]+))");
  const ConfigErrorReporter reporter(L"Incorrect test config file");
  enum class Section { None, General, Images, Test } section = Section::None;
  // Set by the headers alone, so an [IMAGES] block with no names in it still satisfies the check
  // at the end.
  bool saw_general = false, saw_images_or_tests = false;
  std::string line;
  int number = 0;
  auto fail = [&](const std::wstring& detail) {
    reporter.ReportConfigError(number, path, detail);
    return false;
  };
  while (NextLine(in, line)) {
    ++number;
    if (line.empty() || line[0] == ';') continue;
    if (line.size() > kMaxLineLength) return fail(kLineTooLong);
    std::smatch m;
    if (std::regex_search(line, m, header)) {
      const std::string name = m[1];
      if (name == "GENERAL") {
        section = Section::General;
        saw_general = true;
      } else if (name == "IMAGES") {
        section = Section::Images;
        saw_images_or_tests = true;
      } else if (name == "TEST_POINTS" || name == "TEST_RECTANGLES" || name == "TEST_STENCIL") {
        section = Section::Test;
        saw_images_or_tests = true;
        test_params_t set;
        // The header gives the set its type; a TestType line inside the block replaces it.
        set.test_type = name == "TEST_POINTS" ? 10 : name == "TEST_RECTANGLES" ? 11 : 12;
        data.parameter_sets.push_back(set);
      } else {
        return fail(L"Expected block name [IMAGES], [GENERAL], [TEST_POINTS], [TEST_RECTANGLES] or [TEST_STENCIL]");
      }
      continue;
    }
    switch (section) {
      case Section::None:
        break;
      case Section::General:
        if (!std::regex_search(line, m, general)) return fail(L"Wrong input data in [GENERAL] block");
        // The value ends at the first ';', so "RefDirPath=ref;note" gives "ref". Any other key is
        // logged, but reading goes on.
        if (m[1] == "RefDirPath") data.ref_dir = Wide(m[2]);
        else reporter.ReportConfigError(number, path, L"Expected RefDirPath variable definition");
        break;
      case Section::Images: {
        // The search may match only part of a line, so the suffix must be empty for the name to
        // reach the line's end. Extensions are compared case-sensitively: "plot.PNG" is refused.
        if (!std::regex_search(line, m, image) || m.suffix().length() != 0 ||
            (m[2] != "png" && m[2] != "jpg" && m[2] != "bmp"))
          return fail(L"Unsupported image name or extension");
        data.images.push_back(Wide(m[0]));
        break;
      }
      case Section::Test: {
        if (!std::regex_search(line, m, value)) return fail(L"Testing variables should be defined in this block");
        const std::string key = m[1], text = m[2];
        // There is always a last element here, because the only place that enters Section::Test
        // also pushes a set.
        test_params_t& set = data.parameter_sets.back();
        if (key == "Tolerance") {
          const auto d = DecimalNumber(text);
          if (!d) return fail(kBadValue);
          set.tolerance = *d;
          break;
        }
        std::int32_t* target = nullptr;
        if (key == "Tolerance2") target = &set.tolerance2;
        else if (key == "BlurRadius") target = &set.blur_radius;
        else if (key == "TestType") target = &set.test_type;
        else if (key == "RectangleStep") target = &set.rectangle_step;
        else return fail(L"Unknown variable name");
        const auto v = WholeNumber(text);
        if (!v) return fail(kBadValue);
        *target = *v;
        break;
      }
    }
  }
  // Problems with the file as a whole have no line number and go straight to the log. A missing
  // [GENERAL] does not stop the later checks, so one run can report several problems; among the
  // parameter sets only the first complaint is written.
  bool ok = true;
  if (!saw_general) {
    platform::WriteProductLog(platform::kLogFailure,
                              path + L" : Wrong format of test config: Block [GENERAL] must be specified");
    ok = false;
  }
  if (!saw_images_or_tests) {
    platform::WriteProductLog(platform::kLogFailure,
                              path + L" : Wrong format of test config: [IMAGES] block or [TEST_POINTS], "
                                     L"[TEST_RECTANGLES], [TEST_STENCIL] must be specified");
    ok = false;
  }
  for (const test_params_t& set : data.parameter_sets) {
    const std::string complaint =
        CheckTestParameters(set.blur_radius, set.tolerance, set.tolerance2, set.rectangle_step, set.test_type);
    if (!complaint.empty()) {
      platform::WriteProductLog(platform::kLogFailure, path + L" " + Wide(complaint));
      ok = false;
      break;
    }
  }
  return ok;
}

bool ReadSectionedTestConfig(TestConfigData& data, const std::wstring& path) {
  std::ifstream in(platform::PathFromWide(path), std::ios::binary);
  // For such a file both missing-block messages are logged and the result is false.
  return ReadSectionedTestConfig(data, in, path);  // an unopened file reads as empty
}

}  // namespace regression_tests
