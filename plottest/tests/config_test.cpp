/*
 * Feeds configuration texts to the parsers and checks the parsed values, the result and the exact
 * log lines. One half covers the configuration of a whole test: its reference folder, image names
 * and parameter sets. The other half covers the settings of a single image, which come in a
 * sectioned or a block form; ReadImageConfig finds the file in the reference folder and picks the
 * form by its first line. Settings that a text does not give stay at -1, and the checks rely on
 * that to tell "not defined" from a bad value.
 */
#include "plottest/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "plottest/tests/log_capture.h"

namespace rt = regression_tests;
namespace fs = std::filesystem;

namespace {


// A folder of its own for each object: the process id keeps parallel runs apart, the counter the
// objects within one run. Whatever an earlier process with the same id left there is cleared
// first, and the folder goes away with the object.
class ConfigTempDir {
 public:
  ConfigTempDir() {
    path = fs::temp_directory_path() / ("imgauge-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ConfigTempDir() { fs::remove_all(path); }
  void Write(const std::string& name, const std::string& text) const {
    // Creates the folders in front of the name too, so that a test can write "refs/..." straight
    // away.
    fs::create_directories((path / name).parent_path());
    // Binary mode keeps line ends as written. The stream closes at the end of the statement, so
    // the text is on disk when a reader opens it.
    std::ofstream(path / name, std::ios::binary) << text;
  }
  std::wstring Wide() const { return platform::WidePath(path); }
  fs::path path;

 private:
  static inline int counter_ = 0;
};

}  // namespace

TEST(CheckTestParameters, RulesInOrder) {
  // The first broken rule gives the message: with everything missing, only the tolerance is named.
  // For the step, -1 means not defined, while 0 and -4 are values below 1 and get a different
  // message. An empty message means the set is accepted.
  struct Case {
    int blur;
    double tol;
    int tol2, step, type;
    const char* expected;
  } cases[] = {
      {2, 0.1, -1, -1, 10, ""},
      {-1, -1.0, -1, -1, -1, "Tolerance value not defined"},
      {-1, 0.1, -1, -1, 10, "BlurRadius value not defined"},
      {2, 0.1, -1, -1, -1, "TestType value not defined"},
      {2, 1.5, -1, -1, 11, "Value of Tolerance may be from 0 to 1"},
      {2, 20.0, -1, 5, 1, ""},  // hue scale has no range rule
      {2, 0.1, -1, 5, 10, "RectangleStep can not be defined with such TestType value"},
      {2, 0.1, 3, 5, 12, "RectangleStep can not be defined with such TestType value"},
      {2, 0.1, -1, -1, 11, "RectangleStep value not defined"},
      {2, 0.1, -1, -1, 0, "RectangleStep value not defined"},
      {2, 0.1, -1, -1, 12, "Tolerance2 value for STENCIL comparison is not defined"},
      {2, 0.1, 5, -1, 12, ""},
      {2, 0.1, -1, -1, 7, ""},
      {2, 0.1, -1, 0, 11, "RectangleStep must be at least 1"},
      {2, 10.0, -1, -4, 1, "RectangleStep must be at least 1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::CheckTestParameters(c.blur, c.tol, c.tol2, c.step, c.type), c.expected) << c.type;
}

TEST(SectionedTestConfig, ReadsImagesAndParameterSets) {
  std::istringstream in(
      "; plots\n[GENERAL]\nRefDirPath=my refs;old\n[IMAGES]\nplot1.png\nplot2.jpg\n[TEST_POINTS]\n"
      "Tolerance=0.1\nBlurRadius=2\n");
  rt::TestConfigData data;
  LogCapture log;
  ASSERT_TRUE(rt::ReadSectionedTestConfig(data, in, L"cfg"));
  // The semicolon starts a comment, so ";old" is dropped, while the space inside the value is
  // kept.
  EXPECT_EQ(data.ref_dir, L"my refs");
  EXPECT_EQ(data.images, (std::vector<std::wstring>{L"plot1.png", L"plot2.jpg"}));
  ASSERT_EQ(data.parameter_sets.size(), 1u);
  const rt::test_params_t& p = data.parameter_sets[0];
  EXPECT_EQ(p.blur_radius, 2);
  EXPECT_DOUBLE_EQ(p.tolerance, 0.1);
  EXPECT_EQ(p.tolerance2, -1);
  EXPECT_EQ(p.rectangle_step, -1);
  // The text has no TestType line; the 10 comes from the [TEST_POINTS] header.
  EXPECT_EQ(p.test_type, 10);
  EXPECT_TRUE(log.lines.empty());
}

TEST(SectionedTestConfig, ErrorLinesTable) {
  const std::string head = "[GENERAL]\nRefDirPath=refs\n[IMAGES]\nplot.png\n";
  struct Case {
    std::string text;
    // Held apart from the ok field because one does not follow from the other: the stray Folder
    // line is logged and the read still succeeds. Broken parameter rules are told without a line
    // number, as they concern the whole set. A list is needed for the empty text, which is told of
    // both missing blocks. The limit of 4096 is inclusive: "RefDirPath=" has 11 characters, so
    // 4085 more just fit.
    bool ok;
    std::vector<std::string> log;
  } cases[] = {
      {"[GENERAL]\nRefDirPath=refs\n[IMAGES]\nFolder=refs\n", false,
       {"2 cfg: Unsupported image name or extension on line 4"}},
      {"x\n[GENERAL]\nRefDirPath=refs\nFolder=refs\n[IMAGES]\nplot.png\n", true,
       {"2 cfg: Expected RefDirPath variable definition on line 4"}},
      {"[GENERAL]\n[BLOCK]\n", false,
       {"2 cfg: Expected block name [IMAGES], [GENERAL], [TEST_POINTS], [TEST_RECTANGLES] or [TEST_STENCIL] on line 2"}},
      {"[GENERAL]\nRefDirPath\n", false, {"2 cfg: Wrong input data in [GENERAL] block on line 2"}},
      {head + "plot1.PNG\n", false, {"2 cfg: Unsupported image name or extension on line 5"}},
      {head + "plot1.png \n", false, {"2 cfg: Unsupported image name or extension on line 5"}},
      {head + "[TEST_POINTS]\nTolerance = 0.1\n", false,
       {"2 cfg: Testing variables should be defined in this block on line 6"}},
      {head + "[TEST_POINTS]\nTolerance=0.1 BlurRadius=2\n", false, {"2 cfg BlurRadius value not defined"}},
      {head + "[TEST_POINTS]\nTolerance=0.1\nColour=2\n", false, {"2 cfg: Unknown variable name on line 7"}},
      {head + "[TEST_RECTANGLES]\nTolerance=0.1\nBlurRadius=2\n", false, {"2 cfg RectangleStep value not defined"}},
      {head + "[TEST_POINTS]\nTolerance=0.1\nBlurRadius=2\nTestType=0\n", false,
       {"2 cfg RectangleStep value not defined"}},
      {head + "[TEST_STENCIL]\nTolerance=0.1\nBlurRadius=2\n", false,
       {"2 cfg Tolerance2 value for STENCIL comparison is not defined"}},
      {head + "[TEST_POINTS]\nTolerance=1.5\nBlurRadius=2\n", false, {"2 cfg Value of Tolerance may be from 0 to 1"}},
      {head + "[TEST_RECTANGLES]\nTolerance=0.1\nBlurRadius=2\nRectangleStep=0\n", false,
       {"2 cfg RectangleStep must be at least 1"}},
      // Values the line pattern admits but that are no number of their key's type are refused.
      {head + "[TEST_POINTS]\nTolerance=0.5.1\n", false,
       {"2 cfg: Value can not be converted to a number on line 6"}},
      {head + "[TEST_POINTS]\nTolerance=1,5\n", false, {"2 cfg: Value can not be converted to a number on line 6"}},
      {head + "[TEST_POINTS]\nBlurRadius=2.5\n", false, {"2 cfg: Value can not be converted to a number on line 6"}},
      {head + "[TEST_POINTS]\nBlurRadius=99999999999\n", false,
       {"2 cfg: Value can not be converted to a number on line 6"}},
      // A line longer than 4096 characters is malformed (a regular expression would overflow the
      // stack on it): 60 KB of reference folder, of image name, of parameter digits, of header.
      {"[GENERAL]\nRefDirPath=" + std::string(60000, 'r') + "\n[IMAGES]\nplot.png\n", false,
       {"2 cfg: Line longer than 4096 characters on line 2"}},
      {head + std::string(60000, 'i') + ".png\n", false, {"2 cfg: Line longer than 4096 characters on line 5"}},
      {head + "[TEST_POINTS]\nTolerance=0." + std::string(60000, '1') + "\n", false,
       {"2 cfg: Line longer than 4096 characters on line 6"}},
      {"[" + std::string(60000, 'G') + "]\n", false, {"2 cfg: Line longer than 4096 characters on line 1"}},
      {"[GENERAL]\nRefDirPath=" + std::string(4096 - 11, 'r') + "\n[IMAGES]\nplot.png\n", true, {}},
      {"", false,
       {"2 cfg : Wrong format of test config: Block [GENERAL] must be specified",
        "2 cfg : Wrong format of test config: [IMAGES] block or [TEST_POINTS], [TEST_RECTANGLES], [TEST_STENCIL] must "
        "be specified"}},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    rt::TestConfigData data;
    LogCapture log;
    EXPECT_EQ(rt::ReadSectionedTestConfig(data, in, L"cfg"), c.ok) << c.text;
    EXPECT_EQ(log.lines, c.log) << c.text;
  }
}

TEST(SectionedTestConfig, UnopenableFileAndUtf8Names) {
  ConfigTempDir dir;
  dir.Write("znq_post_config.txt", "[GENERAL]\nRefDirPath=réfs\n[IMAGES]\nplöt.png\n");
  rt::TestConfigData data;
  LogCapture log;
  EXPECT_TRUE(rt::ReadSectionedTestConfig(data, dir.Wide() + L"/znq_post_config.txt"));
  // The file holds UTF-8 bytes and the parsed names are wide text, so the accented letter must
  // come out as one character and not as two.
  EXPECT_EQ(data.ref_dir, L"réfs");
  EXPECT_EQ(data.images, std::vector<std::wstring>{L"plöt.png"});
  EXPECT_FALSE(rt::ReadSectionedTestConfig(data, dir.Wide() + L"/missing.txt"));
  // The capture spans both reads, so this is the number of lines for the two together.
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(ImageConfig, SectionedFormTable) {
  struct Case {
    std::string text;
    bool ok;
    std::string log;
    // Values read before an error stay in place: the text without a tolerance is refused, yet blur
    // 2 and type 10 are there. The type is cut to a whole number, 10.9 becoming 10.
    int blur, type, step, tol2;
    double tol;
    // For type 12 the points are not read at all, so even "not a point" in that block is accepted
    // and the list stays empty.
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {"[GENERAL]\nTolerance=0.1\nBlurRadius=2\nTestType=10.9\n[POINTS]\n3 4\n5 6\n", true, "", 2, 10, -1, -1,
       double(0.1f), {{3, 4}, {5, 6}}},
      {"[GENERAL]\nTolerance=0.1 ; comment\nBlurRadius=2\nTestType=10\n", true, "", 2, 10, -1, -1, double(0.1f), {}},
      {"[GENERAL]\nTolerance = 0.1\n", false, "2 w/p.png: Incorrect image config format on line 2", -1, -1, -1, -1,
       -1.0, {}},
      {"[general]\n", false, "2 w/p.png: Expected [GENERAL] or [POINTS] block on line 1", -1, -1, -1, -1, -1.0, {}},
      {"[GENERAL]\nTolerance=0.1\nBlurRadius=2\nTestType=12\nTolerance2=3\n[POINTS]\n1 2\nnot a point\n", true, "", 2,
       12, -1, 3, double(0.1f), {}},
      {"[GENERAL]\nBlurRadius=2\nTestType=10\n\n", false, "2 w/p.png: Tolerance value not defined on line 4", 2, 10,
       -1, -1, -1.0, {}},
      {"[GENERAL]\nBlurRadius=2\nTestType=10\n[POINTS]\n", true, "", 2, 10, -1, -1, -1.0, {}},
      {"[POINTS]\n1  2\n", false, "2 w/p.png: Wrong format of point on line 2", -1, -1, -1, -1, -1.0, {}},
      {"[POINTS]\n1 99999999999\n", false, "2 w/p.png: Value can not be converted to a number on line 2", -1, -1,
       -1, -1, -1.0, {}},
      {"[GENERAL]\nTolerance=1,5\n", false, "2 w/p.png: Value can not be converted to a number on line 2", -1, -1,
       -1, -1, -1.0, {}},
      {"[GENERAL]\nBlurRadius=9999999999\n", false, "2 w/p.png: Value can not be converted to a number on line 2",
       -1, -1, -1, -1, -1.0, {}},
      {"[GENERAL]\nColour=1\n", false, "2 w/p.png: Unknown variable name on line 2", -1, -1, -1, -1, -1.0, {}},
      {"[GENERAL]\nW=" + std::string(60000, '7') + "\n", false,
       "2 w/p.png: Line longer than 4096 characters on line 2", -1, -1, -1, -1, -1.0, {}},
      {"[POINTS]\n1 " + std::string(60000, '2') + "\n", false,
       "2 w/p.png: Line longer than 4096 characters on line 2", -1, -1, -1, -1, -1.0, {}},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    rt::image_cfg_t cfg;
    // Set by hand because this parser gets only a stream; the path is what its log lines start
    // with.
    cfg.image_path = L"w/p.png";
    LogCapture log;
    EXPECT_EQ(rt::ReadSectionedImageConfig(in, cfg), c.ok) << c.text;
    EXPECT_EQ(log.lines, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log}) << c.text;
    EXPECT_EQ(cfg.blur_radius, c.blur) << c.text;
    EXPECT_EQ(cfg.test_type, c.type) << c.text;
    EXPECT_EQ(cfg.rectangle_step, c.step) << c.text;
    EXPECT_EQ(cfg.tolerance2, c.tol2) << c.text;
    // An exact comparison: the tolerance is parsed as a float and then widened, so 0.1 arrives as
    // about 0.1000000015. That is why the table says double(0.1f) and not 0.1.
    EXPECT_EQ(cfg.tolerance, c.tol) << c.text;
    std::vector<std::pair<int, int>> points;
    // Turned into pairs, which can be compared and printed by the test library.
    for (const rt::point_t& p : cfg.points) points.emplace_back(p.x, p.y);
    EXPECT_EQ(points, c.points) << c.text;
  }
}

TEST(ImageConfig, BlockForm) {
  std::istringstream in("block_begin\nI[0] = 1\nI[1] = 3\nS[0] = name\nanything\nI[9] = 5\nI[3] = 6\nI[1] = 8\n");
  rt::image_cfg_t cfg;
  ASSERT_TRUE(rt::ReadBlockImageConfig(in, cfg));
  EXPECT_EQ(cfg.tolerance, 1.0);
  EXPECT_EQ(cfg.blur_radius, 3);
  // Coordinates pair up by the order of their lines and not by index: I[9] = 5 and I[3] = 6 make
  // the point (5, 6). The last line, I[1] = 8, has no partner, so it makes no point, and it does
  // not touch the blur radius of 3 either.
  ASSERT_EQ(cfg.points.size(), 1u);
  EXPECT_EQ(cfg.points[0].x, 5);
  EXPECT_EQ(cfg.points[0].y, 6);

  std::istringstream bad("block_begin\nI[4] = 1\n");
  rt::image_cfg_t cfg2;
  cfg2.image_path = L"p.png";
  LogCapture log;
  // Index 4 right after block_begin is refused, although index 9 was accepted further down in the
  // text above.
  EXPECT_FALSE(rt::ReadBlockImageConfig(bad, cfg2));
  EXPECT_EQ(log.lines, std::vector<std::string>{"2 p.png: Incorrect image config format on line 2"});

  std::istringstream long_line("block_begin\nI[0] = " + std::string(60000, '1') + "\n");
  rt::image_cfg_t cfg3;
  cfg3.image_path = L"p.png";
  LogCapture long_log;
  EXPECT_FALSE(rt::ReadBlockImageConfig(long_line, cfg3));
  EXPECT_EQ(long_log.lines, std::vector<std::string>{"2 p.png: Line longer than 4096 characters on line 2"});
  // An image name as long is refused as one without a readable extension.
  rt::image_cfg_t named;
  LogCapture name_log;
  EXPECT_FALSE(rt::ReadImageConfig(std::wstring(60000, L'n') + L".png", named, L"refs"));
  EXPECT_EQ(name_log.lines, std::vector<std::string>{"2 Unsupported image extension"});
}

TEST(ImageConfig, NamesPathsAndForms) {
  ConfigTempDir dir;
  LogCapture log;
  rt::image_cfg_t cfg;
  cfg.work_dir = dir.Wide();
  // No configuration file: names set, settings kept.
  EXPECT_TRUE(rt::ReadImageConfig(L"plot.old.png", cfg, L"refs"));
  // Only the part after the last dot is the extension, so "plot.old" is the bare name.
  EXPECT_EQ(cfg.image_name, L"plot.old.png");
  EXPECT_EQ(cfg.image_path, dir.Wide() + L"/plot.old.png");
  EXPECT_EQ(cfg.ref_dir, L"refs");
  EXPECT_EQ(cfg.test_type, -1);
  // Names without an extension change nothing.
  for (const wchar_t* name : {L"plot", L"plot."}) {
    rt::image_cfg_t untouched;
    EXPECT_FALSE(rt::ReadImageConfig(name, untouched, L"refs"));
    // The name is checked before anything is stored, so a refused call leaves the settings as they
    // were.
    EXPECT_TRUE(untouched.image_name.empty());
  }
  // One line for each refused name and none for the first read: a missing configuration file is
  // not reported.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"2 Unsupported image extension", "2 Unsupported image extension"}));
  // The block form is chosen by "block_begin" anywhere in the first line, in small letters.
  dir.Write("refs/plöt_config.txt", "my block_begin\nI[2] = 10\nblock_end\nI[2] = 11\n");
  EXPECT_TRUE(rt::ReadImageConfig(L"plöt.png", cfg, L"refs"));
  // The file is looked up as the image's bare name plus "_config.txt" in the reference folder.
  // Reading stops at block_end, so the later I[2] = 11 has no effect.
  EXPECT_EQ(cfg.test_type, 10);
  dir.Write("refs/caps_config.txt", "Block_begin\n[GENERAL]\nTestType=11\n[POINTS]\n");
  EXPECT_TRUE(rt::ReadImageConfig(L"caps.png", cfg, L"refs"));
  // The capital B makes this the sectioned form, which passes over the unknown first line. The
  // same settings object held 10 before, so 11 shows that the second file was read.
  EXPECT_EQ(cfg.test_type, 11);
}

TEST(ImageConfig, ReferenceFolderStaysInsideTheWorkingFolder) {
  ConfigTempDir dir;
  LogCapture log;
  for (const wchar_t* ref : {L"..", L"../refs", L"refs/../..", L"/tmp", L"a/../../b"}) {
    rt::image_cfg_t cfg;
    cfg.work_dir = dir.Wide();
    // A path that goes down first still counts as outside when it ends above the working folder:
    // "refs/../.." is one level up in all. An absolute path is refused as well.
    EXPECT_FALSE(rt::ReadImageConfig(L"plot.png", cfg, ref)) << platform::ToUtf8(ref);
    EXPECT_TRUE(cfg.image_path.empty());
  }
  rt::image_cfg_t cfg;
  cfg.work_dir = dir.Wide();
  // The image name is held to the same rule as the reference folder.
  EXPECT_FALSE(rt::ReadImageConfig(L"../plot.png", cfg, L"refs"));
  // "..x" is an ordinary folder name, so the check has to look at whole path parts and not for two
  // dots in the text. The folder does not exist, which is no error.
  EXPECT_TRUE(rt::ReadImageConfig(L"plot.png", cfg, L"refs/..x"));
}
