// Project folder operations: apply a parameter file, copy and new project, the folder rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings product=\"VELTRA\" version =\"1\">\n";

fs::path WriteParameterFile(const fs::path& dir, const std::string& body) {
  const fs::path p = dir / "PSOUT1.txt";
  EXPECT_TRUE(standin::WriteFileAtomic(p, std::string(kHeader) + body + "</settings>\n"));
  return p;
}

TEST(Apply, HandWrittenParameterFileApplies) {
  Env env;
  auto project = env.doc->HostProject();
  const std::string before_geom = [&] {
    std::string s;
    standin::ReadWholeFile(project->folder() / "heatsink.geom", s);
    return s;
  }();
  const fs::path file = WriteParameterFile(
      env.core->PrivateFolder(),
      "<OriginalConfig value=\"Default\"/>\n"
      "<PS_Parameters index=\"0\">\n<FeatureUUID value=\"3F2E1D0C-9B8A-4766-8554-433221100FED\"/>\n"
      "<Name value=\"Heat Power\"/>\n<ParameterID value=\"HeatPower\"/>\n<Type value=\"300\"/>\n"
      "<ParameterNewValue value=\"25.5\"/>\n</PS_Parameters>\n"
      "<PS_Parameters index=\"1\">\n<FeatureUUID value=\"9C1E2A44-6B3D-4F1A-8E27-5D4C3B2A1F00\"/>\n"
      "<Name value=\"Material\"/>\n<ParameterID value=\"SolidMaterial\"/>\n<Type value=\"1209\"/>\n"
      "<ParameterNewValue value=\"1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9\"/>\n</PS_Parameters>\n"
      "<Dimensions index=\"0\">\n<DocumentName value=\"Heatsink.part\"/>\n<Name value=\"FinHeight\"/>\n"
      "<Units value=\"10\"/>\n<Value value=\"0.025\"/>\n</Dimensions>\n"
      "<DesignTable index=\"0\">\n<Name value=\"FinPitch\"/>\n<ParameterNewValue "
      "value=\"0.004\"/>\n</DesignTable>\n");
  ASSERT_TRUE(project->ApplyParameterFile(file.wstring(), L"", 2))
      << platform::ToUtf8(project->GetLastError());
  double v = 0;
  EXPECT_TRUE(project->GetModelValue(L"Heatsink.part", L"FinHeight", v));
  EXPECT_EQ(v, 0.025);
  EXPECT_TRUE(project->GetDesignTableValue(L"FinPitch", v));
  EXPECT_EQ(v, 0.004);
  // The project holds the values; the user's files keep what the user saved until the
  // project itself is run.
  const Json held = project->values();
  EXPECT_EQ(held["features"][1]["items"][0]["parameters"][0]["value"], 25.5);
  EXPECT_EQ(held["features"][0]["items"][0]["parameters"][0]["value"], "1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9");
  std::string geom;
  ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "heatsink.geom", geom));
  EXPECT_EQ(geom, before_geom);
  // A copy carries them into its own files.
  const fs::path study = NewTempDir("study");
  env.core->AddAllowedRoot(study);
  auto copy = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(copy);
  std::string sproj;
  ASSERT_TRUE(standin::ReadWholeFile(copy->folder() / "heatsink.sproj", sproj));
  EXPECT_EQ(platform::ParseJson<Json>(sproj)["features"][1]["items"][0]["parameters"][0]["value"], 25.5);
  ASSERT_TRUE(standin::ReadWholeFile(copy->folder() / "heatsink.geom", geom));
  EXPECT_NE(geom, before_geom);
  // And a run of the project itself computes with them: copper conducts better.
  auto calc = env.RunToEnd();
  std::string results;
  ASSERT_TRUE(standin::ReadWholeFile(calc->folder() / "project_results.xml", results));
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.17g", 0.5 + 60 / (390.0 * 12 * 0.025) + 0.004 / 390.0);
  EXPECT_NE(results.find(expected), std::string::npos) << results;
}

TEST(Apply, UnknownOrBadEntriesChangeNothing) {
  const struct {
    const char* what;
    std::string body;
    const char* error;
  } cases[] = {
      {"unknown feature parameter",
       "<PS_Parameters index=\"0\">\n<FeatureUUID value=\"3F2E1D0C-9B8A-4766-8554-433221100FED\"/>\n<Name "
       "value=\"Fan Speed\"/>\n"
       "<ParameterID value=\"FanSpeed\"/>\n<ParameterNewValue value=\"1\"/>\n</PS_Parameters>\n",
       "unknown parameter 'Fan Speed'"},
      {"unknown dimension",
       "<Dimensions index=\"0\">\n<DocumentName value=\"Heatsink.part\"/>\n<Name "
       "value=\"FinWidth\"/>\n<Value value=\"1\"/>\n</Dimensions>\n",
       "unknown parameter 'FinWidth'"},
      {"bad value",
       "<Dimensions index=\"0\">\n<DocumentName value=\"Heatsink.part\"/>\n<Name "
       "value=\"FinHeight\"/>\n<Value value=\"1,5\"/>\n</Dimensions>\n",
       "bad value '1,5' for 'FinHeight'"},
      {"unknown material",
       "<PS_Parameters index=\"0\">\n<FeatureUUID value=\"9C1E2A44-6B3D-4F1A-8E27-5D4C3B2A1F00\"/>\n<Name "
       "value=\"Material\"/>\n"
       "<ParameterID value=\"SolidMaterial\"/>\n<ParameterNewValue "
       "value=\"00000000-0000-0000-0000-000000000000\"/>\n</PS_Parameters>\n",
       "bad value '00000000-0000-0000-0000-000000000000' for 'Material'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Env env;
    auto project = env.doc->HostProject();
    std::string before, after;
    ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "heatsink.sproj", before));
    // A valid entry first: it must not be applied either.
    const fs::path file =
        WriteParameterFile(env.core->PrivateFolder(),
                           "<DesignTable index=\"0\">\n<Name value=\"FinPitch\"/>\n<ParameterNewValue "
                           "value=\"0.009\"/>\n</DesignTable>\n" +
                               c.body);
    EXPECT_FALSE(project->ApplyParameterFile(file.wstring(), L"", 2));
    EXPECT_EQ(platform::ToUtf8(project->GetLastError()), c.error);
    ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "heatsink.sproj", after));
    EXPECT_EQ(before, after);
    double v = 0;
    EXPECT_TRUE(project->GetDesignTableValue(L"FinPitch", v));
    EXPECT_EQ(v, 0.003);
  }
}

TEST(ProjectFolders, CopyMakesNumberedFoldersWithTheCurrentValues) {
  Env env;
  const fs::path study = NewTempDir("study");
  env.core->AddAllowedRoot(study);
  auto a = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  auto b = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->folder(), study / "heatsink_1");
  EXPECT_EQ(b->folder(), study / "heatsink_2");
  for (const char* f : {"heatsink.sproj", "heatsink.geom"}) EXPECT_TRUE(fs::exists(a->folder() / f)) << f;
  const auto projects = env.doc->Projects();
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_EQ(projects[1].first, L"heatsink (2)");
  // The scratch copy goes into the core's private folder.
  auto scratch = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(L""));
  ASSERT_TRUE(scratch);
  EXPECT_TRUE(standin::IsBelow(scratch->folder(), env.core->PrivateFolder()));
}

TEST(ProjectFolders, FoldersAndNamesOutsideTheAllowedRootsAreRefused) {
  Env env;
  const fs::path outside = NewTempDir("outside");
  for (const std::wstring& folder : {outside.wstring(), (env.dir / ".." / "x").wstring(),
                                     std::wstring(L"../x"), std::wstring(L"relative/folder")}) {
    EXPECT_FALSE(env.doc->CopyProject(folder)) << platform::ToUtf8(folder);
    EXPECT_FALSE(env.doc->HostProject()->GetLastError().empty());
  }
  EXPECT_TRUE(fs::is_empty(outside));
  for (const std::wstring& name :
       {std::wstring(L"../x"), std::wstring(L"a/b"), std::wstring(L"/abs"), std::wstring(L".."),
        std::wstring(L"a\\b"), std::wstring(L"tab\there"), std::wstring(L"")}) {
    EXPECT_FALSE(env.doc->NewProject(name, L"Default")) << platform::ToUtf8(name);
  }
  EXPECT_FALSE(fs::exists(env.dir.parent_path() / "x"));
  EXPECT_FALSE(env.doc->NewProject(L"Variant", L"No such configuration"));
  auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->NewProject(L"Variant", L"Tall fins"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->folder(), env.dir / "Variant");
  EXPECT_EQ(p->GetConfiguration()->GetName(), L"Tall fins");
  EXPECT_FALSE(env.doc->NewProject(L"Variant", L"Default"));  // exists already
  // The result folder of a run stays inside its project.
  EXPECT_FALSE(p->GetSetup()->CreateResultFolder(L"../../escape"));
  EXPECT_TRUE(p->GetSetup()->CreateResultFolder(L"brp_files"));
}

TEST(ProjectFolders, CoreFaultsRefuseTheirOperations) {
  Env env({}, [](Json& d) {
    d["coreFaults"]["copyFails"] = true;
    d["coreFaults"]["applyFails"] = true;
    d["coreFaults"]["setupStatus"] = 2;
  });
  EXPECT_FALSE(env.doc->CopyProject(L""));
  EXPECT_FALSE(env.doc->HostProject()->ApplyParameterFile(L"/nonexistent", L"", 2));
  const auto rc = env.doc->HostProject()->GetSetup()->PrepareRunConfiguration(L"", 0, 2, true, L"", false);
  EXPECT_EQ(rc.status, 2);
  EXPECT_TRUE(rc.path.empty());
}

}  // namespace
}  // namespace standin_test

namespace standin_test {
namespace {

// A write that fails is reported as a failure and leaves nothing half-done behind.
TEST(FailedWrites, ApplyReportsAndKeepsTheValuesWhenTheDefinitionCannotBeWritten) {
  Env env;
  const fs::path study = NewTempDir("failed_apply");
  env.core->AddAllowedRoot(study);
  auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(p);
  const fs::path file =
      WriteParameterFile(env.core->PrivateFolder(),
                         "<Dimensions index=\"0\">\n<DocumentName value=\"Heatsink.part\"/>\n"
                         "<Name value=\"FinHeight\"/>\n<Value value=\"0.03\"/>\n</Dimensions>\n");
  fs::remove_all(p->folder());  // the project's folder is gone: nothing can be written there
  EXPECT_FALSE(p->ApplyParameterFile(file.wstring(), L"", 2));
  EXPECT_EQ(platform::ToUtf8(p->GetLastError()), "the project files cannot be written");
  double v = 0;
  ASSERT_TRUE(p->GetModelValue(L"Heatsink.part", L"FinHeight", v));
  EXPECT_EQ(v, 0.02);
}

TEST(FailedWrites, ASolverThatCannotWriteItsResultsDoesNotEndAsSolved) {
  for (const auto mode : {standin::SolverMode::kSpawn, standin::SolverMode::kInline}) {
    standin::CoreOptions o;
    o.mode = mode;
    Env env(o);
    auto project = env.doc->HostProject();
    // A file where the goal histories' folder must go.
    ASSERT_TRUE(standin::WriteFileAtomic(project->folder() / "Goals.DAT", "in the way"));
    auto calc = env.RunToEnd();
    ASSERT_TRUE(calc);
    EXPECT_EQ(calc->outcome(), platform::core::Outcome::kAbortedEarly);
    EXPECT_EQ(calc->finish_code(), 1);
    std::string log;
    ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "brp_files" / "solver.log", log));
    EXPECT_NE(log.find("result files cannot be written"), std::string::npos) << log;
  }
}

// A copy of the project takes the lowest free number in its folder: a gap left by a removed
// copy is filled first, and only a name spelled exactly as a copy's (any kind of entry) is taken.
TEST(ProjectOps, ACopyTakesTheLowestFreeNumberOfItsFolder) {
  struct Case {
    std::vector<std::string> present;  // entries in the folder before the copy
    std::string expected;
  } cases[] = {
      {{}, "heatsink_1"},
      {{"heatsink_1", "heatsink_2"}, "heatsink_3"},
      {{"heatsink_1", "heatsink_3"}, "heatsink_2"},
      {{"heatsink_2"}, "heatsink_1"},
      {{"heatsink_01", "heatsink_1x", "other_1", "heatsink_"}, "heatsink_1"},
      {{"heatsink_1", "file:heatsink_2", "heatsink_4"}, "heatsink_3"},
  };
  Env env;
  for (const Case& c : cases) {
    const fs::path study = NewTempDir("copies");
    env.core->AddAllowedRoot(study);
    for (const std::string& entry : c.present) {
      if (entry.rfind("file:", 0) == 0)
        std::ofstream(study / entry.substr(5)) << "x";
      else
        fs::create_directory(study / entry);
    }
    auto copy = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->folder().filename().string(), c.expected) << study;
    std::error_code ec;
    fs::remove_all(study, ec);
  }
}

}  // namespace
}  // namespace standin_test
