// The calibration tab: which curve sets its box asks the study for, and the extent that
// follows the curves until the user types one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panels/study/calibration_tab.h"

using ParametricStudy::CalibrationTab;

namespace {

VaristadCalibrationCurve CurveEndingAt(const wchar_t* name, double end) {
  VaristadCalibrationCurve c;
  c.name = CZNQString(name);
  c.times = znq_shared_array<double>{0.1, end / 2, end};
  c.values = znq_shared_array<double>{1, 2, 3};
  return c;
}

// Answers a curve request as the study does: one curve per requested experiment, the
// measurement's first when asked for.
struct CurveAnswers {
  CalibrationTab* tab = nullptr;
  std::vector<std::vector<int>> requests;
  void operator()(const znq_shared_array<int>& experiments, bool measurement) {
    requests.emplace_back(experiments.begin(), experiments.end());
    znq_shared_array<VaristadCalibrationCurve> curves;
    if (measurement) curves.push_back(CurveEndingAt(L"measured", 1));
    for (int e : experiments) curves.push_back(CurveEndingAt((L"experiment " + std::to_wstring(e)).c_str(), 1));
    tab->SetCurves(curves);
  }
};

TEST(CalibrationTab, TickingTheFirstExperimentDrawsIt) {
  CurveAnswers answers;
  CalibrationTab tab([&](const znq_shared_array<int>& e, bool m) { answers(e, m); });
  answers.tab = &tab;
  tab.SetExperiments(znq_shared_array<int>{0, 1}, znq_shared_array<CZNQString>{CZNQString(L"Experiment 1"), CZNQString(L"Experiment 2")}, {});
  ASSERT_EQ(tab.Box().EntryCount(), 3);
  // Box entry 1 is experiment 0.
  tab.ClickEntry(1);
  ASSERT_FALSE(answers.requests.empty());
  EXPECT_EQ(answers.requests.back(), (std::vector<int>{0}));
  ASSERT_EQ(tab.Curves().size(), 1u);
  EXPECT_EQ(tab.Curves()[0].name, CZNQString(L"experiment 0"));
  // With the measurement in front, experiment 0 is the second entry and still counts.
  tab.SetParameterValues(CZNQString(L"1"), CZNQString(L"2"), CZNQString(L"3"));
  ASSERT_TRUE(tab.HasMeasurement());
  EXPECT_EQ(answers.requests.back(), (std::vector<int>{0}));
  EXPECT_EQ(tab.Curves().size(), 2u) << "measurement and experiment 0";
  // Unticking it leaves the measurement alone; removing a ticked experiment redraws.
  tab.ClickEntry(2);
  EXPECT_EQ(answers.requests.back(), (std::vector<int>{}));
  tab.ClickEntry(3);
  const std::size_t before = answers.requests.size();
  tab.RemoveExperiment(1);
  EXPECT_EQ(answers.requests.size(), before + 1);
}

TEST(CalibrationTab, ExtentFollowsTheCurvesUntilTheUserTypesOne) {
  CalibrationTab tab([](const znq_shared_array<int>&, bool) {});
  tab.SetCurves(znq_shared_array<VaristadCalibrationCurve>{CurveEndingAt(L"measured", 12.5)});
  EXPECT_EQ(tab.ExtentText(), L"12.50000");
  tab.SetCurves(znq_shared_array<VaristadCalibrationCurve>{CurveEndingAt(L"e1", 20)});
  EXPECT_EQ(tab.ExtentText(), L"20.00000");
  tab.SetCurves(znq_shared_array<VaristadCalibrationCurve>{CurveEndingAt(L"e0", 10)});
  EXPECT_EQ(tab.ExtentText(), L"20.00000") << "a smaller end does not lower it";
  ASSERT_TRUE(tab.TypeExtent(L"15"));
  tab.SetCurves(znq_shared_array<VaristadCalibrationCurve>{CurveEndingAt(L"e2", 30)});
  EXPECT_EQ(tab.ExtentText(), L"15") << "the typed value stays";
  EXPECT_DOUBLE_EQ(tab.GetValue(CZNQString(L"Extent")), 15);
  // Clearing the cell brings the stored extent back; a decimal comma is accepted.
  ASSERT_TRUE(tab.TypeExtent(L""));
  EXPECT_EQ(tab.ExtentText(), L"30.00000");
  ASSERT_TRUE(tab.TypeExtent(L"0,25"));
  EXPECT_DOUBLE_EQ(tab.GetValue(CZNQString(L"Extent")), 0.25);
}

}  // namespace
