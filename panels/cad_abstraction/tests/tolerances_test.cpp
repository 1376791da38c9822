// The tolerance table: defaults, the file in the model's folder, its repair and the selection.
#include "panels/cad_abstraction/tolerances.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/tests/log_capture.h"
#include "panels/cad_abstraction/tests/temp_folder.h"

namespace cad_abstraction {
namespace {

// Follows the tolerance table from its defaults through its CSV file to the row a caller selects.
// The table has levels 0 to 20, one file line each, with seven columns; the two angle columns are
// radians in memory and degrees in the file. LoadToleranceTable looks for the file beside the
// model, repairs a missing or malformed one, and resets the table to the defaults if it cannot
// save. SelectTolerances then takes each column from its own level. Temporary folders and captured
// logs make the effects on disk and the messages checkable.
constexpr double kPiRadians = 3.141592653589793;
using testing::ReadAll;
using testing::WriteAll;

// Widens char by char without decoding, which gives the right path for ASCII names.
std::wstring Wide(const std::filesystem::path& p) {
  const std::string s = p.string();
  return std::wstring(s.begin(), s.end());
}

// The newline that ends the last row adds no empty entry, so a file of 21 terminated rows gives 21
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string RowText(const Tolerances& row) {
  std::ostringstream out;
  WriteTolerances(out, row);
  return out.str();
}

TEST(ToleranceTable, DefaultsInMemoryUnits) {
  const auto table = DefaultToleranceTable();
  EXPECT_EQ(table[10].centre_drift, 0.05);
  EXPECT_EQ(table[10].max_radius_over_diameter, 2.5);
  EXPECT_DOUBLE_EQ(table[10].min_mitre_angle, 45 * kPiRadians / 180);
  EXPECT_DOUBLE_EQ(table[20].cone_angle, 2.5 * kPiRadians / 180);
  // The column is 10^(-level/10) rounded to six decimals: level 1 gives 0.794328, level 5 gives
  // 0.316228 and level 10 gives 0.1.
  for (int level = 0; level <= 20; ++level)
    EXPECT_NEAR(table[level].area_difference, std::round(std::pow(10.0, -level / 10.0) * 1e6) / 1e6, 1e-12)
        << level;
  EXPECT_EQ(RowText(table[1]), "0.709698,0.709698,0.609963,0.794328,8.60708,158.057,38.7319");
}

TEST(ToleranceTable, MissingFileIsWrittenFromTheDefaults) {
  testing::TempFolder dir;
  const std::wstring model = Wide(dir.path() / "pipe.asm");
  auto table = DefaultToleranceTable();
  testing::LogCapture log;
  LoadToleranceTable(table, model);
  const auto file = dir.path() / "tolerance_look_up_table.csv";
  const auto lines = Lines(ReadAll(file));
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[1], "0.709698,0.709698,0.609963,0.794328,8.60708,158.057,38.7319");
  EXPECT_EQ(lines[10], "0.05,0.05,2.5,0.1,2.5,45,10");
  EXPECT_TRUE(log.Contains(0, L"Reading of tolerances failed. Attempting to create default file in '"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tolerance_look_up_table.csv.bak"));
  // Read back, the angles carry the six-digit rounding of the file.
  auto again = DefaultToleranceTable();
  bool complete = false;
  EXPECT_TRUE(ReadToleranceTable(Wide(file), again, complete).ok);
  EXPECT_TRUE(complete);
  // The file holds 158.057 degrees while the default in memory has more digits, so a table read
  // back equals the file's value and not the default.
  EXPECT_DOUBLE_EQ(again[1].min_mitre_angle, 158.057 * kPiRadians / 180);
  EXPECT_NE(again[1].min_mitre_angle, DefaultToleranceTable()[1].min_mitre_angle);
}

TEST(ToleranceTable, ShortFileKeepsItsRowsAndTheUsersFileSurvivesAsBackup) {
  testing::TempFolder dir;
  const auto file = dir.path() / "tolerance_look_up_table.csv";
  std::string userText;
  // Five rows fill levels 0 to 4. Level 5 is the first to keep its default, both in the table and
  // in the repaired file.
  for (int i = 0; i < 5; ++i) userText += "1,2,3,4,5,90,30\n";
  WriteAll(file, userText);
  auto table = DefaultToleranceTable();
  testing::LogCapture log;
  LoadToleranceTable(table, Wide(dir.path() / "m.asm"));
  EXPECT_TRUE(log.Contains(2, L"Tolerances file format error."));
  EXPECT_EQ(table[4].centre_drift, 1);
  EXPECT_DOUBLE_EQ(table[4].min_mitre_angle, kPiRadians / 2);
  EXPECT_EQ(table[5].centre_drift, DefaultToleranceTable()[5].centre_drift);
  const auto lines = Lines(ReadAll(file));
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "1,2,3,4,5,90,30");
  EXPECT_EQ(lines[5], "0.220341,0.220341,1.11143,0.316228,4.72367,93.9682,21.2565");
  // The edited file was replaced whole, and the user's own text kept beside it.
  EXPECT_EQ(ReadAll(dir.path() / "tolerance_look_up_table.csv.bak"), userText);
}

// A save whose copy of the user's file fails part way (here the file-size limit stops the
// write after 8 bytes) keeps the earlier backup whole, the file itself, and no temporary.
TEST(ToleranceTable, ABackupCopyThatFailsPartWayKeepsTheEarlierBackup) {
  testing::TempFolder dir;
  const auto file = dir.path() / "tolerance_look_up_table.csv";
  const auto backup = dir.path() / "tolerance_look_up_table.csv.bak";
  const std::string userText = "1,2,3,4,5,90,30\n1,2,3,4,5,90,30\n";
  WriteAll(file, userText);
  WriteAll(backup, "the earlier backup\n");
  // The size limit applies to the whole process and its hard part cannot normally be raised again,
  // so only a child process takes it on.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // With SIGXFSZ ignored, an oversized write returns an error instead of killing the child.
  // Leaving through _exit skips destructors, so the child does not delete the folder that the
  // parent still has to inspect.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The user's text is 32 bytes, two rows of 16, so no full copy of it fits under the limit.
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool ok = SaveToleranceTable(Wide(file), DefaultToleranceTable()).ok;
    ::_exit(ok ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);  // the save says it failed
  EXPECT_EQ(ReadAll(backup), "the earlier backup\n");
  EXPECT_EQ(ReadAll(file), userText);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST(ToleranceTable, CompleteFileIsReadAndLeftAlone) {
  testing::TempFolder dir;
  const auto file = dir.path() / "tolerance_look_up_table.csv";
  std::string text = "1,2,3,4,5,90,30,99\n";  // an eighth field is ignored
  // Leading blanks, trailing letters, a plus sign and an exponent are all accepted, and even a
  // field without a number counts as 0, so none of them triggers a repair.
  for (int i = 1; i < 21; ++i) text += "  7abc,x,0.5,1e-3,+2,180,45\n";
  text += "extra line ignored\n";
  WriteAll(file, text);
  auto table = DefaultToleranceTable();
  LoadToleranceTable(table, Wide(dir.path() / "m.asm"));
  EXPECT_EQ(table[0].min_normalised_length, 5);
  EXPECT_DOUBLE_EQ(table[0].cone_angle, kPiRadians / 6);
  EXPECT_EQ(table[3].centre_drift, 7);      // the numeric prefix
  EXPECT_EQ(table[3].radius_variation, 0);  // no number at all
  EXPECT_EQ(table[3].area_difference, 1e-3);
  EXPECT_EQ(table[3].min_normalised_length, 2);
  EXPECT_EQ(ReadAll(file), text);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tolerance_look_up_table.csv.bak"));
}

TEST(ToleranceTable, NonFiniteAndHexadecimalNumbersAreRefused) {
  // Unlike the plain text field above, which reads as 0, each of these makes the read fail. 1e999
  // belongs here because it overflows a double.
  for (const char* bad : {"nan", " NaN", "inf", "-inf", "+Infinity", "0x10", "-0X1p3", "1e999"}) {
    testing::TempFolder dir;
    const auto file = dir.path() / "tolerance_look_up_table.csv";
    std::string text;
    // The bad field sits in row 7, second column, which is radius_variation, the value inspected
    // below.
    for (int i = 0; i < 21; ++i)
      text += i == 7 ? std::string("0.1,") + bad + ",3,4,5,6,7\n" : "0.1,0.2,3,4,5,6,7\n";
    WriteAll(file, text);
    auto table = DefaultToleranceTable();
    bool complete = false;
    testing::LogCapture log;
    const auto outcome = ReadToleranceTable(Wide(file), table, complete);
    EXPECT_FALSE(outcome.ok) << bad;
    EXPECT_FALSE(complete) << bad;
    EXPECT_TRUE(log.Contains(2, L"Tolerances file format error.")) << bad;
    EXPECT_TRUE(std::isfinite(table[7].radius_variation)) << bad;
    // The repair keeps every value finite and the user's file as a backup.
    LoadToleranceTable(table, Wide(dir.path() / "m.asm"));
    for (const auto& row : table) EXPECT_TRUE(std::isfinite(row.radius_variation)) << bad;
    EXPECT_EQ(ReadAll(dir.path() / "tolerance_look_up_table.csv.bak"), text) << bad;
  }
}

TEST(ToleranceTable, UnsavedModelTouchesNoFile) {
  EXPECT_EQ(ToleranceFilePath(L""), L"");
  EXPECT_EQ(ToleranceFilePath(L"untitled.asm"), L"");
  EXPECT_EQ(ToleranceFilePath(L"/models/m.asm"), L"/models/tolerance_look_up_table.csv");
  // The folder part keeps its backslashes and is joined with a slash, except at a root, which
  // already ends in its own separator. A drive letter without a separator names no folder, so the
  // result is empty.
  EXPECT_EQ(ToleranceFilePath(L"C:\\models\\m.asm"), L"C:\\models/tolerance_look_up_table.csv");
  EXPECT_EQ(ToleranceFilePath(L"C:\\m.asm"), L"C:\\tolerance_look_up_table.csv");
  EXPECT_EQ(ToleranceFilePath(L"/m.asm"), L"/tolerance_look_up_table.csv");
  EXPECT_EQ(ToleranceFilePath(L"D:m.asm"), L"");
  testing::TempFolder dir;
  const auto cwd = std::filesystem::current_path();
  // A file written to a relative path would now land in the empty temporary folder and be noticed.
  // The old directory is restored before that folder is removed.
  std::filesystem::current_path(dir.path());
  auto table = DefaultToleranceTable();
  // A value that no default has, so a reset to the defaults would show as well as a read.
  table[3].centre_drift = 42;
  testing::LogCapture log;
  LoadToleranceTable(table, L"");
  LoadToleranceTable(table, L"untitled.asm");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(table[3].centre_drift, 42);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(log.ContainsText(L"Attempting to create default file"));
}

TEST(ToleranceTable, UnwritableFolderFallsBackToTheDefaults) {
  testing::TempFolder dir;
  auto table = DefaultToleranceTable();
  table[2].centre_drift = 99;
  testing::LogCapture log;
  // The folder does not exist, so neither the read nor the save can succeed, and the 99 set above
  // must give way to the default.
  LoadToleranceTable(table, Wide(dir.path() / "missing folder" / "m.asm"));
  EXPECT_EQ(table[2].centre_drift, DefaultToleranceTable()[2].centre_drift);
  EXPECT_TRUE(log.Contains(2, L"Unable to save tolerances."));
  EXPECT_TRUE(log.Contains(0, L"values set to defaults.\n0.95,0.95,0.5,1,10,180,45\n"));
}

TEST(ToleranceSelection, LevelsPerColumnAndRangeChecks) {
  const auto table = DefaultToleranceTable();
  const auto row = SelectTolerances(table, ToleranceValues{});
  EXPECT_EQ(RowText(row), "0.05,0.05,2.5,0.1,2.5,45,10");
  // Neighbouring columns get different levels, so a mix-up would show: area_difference, the
  // fourth, uses level 3, and 10^-0.3 gives 0.501187.
  ToleranceValues mixed{0, 1, 2, 3, 4, 5, 20};
  const auto m = SelectTolerances(table, mixed);
  EXPECT_EQ(m.centre_drift, 0.95);
  EXPECT_EQ(m.radius_variation, 0.709698);
  EXPECT_EQ(m.area_difference, 0.501187);
  EXPECT_DOUBLE_EQ(m.cone_angle, 2.5 * kPiRadians / 180);
  // -1 and 21 lie just outside the range. The low 32 bits of 2^40 are all zero, so narrowing to a
  // 32-bit int before the check would turn it into the valid level 0.
  for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{21}, std::int64_t{1} << 40}) {
    ToleranceValues v;
    v.min_mitre_angle = bad;
    EXPECT_THROW(SelectTolerances(table, v), bad_arg) << bad;
  }
}

// Level 0 is the most forgiving end of every column, level 20 the strictest.
TEST(ToleranceSelection, LevelZeroAgainstLevelTwenty) {
  const auto table = DefaultToleranceTable();
  ToleranceValues zero{0, 0, 0, 0, 0, 0, 0};
  ToleranceValues twenty{20, 20, 20, 20, 20, 20, 20};
  const auto loose = SelectTolerances(table, zero);
  const auto strict = SelectTolerances(table, twenty);
  EXPECT_GT(loose.centre_drift, strict.centre_drift);
  EXPECT_GT(loose.area_difference, strict.area_difference);
  // This column runs the other way from those compared around it: its limit grows with the level,
  // from 0.5 at level 0 to 2.5 at level 10.
  EXPECT_LT(loose.max_radius_over_diameter, strict.max_radius_over_diameter);
  EXPECT_GT(loose.min_mitre_angle, strict.min_mitre_angle);
  EXPECT_GT(loose.cone_angle, strict.cone_angle);
}

}  // namespace
}  // namespace cad_abstraction
