// Calibration studies on the stand-in core and the windowless panel: measured transients read
// from real files, experiment curves of solved rows computed in the background from the goal
// histories the solver writes, the chart's curves, the host's measurement time, and a saved
// calibration study that finds its measurement and recomputes its curves when loaded.
#include <gtest/gtest.h>

#include <fstream>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "standin_host.h"
#include "study/controller/calibration.h"
#include "study/rsm/zor_optimization.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

// A first-order rise of amplitude a from 300 K, in the goal-history form the solver writes.
std::string History(double a, bool withPower = false) {
  std::string text = withPower ? "Power\t2.5\r\n" : "";
  text += "Iteration\tPhysTime\tValue\r\n";
  for (int i = 0; i <= 10; ++i)
    text += std::to_string(i) + "\t" + std::to_string(i * 0.5) + "\t" + std::to_string(300 + a * i / 10.0) +
            "\r\n";
  return text;
}

class TransientFiles : public ScratchFolderTest {};

TEST_F(TransientFiles, ReadsTheRiseOverTheFirstSampleAndRefusesDamagedFiles) {
  MeasuredTransient read;
  std::wstring why;
  ASSERT_TRUE(ReadTransientFile(Write("good.txt", History(8, true)), read, why)) << why;
  EXPECT_EQ(read.power, 2.5);
  EXPECT_EQ(read.initialTemperature, 300);
  EXPECT_EQ(read.measurementTime, 5);
  ASSERT_EQ(read.curve.times.size(), 11u);
  EXPECT_DOUBLE_EQ(read.curve.rise.back(), 8);
  EXPECT_EQ(read.curve.rise.front(), 0);

  struct Case {
    const char* text;
    const wchar_t* reason;
  };
  for (const Case& c : {Case{"", L"no PhysTime"}, Case{"Time\tT\n0\t1\n1\t2\n", L"no PhysTime"},
                        Case{"PhysTime\tValue\n0\t300\n", L"fewer than two"},
                        Case{"PhysTime\tValue\n0\t300\n1\tnan\n", L"line 3"},
                        Case{"PhysTime\tValue\n0\t300\n1\t301x\n", L"line 3"},
                        Case{"PhysTime\tValue\n1\t300\n0\t301\n", L"goes back"},
                        Case{"Power\tmany\nPhysTime\tValue\n0\t1\n1\t2\n", L"power"},
                        Case{"PhysTime\tValue\n0\t300\n1\n", L"line 3"}}) {
    MeasuredTransient kept = read;
    why.clear();
    EXPECT_FALSE(ReadTransientFile(Write("bad.txt", c.text), kept, why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::wstring::npos) << c.text << " gave " << platform::ToUtf8(why);
    EXPECT_EQ(kept.curve.times.size(), 11u) << "a refused file changes nothing";
  }
  EXPECT_FALSE(ReadTransientFile(dir / "missing.txt", read, why));
}

TEST_F(TransientFiles, AMeasurementMovedWithTheProjectIsFoundAgain) {
  // Saved with the project in old/proj and the measurement in old/meas; both moved to new/.
  fs::create_directories(dir / "new/proj");
  fs::create_directories(dir / "new/meas");
  Write("new/meas/run1.txt", History(1));
  const std::wstring oldBase = (dir / "old/proj").wstring(), oldFile = (dir / "old/meas/run1.txt").wstring();
  const RelativeOffsets offsets = ComputeRelativeOffsets(oldBase, oldFile);
  EXPECT_EQ(offsets.baseOffset, 1);
  EXPECT_EQ(offsets.fileOffset, 2);
  EXPECT_EQ(fs::path(ResolveMovedFile((dir / "new/proj").wstring(), offsets)), dir / "new/meas/run1.txt");
  EXPECT_EQ(ResolveMovedFile((dir / "elsewhere/proj").wstring(), offsets), L"") << "nothing there";
  // A file still at its saved place is used whatever the offsets say.
  Write("here.txt", History(1));
  EXPECT_EQ(ResolveMovedFile(L"/nowhere", {7, (dir / "here.txt").wstring(), 9}),
            (dir / "here.txt").wstring());
}

TEST(CalibrationObjective, IsTrimmedToTheTwoCriteria) {
  objective_and_constraints o;
  o.weights = {1, 0.1, 5};
  o.targets = {0, 0, 3};
  o.constraints.push_back({1, 2.0, {1, 1, 1}});
  CCalibration::TrimObjective(&o);
  EXPECT_EQ(o.weights, (std::vector<double>{1, 0.1}));
  EXPECT_EQ(o.targets, (std::vector<double>{0, 0}));
  EXPECT_EQ(o.constraints[0].weights.size(), 2u);
  CCalibration::TrimObjective(nullptr);
}

/// A controller on the stand-in heatsink document with a calibrated-type contact parameter.
class CalibrationStudy : public StandinDocumentTest {
 protected:
  void SetUp() override {
    StandinDocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kInline, dir, [](standin::Json& json) {
      json["features"].push_back({{"type", 504},
                                  {"group", "Interfaces"},
                                  {"items",
                                   {{{"uuid", "6D5C4B3A-2918-4706-9584-736251403F2E"},
                                     {"name", "Base contact"},
                                     {"parameters",
                                      {{{"name", "Resistance"},
                                        {"type", 504},
                                        {"id", "R"},
                                        {"kind", 0},
                                        {"value", 0.4},
                                        {"valueType", 2},
                                        {"visible", 3}}}}}}}});
    }));
    app->document = document;
    study = Open(view);
  }
  void TearDown() override {
    for (auto& s : studies) s->ReleaseUI();
    studies.clear();
    StandinDocumentTest::TearDown();
  }
  /// A controller bound to the document, with the host's measurement time and the file dialog.
  boost::shared_ptr<CParametricStudyDlg> Open(CHeadlessStudyView& panel) {
    boost::shared_ptr<CParametricStudyDlg> s(new CParametricStudyDlg());
    s->Display(app, L"Calibration", nullptr);
    s->GetHostCore().SetMeasurementTimeSource([this](platform::core::IZNQGUIProject&) {
      return std::optional<double>(document->doc()["document"].value("measurementTime", 0.0));
    });
    s->Hooks().chooseMeasurementFile = [this](CParametricStudyDlg&, const std::wstring&) { return chosen; };
    s->SetUI(&panel);
    panel.policy.AnswerAll(-1, mbrYes);
    core->AddAllowedRoot(s->HostDataFolder());
    studies.push_back(s);
    return s;
  }
  /// A solved row whose project folder holds the measured goal's history with rise a.
  ScenarioPtr SolvedRow(const char* folder, double a) {
    auto& table = study->GetScenarioTable();
    auto s = table.NewScenario();
    s->projectFiles = boost::make_shared<CProjectFiles>();
    s->projectFiles->folder = (dir / folder).wstring();
    fs::create_directories(dir / folder / "Goals.DAT");
    std::ofstream(dir / folder / "Goals.DAT" / "Max Temperature (CPU).txt") << History(a);
    s->SetStatus(kSolved);
    return s;
  }
  /// Waits for the background curves and applies them on this (the main) thread.
  void Settle(CParametricStudyDlg& s) {
    s.GetCalibration().Wait();
    platform::runtime::Executor::Main().run_pending();
  }
  void StartCalibration() {
    study->GetStudyDefinition().AddGoal(
        CGoal::Create(CNumber(znq_units::kind_temperature, Units()), L"{G-T}", L"Max Temperature (CPU)"));
    study->SetStudyMode(modeCalibration);
  }

  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  CHeadlessStudyView view;
  boost::shared_ptr<CParametricStudyDlg> study;
  std::vector<boost::shared_ptr<CParametricStudyDlg>> studies;
  std::wstring chosen;
};

TEST_F(CalibrationStudy, ModeSwitchChoosesTheParameterAndGoalAndShowsTheHostsMeasurementTime) {
  StartCalibration();
  CCalibration& calibration = study->GetCalibration();
  ASSERT_TRUE(calibration.CalibratedParameter());
  EXPECT_EQ(calibration.CalibratedParameter()->Name, CZNQString(L"Resistance"));
  EXPECT_EQ(study->GetStudyDefinition().GetParameterCount(), 1) << "the host's parameter joined the study";
  EXPECT_EQ(calibration.GetMeasuredGoalName(), CZNQString(L"Max Temperature (CPU)"));
  EXPECT_EQ(calibration.measurementTime, 60);
  ASSERT_EQ(view.calibration.hostValues.size(), 3u);
  EXPECT_NE(view.calibration.hostValues[2].str().find(L"60"), std::wstring::npos);
  std::wstring why;
  EXPECT_TRUE(calibration.Validate(why)) << platform::ToUtf8(why);
  EXPECT_TRUE(fs::is_empty(study->HostDataFolder())) << "no CAL file left";
}

TEST_F(CalibrationStudy, MeasurementAndSolvedRowsGiveTheChartsCurves) {
  StartCalibration();
  auto& table = study->GetScenarioTable();
  const auto measured = Write("measured.txt", History(6, true));
  chosen = measured.wstring();
  study->OnButton(btnOpenCalibrationMeasurement);
  ASSERT_TRUE(study->GetCalibration().HasMeasuredCurves());
  ASSERT_EQ(view.calibration.measurementTexts.size(), 6u);
  EXPECT_EQ(view.calibration.measurementTexts[5], CZNQString(L"measured.txt"));

  table.AddScenario(SolvedRow("s1", 4));
  auto unsolved = table.NewScenario();
  table.AddScenario(unsolved);
  table.AddScenario(SolvedRow("s3", 9));
  Settle(*study);
  EXPECT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{0, 2})) << "unsolved rows have none";
  ASSERT_EQ(view.calibration.experiments.size(), 2u);
  EXPECT_EQ(view.calibration.experiments[1].first, CZNQString(L"Experiment 3"));

  study->BuildCalibrationCurves(znq_shared_array<int>{1, 7}, true);
  ASSERT_EQ(view.calibrationCurves.size(), 2u) << "the measurement, then experiment 3; 7 is no experiment";
  EXPECT_TRUE(view.calibrationCurves[0].measured);
  EXPECT_DOUBLE_EQ(view.calibrationCurves[0].values.back(), 6);
  EXPECT_DOUBLE_EQ(view.calibrationCurves[1].values.back(), 9);
  EXPECT_EQ(view.calibrationCurves[1].times.size(), 11u);

  // Removing the first row renumbers the experiment after it, in the pane as well.
  table.RemoveScenario(0, false);
  EXPECT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{1}));
  ASSERT_EQ(view.calibration.experiments.size(), 1u);
  EXPECT_EQ(view.calibration.experiments[0].first, CZNQString(L"Experiment 2"));
}

TEST_F(CalibrationStudy, RowsOutsideCalibrationStudiesLeaveThePaneAlone) {
  study->GetScenarioTable().AddScenario(SolvedRow("s1", 4));
  Settle(*study);
  EXPECT_TRUE(view.calibration.experiments.empty());
  EXPECT_TRUE(study->GetCalibration().ExperimentRows().empty());
}

TEST_F(CalibrationStudy, ALoadedStudyFindsItsMeasurementAndRecomputesItsCurves) {
  StartCalibration();
  const auto measured = Write("measured.txt", History(6, true));
  chosen = measured.wstring();
  study->OnButton(btnOpenCalibrationMeasurement);
  view.calibration.extent = 2.5;
  std::wstring why;
  const auto file = (dir / "calibration.qjps").wstring();
  ASSERT_TRUE(study->SaveSettingsToFile(file, why)) << platform::ToUtf8(why);

  CHeadlessStudyView otherView;
  auto other = Open(otherView);
  ASSERT_TRUE(other->LoadStudyFile(file, why)) << platform::ToUtf8(why);
  EXPECT_EQ(other->GetStudyMode(), modeCalibration);
  EXPECT_EQ(other->GetCalibration().MeasurementPath(), measured.wstring());
  EXPECT_TRUE(other->GetCalibration().HasMeasuredCurves());
  EXPECT_EQ(otherView.calibration.extent, 2.5);
  EXPECT_EQ(otherView.calibration.measurementTexts.size(), 6u);
  EXPECT_EQ(other->GetCalibration().GetMeasuredGoalName(), CZNQString(L"Max Temperature (CPU)"));
  ASSERT_TRUE(other->GetCalibration().CalibratedParameter());
}

}  // namespace
