// The controller's link to the product core, on the stand-in core: attaching, data files read
// back by the study's readers, model and design-table values, paths, copies and identities.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/text.h"
#include "standin/calculation.h"
#include "study/controller/host_core.h"
#include "study/controller/host_requests.h"
#include "study/controller/tests/standin_host.h"
#include "study/model/goal.h"
#include "study/model/parameter.h"

namespace {

namespace fs = std::filesystem;
using HostCore = StandinHostTest;

TEST_F(HostCore, AttachKeepsAllThreeOrNothingAndTriesAgainLater) {
  std::shared_ptr<platform::core::IZNQDocument> active;
  int asked = 0;
  // The lambda captures active by reference, so assigning it later changes what this same link
  // finds on its next attempt.
  CStudyHostCore link([&] {
    ++asked;
    return active;
  });
  EXPECT_FALSE(link.Attach());
  EXPECT_FALSE(link.IsAttached());
  EXPECT_FALSE(link.RequestHostDataFile(dir / "never.txt", host_request::kGoals)) << "no host project";
  // A refused request must not leave an empty file behind, which a reader could take for an
  // answer.
  EXPECT_FALSE(fs::exists(dir / "never.txt"));
  EXPECT_EQ(link.DocumentPath(), L"");
  active = doc;
  // The failed attempt above is not remembered: the link asks again and now finds the document.
  EXPECT_TRUE(link.Attach());
  EXPECT_EQ(link.ConfigurationName(), L"Default");
  EXPECT_EQ(fs::path(link.DocumentPath()), document);
  // Compared with a saved count instead of a fixed number, so the test does not depend on how
  // often a first attach asks.
  const int before = asked;
  EXPECT_TRUE(link.Attach());
  EXPECT_EQ(asked, before) << "attached once, kept";
  EXPECT_EQ(link.ConfigurationNames(), (std::vector<std::wstring>{L"Default", L"Tall fins"}));
}

TEST_F(HostCore, DataFilesTheCoreWritesReadBackThroughTheStudyReaders) {
  std::vector<boost::shared_ptr<CGoal>> goals;
  // The callback gets the path of the data file and has to read it during the call, because the
  // file is removed afterwards.
  auto result = RunHostRequest(Reader(), context, L"PSIN", host_request::kGoals,
                               [&](const fs::path& f) { return Reader().ReadHostGoals(f, goals); });
  ASSERT_TRUE(result.ok()) << platform::ToUtf8(result.why);
  // An ASSERT, since the lines below index the first and the third goal.
  ASSERT_EQ(goals.size(), 3u);
  EXPECT_EQ(goals[0]->GetIdentity(), CZNQString(L"A1B2C3D4-0001-4000-8000-000000000001"));
  // Angle brackets in a name have to survive the tagged text of the data file, both in writing and
  // in reading.
  EXPECT_EQ(goals[2]->GetName(), CZNQString(L"Junction <RC>"));

  std::vector<boost::shared_ptr<CParameter>> dimensions;
  result = RunHostRequest(Reader(), context, L"PSIN", host_request::kDimensions,
                          [&](const fs::path& f) { return Reader().ReadHostDimensions(f, dimensions); });
  ASSERT_TRUE(result.ok());
  ASSERT_FALSE(dimensions.empty());
  EXPECT_EQ(dimensions[0]->Name, CZNQString(L"FinHeight")) << "the selected dimension";
  // The run configuration arrives through the context, beside the list that the callback fills.
  EXPECT_EQ(context.originalConfig, CZNQString(L"Default"));

  // Every temporary file is gone; only the private folder is left until the reader goes.
  const fs::path folder = Reader().TempFolder().Folder();
  // An empty path would make the two checks below meaningless, so the test stops here in that
  // case.
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(folder.parent_path(), dir);
}

TEST_F(HostCore, AnUnknownRequestCodeIsARefusalNotAnEmptySuccess) {
  const auto result =
      RunHostRequest(Reader(), context, L"PSIN", 1 << 20, [](const fs::path&) { return true; });
  // The callback would report success, so the refusal can only come from the request itself.
  EXPECT_EQ(result.outcome, HostRequestOutcome::Refused);
  EXPECT_FALSE(result.why.empty());
}

TEST_F(HostCore, ModelAndDesignTableValuesByName) {
  struct Case {
    const wchar_t* document;
    const wchar_t* name;
    std::optional<double> value;
  };
  // An empty document name still finds BaseThickness, while a wrong one hides even a dimension
  // that exists elsewhere. A missing value is an empty optional, not 0.
  const Case model[] = {{L"Heatsink.part", L"FinHeight", 0.02},
                        {L"", L"BaseThickness", 0.004},
                        {L"Heatsink.part", L"FinCount", 12},
                        {L"Other.part", L"FinHeight", std::nullopt},
                        {L"Heatsink.part", L"Missing", std::nullopt}};
  for (const Case& c : model)
    EXPECT_EQ(host->ModelValue(c.document, c.name), c.value) << platform::ToUtf8(c.name);
  // The design table is searched by name alone, without a document.
  EXPECT_EQ(host->DesignTableValue(L"FinPitch"), 0.003);
  EXPECT_EQ(host->DesignTableValue(L"Nope"), std::nullopt);
}

TEST_F(HostCore, ProjectsPathsCopiesAndParameterFiles) {
  // The host project is available only after attaching, so the test cannot go on without it.
  ASSERT_TRUE(host->Attach());
  auto project = host->GetHostProject();
  const auto paths = CStudyHostCore::Paths(*project);
  ASSERT_TRUE(paths);
  EXPECT_FALSE(paths->folder.empty());
  // Guards the index below, which reads the first of the six entries.
  ASSERT_EQ(paths->files.size(), 6u);
  EXPECT_EQ(paths->files[0].first, 24);
  EXPECT_EQ(CStudyHostCore::ScenarioIdentity(*project), L"");

  std::wstring error;
  auto copy = host->CopyProject(dir / "copies", error);
  ASSERT_TRUE(copy) << platform::ToUtf8(error);
  // A copy that shared the folder would let work on it change the host project's files.
  EXPECT_NE(CStudyHostCore::Paths(*copy)->folder, paths->folder);

  // A parameter file that the core refuses gives its reason, never a silent success.
  const fs::path bad =
      Write("PSOUT-bad.txt", SettingsText("<PS_Parameters index=\"0\">\n"
                                          "<FeatureUUID value=\"no-such-feature\"/>\n"
                                          "<Name value=\"Heat Power\"/>\n<Type value=\"300\"/>\n"
                                          "<ParameterNewValue value=\"5\"/>\n</PS_Parameters>\n"));
  // The feature identity in this file is unknown to the core. The call must return false and fill
  // error with the reason.
  EXPECT_FALSE(CStudyHostCore::ApplyParameterFile(*copy, bad, L"", 2, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(HostCore, AParameterFileAppliedToACopyChangesTheCopyOnly) {
  std::wstring error;
  auto copy = host->CopyProject(dir / "copies", error);
  ASSERT_TRUE(copy) << platform::ToUtf8(error);
  // Sets FinHeight from 0.02 to 0.025 by document and name, in the same tagged form as the refused
  // file of the previous test.
  const fs::path file = Write(
      "PSOUT-good.txt", SettingsText("<OriginalConfig value=\"Default\"/>\n<Dimensions index=\"0\">\n"
                                     "<DocumentName value=\"Heatsink.part\"/>\n<Name value=\"FinHeight\"/>\n"
                                     "<Units value=\"10\"/>\n<Value value=\"0.025\"/>\n</Dimensions>\n"));
  ASSERT_TRUE(CStudyHostCore::ApplyParameterFile(*copy, file, L"", 2, error)) << platform::ToUtf8(error);
  double value = 0;
  // Read from the copy directly, since host->ModelValue answers for the host project, which is
  // checked right after.
  EXPECT_TRUE(copy->GetModelValue(L"Heatsink.part", L"FinHeight", value));
  EXPECT_EQ(value, 0.025);
  EXPECT_EQ(host->ModelValue(L"Heatsink.part", L"FinHeight"), 0.02) << "the host project keeps its value";

  // Asks for a configuration other than the active Default, so the name below shows that the
  // argument was used.
  auto made = host->NewProject(L"variant", L"Tall fins", error);
  ASSERT_TRUE(made) << platform::ToUtf8(error);
  EXPECT_EQ(made->GetConfiguration()->GetName(), L"Tall fins");
}

TEST_F(HostCore, FlyoutNoticesGoToTheHookOnlyWhileADocumentIsAttached) {
  std::vector<bool> notices;
  host->SetFlyoutNoticeHandler([&](bool opened) { notices.push_back(opened); });
  // Sent before attaching, this notice is dropped and not saved up: after the attach the list
  // holds only the two later ones.
  host->OnFlyoutOpened();
  EXPECT_TRUE(notices.empty());
  ASSERT_TRUE(host->Attach());
  host->OnFlyoutOpened();
  host->OnFlyoutClosed();
  EXPECT_EQ(notices, (std::vector<bool>{true, false}));
}

TEST_F(HostCore, CalculationIdentityIsTheRunConfigurationsGuid) {
  ASSERT_TRUE(host->Attach());
  auto project = doc->HostProject();
  // Prepares the configuration first, because its path and identity are what the calculation is
  // created from.
  const auto rc = project->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
  ASSERT_EQ(rc.status, 0);
  // The identity comes as text and may not parse, so the optional is checked before it is
  // dereferenced.
  const auto guid = platform::GuidFromString(rc.identity);
  ASSERT_TRUE(guid);
  auto calculation = core->CreateCalculation(fs::path(rc.path), *guid);
  ASSERT_TRUE(calculation);
  const auto identity = CStudyHostCore::IdentityOf(*calculation);
  ASSERT_TRUE(identity);
  const auto bytes = platform::GuidToBytes(*guid);
  // Compares byte by byte over the length of the GUID; the identity must hold at least as many
  // bytes.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), identity->begin()));
}

}  // namespace
