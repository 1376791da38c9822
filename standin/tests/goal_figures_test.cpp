// What the solver reports of each goal and of its watched parameters, and what the run's monitor
// keeps of it: the goal figures over the analysis interval, the watched parameters' list with its
// selection, the chart size, and a whole run's feed read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <limits>

#include "options/record/convergence_options.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/core/calculation_control.h"
#include "standin/feed.h"
#include "standin/feed_monitor.h"
#include "standin/solver/goal_progress.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

using standin::GoalFigures;
using standin::GoalJudgement;
namespace gs = standin::goal_status;
// NaN compares unequal even to itself, so tests that expect it must go through std::isnan or a
// predicate; a plain EXPECT_EQ against this constant would always fail.
constexpr double kFigNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the table test, filled by position, so the order of the fields matters. The fields
// down to previous are what TrackGoal is called with; the rest are the figures it must return.
struct FigTrackCase {
  const char* what;
  std::vector<double> history;
  int interval;
  GoalJudgement judgement;
  // Empty means that no earlier step exists to compare the spread with; TrackGoal then receives a
  // null pointer.
  std::optional<GoalFigures> previous;
  int progress, status;
  double criterion, delta, averaged, minimum, maximum;
  int sample;
};

// Each row's history begins at iteration 101, so the sample column is 101 plus the number of
// values that lie before the interval. Four values with an interval of 3 leave one value outside,
// which gives 102.
TEST(GoalFigures, ATableOfHistoriesGivesTheirProgressStatusAndIntervalFigures) {
  using K = GoalJudgement::Kind;
  GoalFigures narrow;  // a step before whose spread was smaller
  // Against this earlier delta of 0.5, a new delta of 1 counts as growth and gives kDiverging,
  // while 0.2 counts as narrowing and gives kConverging.
  narrow.progress = 500;
  narrow.delta = 0.5;
  // Once the interval is full and the criterion is not met, the expected progress is 1000 times
  // criterion over delta: 0.25 / 1 gives 250 and 0.1 / 0.2 gives 500. Meeting the criterion jumps
  // to 10000. The automatic criterion is a thousandth of the mean, 0.3 for a mean of 300, and
  // stays at 1e-12 for a mean of 0 so that it never becomes zero there. One NaN in the interval
  // turns delta, average and both extremes into NaN and the status into kDiverging.
  const FigTrackCase cases[] = {
      {"no values yet", {}, 10, {K::kAutomatic, 0}, {}, 0, gs::kNotStarted, 0, 0, 0, 0, 0, 0},
      {"half the interval sampled", {1, 2, 3, 4, 5}, 10, {K::kRecord, 0.1}, {}, 3000, gs::kRunning, 0.1, 4, 3,
       1, 5, 101},
      {"criterion met over the interval", {9, 4, 4, 4}, 3, {K::kRecord, 0.1}, {}, 10000, gs::kConverged, 0.1, 0,
       4, 4, 4, 102},
      {"a quarter of the way", {1, 2, 1, 2}, 4, {K::kRecord, 0.25}, {}, 250, gs::kConverging, 0.25, 1, 1.5, 1,
       2, 101},
      {"spread grew since the last step", {1, 2, 1, 2}, 4, {K::kRecord, 0.25}, narrow, 250, gs::kDiverging, 0.25,
       1, 1.5, 1, 2, 101},
      {"spread narrowed since the last step", {1, 1.2, 1, 1.2}, 4, {K::kRecord, 0.1}, narrow, 500,
       gs::kConverging, 0.1, 0.2, 1.1, 1, 1.2, 101},
      {"automatic: a thousandth of the mean", {300, 300, 300}, 3, {K::kAutomatic, 0}, {}, 10000, gs::kConverged,
       0.3, 0, 300, 300, 300, 101},
      {"automatic: a mean of 0 still converges", {0, 0}, 2, {K::kAutomatic, 0}, {}, 10000, gs::kConverged,
       1e-12, 0, 0, 0, 0, 101},
      {"another goal is the criterion", {1, 3}, 2, {K::kNotInUse, 0}, {}, 0, gs::kNotInUse, 0, 2, 2, 1, 3, 101},
      {"a value without number", {1, kFigNaN}, 2, {K::kRecord, 1}, {}, 0, gs::kDiverging, 1, kFigNaN, kFigNaN, kFigNaN,
       kFigNaN, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The address is taken of the optional's content inside the case array, so it stays valid for
    // the whole call.
    const GoalFigures f =
        standin::TrackGoal(c.history, 101, c.interval, c.judgement, c.previous ? &*c.previous : nullptr);
    EXPECT_EQ(f.progress, c.progress);
    EXPECT_EQ(f.status, c.status);
    EXPECT_DOUBLE_EQ(f.criterion, c.criterion);
    // Two NaNs count as equal here. A NaN against a number fails, because the comparison with the
    // tolerance is then false. The tolerance is needed since 1.2 - 1 is not exactly 0.2 in binary.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-12; };
    EXPECT_PRED2(same, f.delta, c.delta);
    EXPECT_PRED2(same, f.averaged, c.averaged);
    EXPECT_PRED2(same, f.minimum, c.minimum);
    EXPECT_PRED2(same, f.maximum, c.maximum);
    // With no values there is no iteration at which an interval could begin, so the row's sample
    // of 0 is not compared.
    if (!c.history.empty()) {
      EXPECT_EQ(f.sample, c.sample);
    }
  }
}

TEST(GoalFigures, TheIntervalIsTheLastStepsAndSamplingNeverReachesTheAchievedCode) {
  // The leading 50 lies outside the interval of 3 and must leave no trace: if it were included,
  // the maximum would be 50 and the average 14 instead of 2.
  std::vector<double> h = {50, 1, 2, 3};
  const auto f = standin::TrackGoal(h, 7, 3, {GoalJudgement::Kind::kRecord, 0.5}, nullptr);
  EXPECT_EQ(f.minimum, 1);
  EXPECT_EQ(f.maximum, 3);
  EXPECT_EQ(f.averaged, 2);
  EXPECT_EQ(f.sample, 8) << "the interval began at the second step, iteration 8";
  // The loop stops at nine values, one short of the interval. All values are equal, so the spread
  // of 0 already meets the criterion, and still the progress must stay within the sampling range.
  for (int n = 1; n < 10; ++n) {
    const auto s = standin::TrackGoal(std::vector<double>(n, 1.0), 1, 10, {GoalJudgement::Kind::kRecord, 1}, nullptr);
    EXPECT_GE(s.progress, standin::kProgressSamplingFirst) << n;
    EXPECT_LT(s.progress, standin::kProgressSamplingLast) << n;
  }
}

// Step by step, the window's figures equal those of its last values taken whole, also after a
// value without number has left the window again.
TEST(GoalFigures, TheWindowTakenStepByStepAgreesWithItsValuesTakenWhole) {
  // The fixed seed repeats the same values from run to run, so a failing step can be reproduced
  // from the interval and step in its message.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> spread(-5.0, 5.0);
  // An interval of 1 gives a window whose spread is 0, and 64 is the longest; with 300 steps
  // values leave the window in each case.
  for (int interval : {1, 2, 7, 64}) {
    // The first argument is the iteration of the first value, which is why the expected sample
    // below counts from 3.
    standin::GoalWindow window(3, interval);
    std::vector<double> history;
    for (int step = 0; step < 300; ++step) {
      // The values lie within 60 of 1e6, a small spread on a large mean. On each thirteenth step
      // the factor is 0 and the value is exactly 1e6, apart from the NaN of step 50, so equal
      // values occur as well.
      const double v = step == 50 ? kFigNaN : 1e6 + spread(random) * (step % 13);
      window.Take(v);
      history.push_back(v);
      // Until the window has filled, the tail is the whole history.
      const std::size_t n = std::min<std::size_t>(history.size(), interval);
      const auto tail = std::vector<double>(history.end() - static_cast<std::ptrdiff_t>(n), history.end());
      const auto f = window.Figures({GoalJudgement::Kind::kRecord, 2.0}, nullptr);
      const bool finite = std::all_of(tail.begin(), tail.end(), [](double x) { return std::isfinite(x); });
      // Delta must be NaN exactly as long as the bad value is inside the window: for an interval
      // of 7 that is steps 50 to 56, for 64 steps 50 to 113. A NaN that lingered in a running
      // figure would show from the next step on.
      ASSERT_EQ(std::isnan(f.delta), !finite) << interval << " " << step;
      // The beginning of the interval is known even when the figures are not, so this is checked
      // before the skip. Ten values with an interval of 7 give 3 + 3 = 6.
      EXPECT_EQ(f.sample, 3 + static_cast<int>(history.size() - n));
      // minmax_element needs a proper ordering, which a NaN breaks, so such steps have no
      // reference values to compare with.
      if (!finite) continue;
      const auto [lo, hi] = std::minmax_element(tail.begin(), tail.end());
      double sum = 0;
      for (double x : tail) sum += x;
      // The extremes are values that were put in, so they must match exactly. The average is
      // computed and may differ by rounding, hence its tolerance.
      ASSERT_EQ(f.minimum, *lo) << interval << " " << step;
      ASSERT_EQ(f.maximum, *hi) << interval << " " << step;
      ASSERT_NEAR(f.averaged, sum / static_cast<double>(n), 1e-6) << interval << " " << step;
      // Before the window is full the goal is still sampling and a small spread proves nothing.
      // From then on, achieved and a spread of at most 2.0, the limit included, must go together
      // in both directions.
      if (history.size() >= static_cast<std::size_t>(interval)) {
        EXPECT_EQ(f.progress == standin::kProgressAchieved, *hi - *lo <= 2.0) << interval << " " << step;
      }
    }
  }
}

// The final status depends on the goal's status and the run's outcome together. A solved run, with
// or without warnings, turns an open goal into kFinished and a stopped one into kStopped, whereas
// a diverged run leaves a converging goal as it was.
TEST(GoalFigures, TheEndKeepsConvergedAndUnusedGoalsAndFinishesOrStopsTheOthers) {
  using platform::core::Outcome;
  struct Case {
    int before;
    Outcome outcome;
    int after;
  } cases[] = {{gs::kConverged, Outcome::kStopped, gs::kConverged},
               {gs::kNotInUse, Outcome::kSolved, gs::kNotInUse},
               {gs::kConverging, Outcome::kSolved, gs::kFinished},
               {gs::kRunning, Outcome::kSolvedWarn, gs::kFinished},
               {gs::kDiverging, Outcome::kStopped, gs::kStopped},
               {gs::kConverging, Outcome::kDiverged, gs::kConverging}};
  for (const auto& c : cases) {
    GoalFigures f;
    f.status = c.before;
    // An arbitrary number that must come through unchanged: ending a run changes the status and
    // does not pretend that more progress was made.
    f.progress = 420;
    const auto end = standin::FinalFigures(f, c.outcome);
    EXPECT_EQ(end.status, c.after) << c.before << " " << platform::core::OutcomeName(c.outcome);
    EXPECT_EQ(end.progress, 420);
  }
}

TEST(GoalFigures, AWatchedParameterWidensOnlyOnValuesOutsideItsExtremes) {
  // Selected is not given here, yet the JSON below expects it to be true, so that is its default.
  standin::WatchedParameter p{"T", 20, 1};
  // A NaN is no change and sets no extremes; ToJson then leaves min out instead of writing a
  // number that was never seen.
  EXPECT_FALSE(p.Take(kFigNaN));
  EXPECT_FALSE(p.ToJson().contains("min"));
  // The first number becomes both extremes and therefore counts as a change. After 5 and 3 the
  // range is 3 to 5, so 4 changes nothing and 9 raises the maximum.
  EXPECT_TRUE(p.Take(5));
  EXPECT_FALSE(p.Take(5));
  EXPECT_TRUE(p.Take(3));
  EXPECT_FALSE(p.Take(4));
  EXPECT_TRUE(p.Take(9));
  // The whole object is compared, so a missing or additional key fails the test too.
  EXPECT_EQ(p.ToJson(), (standin::Json{{"name", "T"}, {"unit", 20}, {"id", 1}, {"selected", true}, {"min", 3.0},
                                       {"max", 9.0}}));
}

// Parses a line that is expected to be good. If it is refused, the failure is recorded with the
// parser's message and an empty event is returned, so the optional is never dereferenced without a
// value.
standin::FeedEvent FigEvent(const std::string& line) {
  std::string error;
  auto e = standin::ParseFeedLine(line, error);
  EXPECT_TRUE(e) << line << ": " << error;
  return e ? *e : standin::FeedEvent{};
}

// The display of a goal's unit kind as the document's "units" name it: the symbol and the map
// from base units that the solver announces in the feed.
TEST(GoalFigures, AGoalsDisplayIsTheDocumentsUnitOfItsKind) {
  // The keys under display and digits are unit kinds written as text, since JSON keys are strings.
  const Json celsius =
      platform::ParseJson<Json>(R"({"system":"SI","display":{"20":"\u00b0C"},"digits":{"20":2}})");
  const Json fahrenheit =
      platform::ParseJson<Json>(R"({"system":"SI","display":{"20":"\u00b0F","51":"nonsense"}})");
  // The units are held by pointer so that several rows share one document; the JSON objects must
  // outlive the table.
  struct Case {
    const char* what;
    const Json* units;
    int kind;
    std::string text;
    double scale, offset;
  };
  // A null JSON value stands for a document that has no units section.
  const Json none = Json();
  // A shown value is the base value times scale plus offset. 293.15 K becomes 293.15 - 273.15 = 20
  // °C, or 293.15 * 1.8 - 459.67 = 68 °F. Kinds or symbols that cannot be used fall back to scale
  // 1 and offset 0, which shows the base number as it is.
  const Case cases[] = {
      {"temperature in degrees Celsius", &celsius, 20, "\u00b0C", 1, -273.15},
      {"temperature in degrees Fahrenheit", &fahrenheit, 20, "\u00b0F", 1.8, -459.67},
      {"thermal resistance in its base unit", &celsius, 51, "K/W", 1, 0},
      {"a symbol the kind does not have keeps the system's", &fahrenheit, 51, "K/W", 1, 0},
      {"an unknown kind shows a base number without text", &celsius, 9999, "", 1, 0},
      {"a document without units uses the converter's defaults", &none, 51, "K/W", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const standin::DisplayUnits units(*c.units);
    const standin::GoalDisplay d = units.Of(c.kind);
    EXPECT_EQ(d.unit_text, c.text);
    EXPECT_NEAR(d.scale, c.scale, 1e-12);
    EXPECT_NEAR(d.offset, c.offset, 1e-9);
  }
  // Scale and offset travel with the goal in the feed, so a reader can convert values without
  // knowing the unit kinds. The offset has to match exactly here, unlike in the table.
  const Json announced = standin::GoalAnnouncement("g", "Goal", 20, standin::DisplayUnits(celsius).Of(20));
  EXPECT_EQ(announced,
            platform::ParseJson<Json>(
                R"({"id":"g","name":"Goal","unit":20,"unitText":"\u00b0C","scale":1.0,"offset":-273.15})"));
}

TEST(FeedMonitorFigures, AGoalsFiguresAreInItsRecordWhenItsChangeIsNoticed) {
  standin::FeedMonitor m;
  // The two raw strings are joined into one feed line by the compiler. The start line must come
  // first, as it names the goals that later lines refer to by id.
  m.Apply(FigEvent(R"({"type":"start","guid":"{0}","goals":[{"id":"a","name":"A","unit":20},)"
                R"({"id":"b","name":"B","unit":0}],"abscissae":["Iteration","PhysTime","CPU","Cells"]})"));
  std::vector<std::string> seen;
  // The handler reads the goal back from the monitor during the notice, so the recorded text shows
  // whether the figures were stored before the handler was called.
  auto c1 = m.OnGoalChanged([&](const std::wstring& id) {
    const auto g = *m.Goal(id);
    seen.push_back(platform::ToUtf8(id) + " " + std::to_string(g.progress) + " " + std::to_string(g.status) + " " +
                   std::to_string(g.sample));
  });
  // Recorded in the same list as the goal notices, which makes the order checkable: the goals of a
  // line first, then a single update.
  auto c2 = m.OnUpdated([&] { seen.push_back("updated"); });
  // Goal b has a value here but no figures. It is still noticed, with progress and status at 0 and
  // sample at -1.
  m.Apply(FigEvent(R"({"type":"step","it":5,"cpu":0,"phys":5,"cells":9,"travels":0.5,"values":{"a":1,"b":2},)"
                R"("goals":{"a":{"progress":3000,"status":1,"criterion":0.1,"delta":0.4,"averaged":1.2,)"
                R"("minimum":1,"maximum":1.4,"sample":5}}})"));
  // Goal a leaves out the fields whose retention is checked below, and b names iteration 99, which
  // no step line has brought.
  m.Apply(FigEvent(R"({"type":"step","it":6,"cpu":0,"phys":6,"cells":9,"travels":0.6,"values":{"a":1,"b":2},)"
                R"("goals":{"a":{"progress":10000,"status":3,"sample":6},"b":{"progress":250,"sample":99}}})"));
  // The last number of each entry is a row, not an iteration: the feed's sample 5 is the first
  // step and becomes row 0, 6 becomes row 1, and 99 has no row and stays -1.
  EXPECT_EQ(seen, (std::vector<std::string>{"a 3000 1 0", "b 0 0 -1", "updated", "a 10000 3 1", "b 250 0 -1",
                                            "updated"}));
  const auto a = *m.Goal(L"a");
  EXPECT_EQ(a.criterion, 0.1) << "a field the step leaves out keeps its value";
  EXPECT_EQ(a.delta, 0.4);
  EXPECT_EQ(a.averaged, 1.2);
  EXPECT_EQ(a.minimum, 1);
  EXPECT_EQ(a.maximum, 1.4);
  EXPECT_EQ(m.Goal(L"b")->sample, -1) << "an iteration without a row names no sample";

  seen.clear();
  m.Apply(FigEvent(R"({"type":"end","outcome":"stopped","finish":5,"goals":{"b":{"status":9}}})"));
  // The end line names b alone, so a is not noticed again. Progress 250 and sample -1 are kept,
  // because the line gives just a status.
  EXPECT_EQ(seen, (std::vector<std::string>{"b 250 9 -1", "updated"}));
  EXPECT_EQ(m.StatusText(), L"stopped");
}

TEST(FeedMonitorFigures, TheChartSizeIsTheRunsExtentInTheClassOfTheAbscissa) {
  standin::FeedMonitor m;
  double size = -1;
  for (int c : {0, 1, 2}) EXPECT_FALSE(m.ChartSize(c, size)) << "no step yet, class " << c;
  // A step without travels is valid, but it leaves class 0 without an answer.
  m.Apply(FigEvent(R"({"type":"step","it":3,"cpu":0.5,"phys":1.5,"cells":9,"values":{}})"));
  EXPECT_FALSE(m.ChartSize(0, size)) << "no travels reported";
  m.Apply(FigEvent(R"({"type":"step","it":4,"cpu":0.7,"phys":2.0,"cells":9,"travels":0.25,"values":{}})"));
  // Class 1 answers with the iteration, 2 with the physical time and 0 with the travels, each as
  // of the latest step: 4, 2.0 and 0.25.
  const struct {
    int chart_class;
    double size;
  } cases[] = {{1, 4.0}, {2, 2.0}, {0, 0.25}};
  for (const auto& c : cases) {
    ASSERT_TRUE(m.ChartSize(c.chart_class, size)) << c.chart_class;
    EXPECT_EQ(size, c.size) << c.chart_class;
  }
  // A class outside the three known ones is refused, even though steps have arrived.
  EXPECT_FALSE(m.ChartSize(3, size));
}

TEST(FeedMonitorFigures, WatchedParametersFormAListWhoseSelectionTheUserKeeps) {
  standin::FeedMonitor m;
  // There is no list until the feed has named parameters, so callers must expect null.
  EXPECT_EQ(m.MinMaxList(), nullptr);
  int notices = 0;
  auto c = m.OnMinMaxChanged([&] { ++notices; });
  // The third entry has neither unit, id nor selection, to show what the list assumes when a field
  // is left out.
  m.Apply(FigEvent(R"({"type":"minmax","parameters":[{"name":"T","unit":20,"id":1,"selected":true},)"
                R"({"name":"Cells","unit":72,"id":100,"selected":false},{"name":"plain"}]})"));
  EXPECT_EQ(notices, 1) << "the whole list in one notice";
  // Fetched once and used to the end of the test: the same list object must show what later feed
  // lines bring.
  auto list = m.MinMaxList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Name(1), L"Cells");
  EXPECT_EQ(list->UnitKind(1), 72);
  EXPECT_TRUE(list->IsSelected(0));
  EXPECT_FALSE(list->IsSelected(1));
  EXPECT_TRUE(list->IsSelected(2)) << "selected unless the feed says otherwise";
  int id = 0;
  EXPECT_TRUE(list->Identifier(1, id));
  EXPECT_EQ(id, 100);
  // An entry without an id answers false, so a caller has to look at the result before using the
  // number.
  EXPECT_FALSE(list->Identifier(2, id));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(list->HasValues(i));

  // Both selections are turned round, and the next feed line repeats the feed's original choices.
  // Had the monitor taken those over, the two checks below would fail.
  list->SetSelected(1, true);
  list->SetSelected(0, false);
  m.Apply(FigEvent(R"({"type":"minmax","parameters":[{"name":"T","min":290,"max":310,"selected":true},)"
                R"({"name":"Cells","min":9,"max":9,"selected":false}]})"));
  // The short form of the line describes one parameter directly, without a parameters array.
  m.Apply(FigEvent(R"({"type":"minmax","name":"plain","min":-1,"max":1})"));
  // One notice for the first list and one for each of the two later lines; the two SetSelected
  // calls raised none.
  EXPECT_EQ(notices, 3);
  EXPECT_FALSE(list->IsSelected(0)) << "the user's choice outlives the feed's";
  EXPECT_TRUE(list->IsSelected(1));
  double lo = 0, hi = 0;
  ASSERT_TRUE(list->HasValues(0));
  list->Extremes(0, lo, hi);
  EXPECT_EQ(lo, 290);
  EXPECT_EQ(hi, 310);
  // Later lines are matched to entries by name, so there are still three entries in the order in
  // which they were first named.
  const auto entries = m.MinMax();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].name, L"plain");
  EXPECT_EQ(entries[2].min, -1);
  EXPECT_EQ(entries[2].max, 1);
  // Out-of-range indexes answer nothing rather than reading past the list.
  EXPECT_EQ(list->Name(3), L"");
  EXPECT_FALSE(list->HasValues(-1));
  EXPECT_FALSE(list->IsSelected(7));
}

TEST(FeedMonitorFigures, LinesWithMisshapenFiguresOrParametersAreRefused) {
  // Each line is well formed except for one member: an array or text where goals must be an
  // object, a number where a goal's figures belong, text for travels, an object for the parameters
  // list, and a number inside that list.
  const char* bad[] = {
      R"({"type":"step","it":1,"cpu":0,"phys":1,"cells":1,"values":{},"goals":[1]})",
      R"({"type":"step","it":1,"cpu":0,"phys":1,"cells":1,"values":{},"goals":{"a":3}})",
      R"({"type":"step","it":1,"cpu":0,"phys":1,"cells":1,"values":{},"travels":"far"})",
      R"({"type":"end","outcome":"solved","finish":0,"goals":"all"})",
      R"({"type":"minmax","parameters":{"name":"T"}})",
      R"({"type":"minmax","parameters":[1]})",
  };
  for (const char* line : bad) {
    // Declared inside the loop, so a message left by an earlier line cannot satisfy the check of a
    // later one.
    std::string error;
    EXPECT_FALSE(standin::ParseFeedLine(line, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

// A whole run: every step carries every goal's figures; the watched parameters are named
// before the first step; the goal the record names as a criterion is judged by it, the others
// are not in use; the end gives the final statuses.
TEST(FeedMonitorFigures, ARunsFeedCarriesTheFiguresTheMonitorShows) {
  Env env({}, [](Json& d) { d["goals"][1]["history"]["tau"] = 1000.0; });  // one goal that stays far off
  auto project = env.doc->HostProject();
  stabivo::SConvergenceOptions record;
  record.ResetNumerics(false, 3, false, false);
  record.numerics.p002 = 0, record.numerics.p003 = 0;
  record.numerics.p016 = 10, record.numerics.p017 = 1;
  // The third goal is left out on purpose, so it must be reported as not in use. The ids carry
  // braces here, while the feed's keys further down do not.
  const std::pair<const char*, double> criteria[] = {{"{A1B2C3D4-0001-4000-8000-000000000001}", 0.5},
                                                     {"{A1B2C3D4-0002-4000-8000-000000000002}", 1e-4}};
  // Rows, names and ids are parallel lists: entry i of each describes the same goal, so all three
  // must grow together.
  for (const auto& [id, spread] : criteria) {
    stabivo::SGoalNamesInfo row;
    row.checked = true;
    row.valueA = spread;
    record.goals.rows.push_back(row);
    // Both goals get the same placeholder name, so a correct judgement below shows that they are
    // matched by id.
    record.goals.names.push_back(CZNQString(L"goal"));
    record.goals.ids.push_back(CZNQString(platform::FromUtf8(id)));
  }
  // The options must be stored before the run is started, because the run judges its goals by the
  // stored record.
  ASSERT_TRUE(project->GetCalculationControl()->SaveOptions(stabivo::OptionsToBytes(record)));
  auto calc = env.RunToEnd(project);
  ASSERT_NE(calc, nullptr);
  std::string text;
  ASSERT_TRUE(standin::ReadWholeFile(project->folder() / "brp_files" / "events.ndjson", text));
  std::vector<Json> events;
  std::size_t at = 0;
  // Splits the file into lines. If the last line has no newline, find returns npos, substr takes
  // the rest and the loop ends.
  while (at < text.size()) {
    const auto nl = text.find('\n', at);
    events.push_back(platform::ParseJson<Json>(text.substr(at, nl - at)));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  const std::string max_t = "A1B2C3D4-0001-4000-8000-000000000001", resistance = "A1B2C3D4-0002-4000-8000-000000000002",
                    junction = "A1B2C3D4-0003-4000-8000-000000000003";
  // -1 means not met yet, so each index keeps the first occurrence.
  int steps = 0, first_step = -1, first_minmax = -1;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Json& e = events[i];
    // Later minmax lines carry new extremes; the first is the one that names the list.
    if (e["type"] == "minmax" && first_minmax < 0) first_minmax = static_cast<int>(i);
    if (e["type"] != "step") continue;
    if (first_step < 0) first_step = static_cast<int>(i);
    ++steps;
    ASSERT_TRUE(e.contains("goals")) << platform::DumpJson(e);
    for (const auto& id : {max_t, resistance, junction})
      ASSERT_TRUE(e["goals"].contains(id)) << platform::DumpJson(e);
    ASSERT_TRUE(e.contains("travels"));
    EXPECT_EQ(e["goals"][junction]["status"], gs::kNotInUse);
    // During the first nine steps the goal is still sampling, so its interval keeps beginning at
    // iteration 1.
    if (steps < 10) {
      EXPECT_EQ(e["goals"][max_t]["status"], gs::kRunning) << steps;
      EXPECT_EQ(e["goals"][max_t]["sample"], 1);
    }
  }
  EXPECT_EQ(steps, 40);
  ASSERT_GE(first_minmax, 0);
  EXPECT_LT(first_minmax, first_step) << "the list is named before the first values";
  const Json& named = events[first_minmax]["parameters"];
  // One entry for each of the document's three goals, and Cells as the last, which is not selected
  // at first.
  ASSERT_EQ(named.size(), 4u);
  EXPECT_EQ(named[0]["name"], "Max Temperature (CPU)");
  EXPECT_EQ(named[3]["name"], "Cells");
  EXPECT_EQ(named[3]["selected"], false);
  // No value has been taken at this point, so there are no extremes to write.
  EXPECT_FALSE(named[0].contains("min"));

  const Json& end = events.back();
  ASSERT_EQ(end["type"], "end");
  EXPECT_EQ(end["goals"][max_t]["status"], gs::kConverged);
  EXPECT_EQ(end["goals"][max_t]["progress"], standin::kProgressAchieved);
  EXPECT_EQ(end["goals"][resistance]["status"], gs::kFinished) << "far from its criterion when the run ended";
  // Progress stays below 1000 as long as the spread is larger than the criterion: a spread ten
  // times the criterion gives 100.
  EXPECT_LT(end["goals"][resistance]["progress"].get<int>(), 1000);
  EXPECT_EQ(end["goals"][resistance]["criterion"], 1e-4);
  EXPECT_EQ(end["goals"][junction]["status"], gs::kNotInUse);
}

// So many goals that a step with every goal's figures would be longer than a feed line may be:
// the steps still come, with their values and without the figures.
TEST(FeedMonitorFigures, AStepTooLongForItsFiguresStillCarriesItsValues) {
  Env env({}, [](Json& d) {
    // A copy is needed, because the next line replaces the array that the goal comes from.
    const Json model = d["goals"][0];
    d["goals"] = Json::array();
    for (int g = 0; g < 400; ++g) {
      Json goal = model;
      char uuid[40];
      // The number is padded to twelve digits, so goal 7 ends in 000000000007. The text has 36
      // characters and fits the buffer with its terminator. The ids must differ, or the step's
      // values, keyed by id, would collapse into fewer than 400.
      std::snprintf(uuid, sizeof uuid, "A1B2C3D4-0001-4000-8000-%012d", g);
      goal["uuid"] = uuid;
      goal["name"] = "Goal " + std::to_string(g);
      d["goals"].push_back(goal);
    }
  });
  auto calc = env.RunToEnd();
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->outcome(), platform::core::Outcome::kSolved);
  std::string text;
  ASSERT_TRUE(standin::ReadWholeFile(env.doc->HostProject()->folder() / "brp_files" / "events.ndjson", text));
  int steps = 0, with_figures = 0, parameters = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto nl = text.find('\n', at);
    const std::string line = text.substr(at, nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    // A line of exactly the limit is allowed. The newline is not part of the length measured here.
    EXPECT_LT(line.size(), standin::kMaxFeedLineBytes + 1);
    const Json e = platform::ParseJson<Json>(line);
    if (e["type"] == "step") {
      ++steps;
      EXPECT_EQ(e["values"].size(), 400u);
      with_figures += e.contains("goals") ? 1 : 0;
    }
    // The naming may be spread over several lines, so the entries are added up; a line in the
    // short form counts as one. Updates are counted as well, which is why the total has only a
    // lower bound: 400 goals and at least one more.
    if (e["type"] == "minmax") parameters += e.contains("parameters") ? static_cast<int>(e["parameters"].size()) : 1;
  }
  EXPECT_EQ(steps, 40);
  EXPECT_EQ(with_figures, 0);
  EXPECT_GE(parameters, 401) << "every watched parameter is named";
}

}  // namespace
}  // namespace standin_test
