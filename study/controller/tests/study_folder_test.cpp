// Study folder, scenario names, project file paths and confinement of outside paths.
#include <unistd.h>

#include "platform/base/text.h"
#include "study/controller/study_folder.h"
#include "study/run/project_files.h"
#include "test_support.h"

namespace fs = std::filesystem;

// Both the set and the lookup ignore case, so any spelling of a number blocks it. Counting starts
// at the given first number and takes the next free one: with 1 and 2 taken and a start of 1 the
// result is 3. A start of 4 with only 1 taken gives 4, so the free numbers 2 and 3 below the start
// are not filled.
TEST(ScenarioNames, GeometryVariationsSkipNamesOfAnyCase) {
  const struct {
    std::set<CZNQString, NoCaseLess> names;
    int first;
    const wchar_t* expected;
  } table[] = {
      {{}, 1, L"Geometry_Variation_1"},
      {{L"Geometry_Variation_1"}, 1, L"Geometry_Variation_2"},
      {{L"geometry_variation_1"}, 1, L"Geometry_Variation_2"},
      {{L"GEOMETRY_VARIATION_1", L"Geometry_Variation_2"}, 1, L"Geometry_Variation_3"},
      {{L"Geometry_Variation_1"}, 4, L"Geometry_Variation_4"},
  };
  for (const auto& row : table)
    EXPECT_EQ(MakeGeometryVariationName(row.first, row.names), CZNQString(row.expected));
}

// This set has the plain string order, unlike the one for geometry names. The counter is added in
// brackets after the number, beginning at 1: with "5" and "5 (1)" taken, the next name is "5 (2)".
TEST(ScenarioNames, NumbersGetACounterWhileTaken) {
  const CZNQString s5 = MakeScenarioName(5, {}, false, modeWhatIf);
  // The label is cut out of a real result by dropping its last two characters, the blank and the
  // digit, so the test does not depend on the label's wording.
  const std::wstring label = std::wstring(s5.c_str()).substr(0, s5.length() - 2);
  // Stops the test here if the name did not end in " 5", because every expected name below is
  // built on the label.
  ASSERT_EQ(std::wstring(s5.c_str()), label + L" 5");
  const struct {
    std::set<CZNQString> names;
    std::wstring expected;
  } table[] = {
      {{}, label + L" 5"},
      {{CZNQString((label + L" 5").c_str())}, label + L" 5 (1)"},
      {{CZNQString((label + L" 5").c_str()), CZNQString((label + L" 5 (1)").c_str())}, label + L" 5 (2)"},
  };
  for (const auto& row : table)
    EXPECT_EQ(std::wstring(MakeScenarioName(5, row.names, false, modeWhatIf).c_str()), row.expected);

  // A name differing only in case is not taken.
  std::wstring upper = label + L" 5";
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  // If upper-casing changes nothing, the name really is taken and the check below would not hold,
  // so it is skipped.
  if (upper != label + L" 5") {
    EXPECT_EQ(std::wstring(MakeScenarioName(5, {CZNQString(upper.c_str())}, false, modeWhatIf).c_str()),
              label + L" 5");
  }
}

TEST(ScenarioNames, LabelFollowsModeAndDesignPoint) {
  const CZNQString scenario = MakeScenarioName(1, {}, false, modeWhatIf);
  EXPECT_EQ(MakeScenarioName(1, {}, false, modeGoalOptimization), scenario);
  EXPECT_EQ(MakeScenarioName(1, {}, false, modeVANTOR), scenario);
  const CZNQString experiment = MakeScenarioName(1, {}, false, modeDesignOfExperiments);
  EXPECT_NE(experiment, scenario);
  EXPECT_EQ(MakeScenarioName(1, {}, false, modeCharacterization), experiment);
  EXPECT_EQ(MakeScenarioName(1, {}, false, modeCalibration), experiment);
  // The third argument outranks the mode: calibration and what-if get different labels without it
  // and the same label with it.
  const CZNQString design = MakeScenarioName(1, {}, true, modeCalibration);
  EXPECT_NE(design, experiment);
  EXPECT_EQ(MakeScenarioName(1, {}, true, modeWhatIf), design);
}

// Either slash counts as a separator. A bare file name gives ".", while an empty path stays empty,
// so callers can tell the two apart.
TEST(HostDocumentFolder, TextBeforeTheLastSeparator) {
  EXPECT_EQ(HostDocumentFolderOf(L"/opt/models/Heatsink.sdoc"), CZNQString(L"/opt/models"));
  EXPECT_EQ(HostDocumentFolderOf(L"C:\\Models\\Heatsink.sdoc"), CZNQString(L"C:\\Models"));
  EXPECT_EQ(HostDocumentFolderOf(L"Heatsink.sdoc"), CZNQString(L"."));
  EXPECT_EQ(HostDocumentFolderOf(L""), CZNQString(L""));
}

// The stored file names begin with their separator, so the absolute form is the folder and the
// relative form joined with nothing between. For the folder itself the relative form is empty,
// which makes the absolute form the folder.
TEST(ProjectFilePaths, AbsoluteAndRelativeForms) {
  CProjectFiles files;
  files.folder = L"/data/study/Scenario 1";
  files.file1 = L"/Heatsink.sproj";
  files.file4 = L"/Heatsink.msh";
  const struct {
    ProjectFile which;
    const wchar_t* relative;
  } table[] = {{ProjectFile::Folder, L""},
               {ProjectFile::BrpFolder, L"/brp_files"},
               {ProjectFile::ResultsXml, L"/project_results.xml"},
               {ProjectFile::SupportConfig, L"/support_config.txt"},
               {ProjectFile::Kind24, L"/Heatsink.sproj"},
               {ProjectFile::Kind12, L"/Heatsink.msh"}};
  for (const auto& row : table) {
    EXPECT_EQ(ProjectFilePath(files, row.which, true), row.relative);
    EXPECT_EQ(ProjectFilePath(files, row.which, false), files.folder + row.relative);
  }
}

class StudyFolderTest : public ScratchFolderTest {};

TEST_F(StudyFolderTest, SubFolderIsAskedUntilGivenThenKept) {
  int asked = 0;
  // Captured by reference below, so each new assignment changes what the next question returns.
  std::optional<std::wstring> answer;  // the external object is absent at first
  const fs::path project = dir / "project";
  CStudyFolder folder([&] { return std::optional<std::wstring>(project.wstring()); },
                      [&](const std::wstring& projectFolder) {
                        ++asked;
                        EXPECT_EQ(projectFolder, project.wstring());
                        return answer;
                      });
  CZNQString out;
  ASSERT_TRUE(folder.GetStudyFolder(out));
  EXPECT_EQ(std::wstring(out.c_str()), project.wstring());  // no sub-folder: the project folder itself
  EXPECT_EQ(asked, 1);

  // A leading backslash is taken as a separator here, so the result is the folder "Study 1" below
  // the project folder, and the call also creates it.
  answer = L"\\Study 1";
  ASSERT_TRUE(folder.GetStudyFolder(out));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(std::wstring(out.c_str()), (project / "Study 1").wstring());
  EXPECT_TRUE(fs::is_directory(project / "Study 1"));

  answer = L"\\Other";
  ASSERT_TRUE(folder.GetStudyFolder(out));
  EXPECT_EQ(asked, 2);  // kept: never asked again
  EXPECT_EQ(std::wstring(out.c_str()), (project / "Study 1").wstring());
}

TEST_F(StudyFolderTest, NotAskedAgainAfterAFailureOnceCached) {
  int asked = 0;
  const fs::path project = dir / "missing-parent" / "project";  // one level only: cannot be made
  CStudyFolder folder([&] { return std::optional<std::wstring>(project.wstring()); },
                      [&](const std::wstring&) {
                        ++asked;
                        return std::optional<std::wstring>(L"/Study");
                      });
  CZNQString out;
  EXPECT_FALSE(folder.GetStudyFolder(out));
  EXPECT_FALSE(folder.LastError().empty());
  // The output holds the project folder although the call failed, so the return value must be
  // checked before the path is used.
  EXPECT_EQ(std::wstring(out.c_str()), project.wstring());
  // With the parents in place the same object succeeds, so an earlier failure does not stick.
  fs::create_directories(project);
  ASSERT_TRUE(folder.GetStudyFolder(out));
  EXPECT_LE(asked, 1);
}

TEST_F(StudyFolderTest, NoProjectFolderGivesFalseWithOutputUntouched) {
  CStudyFolder folder([] { return std::optional<std::wstring>(); }, {});
  CZNQString out = L"kept";
  EXPECT_FALSE(folder.GetStudyFolder(out));
  EXPECT_EQ(out, CZNQString(L"kept"));
}

TEST_F(StudyFolderTest, SubFolderLeadingOutsideIsRefused) {
  const fs::path project = dir / "project";
  fs::create_directories(project);
  fs::create_directories(dir / "elsewhere");
  // By its text this path stays below the project folder; only following the link shows that it
  // leads out.
  fs::create_directory_symlink(dir / "elsewhere", project / "link");
  for (const wchar_t* sub : {L"\\..\\elsewhere", L"/../elsewhere", L"//server/share", L"C:\\Windows",
                             L"\\link", L"\\link\\inner"}) {
    // A new object for each form, since a sub-folder once accepted is kept and would hide the
    // later ones.
    CStudyFolder folder([&] { return std::optional<std::wstring>(project.wstring()); },
                        [&](const std::wstring&) { return std::optional<std::wstring>(sub); });
    CZNQString out;
    EXPECT_FALSE(folder.GetStudyFolder(out)) << sub;
    // The refusal has to come before any folder is made, or "\link\inner" would create a folder
    // through the link.
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "inner")) << sub;
  }
}

// The stored folder name is appended to the project folder: a leading separator is its normal
// form, "." the project folder itself, a nested name needs its parent; ".." leads out.
TEST_F(StudyFolderTest, StoredFolderNamesNameFoldersBelowTheProjectFolder) {
  const fs::path project = dir / "project";
  // With "sub" present, "sub/dir" needs just one new level; "/nosub/dir" would need two and is
  // refused.
  fs::create_directories(project / "sub");
  const struct {
    std::wstring stored;
    std::optional<fs::path> folder;  // none: refused
  } table[] = {
      {L"/heatsink_whatif", project / "heatsink_whatif"},
      {L"\\heatsink_whatif", project / "heatsink_whatif"},
      {L"heatsink_whatif", project / "heatsink_whatif"},
      {L".", project},
      {L"/.", project},
      {L"sub/dir", project / "sub/dir"},
      {L"/nosub/dir", std::nullopt},
      {L"../x", std::nullopt},
      {L"/..", std::nullopt},
  };
  for (const auto& row : table) {
    const std::string trace = platform::ToUtf8(row.stored);
    CStudyFolder folder([&] { return std::optional<std::wstring>(project.wstring()); },
                        [&](const std::wstring&) { return std::optional<std::wstring>(row.stored); });
    CZNQString out;
    EXPECT_EQ(folder.GetStudyFolder(out), row.folder.has_value()) << trace << ": " << platform::ToUtf8(folder.LastError());
    if (row.folder) {
      EXPECT_EQ(fs::path(out.c_str()).lexically_normal(), row.folder->lexically_normal()) << trace;
      EXPECT_TRUE(fs::is_directory(*row.folder)) << trace;
    }
  }
  // Refused names leave nothing behind: "../x" would have landed beside the project folder, and
  // "/nosub/dir" would have left its parent.
  EXPECT_FALSE(fs::exists(dir / "x"));
  EXPECT_FALSE(fs::exists(project / "nosub"));
}

TEST_F(StudyFolderTest, ConfinementTable) {
  fs::create_directories(dir / "study" / "Scenario 1");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", dir / "study" / "escape");
  // A link is judged by its target: this one ends below the study folder and is accepted, while
  // "escape" is refused.
  fs::create_directory_symlink(dir / "study" / "Scenario 1", dir / "study" / "inner-link");
  const fs::path study = dir / "study";
  // The path need not exist, as "new folder" shows. Forms that name the study folder itself, such
  // as "." or "/", are refused here, though a stored folder name of "." is accepted above.
  // "Scenario 1/../.." steps back to the study folder and then out of it.
  const struct {
    std::wstring relative;
    bool accepted;
  } table[] = {
      {L"Scenario 1", true},
      {L"\\Scenario 1", true},
      {L"/Scenario 1/brp_files", true},
      {L"inner-link", true},
      {L"new folder", true},
      {L"..", false},
      {L"Scenario 1/../..", false},
      {L"..\\outside", false},
      {L"escape", false},
      {L"escape/file", false},
      {L"C:\\x", false},
      {L"//host/share", false},
      {L"", false},
      {L"/", false},
      {L".", false},
  };
  for (const auto& row : table) {
    const auto confined = ConfineToStudyFolder(study, row.relative);
    EXPECT_EQ(confined.has_value(), row.accepted) << std::string(row.relative.begin(), row.relative.end());
    if (confined) {
      // Finding the prefix at position 0 means the path starts with it. The added slash keeps out
      // the study folder itself and siblings such as "study2".
      EXPECT_EQ(confined->string().rfind(study.string() + "/", 0), 0u);
    }
  }
}
