// Calibration studies on the stand-in core and the windowless panel: measured transients read
// from real files, experiment curves of solved rows computed in the background from the goal
// histories the solver writes, the chart's curves, the host's measurement time, and a saved
// calibration study that finds its measurement and recomputes its curves when loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "controller_fixture.h"
#include "file_answers.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "standin/solver/result_files.h"
#include "standin_host.h"
#include "study/controller/calibration.h"
#include "study/controller/controller_strings.h"
#include "study/controller/headless_view.h"
#include "study/rsm/zor_optimization.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

// Log-spaced samples of a two-stage heating (amplitude a, time constants 1 ms and 0.5 s) from
// t0, as time and temperature.
std::vector<std::pair<double, double>> Heating(double a, double t0 = 300, double first = 1e-5) {
  // Log spacing never reaches zero, so the starting temperature at time 0 is put in by hand.
  std::vector<std::pair<double, double>> samples{{0.0, t0}};
  // Twenty samples per decade over five decades: k = 100 gives first * 10^5, so the default start
  // of 1e-5 s ends at 1 s.
  for (int k = 0; k <= 100; ++k) {
    const double t = first * std::pow(10.0, k / 20.0);
    // -expm1(-x) is 1 - exp(-x) without the loss of digits at small x. At 1 s the fast stage is
    // complete and the slow one has reached 1 - exp(-2), about 0.86, so the rise is about 0.9 a
    // and not yet a.
    samples.push_back({t, t0 + a * (0.3 * -std::expm1(-t / 1e-3) + 0.7 * -std::expm1(-t / 0.5))});
  }
  return samples;
}

// The goal-history form the solver writes (CR LF lines as on the product's platform).
std::string History(double a, double t0 = 300, double first = 1e-5) {
  std::string text = "Iteration\tPhysTime\tValue\r\n";
  int i = 0;
  // std::to_string writes six decimals, so a time of 1.12e-5 is stored as 0.000011. The default
  // start of 1e-5 still leaves the first times distinct; a much smaller one would make them
  // collapse into equal values.
  for (const auto& [t, v] : Heating(a, t0, first))
    text += std::to_string(i++) + "\t" + std::to_string(t) + "\t" + std::to_string(v) + "\r\n";
  return text;
}

// A measurement file: the power line, then the history's layout.
std::string Measurement(double a, double power = 2.5, double t0 = 300, double first = 1e-5) {
  // The history under the power line is the same text that History gives for equal arguments. The
  // test of identical transients relies on this to get errors of exactly zero.
  return "Power\t" + std::to_string(power) + "\r\n" + History(a, t0, first);
}

// Adds a captured product log to the scratch folder, so that tests can check which message a
// failed read or export leaves.
class TransientFiles : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    previous =
        platform::SetProductLogObserver([this](int, const std::wstring& text) { logged.push_back(text); });
  }
  void TearDown() override {
    // The observer holds a pointer to this fixture, so the earlier one is put back before the
    // fixture goes. Otherwise a later log message would write into a destroyed object.
    platform::SetProductLogObserver(previous);
    ScratchFolderTest::TearDown();
  }
  // Compares only the beginning of each message, as some of them go on with a path or other detail
  // that the test does not spell out.
  bool Logged(const std::wstring& start) const {
    for (const auto& line : logged)
      if (line.rfind(start, 0) == 0) return true;
    return false;
  }
  std::vector<std::wstring> logged;
  platform::ProductLogObserver previous;
};

TEST(GoalHistoryFields, FindColumnAndReadColumnValue) {
  // The result is a zero-based column position in the tab-separated header, and -1 when no column
  // has the name.
  EXPECT_EQ(FindColumn("PhysTime\tValue", "PhysTime"), 0);
  EXPECT_EQ(FindColumn("Iteration\tPhysTime\tValue", "Value"), 2);
  EXPECT_EQ(FindColumn("Iteration\tvalue", "Value"), -1) << "names match case-sensitively";
  EXPECT_EQ(FindColumn("Values\tValu", "Value"), -1) << "and whole";
  struct Row {
    const char* line;
    std::int64_t position;
    bool ok;
    double value;
  };
  // A field counts by its leading number, so "7.25xyz" reads as 7.25, and text without a number or
  // an empty field reads as 0 and still succeeds. Only a column that is not there or a NaN fails.
  for (const Row& r : {Row{"1\t2.5\t3", 1, true, 2.5}, Row{"  7.25xyz\t1", 0, true, 7.25},
                       Row{"1\t2", 2, false, 0}, Row{"", 1, false, 0}, Row{"1\tabc", 1, true, 0},
                       Row{"1\tnan", 1, false, 0}, Row{"1\t", 1, true, 0}}) {
    // Starting at -1 shows up a call that reports success without writing, even in the rows where
    // the expected value is 0.
    double v = -1;
    EXPECT_EQ(ReadColumnValue(r.line, r.position, v), r.ok) << r.line;
    if (r.ok) {
      EXPECT_EQ(v, r.value) << r.line;
    }
  }
}

TEST_F(TransientFiles, GoalHistoryEdgeCases) {
  znq_shared_array<double> t, v;
  // Time comes first in this header, so the columns must be found by name. The line "1\t2" ends
  // before the Value column and is dropped from both arrays, which keeps them equally long.
  ASSERT_TRUE(ReadGoalHistory(
      Write("h.txt", "PhysTime\tIteration\tValue\n0.5\t1\t301\n\n1\t2\n2\t3\t303\n").wstring(), t, v));
  EXPECT_EQ(t.to_vector(), (std::vector<double>{0.5, 2})) << "the empty and the short line are skipped";
  EXPECT_EQ(v.to_vector(), (std::vector<double>{301, 303}));

  const auto lower = Write("lower.txt", "PhysTime\tvalue\n1\t2\n").wstring();
  // The lower-case header has no "Value" column. The reader logs the unknown format, the opener
  // logs its own failure after it, and the caller gets a null session.
  EXPECT_EQ(OpenGoalSession(lower, 1.0, 300), nullptr);
  EXPECT_TRUE(Logged(L"unknown file format " + lower));
  EXPECT_TRUE(Logged(L"failed to load goal from: " + lower));

  const auto missing = (dir / "none.txt").wstring();
  EXPECT_FALSE(ReadGoalHistory(missing, t, v));
  EXPECT_TRUE(Logged(L"can't open " + missing));
  const auto empty = Write("empty.txt", "").wstring();
  EXPECT_FALSE(ReadGoalHistory(empty, t, v));
  EXPECT_TRUE(Logged(L"can't read " + empty));
  znq_shared_array<double> t2, v2;
  const auto headerOnly = Write("header.txt", "Iteration\tPhysTime\tValue\n").wstring();
  EXPECT_FALSE(ReadGoalHistory(headerOnly, t2, v2));
  EXPECT_TRUE(Logged(L"can't find data in " + headerOnly));

  // A header-only history still opens with the point placed before reading; it has no curves.
  QlarlibSession s = OpenGoalSession(headerOnly, 1.0, 300);
  ASSERT_NE(s, nullptr);
  TransientCurves curves;
  // The -1 marks let the test see whether the failed call wrote any of its outputs.
  double power = -1, initial = -1, time = -1;
  EXPECT_FALSE(GetTransientCurves(s, curves, power, initial, time));
  // Even after a failure the result has its five slots, so the size alone does not tell whether
  // there are curves.
  EXPECT_EQ(curves.size(), 5u);
  EXPECT_EQ(power, -1) << "a failed Zth leaves the scalars unwritten";
  EXPECT_TRUE(Logged(L"qlarlib failed to get zth curve"));
  // The failed curve call leaves the session open, so it still has to be closed here.
  CloseSession(s);
}

TEST_F(TransientFiles, IdenticalTransientsGiveBothCriteriaZeroAndDifferentOnesDoNot) {
  TransientCurves measured;
  double power = 0, initial = 0, time = 0;
  InitialCorrection correction;
  ASSERT_TRUE(LoadMeasuredTransient(Write("m.veycalibration", Measurement(5)).wstring(), measured, power,
                                    initial, time, correction));
  EXPECT_EQ(power, 2.5);
  EXPECT_EQ(initial, 300);
  // The last sample lies at 1e-5 * 10^5 = 1 s, and that is the transient time reported for the
  // measurement.
  EXPECT_NEAR(time, 1e-5 * std::pow(10.0, 5), 1e-9);
  // The correction found in the measurement is handed to both simulated loads below, so that all
  // transients are corrected over the same window before they are compared.
  EXPECT_TRUE(IsCorrectionInForce(correction));
  ASSERT_EQ(measured.size(), 5u);
  EXPECT_EQ(measured[0].size(), measured[1].size());
  EXPECT_GT(measured[2].size(), 1u);

  TransientCurves same, other;
  double p = 0, i = 0, t = 0;
  ASSERT_TRUE(
      LoadSimulatedTransient(2.5, 300, correction, Write("same.txt", History(5)).wstring(), same, p, i, t));
  ASSERT_TRUE(
      LoadSimulatedTransient(2.5, 300, correction, Write("other.txt", History(8)).wstring(), other, p, i, t));
  // Far beyond the resistances in this test, which are around 5 / 2.5 = 2 and 8 / 2.5 = 3.2, so
  // the upper bound cuts off no segment.
  const double extent = 1e6;
  EXPECT_EQ(ComputeFitErrors(measured, same, extent), (std::vector<double>{0, 0}));
  const auto apart = ComputeFitErrors(measured, other, extent);
  EXPECT_NE(apart[0], 0);
  EXPECT_NE(apart[1], 0);
  EXPECT_EQ(ComputeFitErrors(measured, other, 0), (std::vector<double>{0, 0})) << "no segment below extent 0";
  // Two zeros also come back when there is nothing to compare, so zero errors by themselves do not
  // prove a perfect fit.
  EXPECT_EQ(ComputeFitErrors(TransientCurves(), other, extent), (std::vector<double>{0, 0}))
      << "no measurement";
}

TEST_F(TransientFiles, TheStandInSolversGoalHistoryGivesCurves) {
  standin::GoalResult goal;
  goal.name = "Junction (T)";
  for (int k = 0; k < 60; ++k) {
    goal.steps.push_back(k + 1);
    // Fifteen samples per decade from 1e-4 s, so the last one, k = 59, lies near 0.86 s. That is
    // about 17 time constants of 0.05 s, and the rise has settled at 4.
    goal.phys.push_back(1e-4 * std::pow(10.0, k / 15.0));
    goal.values.push_back(293.15 + 4 * -std::expm1(-goal.phys.back() / 0.05));
  }
  standin::ResultWriter writer(dir / "scenario", GUID{});
  ASSERT_TRUE(writer.WriteGoalsDat({goal}));
  // The file name comes from the same function that controllers can use to derive a history's name
  // from its goal, which ties the writer's naming to the reader's.
  const auto path =
      (dir / "scenario" / "Goals.DAT" / (GoalHistoryFileName(L"Junction (T)") + L".txt")).wstring();
  TransientCurves curves;
  double p = 0, i = 0, t = 0;
  ASSERT_TRUE(LoadSimulatedTransient(2.0, 293.15, InitialCorrection(), path, curves, p, i, t));
  EXPECT_EQ(p, 2.0);
  EXPECT_EQ(i, 293.15);
  ASSERT_EQ(curves.size(), 5u);
  // A settled rise of 4 at a power of 2 gives a Zth of 2.
  EXPECT_NEAR(curves[1].back(), 2.0, 0.01) << "Zth ends at the rise over the power";
  EXPECT_NEAR(curves[2].back(), 2.0, 0.1) << "the ladder's resistance is the network's";
}

TEST_F(TransientFiles, SpiceExportsWriteModelFiles) {
  const auto history = Write("h.txt", History(5)).wstring();
  const auto target = (dir / "out.sp").wstring();
  // The leading 2 selects the Cauer form, as the subcircuit name checked below shows.
  ASSERT_TRUE(ExportSimulatedModel(2, 4, 2.5, 300, 0, InitialCorrection(), history, target));
  std::ifstream in(platform::PathFromWide(target));
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find(".SUBCKT THERMAL_CAUER"), std::string::npos) << text;
  // The target's folder does not exist. The export does not create it but fails and logs the
  // target it could not open.
  EXPECT_FALSE(ExportSimulatedModel(1, 4, 2.5, 300, 0, InitialCorrection(), history,
                                    (dir / "no/such/x.sp").wstring()));
  EXPECT_TRUE(Logged(L"Calibration model export failed. Can't open "));
  // Here the source is missing, so the export fails when opening the session and logs that instead
  // of a target error.
  EXPECT_FALSE(ExportMeasuredModel(1, 4, 0, InitialCorrection(), (dir / "none").wstring(), target));
  EXPECT_TRUE(Logged(L"qlarlib failed to open session from "));
}

TEST(CalibrationCriteria, NumericsEdgeCases) {
  // Near zero the comparison has an absolute limit that lies between 1e-17 and 1e-15. A purely
  // relative one would never accept a nonzero value as equal to 0.
  EXPECT_TRUE(AlmostEqual(1e-17, 0));
  EXPECT_FALSE(AlmostEqual(1e-15, 0));
  EXPECT_TRUE(AlmostEqual(1e20, 1e20 * (1 + 1e-16)));
  // With a zero on one side there is no ratio, and the log of the other value is returned, here
  // about -0.69. Code that sums these distances must therefore expect negative terms.
  EXPECT_DOUBLE_EQ(LogRatioDistance(0, 0.5), std::log(0.5)) << "negative by intent";
  EXPECT_DOUBLE_EQ(LogRatioDistance(2, -2), std::log(4));
  // For values of the same sign the order does not matter: 8 against 2 is a ratio of 4 either way
  // round.
  EXPECT_DOUBLE_EQ(LogRatioDistance(2, 8), std::log(4));
  EXPECT_DOUBLE_EQ(LogRatioDistance(8, 2), std::log(4));
  EXPECT_EQ(LogRatioDistance(3, 3), 0);
  // Each brace is one point, abscissa then value, and not a list of abscissas. Between (0, 1) and
  // (2, 3) an abscissa of 1 gives 2, while -1 is held at the left point's value 1. The next case
  // gives the points in falling order and still holds the right one's value 3.
  EXPECT_EQ(InterpolateClamped(-1, {0, 1}, {2, 3}), 1);
  EXPECT_EQ(InterpolateClamped(5, {2, 3}, {0, 1}), 3);
  EXPECT_EQ(InterpolateClamped(1, {0, 1}, {2, 3}), 2);

  // Abscissas closer than the relative epsilon merge into one point.
  const znq_shared_array<double> xa{1, 2, 3}, ya{1, 1, 1}, xb{1 + 1e-17, 2.5, 3}, yb{2, 2, 2};
  const MergedCurve m = MergeCurves(xa, ya, xb, yb, &LogRatioDistance);
  // The abscissas of both curves are united in rising order. 1 and 3 occur in both and appear
  // once, while 2 and 2.5 come from one curve each.
  EXPECT_EQ(m.abscissas, (std::vector<double>{1, 2, 2.5, 3}));
  EXPECT_TRUE(MergeCurves(xa, ya, {}, {}, &LogRatioDistance).abscissas.empty());
  // Only segments wholly inside the bounds count.
  const std::vector<double> x{0, 1, 2, 3}, v{1, 1, 1, 1};
  // The segments 0 to 1 and 1 to 2 add 1 each. The one from 2 to 3 crosses the bound of 2.5 and is
  // left out whole instead of being cut, so the result is 2 and not 2.5.
  EXPECT_EQ(IntegrateTrapezoid(x, v, 0, 2.5), 2);
  EXPECT_EQ(IntegrateTrapezoid(x, v, 0, 0), 0);
  EXPECT_EQ(IntegrateTrapezoid({1}, {1}, 0, 9), 0);
  EXPECT_EQ(GetIntegralStructureFunctionNames(), (std::vector<std::string>{"Integral Cth", "Integral S"}));
  // Names and weights go by the same position, so the first criterion counts fully and the second
  // with a tenth.
  EXPECT_EQ(GetCalibrationCriteriaWeights(), (std::vector<double>{1.0, 0.1}));
}

TEST(CalibrationObjective, IsTrimmedToTheTwoCriteria) {
  objective_and_constraints o;
  o.weights = {1, 0.1, 5};
  o.targets = {0, 0, 3};
  // The constraint carries one weight per criterion, so it has to shrink together with the
  // objective's own lists.
  o.constraints.push_back({1, 2.0, {1, 1, 1}});
  TrimCalibrationCriteria(o);
  EXPECT_EQ(o.weights, (std::vector<double>{1, 0.1}));
  EXPECT_EQ(o.targets, (std::vector<double>{0, 0}));
  EXPECT_EQ(o.constraints[0].weights.size(), 2u);
  objective_and_constraints two;
  two.weights = {1, 0.1};
  two.constraints.push_back({1, 2.0, {1, 1, 1}});
  TrimCalibrationCriteria(two);
  // The objective's own criteria decide whether anything is trimmed, and a longer list in a
  // constraint does not trigger it.
  EXPECT_EQ(two.constraints[0].weights.size(), 3u) << "two criteria: left as it is";
}

TEST(CalibrationHelpers, CorrectionInForceOnlyWithDifferentBounds) {
  InitialCorrection c;
  c.kind = 1;
  c.start = c.end = 2e-6;
  // A kind alone is not enough: a window that starts and ends at 2e-6 is empty and corrects
  // nothing.
  EXPECT_FALSE(IsCorrectionInForce(c));
  c.end = 1e-5;
  EXPECT_TRUE(IsCorrectionInForce(c));
  c.start = c.end = std::nan("");
  EXPECT_TRUE(IsCorrectionInForce(c)) << "a NaN bound is no equal bound";
  // Because NaN equals nothing, a check for a changed correction would see a change here even when
  // comparing it with itself.
  EXPECT_FALSE(SameCorrection(c, c)) << "and never the same correction";
}

TEST(CalibrationHelpers, SeparatorsAndMicroseconds) {
  // The argument is in milliseconds: 0.0025 times 1000 is shown as 2.500 with three fixed
  // decimals.
  EXPECT_EQ(FormatMicroseconds(0.0025), CZNQString(L"2.500 \u03bcs"));
  // Counts separators of either kind from the end. The second from the end stands at position 4, a
  // count of 0 gives the text's length of 19, and a count larger than the number of separators
  // gives 0.
  EXPECT_EQ(FindSeparatorFromEnd(L"C:\\W\\Proj\\model.prj", 2), 4u);
  EXPECT_EQ(FindSeparatorFromEnd(L"C:\\W\\Proj\\model.prj", 0), 19u);
  EXPECT_EQ(FindSeparatorFromEnd(L"a/b", 3), 0u);
  EXPECT_EQ(FindSeparatorFromEnd(L"/", 1), 0u);
}

TEST_F(TransientFiles, AMeasurementMovedWithTheProjectIsFoundAgain) {
  // Saved with the project in old/proj and the measurement in old/meas; both moved to new/.
  fs::create_directories(dir / "new/proj");
  fs::create_directories(dir / "new/meas");
  Write("new/meas/run1.txt", History(1));
  const std::wstring oldBase = (dir / "old/proj").wstring(), oldFile = (dir / "old/meas/run1.txt").wstring();
  const RelativeOffsets offsets = ComputeRelativeOffsets(oldBase, oldFile);
  // From old/proj one step up reaches the shared folder old, and the last two parts of the file's
  // path, meas/run1.txt, lead down from there. Applied to new/proj this gives new/meas/run1.txt.
  EXPECT_EQ(offsets.baseOffset, 1);
  EXPECT_EQ(offsets.fileOffset, 2);
  EXPECT_EQ(fs::path(ResolveMovedFile((dir / "new/proj").wstring(), offsets)), dir / "new/meas/run1.txt");
  EXPECT_EQ(ResolveMovedFile((dir / "elsewhere/proj").wstring(), offsets), L"") << "nothing there";
  // A file still at its saved place is used whatever the offsets say.
  Write("here.txt", History(1));
  EXPECT_EQ(ResolveMovedFile(L"/nowhere", {7, (dir / "here.txt").wstring(), 9}),
            (dir / "here.txt").wstring());
}

// Builds an entry with five one-point curves. The design value sits in the third, which the pane
// receives as Rth, so a test can read there which entry it was given.
ExperimentEntry Entry(int index, double design) {
  ExperimentEntry e;
  e.caption = L"Experiment";
  e.scenarioIndex = index;
  e.parameterValues = znq_shared_array<double>{design};
  // Its transient ends at a final resistance that tells the entries apart.
  e.curves = TransientCurves{{1.0}, {0.5}, {design}, {0.1}, {2.0}};
  return e;
}

TEST(CalibrationExperiments, ListFollowsTableIndicesAndResultsReplaceInPlace) {
  CCalibration calibration;
  CHeadlessCalibrationPane pane;
  std::vector<ExperimentEntry> first{Entry(1, 10), Entry(4, 40)};
  calibration.ApplyExperimentResults(first, &pane);
  EXPECT_EQ(calibration.ExperimentRows(), (std::vector<int>{1, 4}));
  ASSERT_EQ(pane.experiments.size(), 2u);
  // Results for an index that has an entry replace it at its position.
  std::vector<ExperimentEntry> again{Entry(4, 41)};
  calibration.ApplyExperimentResults(again, &pane);
  ASSERT_EQ(pane.experiments.size(), 2u);
  // 41 in place of 40 proves that the new result took over the old entry's place and was not added
  // beside it.
  EXPECT_EQ(pane.experiments[1].second.Rth, znq_shared_array<double>{41});
  EXPECT_EQ(calibration.FindExperiment(4).position, 1);
  EXPECT_TRUE(calibration.FindExperiment(4).found);
  // For a row without an entry the position is where one would have to go to keep the list sorted
  // by row.
  const auto gap = calibration.FindExperiment(2);
  EXPECT_FALSE(gap.found);
  EXPECT_EQ(gap.position, 1) << "a new entry for row 2 goes between rows 1 and 4";
  EXPECT_EQ(calibration.FindExperiment(0).position, 0);
  EXPECT_EQ(calibration.FindExperiment(9).position, 2);

  // An insert at 0 shifts every index; a removal of a row without entry shifts the later ones back.
  calibration.InsertExperiment(nullptr, 0, &pane);  // no scenario: nothing happens
  EXPECT_EQ(calibration.ExperimentRows(), (std::vector<int>{1, 4}));
  EXPECT_EQ(calibration.ShiftExperimentsForInsert(0).first, 0);
  EXPECT_EQ(calibration.ExperimentRows(), (std::vector<int>{2, 5}));
  calibration.RemoveExperiment(3, &pane);
  // Row 3 had no entry, so row 2 stays and row 5 moves back to 4. Captions count from one, hence
  // "Experiment 5" for row 4.
  EXPECT_EQ(calibration.ExperimentRows(), (std::vector<int>{2, 4}));
  EXPECT_EQ(pane.experiments.size(), 2u) << "no pane row goes";
  EXPECT_EQ(pane.experiments[1].first, CZNQString(L"Experiment 5"));
  calibration.RemoveExperiment(2, &pane);
  // Row 2 has an entry, which goes along with its pane row, and row 4 becomes row 3.
  EXPECT_EQ(calibration.ExperimentRows(), (std::vector<int>{3}));
  ASSERT_EQ(pane.experiments.size(), 1u);
  EXPECT_EQ(pane.experiments[0].first, CZNQString(L"Experiment 4"));
  // Without a pane nothing changes.
  calibration.RemoveExperiment(0, nullptr);
  // Row 0 lies before the entry at row 3, so a removal with a pane would have moved it to 2.
  // Leaving the list alone keeps it from running ahead of the pane.
  EXPECT_EQ(calibration.ExperimentRows(), (std::vector<int>{3}));
}

TEST(CalibrationState, ValidateListsWhatIsMissingInOrder) {
  CCalibration calibration;
  std::wstring message;
  EXPECT_FALSE(calibration.Validate(message));
  const std::wstring head = ControllerText(controller_strings::kCalibrationNotReady).str();
  const auto line = [](int id) { return L"\n \u2022" + ControllerText(id).str(); };
  // A new calibration lacks all three things, so the message holds the heading and one bulleted
  // line for each, in this fixed order.
  EXPECT_EQ(message, head + line(controller_strings::kCalibrationNoTransientTime) +
                         line(controller_strings::kCalibrationNoParameter) +
                         line(controller_strings::kCalibrationNoMeasuredGoal));
}

TEST(CalibrationState, ExtentIsSavedOnlyInsideItsRange) {
  CCalibration calibration;
  CHeadlessCalibrationPane pane;
  // Zero, a negative value and the largest double lie outside the range that is saved. For these
  // the node gets no extent at all.
  for (double extent : {0.0, -2.0, std::numeric_limits<double>::max()}) {
    pane.extent = extent;
    const CZNQProjectSettings node = calibration.SaveCalibrationSettings(&pane, L"/w/proj");
    double read = 0;
    EXPECT_FALSE(node.GetDouble(L"Extent", read)) << extent;
    CCalibration::Measurement m;
    // The value 99 shows that reading sets the extent back to 0 when the node has none, and does
    // not just leave what was there.
    m.extent = 99;
    ASSERT_TRUE(CCalibration::ReadSettings(node, m));
    EXPECT_EQ(m.extent, 0);
  }
  pane.extent = 3.5;
  CCalibration::Measurement m;
  ASSERT_TRUE(CCalibration::ReadSettings(calibration.SaveCalibrationSettings(&pane, L"/w/proj"), m));
  EXPECT_EQ(m.extent, 3.5);
}

/// A controller on the stand-in heatsink document with a calibrated-type contact parameter.
class CalibrationStudy : public StandinDocumentTest {
 protected:
  void SetUp() override {
    StandinDocumentTest::SetUp();
    // A fatal assertion inside the helper ends only the helper, so this wrapper is needed to stop
    // the set-up as well.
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
    // The document has to be on the application before Open, because the controller gets the
    // host's measurement time from it.
    app->document = document;
    study = Open(view);
  }
  void TearDown() override {
    // Walks the whole list because a test may open a second controller. It does nothing when a
    // test has already released and cleared its own.
    for (auto& s : studies) s->ReleaseUI();
    studies.clear();
    StandinDocumentTest::TearDown();
  }
  /// A controller bound to the document (which gives the host's measurement time), with the
  /// file dialog.
  boost::shared_ptr<CParametricStudyDlg> Open(CHeadlessStudyView& panel) {
    boost::shared_ptr<CParametricStudyDlg> s(new CParametricStudyDlg());
    s->Display(app, L"Calibration", nullptr);
    s->SetUI(&panel);
    // Answers every message box with Yes, so no test waits for a user. A test that needs No has to
    // replace the policy first.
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
    // The file name must be the measured goal's name from StartCalibration plus ".txt". The stream
    // is a temporary and closes at the end of the statement, so the history is complete before a
    // background job reads it.
    std::ofstream(dir / folder / "Goals.DAT" / "Max Temperature (CPU).txt") << History(a);
    // The row is returned solved but not yet in the table. The caller adds it, and that is when
    // its curves are started.
    s->SetStatus(kSolved);
    return s;
  }
  /// Waits for the background curves and applies them on this (the main) thread.
  void Settle(CParametricStudyDlg& s) {
    // Both steps are needed: waiting ends the computation but only queues its result, and running
    // the main executor then puts it into the list and the pane.
    s.GetCalibration().Wait();
    platform::runtime::Executor::Main().run_pending();
  }
  void StartCalibration() {
    // The goal has to be in the study before the mode changes, since the switch picks the measured
    // goal from the goals it finds.
    study->GetStudyDefinition().AddGoal(
        CGoal::Create(CNumber(znq_units::kind_temperature, Units()), L"{G-T}", L"Max Temperature (CPU)"));
    study->SetStudyMode(modeCalibration);
  }
  /// The user opens the measurement file of the tests.
  void OpenMeasurement() {
    files->always = Write("measured.veycalibration", Measurement(6)).wstring();
    study->OnButton(btnOpenCalibrationMeasurement);
  }

  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  CHeadlessStudyView view;
  boost::shared_ptr<CParametricStudyDlg> study;
  std::vector<boost::shared_ptr<CParametricStudyDlg>> studies;
  // The user's answers at the measurement's file chooser.
  std::shared_ptr<FileAnswers> files = std::make_shared<FileAnswers>();
  // Declared after the answers because its initializer uses them, and members are built in the
  // order of their declaration.
  ScopedModalDriver driver{files};
};

TEST_F(CalibrationStudy, ModeSwitchChoosesTheParameterAndGoalAndShowsTheHostsMeasurementTime) {
  StartCalibration();
  CCalibration& calibration = study->GetCalibration();
  ASSERT_TRUE(calibration.CalibratedParameter());
  EXPECT_EQ(calibration.CalibratedParameter()->Name, CZNQString(L"Resistance"));
  EXPECT_EQ(study->GetStudyDefinition().GetParameterCount(), 1) << "the host's parameter joined the study";
  EXPECT_EQ(calibration.GetMeasuredGoalName(), CZNQString(L"Max Temperature (CPU)"));
  // The 60 comes from the opened document by way of the application, and the pane shows it as the
  // third host value.
  EXPECT_EQ(calibration.transientTime, 60);
  ASSERT_EQ(view.calibration.hostValues.size(), 3u);
  EXPECT_NE(view.calibration.hostValues[2].str().find(L"60"), std::wstring::npos);
  std::wstring why;
  // The switch alone has supplied the time, the parameter and the goal, which are the three things
  // a new calibration is told it lacks.
  EXPECT_TRUE(calibration.Validate(why)) << platform::ToUtf8(why);
  EXPECT_TRUE(fs::is_empty(study->HostDataFolder())) << "no CAL file left";
}

TEST_F(CalibrationStudy, SolvedRowsBecomeExperimentsThatFollowInsertsAndRemovals) {
  StartCalibration();
  auto& table = study->GetScenarioTable();
  OpenMeasurement();
  ASSERT_TRUE(study->GetCalibration().HasMeasuredCurves());
  ASSERT_EQ(view.calibration.measurementTexts.size(), 5u);
  EXPECT_NE(view.calibration.measurementTexts[3].str().find(L" \u03bcs"), std::wstring::npos);
  // The measured transient goes with its texts: its final resistance ends the Rth curve.
  EXPECT_FALSE(view.calibration.measurement.Rth.empty());
  EXPECT_EQ(view.calibration.measurement.Rth.size(), view.calibration.measurement.Cth.size());

  table.AddScenario(SolvedRow("s1", 4));
  auto unsolved = table.NewScenario();
  table.AddScenario(unsolved);
  table.AddScenario(SolvedRow("s3", 9));
  Settle(*study);
  EXPECT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{0, 2})) << "unsolved rows have none";
  ASSERT_EQ(view.calibration.experiments.size(), 2u);
  EXPECT_EQ(view.calibration.experiments[1].first, CZNQString(L"Experiment 3"));
  // Takes a table row, not a place in the list: row 2 is the second experiment.
  ASSERT_NE(study->GetCalibration().ExperimentCurves(2), nullptr);
  EXPECT_EQ(study->GetCalibration().ExperimentCurves(2)->size(), 5u);

  // A row inserted at 0 renumbers every experiment; it has none until it is solved.
  table.InsertScenario(0, table.NewScenario());
  Settle(*study);
  // Rows 0 and 2 each move up by one. The inserted row 0 is unsolved and adds no entry.
  EXPECT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{1, 3}));
  ASSERT_EQ(view.calibration.experiments.size(), 2u);
  EXPECT_EQ(view.calibration.experiments[0].first, CZNQString(L"Experiment 2"));
  EXPECT_EQ(view.calibration.experiments[1].first, CZNQString(L"Experiment 4"));

  // Removing a row without experiment renumbers the ones after it without removing a pane row.
  table.RemoveScenario(2, false);
  // Row 2 is the unsolved row that stood at 1 before the insertion. Taking it out moves row 3 to 2
  // and leaves row 1 where it is.
  EXPECT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{1, 2}));
  ASSERT_EQ(view.calibration.experiments.size(), 2u);
  EXPECT_EQ(view.calibration.experiments[1].first, CZNQString(L"Experiment 3"));
  // Removing one with an experiment takes its pane row too.
  table.RemoveScenario(1, false);
  EXPECT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{1}));
  ASSERT_EQ(view.calibration.experiments.size(), 1u);
  EXPECT_EQ(view.calibration.experiments[0].first, CZNQString(L"Experiment 2"));

  // The fit table: one row per experiment, two criteria each.
  view.calibration.extent = 1e6;
  const auto fits =
      ComputeExperimentFits(study->GetCalibration(), table, &view.calibration, study->GetUnitsConverter());
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].criteria.size(), 2u);
  // The remaining experiment has a rise of 9 against the measured 6, so the criterion cannot
  // vanish. Its sign is open, as log distances can be negative, hence the absolute value.
  EXPECT_GT(std::fabs(fits[0].criteria[0]), 0);
}

TEST_F(CalibrationStudy, ChartShowsTheChosenExperimentsStructureFunctions) {
  StartCalibration();
  auto& table = study->GetScenarioTable();
  OpenMeasurement();
  table.AddScenario(SolvedRow("s1", 4));
  table.AddScenario(SolvedRow("s2", 5));
  Settle(*study);
  ASSERT_EQ(study->GetCalibration().Experiments().size(), 2u);
  // The measurement first, then the chosen experiments by list position; stale positions skipped.
  study->BuildCalibrationCurves(znq_shared_array<int>{1, 7, -1}, true);
  // Of the three chosen places only 1 exists in a list of two experiments, so one experiment joins
  // the measurement.
  ASSERT_EQ(view.calibrationCurves.size(), 2u);
  EXPECT_TRUE(view.calibrationCurves[0].measured);
  EXPECT_EQ(view.calibrationCurves[0].name, CZNQString(L"measured.veycalibration"));
  EXPECT_FALSE(view.calibrationCurves[1].measured);
  EXPECT_EQ(view.calibrationCurves[1].name, CZNQString(L"Experiment 2"));
  const TransientCurves* second = study->GetCalibration().ExperimentCurves(1);
  // Both rows are solved, so row 1 and list place 1 mean the same experiment here.
  ASSERT_NE(second, nullptr);
  ASSERT_FALSE(view.calibrationCurves[1].values.empty());
  // The third curve supplies the chart's abscissas, although the pane calls them times, and the
  // fifth supplies the values.
  EXPECT_EQ(view.calibrationCurves[1].times.size(), second->at(2).size());
  EXPECT_EQ(view.calibrationCurves[1].values.back(), second->at(4).back());
  // Without the measurement flag only the experiments are drawn; drawing writes no model.
  view.folderRequests.clear();
  study->BuildCalibrationCurves(znq_shared_array<int>{0}, false);
  ASSERT_EQ(view.calibrationCurves.size(), 1u);
  EXPECT_EQ(view.calibrationCurves[0].name, CZNQString(L"Experiment 1"));
  EXPECT_TRUE(view.folderRequests.empty());
}

TEST_F(CalibrationStudy, ExportWritesOneModelPerChosenExperimentAndAsksOnceBeforeOverwriting) {
  StartCalibration();
  auto& table = study->GetScenarioTable();
  OpenMeasurement();
  table.AddScenario(SolvedRow("s1", 4));
  table.AddScenario(SolvedRow("s2", 5));
  Settle(*study);
  const fs::path out = dir / "models";
  fs::create_directories(out);
  // Queues one answer for the folder picker. Each export takes one, so every call that is meant to
  // go ahead needs its own.
  auto answer = [&](const wchar_t* stages, int item) {
    view.folderAnswers.push_back(VaristadFolderAnswer{CZNQString(out.wstring()), CZNQString(stages), item});
  };
  auto read = [&](const char* name) {
    std::ifstream in(out / name);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  // Stage texts that are no positive number give 8 stages; item 7 gives the Cauer ladder.
  struct Row {
    const wchar_t* stages;
    int item;
    const char* header;
  };
  for (const Row& r : {Row{L"0", 8, "Foster"}, Row{L"-3", 8, "Foster"}, Row{L"junk", 7, "Cauer"}}) {
    // The folder is emptied before each pass, so no overwrite question arises and the text read
    // afterwards is from this pass.
    for (const auto& f : fs::directory_iterator(out)) fs::remove(f.path());
    answer(r.stages, r.item);
    study->ExportCalibrationModels(znq_shared_array<int>{0}, false);
    const std::string text = read("Experiment 1.sp");
    EXPECT_NE(text.find(std::string("* Thermal RC network, ") + r.header), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(out / "Measurement.sp"));
  }
  ASSERT_EQ(view.folderRequests.size(), 3u);
  // The picker opens with 8 stages and item 8, the Foster form, already proposed.
  EXPECT_EQ(view.folderRequests[0].numberText, CZNQString(L"8"));
  EXPECT_EQ(view.folderRequests[0].selectedItem, 8);

  // Both targets exist: one question; No stops before the first file and skips the measurement.
  view.messages.clear();
  fs::remove(out / "Experiment 1.sp");
  std::ofstream(out / "Experiment 1.sp") << "old";
  std::ofstream(out / "Experiment 2.sp") << "old";
  // A new policy drops the Yes that Open had set for all questions. The "old" texts then show
  // whether a file was touched.
  view.policy = CMessageBoxPolicy();
  view.policy.AnswerAll(-1, mbrNo);
  answer(L"12", 8);
  study->ExportCalibrationModels(znq_shared_array<int>{0, 1}, true);
  EXPECT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(read("Experiment 1.sp"), "old");
  EXPECT_EQ(read("Experiment 2.sp"), "old");
  EXPECT_FALSE(fs::exists(out / "Measurement.sp"));
  // Yes overwrites both and writes the measurement's model.
  view.messages.clear();
  view.policy = CMessageBoxPolicy();
  view.policy.AnswerAll(-1, mbrYes);
  answer(L"12", 8);
  study->ExportCalibrationModels(znq_shared_array<int>{0, 1}, true);
  // Two existing files still lead to a single question, and its answer holds for the whole export.
  EXPECT_EQ(view.messages.size(), 1u);
  EXPECT_NE(read("Experiment 2.sp").find("Foster"), std::string::npos);
  EXPECT_NE(read("Measurement.sp").find(".SUBCKT"), std::string::npos);

  // A cancelled picker writes nothing.
  fs::remove(out / "Measurement.sp");
  // No folder answer is queued any more, which the view treats as a cancelled picker.
  study->ExportCalibrationModels(znq_shared_array<int>{0}, true);
  EXPECT_FALSE(fs::exists(out / "Measurement.sp"));
}

// The tab names the experiments by their places in the list; an unsolved row in front has none,
// so place 1 is row 2 and its model is written under that row's number. A stale place is skipped.
TEST_F(CalibrationStudy, ExportFindsTheRowsOfTheChosenExperiments) {
  StartCalibration();
  auto& table = study->GetScenarioTable();
  OpenMeasurement();
  table.AddScenario(table.NewScenario());
  table.AddScenario(SolvedRow("s1", 4));
  table.AddScenario(SolvedRow("s2", 5));
  Settle(*study);
  ASSERT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{1, 2}));
  const fs::path out = dir / "models";
  fs::create_directories(out);
  view.folderAnswers.push_back(VaristadFolderAnswer{CZNQString(out.wstring()), CZNQString(L"8"), 8});
  study->ExportCalibrationModels(znq_shared_array<int>{1, 7}, false);
  EXPECT_TRUE(fs::exists(out / "Experiment 3.sp"));
  // This file would appear if the chosen place 1 were taken for a table row.
  EXPECT_FALSE(fs::exists(out / "Experiment 2.sp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

TEST_F(CalibrationStudy, OnlyAChangedCorrectionRecomputesTheExperiments) {
  StartCalibration();
  auto& table = study->GetScenarioTable();
  OpenMeasurement();
  table.AddScenario(SolvedRow("s1", 4));
  Settle(*study);
  ASSERT_NE(study->GetCalibration().ExperimentCurves(0), nullptr);
  const double before = study->GetCalibration().ExperimentCurves(0)->at(1).back();
  // The history changes behind the study's back; the same measurement again recomputes nothing.
  std::ofstream(dir / "s1" / "Goals.DAT" / "Max Temperature (CPU).txt", std::ios::trunc) << History(8);
  study->OnButton(btnOpenCalibrationMeasurement);
  Settle(*study);
  // The file on disk now has a rise of 8, so an unchanged end value proves that the history was
  // not read again.
  EXPECT_EQ(study->GetCalibration().ExperimentCurves(0)->at(1).back(), before);
  // A measurement with another correction window does.
  files->always = Write("later.veycalibration", Measurement(6, 2.5, 300, 1e-4)).wstring();
  // This measurement's samples start at 1e-4 s instead of 1e-5 s, which moves its correction
  // window and makes the earlier experiment curves outdated.
  study->OnButton(btnOpenCalibrationMeasurement);
  Settle(*study);
  EXPECT_NE(study->GetCalibration().ExperimentCurves(0)->at(1).back(), before);
}

TEST_F(CalibrationStudy, ResultsQueuedForAStudyThatIsGoneChangeNothing) {
  StartCalibration();
  OpenMeasurement();
  study->GetScenarioTable().AddScenario(SolvedRow("s1", 4));
  study->GetCalibration().Wait();  // the result is queued for the UI thread, not applied
  EXPECT_TRUE(view.calibration.experiments.empty());
  study->ReleaseUI();
  studies.clear();
  // The list and this pointer share the controller, so both have to let go before the queued
  // result runs, or it would still find a living study.
  study.reset();
  platform::runtime::Executor::Main().run_pending();
  EXPECT_TRUE(view.calibration.experiments.empty());
}

TEST_F(CalibrationStudy, ResultsComputedWhileRowsMovedLandOnTheirScenariosRow) {
  StartCalibration();
  OpenMeasurement();
  auto& table = study->GetScenarioTable();
  table.AddScenario(SolvedRow("s1", 4));
  study->GetCalibration().Wait();  // computed for row 0, not yet applied
  table.InsertScenario(0, table.NewScenario());
  platform::runtime::Executor::Main().run_pending();
  // The result was computed while its scenario stood at row 0. Applying it by that number would
  // give row 0 and "Experiment 1", so the row has to be looked up from the scenario when the
  // result is applied.
  EXPECT_EQ(study->GetCalibration().ExperimentRows(), (std::vector<int>{1}));
  ASSERT_EQ(view.calibration.experiments.size(), 1u);
  EXPECT_EQ(view.calibration.experiments[0].first, CZNQString(L"Experiment 2"));
}

TEST_F(CalibrationStudy, RowsOutsideCalibrationStudiesLeaveThePaneAlone) {
  // The row is solved and has a history, and only the missing switch to calibration mode keeps it
  // from becoming an experiment.
  study->GetScenarioTable().AddScenario(SolvedRow("s1", 4));
  Settle(*study);
  EXPECT_TRUE(view.calibration.experiments.empty());
  EXPECT_TRUE(study->GetCalibration().ExperimentRows().empty());
}

TEST_F(CalibrationStudy, ALoadedStudyFindsItsMeasurementAndRecomputesItsCurves) {
  StartCalibration();
  const auto measured = Write("measured.veycalibration", Measurement(6));
  files->always = measured.wstring();
  study->OnButton(btnOpenCalibrationMeasurement);
  view.calibration.extent = 2.5;
  std::wstring why;
  const auto file = (dir / "calibration.qjps").wstring();
  ASSERT_TRUE(study->SaveSettingsToFile(file, why)) << platform::ToUtf8(why);

  CHeadlessStudyView otherView;
  // The second controller gets a view of its own, so whatever shows up there came from the saved
  // file and not from the first pane.
  auto other = Open(otherView);
  ASSERT_TRUE(other->LoadStudyFile(file, why)) << platform::ToUtf8(why);
  EXPECT_EQ(other->GetStudyMode(), modeCalibration);
  EXPECT_EQ(other->GetCalibration().MeasurementPath(), measured.wstring());
  // Nobody pressed the open button for this controller, so the curves were read again from the
  // measurement path in the study file.
  EXPECT_TRUE(other->GetCalibration().HasMeasuredCurves());
  EXPECT_EQ(otherView.calibration.extent, 2.5);
  EXPECT_EQ(otherView.calibration.measurementTexts.size(), 5u);
  EXPECT_EQ(other->GetCalibration().GetMeasuredGoalName(), CZNQString(L"Max Temperature (CPU)"));
  ASSERT_TRUE(other->GetCalibration().CalibratedParameter());
}

}  // namespace
