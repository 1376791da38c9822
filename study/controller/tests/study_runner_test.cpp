// The study's run duties without a solver (the test marks rows running and reports their
// ends): completion by identity, result import, stopping, the disk-space question, the run
// command's report, folder cleaning and the viewer's argv.
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "study/controller/study_runner.h"
#include "study/model/characterisation.h"
#include "test_support.h"

using namespace controller_test;
namespace fs = std::filesystem;
namespace core = platform::core;

namespace {

class FakePath : public core::IZNQPathObject {
 public:
  explicit FakePath(std::wstring folder) : m_folder(std::move(folder)) {}
  std::wstring GetFolder() const override { return m_folder; }
  std::wstring GetFile(int kind) const override {
    return kind == 9 ? L"/p.sproj" : kind == 24 ? L"/p.geom" : L"";
  }

 private:
  std::wstring m_folder;
};

class FakeProject : public core::IZNQGUIProject {
 public:
  explicit FakeProject(std::wstring folder) : m_folder(std::move(folder)) {}
  std::shared_ptr<core::IZNQConfiguration> GetConfiguration() override { return nullptr; }
  std::shared_ptr<core::IZNQCalculationSetup> GetSetup() override { return nullptr; }
  std::wstring GetLastError() const override { return {}; }
  std::shared_ptr<core::IZNQPathObject> GetPathObject() override {
    return std::make_shared<FakePath>(m_folder);
  }
  bool ApplyParameterFile(const std::wstring&, const std::wstring&, int) override { return true; }
  bool WriteDataFile(int, const std::wstring&) override { return false; }
  bool GetModelValue(const std::wstring&, const std::wstring&, double&) override { return false; }
  bool GetDesignTableValue(const std::wstring&, double&) override { return false; }
  std::wstring ScenarioIdentity() const override { return {}; }

 private:
  std::wstring m_folder;
};

class FakeCalculation : public core::IZNQCalculationControl {
 public:
  explicit FakeCalculation(std::uint8_t tag) { identity.fill(tag); }
  long Stop(int mode) override {
    stops.push_back(mode);
    return 0;
  }
  long Follow() override { return 0; }
  long WriteIdentity(std::uint8_t* bytes) const override {
    std::copy(identity.begin(), identity.end(), bytes);
    return 0;
  }
  CalculationIdentity identity{};
  std::vector<int> stops;
};

class StudyRunnerTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    s.WhatIf2x3();
    s.study->SetMaxSolvers(2);
  }
  /// A run in which the given rows run, as if their solvers had started, until a finish is
  /// reported; the other rows are solved already, so the run starts nothing itself.
  void RunWith(std::initializer_list<int> running) {
    for (int r = 0; r < s.table().GetScenarioCount(); ++r) s.Solve(r);
    for (int r : running) s.table().GetScenario(r)->SetStatus(kRunning);
    s.study->GetRunController().Run(0);
  }
  /// Gives a running row a calculation with identity tag and a project in folder.
  std::shared_ptr<FakeCalculation> Attach(int row, std::uint8_t tag, const fs::path& folder) {
    auto calc = std::make_shared<FakeCalculation>(tag);
    auto held = std::make_shared<ScenarioCalculation>();
    held->control = calc;
    auto scenario = s.table().GetScenario(row);
    scenario->runJob = held;
    scenario->SetHostProject(std::static_pointer_cast<void>(
        std::shared_ptr<core::IZNQGUIProject>(std::make_shared<FakeProject>(folder.wstring()))));
    return calc;
  }
  StudyOnHeadlessView s;
};

TEST_F(StudyRunnerTest, AForeignOrRepeatedIdentityNeitherStartsRowsNorEndsTheRun) {
  RunWith({0, 1});
  ASSERT_TRUE(s.study->IsRunning());
  fs::create_directories(dir / "row0");
  std::ofstream(dir / "row0/project_results.xml")
      << "<ProjectResults><GoalsData><Goal><Name>Tmax</Name><AverageValue>301.5</AverageValue></Goal>"
         "</GoalsData></ProjectResults>";
  auto calc = Attach(0, 7, dir / "row0");
  auto& run = dynamic_cast<CWhatIfAndDoECalculationController&>(s.study->GetRunController());
  CalculationIdentity foreign{};
  foreign.fill(9);
  s.study->OnCalculationFinished(foreign, 3);
  EXPECT_EQ(run.GetFinished(), 0);
  EXPECT_TRUE(s.study->IsRunning());

  s.study->OnCalculationFinished(calc->identity, 3);
  EXPECT_EQ(s.table().GetScenario(0)->status, kSolved);
  EXPECT_DOUBLE_EQ(s.table().GetScenario(0)->goalValues[0]->value, 301.5);
  EXPECT_EQ(run.GetFinished(), 1);
  s.study->OnCalculationFinished(calc->identity, 3);  // the same end reported again
  EXPECT_EQ(run.GetFinished(), 1);
}

// Without a host project to take the row's values, a calculation of a row is not answered as
// the scenario's project; a foreign one never is; the row runs on either way.
TEST_F(StudyRunnerTest, WhetherACalculationIsAScenarioNeedsTheHostToTakeItsValues) {
  RunWith({0});
  auto calc = Attach(0, 5, dir);
  EXPECT_FALSE(s.study->IsScenarioProject(calc->identity));
  CalculationIdentity other{};
  other.fill(6);
  EXPECT_FALSE(s.study->IsScenarioProject(other));
  EXPECT_EQ(s.table().GetScenario(0)->status, kRunning);
}

TEST_F(StudyRunnerTest, ASolvedRowWhoseResultsCannotBeReadFailsWithTheReason) {
  struct Case {
    const char* name;
    const char* xml;  // null: no file
  };
  const Case cases[] = {{"missing", nullptr}, {"truncated", "<ProjectResults><GoalsData><Goal><Name>Tm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / c.name;
    fs::create_directories(folder);
    if (c.xml) std::ofstream(folder / "project_results.xml") << c.xml;
    auto calc = Attach(1, 3, folder);
    s.table().GetScenario(1)->status = kRunning;
    s.study->OnCalculationFinished(calc->identity, 3);
    const auto scenario = s.table().GetScenario(1);
    EXPECT_EQ(scenario->status, kFailed);
    EXPECT_NE(scenario->statusText.str().find(L"project_results.xml"), std::wstring::npos);
    EXPECT_EQ(scenario->goalValues[0]->state, 0);
  }
}

// A results file with the goal and, when arms are given, the 1D records of those arms.
std::string ResultsXml(const std::vector<std::pair<std::string, double>>& arms) {
  std::ostringstream s;
  s << "<ProjectResults><GoalsData><Goal><Name>Tmax</Name><AverageValue>300</AverageValue></Goal>"
       "</GoalsData>";
  if (!arms.empty()) {
    s << "<MorvantData>";
    int id = 1;
    for (const auto& [name, area] : arms)
      s << "<Arm><Name>" << name << "</Name><ID>" << id++ << "</ID><Area>" << area
        << "</Area><M>0.1</M><P>101325</P><T>300</T><Rho>1.2</Rho><Visc>1.8e-5</Visc><Cp>1005</Cp>"
           "<H>5</H><Ho>3e5</Ho><K>0.026</K></Arm>";
    s << "<ContactArea>0.25</ContactArea><AveWallTemp>310</AveWallTemp></MorvantData>";
  }
  s << "</ProjectResults>";
  return s.str();
}

TEST_F(StudyRunnerTest, ASolvedRowKeepsItsOneDimensionalRecordsAndTheTableTheLastArmList) {
  RunWith({0, 1});
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  std::ofstream(dir / "a/project_results.xml") << ResultsXml({{"outlet", 0.02}, {"inlet", 0.01}});
  std::ofstream(dir / "b/project_results.xml") << ResultsXml({});
  auto first = Attach(0, 1, dir / "a");
  s.study->OnCalculationFinished(first->identity, 3);
  const auto solved = s.table().GetScenario(0);
  ASSERT_EQ(solved->status, kSolved);
  ASSERT_TRUE(solved->armResults);
  EXPECT_EQ(solved->armResults->arms.size(), 2u);
  EXPECT_DOUBLE_EQ(solved->armResults->AveWallTemp, 310);
  const auto& arms = s.study->Runner().TableArms();
  ASSERT_EQ(arms.size(), 2u);  // in file order
  EXPECT_EQ(arms[0].name, CZNQString(L"outlet"));
  EXPECT_DOUBLE_EQ(arms[1].area, 0.01);

  // A file without 1D records: goals are taken, no records kept, the arm list emptied.
  auto second = Attach(1, 2, dir / "b");
  s.study->OnCalculationFinished(second->identity, 3);
  EXPECT_EQ(s.table().GetScenario(1)->status, kSolved);
  EXPECT_DOUBLE_EQ(s.table().GetScenario(1)->goalValues[0]->value, 300);
  EXPECT_FALSE(s.table().GetScenario(1)->armResults);
  EXPECT_TRUE(s.study->Runner().TableArms().empty());
  // A new edit of the row forgets its records with its results.
  solved->ClearResults();
  EXPECT_FALSE(solved->armResults);
}

TEST_F(StudyRunnerTest, WithoutHostProjectTheArmsQueryAnswersFour) {
  CZNQString reference = L"stale";
  std::vector<CZNQString> names = {L"stale"};
  // 4 carries a message; the model's own no-project bit (16) would let the check pass.
  EXPECT_EQ(s.study->Runner().GetCharacterizationArms(reference, names), 4u);
  EXPECT_TRUE(reference.IsEmpty());
  EXPECT_TRUE(names.empty());
}

TEST_F(StudyRunnerTest, TheReportEmbedsTheOneDimensionalResultsAsOneExperiment) {
  // No product core opened the study: every row fails to start.
  for (int row : {0, 2}) {
    auto data = boost::make_shared<MorVANT::Data>();
    auto arm = boost::make_shared<MorVANT::Arm>();
    arm->Name = L"inlet";
    arm->Area = 0.5;
    data->arms[arm] = boost::make_shared<MorVANT::DataPoint>();
    data->AveWallTemp = 300 + row;
    s.table().GetScenario(row)->SetArmResults(data);
  }
  const fs::path report = dir / "r.txt";
  s.study->RunCommand(L"run", report.wstring().c_str(), 0);
  std::ifstream in(report, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const auto at = all.find("MorVANT data:\n<?xml");
  ASSERT_NE(at, std::string::npos) << all;
  const std::string xml = all.substr(at);
  EXPECT_NE(xml.find("CFDBCName=\"inlet\""), std::string::npos);
  // One arm with one data point per scenario that holds records, in row order.
  std::size_t points = 0;
  for (auto p = xml.find("<DataPoint M="); p != std::string::npos; p = xml.find("<DataPoint M=", p + 1))
    ++points;
  EXPECT_EQ(points, 2u);
  EXPECT_LT(xml.find("AveWallTemp=\"300\""), xml.find("AveWallTemp=\"302\""));
}

TEST_F(StudyRunnerTest, StopModeZeroStopsRunningRowsModeOneLetsThemFinish) {
  // One row at a time: the first runs, the others wait.
  s.study->SetMaxSolvers(1);
  s.table().GetScenario(0)->SetStatus(kRunning);
  s.study->GetRunController().Run(0);
  auto a = Attach(0, 1, dir);
  ASSERT_EQ(s.table().GetScenario(1)->status, kNotCalculated);
  s.study->StopCalculation(1);
  EXPECT_TRUE(s.study->IsRunning());
  EXPECT_EQ(s.table().GetScenario(0)->status, kRunning);
  EXPECT_TRUE(a->stops.empty());

  s.study->StopCalculation(0);
  EXPECT_EQ(s.table().GetScenario(0)->status, kStopping);
  EXPECT_EQ(a->stops, std::vector<int>{0});
  // A solver that reports success after the stop ends as stopped, and nothing more starts.
  s.study->OnCalculationFinished(a->identity, 3);
  EXPECT_EQ(s.table().GetScenario(0)->status, kStopped);
  EXPECT_EQ(s.table().GetScenario(1)->status, kNotCalculated);
  EXPECT_FALSE(s.study->IsRunning());
  EXPECT_TRUE(s.study->Runner().WasStopped());
}

TEST_F(StudyRunnerTest, TheDiskSpaceQuestionAnsweredOkChecksAgainCancelGivesUp) {
  int probes = 0;
  s.study->Runner().SetFreeSpaceProbe(
      [&](const fs::path&) -> std::optional<std::uint64_t> { return ++probes == 1 ? 10 : 1000; });
  s.view.policy.AnswerAll(1, mbrOk);
  EXPECT_TRUE(s.study->Runner().CheckDiskSpaceUntilEnough(dir, 100));
  EXPECT_EQ(probes, 2);

  CHeadlessStudyView cancelling;  // the safe policy answers Cancel
  s.study->SetUI(&cancelling);
  probes = 0;
  EXPECT_FALSE(s.study->Runner().CheckDiskSpaceUntilEnough(dir, 100));
  EXPECT_EQ(probes, 1);
  ASSERT_EQ(cancelling.messages.size(), 1u);
  EXPECT_EQ(cancelling.messages[0].options, 1);
  s.study->SetUI(&s.view);
}

TEST_F(StudyRunnerTest, TheRunCommandAnswersTheOutcomeAndWritesUtf8) {
  // Every row fails to start (no product core opened the study): the run ends at once and
  // the answer says so.
  s.table().GetParameter(0)->Name = L"Höhe °";
  const fs::path report = dir / "r.txt";
  EXPECT_EQ(s.study->RunCommand(L"run", report.wstring().c_str(), 0), 1);
  std::ifstream in(report, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\tH\xC3\xB6he \xC2\xB0"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("running 6 design points...done\n"), std::string::npos);
  EXPECT_EQ(s.study->RunCommand(L"run", (dir / "no/such/folder/r.txt").wstring().c_str(), 0), 3);
}

TEST(ScenarioFolderCleaning, OnlyTheFolderBelowTheStudyIsCleanedAndLinksAreNotFollowed) {
  const fs::path root = fs::temp_directory_path() / ("clean-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path study = root / "study", row = study / "Wärme_1", outside = root / "outside";
  fs::create_directories(row / "brp_files");
  fs::create_directories(row / "sub");
  fs::create_directories(outside);
  std::ofstream(outside / "precious.txt") << "keep";
  for (const char* f : {"project_results.xml", "p.sproj", "p.fld", "sub/x.cpt"})
    std::ofstream(row / f) << "x";
  fs::create_directory_symlink(outside, row / "link");
  fs::create_directory_symlink(outside, study / "linked_row");
  std::vector<std::wstring> problems;
  const std::set<std::wstring> keep = {L"project_results.xml", L"p.sproj", L"brp_files"};

  EXPECT_FALSE(CleanScenarioFolder(study, outside, keep, problems));               // not below the study
  EXPECT_FALSE(CleanScenarioFolder(study, study / "linked_row", keep, problems));  // a link
  EXPECT_FALSE(CleanScenarioFolder(study, study, keep, problems));                 // the study folder itself
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));

  EXPECT_TRUE(CleanScenarioFolder(study, row, keep, problems));
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(row)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"brp_files", "p.sproj", "project_results.xml"}));
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));

  // A kept path inside a folder: the folder stays, cleaned down to that path (a calibration
  // row's goal history below "Goals.DAT").
  fs::create_directories(row / "Goals.DAT" / "deeper");
  for (const char* f : {"Goals.DAT/T_probe.txt", "Goals.DAT/other.txt", "Goals.DAT/deeper/x.txt"})
    std::ofstream(row / f) << "x";
  fs::create_directory_symlink(outside, row / "Goals.DAT" / "T_probe.txt.link");
  EXPECT_TRUE(CleanScenarioFolder(study, row, {L"project_results.xml", L"Goals.DAT/T_probe.txt"}, problems));
  left.clear();
  for (const auto& e : fs::recursive_directory_iterator(row)) left.insert(fs::relative(e.path(), row).generic_string());
  EXPECT_EQ(left, (std::set<std::string>{"Goals.DAT", "Goals.DAT/T_probe.txt", "project_results.xml"}));
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  fs::remove_all(root);
}

TEST(ScenarioFileStems, StemsAndSeparators) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {{L"C:\\a\\b\\heat.sink.geom", L"heat.sink"},
                                                             {L"/x/y/heatsink.geom", L"heatsink"},
                                                             {L"noext", L"noext"},
                                                             {L"/x/.hidden", L""}};
  for (const auto& [path, stem] : cases) EXPECT_EQ(GetFileStem(path), stem) << path;
  EXPECT_TRUE(IsStemSeparator(L'.'));
  EXPECT_TRUE(IsStemSeparator(L'_'));
  EXPECT_FALSE(IsStemSeparator(L'-'));
}

TEST(ViewerStart, TheViewerGetsAnArgumentVectorWhateverThePathHolds) {
  boost::shared_ptr<CParametricStudyDlg> study{new CParametricStudyDlg()};
  std::vector<std::string> got;
  study->Runner().SetViewerLauncher([&](const std::vector<std::string>& argv) {
    got = argv;
    return true;
  });
  EXPECT_TRUE(study->Runner().StartViewer("/opt/Tarnwell \"bin\"/Plenaro", "/s/a \"b\"/surface.dat"));
  EXPECT_EQ(got, (std::vector<std::string>{"/opt/Tarnwell \"bin\"/Plenaro", "3D", "/s/a \"b\"/surface.dat"}));
}

}  // namespace
