// Projects made from scenario rows on the stand-in core: the scenario's earlier folder carried
// into the new project's folder, the solver's files moved up, the files renamed to the new
// project's stem, the scenario's values applied, and file-system failures reported.
#include <fstream>

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "platform/core_standin/standin_core.h"
#include "platform/runtime/executor.h"
#include "study/controller/study_runner.h"
#include "test_support.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

class App : public IZNQApp {
 public:
  std::shared_ptr<platform::core::IZNQDocument> document;
  std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() override { return document; }
  std::shared_ptr<void> GetHostUIObject() override { return {}; }
  bool RefusesRuns() override { return false; }
};

class Container : public IZNQModelViewControlContainerForActiveX {
 public:
  CHeadlessStudyView view;
  boost::shared_ptr<IZNQParametricStudyDlg> kept;
  long OpenPanel(const CZNQString&, const wchar_t*, const std::shared_ptr<void>&,
                 const boost::shared_ptr<IZNQParametricStudyDlg>& study, std::shared_ptr<void>&) override {
    kept = study;
    study->SetUI(&view);
    return 0;
  }
  void PanelExists(const CZNQString&) override {}
  boost::signals2::connection RegisterNamePredicate(std::function<bool(const wchar_t*)>) override {
    return {};
  }
};

boost::shared_ptr<CNumericParameter> Height(double value) {
  CParameterDefinition def;
  def.Feature =
      CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"Heatsink.part", L"Heatsink.part");
  def.Parent = def.Feature;
  def.Name = L"FinHeight";
  def.Type = -1;
  auto p = CNumericParameter::Create(
      def, CNumber(10, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, value,
      VARIATION_DISCRETE);
  p->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>({value})));
  return p;
}

class ScenarioProjects : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    fs::create_directories(dir / "doc");
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json",
                  dir / "doc/standin.json");
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kInline;
    options.runtime_dir = dir / "runtime";
    executor = std::make_unique<platform::runtime::Executor>();
    core = std::make_unique<standin::StandinCore>(options, *executor);
    std::string error;
    app->document = core->OpenDocument(dir / "doc", error);
    ASSERT_TRUE(app->document) << error;
    ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    study->GetStudyDefinition().AddParameter(Height(0.0234));
    study->RebuildScenarioTable(1, 0);
    ASSERT_EQ(study->GetScenarioTable().GetScenarioCount(), 1);
    // The row's earlier calculation folder.
    old = dir / "doc/heatsink/study/old_1";
    fs::create_directories(old / "brp_files/sub");
    fs::create_directories(old / "sub");
    for (const char* f : {"old.geom", "old_extra.txt", "oldish.txt", "brp_files/solver.log", "sub/a.txt",
                          "brp_files/sub/b.txt"})
      std::ofstream(old / f) << f;
    auto files = boost::make_shared<CProjectFiles>();
    files->folder = old.wstring();
    files->file1 = L"/old.geom";
    study->GetScenarioTable().GetScenario(0)->projectFiles = files;
  }
  void TearDown() override {
    container->kept.reset();
    core.reset();
    executor.reset();
    ScratchFolderTest::TearDown();
  }
  std::unique_ptr<platform::runtime::Executor> executor;
  std::unique_ptr<standin::StandinCore> core;
  boost::shared_ptr<App> app = boost::make_shared<App>();
  boost::shared_ptr<Container> container = boost::make_shared<Container>();
  CParametricStudyDlg* study = nullptr;
  fs::path old;
};

TEST_F(ScenarioProjects, TheFolderIsCarriedOverRenamedAndTheValuesApplied) {
  fs::remove_all(old / "brp_files/sub");  // nothing that cannot move
  std::vector<std::wstring> problems;
  ASSERT_TRUE(study->Runner().CreateProjectFromScenario(0, &problems));
  EXPECT_TRUE(problems.empty());
  auto made = std::static_pointer_cast<standin::StandinDocument>(app->document)->Projects();
  ASSERT_EQ(made.size(), 1u);
  const auto project = made.back().second;
  const fs::path folder = project->folder();
  const std::string stem = project->stem();
  EXPECT_TRUE(fs::exists(folder / (stem + ".geom")));
  EXPECT_TRUE(fs::exists(folder / (stem + "_extra.txt")));
  EXPECT_TRUE(fs::exists(folder / "oldish.txt"));  // the stem is not followed by a separator
  EXPECT_FALSE(fs::exists(folder / "old_extra.txt"));
  EXPECT_TRUE(fs::exists(folder / "solver.log"));  // moved up out of the solver's folder
  EXPECT_FALSE(fs::exists(folder / "brp_files"));
  double value = 0;
  ASSERT_TRUE(project->GetModelValue(L"Heatsink.part", L"FinHeight", value));
  EXPECT_DOUBLE_EQ(value, 0.0234);
}

TEST_F(ScenarioProjects, AFileThatCannotBeMovedIsReportedAndTheRowCountsAsFailed) {
  std::vector<std::wstring> problems;
  // "brp_files/sub" cannot replace the carried-over, non-empty "sub".
  EXPECT_FALSE(study->Runner().CreateProjectFromScenario(0, &problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(L"cannot move"), std::wstring::npos);
}

}  // namespace
