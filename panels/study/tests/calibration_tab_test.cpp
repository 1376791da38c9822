// The calibration tab: which curve sets its box asks the study for, and the extent that
// follows the curves until the user types one; over the real controller, the page's chart and
// box as curve sets come, are ticked, renumbered and removed; the frame's own windows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "panels/host/mv_frame.h"
#include "panels/host/tabrix_app.h"
#include "panels/host/tests/fixed_ui_style.h"
#include "panels/study/calibration_tab.h"
#include "platform/base/json_text.h"
#include "platform/gdi/gdi.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"
#include "study/controller/calibration.h"
#include "study/controller/tests/controller_fixture.h"
#include "study/run/project_files.h"

using ParametricStudy::CalibrationTab;
using ParametricStudy::kCurvePalette;

namespace {

// A transient of five points whose cumulative resistance ends at end: time from 0, the
// impedance, the resistance, the S values and the capacitance.
CalibrationMeasurement TransientEndingAt(double end) {
  CalibrationMeasurement m;
  for (int i = 0; i < 5; ++i) {
    m.t.push_back(i);
    m.Zth.push_back(0.1 * (i + 1));
    m.Rth.push_back(end * i / 4);
    m.S.push_back(1 + i);
    m.Cth.push_back(2 + i);
  }
  return m;
}

znq_shared_array<CZNQString> Names(std::initializer_list<const wchar_t*> names) {
  znq_shared_array<CZNQString> out;
  for (const wchar_t* n : names) out.push_back(CZNQString(n));
  return out;
}

void Measure(CalibrationTab& tab, const CalibrationMeasurement& m) {
  tab.SetMeasurement(m, CZNQString(L"2.5 W"), CZNQString(L"20 \u00b0C"), CZNQString(L"60 s"), CZNQString(L"1"),
                     CZNQString(L"2"));
}

std::vector<double> AxisValues(const znq_controls::ChartAxisPtr& axis) {
  std::vector<double> out;
  if (axis)
    for (const auto& v : axis->Values()) out.push_back(v.value);
  return out;
}

int PaletteIndex(std::uint32_t colour) {
  const auto* at = std::find(std::begin(kCurvePalette), std::end(kCurvePalette), colour);
  return at == std::end(kCurvePalette) ? -1 : static_cast<int>(at - std::begin(kCurvePalette));
}

// The palette itself: twelve colours from 0x4043A8.
TEST(CalibrationTab, ThePaletteHoldsItsTwelveColours) {
  const std::vector<COLORREF> expected = {0x4043A8, 0xA87144, 0x50D092, 0x308FEA, 0xAD953D, 0x51AF90,
                                          0x696969, 0x0000CD, 0x800000, 0x9400D3, 0xFFD700, 0x8F5871};
  EXPECT_EQ(std::vector<COLORREF>(std::begin(kCurvePalette), std::end(kCurvePalette)), expected);
}

// Each measurement or experiment becomes three curves, all under its name and in its colour:
// the impedance over time (time logarithmic), the structure function and the S curve over the
// resistance (their values logarithmic); the lists hold the measurement first, then the
// experiments at their positions.
TEST(CalibrationTab, EachTransientBecomesThreeCurvesInItsOrderNamesAndColour) {
  CalibrationTab tab;
  Measure(tab, TransientEndingAt(12.5));
  tab.AddExperiments(znq_shared_array<int>{0, 1}, Names({L"Experiment 1", L"Experiment 2"}),
                     znq_shared_array<CalibrationMeasurement>{TransientEndingAt(3), TransientEndingAt(4)});
  struct Curve {
    const wchar_t *xLabel, *yLabel;
    int xUnit, yUnit;
    bool xLog, yLog;
  };
  const Curve curves[3] = {{L"t", L"Zth", 22, 51, true, false},
                           {L"Rth", L"Cth", 51, 95, false, true},
                           {L"Rth", L"S", 51, 0, false, true}};
  const wchar_t* names[3] = {L"Measurement", L"Experiment 1", L"Experiment 2"};
  const double ends[3] = {12.5, 3, 4};
  ASSERT_EQ(tab.CurveList(0).size(), 3u);
  const int first = PaletteIndex(tab.CurveList(0)[0]->Colour());
  ASSERT_GE(first, 0) << "the measurement takes a palette colour";
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(tab.CurveList(j).size(), 3u) << "list " << j;
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(testing::Message() << "list " << j << " set " << p);
      const auto& c = tab.CurveList(j)[static_cast<std::size_t>(p)];
      ASSERT_TRUE(c && c->XAxis() && c->YAxis());
      EXPECT_EQ(c->Name(), names[p]);
      EXPECT_EQ(c->Colour(), kCurvePalette[(first + p) % 12]) << "one colour per set, the next set the next";
      EXPECT_EQ(c->XAxis(), c->Axis(0));
      EXPECT_EQ(c->YAxis(), c->Axis(1));
      EXPECT_EQ(c->XAxis()->Caption(), curves[j].xLabel);
      EXPECT_EQ(c->YAxis()->Caption(), curves[j].yLabel);
      EXPECT_EQ(c->XAxis()->UnitKind(), curves[j].xUnit);
      EXPECT_EQ(c->YAxis()->UnitKind(), curves[j].yUnit);
      EXPECT_EQ(c->XAxis()->IsLogarithmic(), curves[j].xLog);
      EXPECT_EQ(c->YAxis()->IsLogarithmic(), curves[j].yLog);
      if (j > 0) {
        EXPECT_DOUBLE_EQ(AxisValues(c->XAxis()).back(), ends[p]);
      }
    }
  }
  // The box lists the sets in the same order, the measurement ticked.
  CCheckComboBox& box = tab.Box();
  ASSERT_EQ(box.EntryCount(), 4);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(box.EntryText(p + 1), names[p]);
  EXPECT_EQ(box.GetCheckedItems(), (std::vector<int>{0}));
}

// A point goes only where its logarithmic values are positive: t = 0 leaves the impedance, a
// capacitance or S value of 0 or less leaves its own curve alone.
TEST(CalibrationTab, PointsALogarithmicAxisCannotShowAreLeftOutOfTheirCurveOnly) {
  CalibrationTab tab;
  CalibrationMeasurement m;
  m.t = {0, 1, 2, 3};
  m.Zth = {0, 0.1, 0.2, 0.3};
  m.Rth = {0, 1, 2, 3};
  m.Cth = {1, 0, 2, 3};
  m.S = {1, 2, -1, 3};
  Measure(tab, m);
  struct Kept {
    std::vector<double> x, y;
  };
  const Kept kept[3] = {{{1, 2, 3}, {0.1, 0.2, 0.3}}, {{0, 2, 3}, {1, 2, 3}}, {{0, 1, 3}, {1, 2, 3}}};
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(tab.CurveList(j).size(), 1u);
    EXPECT_EQ(AxisValues(tab.CurveList(j)[0]->XAxis()), kept[j].x) << "list " << j;
    EXPECT_EQ(AxisValues(tab.CurveList(j)[0]->YAxis()), kept[j].y) << "list " << j;
  }
}

// One counter for the whole module, advanced once per set made, the measurement's included:
// the thirteenth set takes the first colour again, and a later set goes on from there.
TEST(CalibrationTab, ThirteenSetsInARowTakeThePalettesFirstColourAgain) {
  CalibrationTab tab;
  Measure(tab, TransientEndingAt(1));
  znq_shared_array<int> positions;
  znq_shared_array<CZNQString> names;
  znq_shared_array<CalibrationMeasurement> records;
  for (int i = 0; i < 12; ++i) {
    positions.push_back(i);
    names.push_back(CZNQString((L"Experiment " + std::to_wstring(i + 1)).c_str()));
    records.push_back(TransientEndingAt(1));
  }
  tab.AddExperiments(positions, names, records);
  ASSERT_EQ(tab.CurveList(0).size(), 13u);
  const int first = PaletteIndex(tab.CurveList(0)[0]->Colour());
  ASSERT_GE(first, 0);
  for (int set = 0; set < 13; ++set)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(tab.CurveList(j)[static_cast<std::size_t>(set)]->Colour(), kCurvePalette[(first + set) % 12])
          << "set " << set << " list " << j;
  EXPECT_EQ(tab.CurveList(0)[12]->Colour(), tab.CurveList(0)[0]->Colour()) << "the thirteenth set";
  // Another pane of the module shares the counter.
  CalibrationTab other;
  Measure(other, TransientEndingAt(1));
  EXPECT_EQ(other.CurveList(0)[0]->Colour(), kCurvePalette[(first + 13) % 12]);
}

// The box and the chart as sets come, go and are ticked: the measurement at 0 once it is
// there, experiments at their positions after it.
TEST(CalibrationTab, CurveSetsTakeTheirPlacesInTheBoxAndTheChartsSeries) {
  CalibrationTab tab;
  CCheckComboBox& box = tab.Box();
  // Without a measurement an experiment at position 0 is the first entry, unticked: no redraw.
  tab.AddExperiments(znq_shared_array<int>{0}, Names({L"Experiment 1"}),
                     znq_shared_array<CalibrationMeasurement>{TransientEndingAt(2)});
  ASSERT_EQ(box.EntryCount(), 2);
  EXPECT_EQ(box.EntryText(1), L"Experiment 1");
  EXPECT_FALSE(box.IsChecked(0));
  EXPECT_EQ(tab.ChartUpdates(), 0);
  // The measurement goes in front, ticked, and is drawn: one curve in each series.
  Measure(tab, TransientEndingAt(3));
  ASSERT_EQ(box.EntryCount(), 3);
  EXPECT_EQ(box.EntryText(1), L"Measurement");
  EXPECT_TRUE(box.IsChecked(0));
  EXPECT_EQ(tab.ChartUpdates(), 1);
  ASSERT_EQ(tab.Series().size(), 3u);
  const wchar_t* captions[3] = {L"Thermal impedance", L"Structure function", L"S curve"};
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(tab.Series()[j]->Title(), captions[j]);
    ASSERT_EQ(tab.Series()[j]->Curves().size(), 1u);
    EXPECT_EQ(tab.Series()[j]->Curves()[0], tab.CurveList(static_cast<int>(j))[0]);
  }
  // The first two series end at the extent.
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(tab.Series()[j]->HasLimit(), j < 2) << "series " << j;
    if (j < 2) {
      EXPECT_DOUBLE_EQ(tab.Series()[j]->Limit().value, tab.GetExtent());
    }
  }
  // A measurement read again replaces its curves; its entry keeps its place, name and tick.
  const auto old = tab.CurveList(0)[0];
  Measure(tab, TransientEndingAt(4));
  EXPECT_NE(tab.CurveList(0)[0], old);
  EXPECT_EQ(tab.CurveList(0).size(), 2u);
  EXPECT_EQ(box.EntryCount(), 3);
  EXPECT_EQ(box.EntryText(1), L"Measurement");
  EXPECT_TRUE(box.IsChecked(0));
  EXPECT_EQ(tab.ChartUpdates(), 2);
  // An experiment coming again under its name replaces its curves: redrawn only when ticked.
  const auto e = tab.CurveList(1)[1];
  tab.AddExperiments(znq_shared_array<int>{0}, Names({L"Experiment 1"}),
                     znq_shared_array<CalibrationMeasurement>{TransientEndingAt(5)});
  EXPECT_NE(tab.CurveList(1)[1], e);
  EXPECT_EQ(tab.CurveList(1).size(), 2u);
  EXPECT_EQ(tab.ChartUpdates(), 2);
  tab.ClickEntry(2);
  ASSERT_EQ(tab.ChartUpdates(), 3);
  EXPECT_EQ(tab.Series()[0]->Curves().size(), 2u);
  tab.AddExperiments(znq_shared_array<int>{0}, Names({L"Experiment 1"}),
                     znq_shared_array<CalibrationMeasurement>{TransientEndingAt(5)});
  EXPECT_EQ(tab.ChartUpdates(), 4);
  EXPECT_EQ(tab.Series()[1]->Curves()[1], tab.CurveList(1)[1]) << "the new curves are drawn";
  // Another name at that position goes in before it, unticked.
  tab.AddExperiments(znq_shared_array<int>{0}, Names({L"Experiment 0"}),
                     znq_shared_array<CalibrationMeasurement>{TransientEndingAt(1)});
  ASSERT_EQ(box.EntryCount(), 4);
  EXPECT_EQ(box.EntryText(2), L"Experiment 0");
  EXPECT_EQ(box.EntryText(3), L"Experiment 1");
  EXPECT_FALSE(box.IsChecked(1));
  EXPECT_TRUE(box.IsChecked(2));
  for (int j = 0; j < 3; ++j) EXPECT_EQ(tab.CurveList(j)[1]->Name(), L"Experiment 0");
  // Renaming from a position renames curves and entries, ticks kept.
  tab.SetExperimentNames(0, Names({L"Experiment 2", L"Experiment 3"}));
  EXPECT_EQ(box.EntryText(2), L"Experiment 2");
  EXPECT_EQ(box.EntryText(3), L"Experiment 3");
  EXPECT_TRUE(box.IsChecked(2));
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(tab.CurveList(j)[1]->Name(), L"Experiment 2");
    EXPECT_EQ(tab.CurveList(j)[2]->Name(), L"Experiment 3");
  }
  ASSERT_EQ(tab.ChartCurves().size(), 6u);
  EXPECT_EQ(tab.ChartCurves()[1].name, L"Thermal impedance: Experiment 3") << "the drawn name follows";
  // Removing an unticked experiment does not redraw; removing a ticked one does.
  const int updates = tab.ChartUpdates();
  tab.RemoveExperiment(0);
  EXPECT_EQ(tab.ChartUpdates(), updates);
  ASSERT_EQ(box.EntryCount(), 3);
  EXPECT_EQ(tab.CurveList(2).size(), 2u);
  tab.RemoveExperiment(0);
  EXPECT_EQ(tab.ChartUpdates(), updates + 1);
  EXPECT_EQ(tab.CurveList(0).size(), 1u);
  EXPECT_EQ(tab.Series()[0]->Curves().size(), 1u);
  // Nothing ticked: three empty series.
  tab.ClickEntry(1);
  ASSERT_EQ(tab.Series().size(), 3u);
  for (const auto& series : tab.Series()) EXPECT_TRUE(series->Curves().empty());
  EXPECT_TRUE(tab.ChartCurves().empty());
}

TEST(CalibrationTab, ExtentFollowsTheCurvesUntilTheUserTypesOne) {
  CalibrationTab tab;
  Measure(tab, TransientEndingAt(12.5));
  EXPECT_EQ(tab.ExtentText(), L"12.50000");
  auto experiment = [&](int position, double end) {
    tab.AddExperiments(znq_shared_array<int>{position},
                       Names({(L"Experiment " + std::to_wstring(position + 1)).c_str()}),
                       znq_shared_array<CalibrationMeasurement>{TransientEndingAt(end)});
  };
  experiment(0, 20);
  EXPECT_EQ(tab.ExtentText(), L"20.00000");
  experiment(1, 10);
  EXPECT_EQ(tab.ExtentText(), L"20.00000") << "a smaller end does not lower it";
  ASSERT_TRUE(tab.TypeExtent(L"15"));
  experiment(2, 30);
  EXPECT_EQ(tab.ExtentText(), L"15") << "the typed value stays";
  EXPECT_DOUBLE_EQ(tab.GetExtent(), 15);
  // Clearing the cell brings the stored extent back; a decimal comma is accepted.
  ASSERT_TRUE(tab.TypeExtent(L""));
  EXPECT_EQ(tab.ExtentText(), L"30.00000");
  ASSERT_TRUE(tab.TypeExtent(L"0,25"));
  EXPECT_DOUBLE_EQ(tab.GetExtent(), 0.25);
}

}  // namespace

// ---- The calibration page over the real controller ------------------------------------------

namespace {

// Log-spaced samples of a two-stage heating with rise a from 300 K, in the goal-history form the
// solver writes.
std::string CalibrationPageHistory(double a) {
  std::string text = "Iteration\tPhysTime\tValue\r\n" + std::string("0\t0\t300\r\n");
  for (int k = 0; k <= 100; ++k) {
    const double t = 1e-5 * std::pow(10.0, k / 20.0);
    const double v = 300 + a * (0.3 * -std::expm1(-t / 1e-3) + 0.7 * -std::expm1(-t / 0.5));
    text += std::to_string(k + 1) + "\t" + std::to_string(t) + "\t" + std::to_string(v) + "\r\n";
  }
  return text;
}

std::vector<std::wstring> CalibrationSeriesNames(const std::vector<znq_controls::ChartSeries>& series) {
  std::vector<std::wstring> names;
  for (const auto& s : series) names.push_back(s.name);
  return names;
}

// The pairs a curve keeps: x > 0 where x is logarithmic, y > 0 where y is.
std::pair<std::vector<double>, std::vector<double>> Kept(const znq_shared_array<double>& x,
                                                         const znq_shared_array<double>& y, bool xLog, bool yLog) {
  std::pair<std::vector<double>, std::vector<double>> out;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
    if ((!xLog || x[i] > 0) && (!yLog || y[i] > 0)) {
      out.first.push_back(x[i]);
      out.second.push_back(y[i]);
    }
  return out;
}

}  // namespace

/// The panel over a calibration study of the heatsink with a contact resistance to calibrate,
/// the measurement opened.
class CalibrationPage : public StudyPanelTest {
 public:
  void OpenCalibration() {
    namespace fs = std::filesystem;
    fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
    {
      std::ifstream in(dir / "doc/standin.json");
      standin::Json json = platform::ParseJson<standin::Json>(in);
      in.close();
      json["features"].push_back(
          {{"type", 504},
           {"group", "Interfaces"},
           {"items",
            {{{"uuid", "6D5C4B3A-2918-4706-9584-736251403F2E"},
              {"name", "Base contact"},
              {"parameters",
               {{{"name", "Resistance"}, {"type", 504}, {"id", "R"}, {"kind", 0}, {"value", 0.4},
                 {"valueType", 2}, {"visible", 3}}}}}}}});
      std::ofstream(dir / "doc/standin.json", std::ios::trunc) << platform::DumpJson(json, 2);
    }
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kInline;
    ASSERT_NO_FATAL_FAILURE(OpenPanel(dir / "doc", L"Calibration", options));
    study->ReleaseUI();
    frame = std::make_unique<ParametricStudy::Frame>(container->kept);
    ASSERT_TRUE(frame->Create(host, 1000, 700));
    ASSERT_EQ(study->OnUnitsChanged(), 0);
    study->GetStudyDefinition().AddGoal(CGoal::Create(CNumber(znq_units::kind_temperature, controller_test::Units()),
                                                      L"{G-T}", L"Max Temperature (CPU)"));
    study->SetStudyMode(modeCalibration);
    std::ofstream(dir / "measured.veycalibration") << "Power\t2.5\r\n" << CalibrationPageHistory(6);
    ui::test::Modal().ExpectOpenFile().Answer(platform::WidePath(dir / "measured.veycalibration"));
    study->OnButton(btnOpenCalibrationMeasurement);
    ASSERT_TRUE(study->GetCalibration().HasMeasuredCurves());
  }
  /// Solved rows whose histories rise by the given amounts; their curves are computed and shown.
  void AddSolvedRows(std::initializer_list<double> rises) {
    auto& table = study->GetScenarioTable();
    for (double a : rises) {
      const auto folder = dir / ("row" + std::to_string(table.GetScenarioCount()));
      std::filesystem::create_directories(folder / "Goals.DAT");
      std::ofstream(folder / "Goals.DAT" / "Max Temperature (CPU).txt") << CalibrationPageHistory(a);
      auto s = table.NewScenario();
      s->projectFiles = boost::make_shared<CProjectFiles>();
      s->projectFiles->folder = folder.wstring();
      s->SetStatus(kSolved);
      table.AddScenario(s);
    }
    Settle();
  }
  void Settle() {
    study->GetCalibration().Wait();
    platform::runtime::Executor::Main().run_pending();
  }
  ParametricStudy::CalibrationTab& Tab() { return frame->Calibration(); }
  std::vector<std::wstring> Drawn() { return CalibrationSeriesNames(Tab().Chart()->GetCharts()); }
  static std::vector<std::wstring> ThreeSeries(std::initializer_list<const wchar_t*> sets) {
    std::vector<std::wstring> names;
    for (const wchar_t* caption : {L"Thermal impedance: ", L"Structure function: ", L"S curve: "})
      for (const wchar_t* set : sets) names.push_back(std::wstring(caption) + set);
    return names;
  }
};

TEST_F(CalibrationPage, TickedCurveSetsReachTheChartsThreeSeries) {
  ASSERT_NO_FATAL_FAILURE(OpenCalibration());
  ASSERT_NO_FATAL_FAILURE(AddSolvedRows({4, 5}));
  CCheckComboBox& box = Tab().Box();
  ASSERT_EQ(box.EntryCount(), 4);
  EXPECT_EQ(box.EntryText(1), L"Measurement");
  EXPECT_EQ(box.EntryText(3), L"Experiment 2");
  // The chart fills the splitter's left pane; the measurement is drawn once it is read.
  znq_controls::IZNQChartCtrl* chart = Tab().Chart();
  ASSERT_NE(chart, nullptr);
  boost::any window;
  chart->GetWindow(window);
  EXPECT_EQ(GetParent(boost::any_cast<HWND>(window)), frame->CalibrationSide().PageSplitter().GetLeftPane()->m_hWnd);
  EXPECT_EQ(Drawn(), ThreeSeries({L"Measurement"}));

  // Ticking experiment 2 adds its three curves, each to its series, with the study's points.
  Tab().ClickEntry(3);
  ASSERT_EQ(Drawn(), ThreeSeries({L"Measurement", L"Experiment 2"}));
  const TransientCurves* second = study->GetCalibration().ExperimentCurves(1);
  ASSERT_NE(second, nullptr);
  const auto drawn = chart->GetCharts();
  // Series 0: the impedance over time; 1: the structure function, 2: the S curve, both over the
  // resistance; each without the points its logarithmic axis cannot show.
  EXPECT_EQ(drawn[1].x, Kept((*second)[0], (*second)[1], true, false).first);
  EXPECT_EQ(drawn[1].y, Kept((*second)[0], (*second)[1], true, false).second);
  EXPECT_EQ(drawn[3].x, Kept((*second)[2], (*second)[4], false, true).first);
  EXPECT_EQ(drawn[3].y, Kept((*second)[2], (*second)[4], false, true).second);
  EXPECT_EQ(drawn[5].y, Kept((*second)[2], (*second)[3], false, true).second);
  EXPECT_FALSE(drawn[1].x.empty());
  EXPECT_NE(drawn[0].colour, drawn[1].colour);

  // Unticking the measurement leaves the experiment; ticking experiment 1 (position 0) draws it.
  Tab().ClickEntry(1);
  EXPECT_EQ(Drawn(), ThreeSeries({L"Experiment 2"}));
  Tab().ClickEntry(2);
  EXPECT_EQ(Drawn(), ThreeSeries({L"Experiment 1", L"Experiment 2"}));
  // Nothing ticked: the chart is given empty series.
  Tab().ClickEntry(0);
  Tab().ClickEntry(0);
  EXPECT_TRUE(Drawn().empty());
}

// The extent is a cumulative resistance: the impedance ends where it reaches it, the
// structure function where its resistance does; the S curve is drawn whole.
TEST_F(CalibrationPage, TheExtentEndsTheFirstTwoSeries) {
  ASSERT_NO_FATAL_FAILURE(OpenCalibration());
  const TransientCurves& measured = study->GetCalibration().MeasuredCurves();
  ASSERT_EQ(measured.size(), 5u);
  const auto zth = Kept(measured[0], measured[1], true, false);
  const auto cth = Kept(measured[2], measured[4], false, true);
  const auto s = Kept(measured[2], measured[3], false, true);
  auto drawn = Tab().Chart()->GetCharts();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].x.size(), cth.first.size()) << "the extent follows the curves' end";
  // A typed extent inside the resistances ends series 0 and 1 there.
  const double cut = measured[2][measured[2].size() / 2];
  ASSERT_TRUE(Tab().TypeExtent(std::to_wstring(cut)));
  drawn = Tab().Chart()->GetCharts();
  ASSERT_FALSE(drawn[0].y.empty());
  EXPECT_LT(drawn[0].y.size(), zth.second.size());
  EXPECT_LE(*std::max_element(drawn[0].y.begin(), drawn[0].y.end()), cut + 1e-5);
  ASSERT_FALSE(drawn[1].x.empty());
  EXPECT_LT(drawn[1].x.size(), cth.first.size());
  EXPECT_LE(drawn[1].x.back(), cut + 1e-5);
  EXPECT_EQ(drawn[2].x, s.first);
}

TEST_F(CalibrationPage, RemovingAndRenumberingRowsUpdateTheBoxAndTheChart) {
  ASSERT_NO_FATAL_FAILURE(OpenCalibration());
  ASSERT_NO_FATAL_FAILURE(AddSolvedRows({4, 5, 7}));
  auto& table = study->GetScenarioTable();
  Tab().ClickEntry(1);  // the measurement off
  Tab().ClickEntry(3);  // experiment 2 on
  ASSERT_EQ(Drawn(), ThreeSeries({L"Experiment 2"}));
  // A row inserted in front renumbers every experiment: the box and the drawn names follow.
  table.InsertScenario(0, table.NewScenario());
  Settle();
  CCheckComboBox& box = Tab().Box();
  ASSERT_EQ(box.EntryCount(), 5);
  EXPECT_EQ(box.EntryText(2), L"Experiment 2");
  EXPECT_EQ(box.EntryText(3), L"Experiment 3");
  EXPECT_TRUE(box.IsChecked(2)) << "the tick stays with its experiment";
  EXPECT_EQ(Drawn(), ThreeSeries({L"Experiment 3"}));
  // Removing an unticked experiment leaves the drawing alone.
  table.RemoveScenario(3, false);
  ASSERT_EQ(box.EntryCount(), 4);
  EXPECT_EQ(box.EntryText(3), L"Experiment 3");
  EXPECT_EQ(Drawn(), ThreeSeries({L"Experiment 3"}));
  // Removing the drawn one takes its entry and its curves.
  table.RemoveScenario(2, false);
  ASSERT_EQ(box.EntryCount(), 3);
  EXPECT_EQ(box.EntryText(2), L"Experiment 2");
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(CalibrationPage, TheBoxTakesPicksThroughItsWindowAndMovesToTheToolbar) {
  ASSERT_NO_FATAL_FAILURE(OpenCalibration());
  ASSERT_NO_FATAL_FAILURE(AddSolvedRows({4}));
  HWND box = Tab().BoxWindow();
  ASSERT_NE(box, nullptr);
  HWND page = GetParent(box);
  EXPECT_EQ(GetDlgCtrlID(box), 6504);
  // It sits on the toolbar's row, above the chart's pane.
  RECT r{}, pane{};
  GetWindowRect(box, &r);
  GetWindowRect(frame->CalibrationSide().PageSplitter().m_hWnd, &pane);
  EXPECT_LE(r.top, pane.top);
  // A pick in its list ticks experiment 1; the chart follows when the list closes.
  ASSERT_EQ(Tab().Box().GetCount(), 3);
  Tab().Box().SetCurSel(2);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6504, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
  EXPECT_TRUE(Tab().Box().IsChecked(1));
  EXPECT_EQ(Drawn(), ThreeSeries({L"Measurement"})) << "not before the list closes";
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6504, CBN_CLOSEUP), reinterpret_cast<LPARAM>(box));
  EXPECT_EQ(Drawn(), ThreeSeries({L"Measurement", L"Experiment 1"}));
  // The list closed again without a pick (F4, say) flips nothing.
  EXPECT_EQ(Tab().Box().GetCurSel(), -1);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6504, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6504, CBN_CLOSEUP), reinterpret_cast<LPARAM>(box));
  EXPECT_TRUE(Tab().Box().IsChecked(1));
  EXPECT_EQ(Drawn(), ThreeSeries({L"Measurement", L"Experiment 1"}));
  // A toolbar takes the box over its own place.
  HWND toolbar = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 3, 3, 600, 22, page, nullptr, nullptr,
                                 nullptr);
  ASSERT_TRUE(Tab().MoveBoxTo(toolbar, RECT{40, 0, 79, 22}));
  EXPECT_EQ(GetParent(box), toolbar);
  EXPECT_FALSE(Tab().MoveBoxTo(nullptr, RECT{}));
}

// The box is a button on the calibration toolbar: flat, with the chart's picture beside its
// arrow (no empty field), and the toolbar's tip tells what it chooses; so whatever the size
// of the row's pictures, the box keeping its field's height: the process's own style, larger
// pictures, or no style at all.
TEST_F(CalibrationPage, TheBoxIsAFlatButtonWithThePictureAndATip) {
  ASSERT_NO_FATAL_FAILURE(OpenCalibration());
  const auto large = boost::make_shared<tabrix_test::FixedUIStyle>(24, 0xFFFFFF);
  struct Case {
    const char* name;
    bool install;  // a style of the case's own, on a new frame
    ProductUIStyleProvider style;
  };
  const Case cases[] = {{"the process's style", false, {}},
                        {"24-pixel pictures", true, [&] { return large; }},
                        {"no style", true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The style of the process comes back after each case.
    struct Restore {
      bool set;
      ProductUIStyleProvider previous;
      ~Restore() {
        if (set) SetProductUIStyleProvider(std::move(previous));
      }
    } restore{c.install, c.install ? SetProductUIStyleProvider(c.style) : ProductUIStyleProvider()};
    if (c.install) {
      // The frame builds its toolbars at the style.
      frame.reset();
      frame = std::make_unique<ParametricStudy::Frame>(container->kept);
      ASSERT_TRUE(frame->Create(host, 1000, 700));
    }
    // The mouse away from the box: the face is not hot.
    ui::test::Input::Move(ui::test::Input::At(host, 900, 650));
    frame->ClickTab(tabCalibration);
    ui::test::Pump();
    HWND box = Tab().BoxWindow();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(Tab().Box().Icon(), nullptr);
    const QImage face = gdi::RenderWindow(box);
    ASSERT_FALSE(face.isNull());
    int coloured = 0;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x) {
        const QRgb p = face.pixel(x, y);
        if (std::abs(qRed(p) - qGreen(p)) > 40 || std::abs(qGreen(p) - qBlue(p)) > 40) ++coloured;
      }
    EXPECT_GT(coloured, 10) << "the picture shows";
    EXPECT_EQ(face.pixel(2, face.height() / 2) & 0xFFFFFF, 0xF0F0F0u) << "a flat face, no white field";
    ParametricStudy::Toolbar* bar = frame->TabToolbar(tabCalibration);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetParent(box), bar->m_hWnd);
    ui::test::Input::Hover(ui::test::Input::At(box, 4, 4), 800);
    EXPECT_EQ(bar->LastTipTitle(), L"Measurement");
  }
}

TEST_F(CalibrationPage, TheChartsMenuExportsTheDrawnModels) {
  ASSERT_NO_FATAL_FAILURE(OpenCalibration());
  const auto items = Tab().Chart()->MenuItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, L"Export models...");
  EXPECT_EQ(items[0].bitmapName, L"IDB_A_OPEN_FOLDER");
}

// The export is asked for the ticked experiments by their places in the experiment list, and
// for the measurement when it is ticked; nothing ticked asks for nothing.
TEST(CalibrationTab, ExportTakesTheTickedSets) {
  HWND host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                              nullptr, nullptr);
  HWND pane = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 30, 600, 370, host, nullptr, nullptr,
                              nullptr);
  std::vector<std::pair<std::vector<int>, bool>> exports;
  {
    CalibrationTab tab([&](const znq_shared_array<int>& experiments, bool m) {
      exports.push_back({{experiments.begin(), experiments.end()}, m});
    });
    ASSERT_TRUE(tab.CreateContent(host, pane));
    ASSERT_NE(tab.Chart(), nullptr);
    tab.Chart()->MenuItems().at(0).click();
    EXPECT_TRUE(exports.empty()) << "nothing drawn, nothing exported";
    Measure(tab, TransientEndingAt(2));
    tab.AddExperiments(znq_shared_array<int>{0, 1}, Names({L"Experiment 1", L"Experiment 5"}),
                       znq_shared_array<CalibrationMeasurement>{TransientEndingAt(2), TransientEndingAt(2)});
    tab.ClickEntry(3);  // the second experiment
    tab.Chart()->MenuItems().at(0).click();
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].first, (std::vector<int>{1}));
    EXPECT_TRUE(exports[0].second);
    tab.ClickEntry(3);
    tab.Chart()->MenuItems().at(0).click();
    ASSERT_EQ(exports.size(), 2u);
    EXPECT_EQ(exports[1].first, (std::vector<int>{})) << "the measurement alone sends no experiment";
    EXPECT_TRUE(exports[1].second);
    tab.ClickEntry(1);
    tab.Chart()->MenuItems().at(0).click();
    EXPECT_EQ(exports.size(), 2u);
  }
  DestroyWindow(host);
}

// The frame's own windows and keyboard navigation into its pages and flyouts.
TEST_F(CalibrationPage, TheFrameClaimsItsToolbarsAndTheInputFlyoutAndTabbingEntersThePages) {
  ASSERT_NO_FATAL_FAILURE(OpenCalibration());
  HWND input = frame->FlyoutSide(tabInput).FlyoutDialog().m_hWnd;
  HWND output = frame->FlyoutSide(tabOutput).FlyoutDialog().m_hWnd;
  ASSERT_TRUE(input && output);
  HWND inside = GetWindow(input, GW_CHILD);
  ASSERT_NE(inside, nullptr);
  EXPECT_TRUE(frame->IsOwnWindow(input));
  EXPECT_TRUE(frame->IsOwnWindow(inside));
  EXPECT_FALSE(frame->IsOwnWindow(output)) << "only the input page's flyout is asked";
  EXPECT_FALSE(frame->IsOwnWindow(nullptr));
  EXPECT_FALSE(frame->IsOwnWindow(Tab().BoxWindow()));
  HWND toolbar = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 10, 10, frame->Window(), nullptr, nullptr, nullptr);
  EXPECT_FALSE(frame->IsOwnWindow(toolbar));
  frame->SetPageToolbarWindow(tabCalibration, toolbar);
  EXPECT_TRUE(frame->IsOwnWindow(toolbar));

  // Every window between the frame and the flyouts is a control parent.
  for (HWND w = GetParent(input); w && w != frame->Window(); w = GetParent(w))
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  // Tab from the frame reaches the experiment box on the calibration page.
  ASSERT_EQ(frame->SelectTab(tabCalibration), 0);
  std::vector<HWND> visited;
  for (HWND at = GetNextDlgTabItem(frame->Window(), nullptr, FALSE); at && visited.size() < 50;
       at = GetNextDlgTabItem(frame->Window(), at, FALSE)) {
    if (std::find(visited.begin(), visited.end(), at) != visited.end()) break;
    visited.push_back(at);
  }
  EXPECT_NE(std::find(visited.begin(), visited.end(), Tab().BoxWindow()), visited.end());
}
