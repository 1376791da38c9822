// The run's monitor filled from the solver's feed: the fixed order of its notices against what
// a reader sees at each of them, and a whole run delivered through the core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/base/text.h"
#include "standin/feed_monitor.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

// Notices carry wide strings; turning them into UTF-8 lets the recorded lines be built with plain
// concatenation and printed legibly when a comparison fails.
std::string N(const std::wstring& w) { return platform::ToUtf8(w); }

// Each handler appends one line to a shared list and, while it runs, reads the monitor back.
// Comparing the whole list at the end therefore checks two things at once: the order of the
// notices, and how much of the new data is already visible when each one is sent.
TEST(FeedMonitor, NoticesComeInTheFixedOrderAndSeeTheRowsTheyAnnounce) {
  standin::FeedMonitor m;
  std::vector<std::string> seen;
  // The goal is dereferenced without a check, so its record must already exist when a notice names
  // it. That holds even for "added", which sees the record with 0 values.
  auto points = [&](const std::wstring& id) { return std::to_string(m.Goal(id)->values.size()); };
  auto rows = [&] { return std::to_string(m.GetAbscissae().iterations.size()); };
  std::vector<fast_sim::Connection> c;
  c.push_back(
      m.OnGoalAdded([&](const std::wstring& id) { seen.push_back("added " + N(id) + " " + points(id)); }));
  // This notice comes between two writes: the abscissa row of the step is already there, the
  // goal's point is not. In step 2 the line reads "adding a 1 1/2", meaning one point coming, one
  // stored and two rows.
  c.push_back(m.OnPointsAdding([&](const std::wstring& id, int n) {
    seen.push_back("adding " + N(id) + " " + std::to_string(n) + " " + points(id) + "/" + rows());
  }));
  // The record is copied so that the count, current value and extremes in the line belong to one
  // moment. A missing value must print as "nan" through %g to match the expected text.
  c.push_back(m.OnGoalChanged([&](const std::wstring& id) {
    const auto g = *m.Goal(id);
    char buf[96];
    std::snprintf(buf, sizeof buf, "changed %s %zu cur=%g min=%g max=%g", N(id).c_str(), g.values.size(),
                  g.current, g.min, g.max);
    seen.push_back(buf);
  }));
  c.push_back(m.OnUpdated([&] { seen.push_back("updated " + rows()); }));
  c.push_back(
      m.OnOverallProgress([&] { seen.push_back("progress " + std::to_string(int(m.OverallProgress()))); }));
  c.push_back(m.OnStatusChanged([&] { seen.push_back("status " + N(m.StatusText())); }));
  c.push_back(m.OnMessage([&](const fast_sim::LogMessage& l) {
    seen.push_back("log " + N(l.text) + " " + std::to_string(m.Messages().size()));
  }));
  // The text handed to the handler and the text read back from the monitor are both recorded. They
  // must agree, so the item has to be stored before its notice goes out.
  c.push_back(m.OnInfo([&](fast_sim::InfoIDs id, const std::wstring& t) {
    std::wstring stored;
    m.InfoText(id, stored);
    seen.push_back("info " + std::to_string(id) + " " + N(t) + " " + N(stored));
  }));
  c.push_back(m.OnRefinement([&](const fast_sim::RefinementElement& r) {
    seen.push_back("refine " + std::to_string(r.number) + " " + std::to_string(m.Refinements().size()));
  }));
  c.push_back(m.OnMinMaxChanged([&] { seen.push_back("minmax " + std::to_string(m.MinMax().size())); }));

  // The steps differ on purpose. Step 2 gives b a null, step 3 leaves b out and brings c, which
  // the start line never announced. Null still adds a point, while a goal left out of a step gets
  // neither a point nor a notice.
  const char* lines[] = {
      (R"({"type":"start","guid":"{0}","goals":[{"id":"a","name":"A","unit":20},{"id":"b","name":"B","unit":0}],)"
       R"("abscissae":["Iteration","PhysTime","CPU","Cells"]})"),
      R"({"type":"step","it":1,"cpu":0.1,"phys":1,"cells":100,"values":{"a":5,"b":1}})",
      R"({"type":"step","it":2,"cpu":0.2,"phys":2,"cells":100,"values":{"a":3,"b":null}})",
      R"({"type":"step","it":3,"cpu":0.3,"phys":3,"cells":120,"values":{"a":4,"c":9}})",
      R"({"type":"progress","value":50})",
      R"({"type":"log","text":"mesh reused"})",
      R"({"type":"info","id":33,"text":"console line"})",
      R"({"type":"refine","number":1,"a":0.5})",
      R"({"type":"minmax","name":"T","min":1,"max":2})",
      R"({"type":"end","outcome":"solved","finish":0})"};
  // Parsing and applying are separate steps, and the handlers run inside Apply, which is why the
  // list can be compared right after the loop without any waiting.
  for (const char* line : lines) {
    std::string error;
    auto e = standin::ParseFeedLine(line, error);
    ASSERT_TRUE(e) << line << ": " << error;
    m.Apply(*e);
  }
  // Within a step each goal gets "adding" then "changed", and one "updated" closes the step. A
  // null makes the current value nan but leaves the extremes alone, so b keeps min=1 max=1. A log
  // line raises its own notice first and then the console item's; the end sets item 35 before the
  // status notice.
  const std::vector<std::string> expected = {
      "added a 0",
      "added b 0",
      "adding a 1 0/1",
      "changed a 1 cur=5 min=5 max=5",
      "adding b 1 0/1",
      "changed b 1 cur=1 min=1 max=1",
      "updated 1",
      "adding a 1 1/2",
      "changed a 2 cur=3 min=3 max=5",
      "adding b 1 1/2",
      "changed b 2 cur=nan min=1 max=1",
      "updated 2",
      "added c 0",  // a goal the start did not announce, before its first point
      "adding a 1 2/3",
      "changed a 3 cur=4 min=3 max=5",
      "adding c 1 0/3",
      "changed c 1 cur=9 min=9 max=9",
      "updated 3",
      "progress 50",
      "log mesh reused 1",
      // The console gathers the messages and the console lines.
      "info 33 mesh reused mesh reused",
      "info 33 mesh reused\nconsole line mesh reused\nconsole line",
      "refine 1 1",
      "minmax 1",
      "info 35 solved solved",
      "status solved",
  };
  EXPECT_EQ(seen, expected);
  // Announced goals keep the order of the start line and a late one goes to the end. Here c holds
  // one value against three abscissa rows, so a position in a goal's values is not in general a
  // row number.
  EXPECT_EQ(m.GoalIds(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(m.GetAbscissae().iterations, (std::vector<int>{1, 2, 3}));
  // The volumes column is filled from the "cells" figure of each step.
  EXPECT_EQ(m.GetAbscissae().volumes, (std::vector<double>{100, 100, 120}));
  EXPECT_TRUE(m.IsReady());
  EXPECT_FALSE(m.Goal(L"zz"));
}

// The information items the run's events give, as the information view reads them by kind;
// the partial progress, the messages' codes and numbers, and a refinement's cell counts.
TEST(FeedMonitor, TheRunsFiguresFillTheInformationItems) {
  standin::FeedMonitor m;
  std::vector<int> changed;
  auto c = m.OnInfoChanged([&](fast_sim::InfoIDs id) { changed.push_back(id); });
  int set_changes = 0;
  auto c2 = m.OnInfoSetChanged([&] { ++set_changes; });
  // Two steps with different figures show that a later step replaces the earlier one's items: item
  // 7 must read 1200, not 1000.
  const char* lines[] = {
      R"({"type":"start","guid":"{0}","goals":[],"abscissae":[],"solver":"Stand-in solver","processors":2})",
      R"({"type":"status","text":"started"})",
      R"({"type":"step","it":1,"cpu":0.5,"phys":0.25,"cells":1000,"travels":0.1,"values":{}})",
      R"({"type":"step","it":2,"cpu":1.5,"phys":0.75,"cells":1200,"travels":0.2,"values":{}})",
      R"({"type":"progress","value":25,"partial":50})",
      R"({"type":"log","code":4,"number":1,"text":"calculation started"})",
      R"({"type":"refine","number":3,"a":0.5,"c":7,"before":[1,2,3,4,5],"after":[6,7,8,9,10]})",
  };
  for (const char* line : lines) {
    std::string error;
    auto e = standin::ParseFeedLine(line, error);
    ASSERT_TRUE(e) << line << ": " << error;
    m.Apply(*e);
  }
  // The notice about the set of items comes once over the whole feed, however many items are
  // filled or changed.
  EXPECT_EQ(set_changes, 1);
  struct Number {
    fast_sim::InfoIDs id;
    double value;
  };
  // The 4.5 expected for item 32 stands in no feed line, so it is derived. It equals 1.5 * 75 /
  // 25: the CPU time so far, scaled from the 25 percent done to the 75 percent left.
  const Number numbers[] = {{6, 2}, {7, 1200}, {17, 10}, {28, 0.2}, {30, 1.5}, {31, 0.75}, {54, 0.5},
                            {55, 2}, {32, 4.5}, {18, 1}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.id);
    // None of the expected values is -1, so a call that reports success without writing the value
    // still fails the comparison.
    double v = -1;
    ASSERT_TRUE(m.InfoNumber(n.id, v));
    EXPECT_DOUBLE_EQ(v, n.value);
    // Item 55 is exempt: its value is checked, but no change notice is demanded for it. The other
    // items must have been announced at least once.
    EXPECT_TRUE(n.id == 55 || std::count(changed.begin(), changed.end(), n.id) > 0) << "told when it changed";
  }
  // A whole-number read succeeds for 1200 and must fail for 0.2 instead of cutting it down to 0.
  int whole = 0;
  EXPECT_TRUE(m.InfoInteger(7, whole));
  EXPECT_EQ(whole, 1200);
  EXPECT_FALSE(m.InfoInteger(28, whole)) << "travels are no whole number";
  std::wstring text;
  // Item 35 follows the latest status. A status line sets it to "started" here, just as the end
  // line sets it to "solved" in the test above.
  EXPECT_TRUE(m.InfoText(35, text));
  EXPECT_EQ(text, L"started");
  EXPECT_TRUE(m.InfoText(48, text));
  EXPECT_EQ(text, L"Stand-in solver");
  EXPECT_TRUE(m.InfoText(fast_sim::kInfoConsole, text));
  EXPECT_EQ(text, L"calculation started");
  double none = 0;
  EXPECT_FALSE(m.InfoNumber(57, none)) << "an item the feed never gave";
  EXPECT_EQ(m.PartialProgress(), 50);
  ASSERT_EQ(m.Messages().size(), 1u);
  EXPECT_EQ(m.Messages()[0].code, 4);
  EXPECT_EQ(m.Messages()[0].number, 1);
  // The list is held in a local so that the reference to its first element stays valid for the
  // checks below, even if the call returns a temporary.
  const auto refinements = m.Refinements();
  ASSERT_EQ(refinements.size(), 1u);
  const auto& r = refinements[0];
  EXPECT_EQ(r.number, 3);
  EXPECT_EQ(r.c, 7);
  EXPECT_EQ(std::vector<int>(r.before, r.before + 5), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(std::vector<int>(r.after, r.after + 5), (std::vector<int>{6, 7, 8, 9, 10}));
}

// A goal's record holds what the user reads: values, extremes and the figures' averaged value,
// minimum and maximum through the announced display map; criterion and spread, differences of
// values, through its scale alone. A map that would reverse or lose the values is none.
TEST(FeedMonitor, GoalsShowTheirValuesInTheAnnouncedDisplayUnit) {
  // The display text is pasted straight into the goal's JSON object, so a non-empty one has to
  // begin with a comma. Scale and offset are the map expected to take effect, not necessarily the
  // one announced.
  struct Case {
    const char* what;
    const char* display;  // the goal's members after its unit kind
    std::wstring unit_text;
    double scale, offset;  // what the record applies
  };
  const Case cases[] = {
      {"kelvin shown as degrees Celsius", R"(,"unitText":"\u00b0C","scale":1,"offset":-273.15)", L"\u00b0C",
       1, -273.15},
      {"kelvin shown as degrees Fahrenheit", R"(,"unitText":"\u00b0F","scale":1.8,"offset":-459.67)",
       L"\u00b0F", 1.8, -459.67},
      {"a unit without offset", R"(,"unitText":"K/W","scale":1,"offset":0)", L"K/W", 1, 0},
      {"no display announced", "", L"", 1, 0},
      {"a reversing scale is none", R"(,"unitText":"x","scale":-1,"offset":0)", L"", 1, 0},
      {"a zero scale is none", R"(,"unitText":"x","scale":0,"offset":3)", L"", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    standin::FeedMonitor m;
    // Step 2 carries no goal figures and the end carries two of them. The averaged value, minimum
    // and criterion from step 1 must survive to the end, while delta goes from 2 to 4 and maximum
    // from 302 to 310.
    const std::string lines[] = {
        std::string(
            R"({"type":"start","guid":"{0}","abscissae":[],"goals":[{"id":"a","name":"A","unit":20)") +
            c.display + "}]}",
        R"({"type":"step","it":1,"cpu":0,"phys":1,"cells":8,"values":{"a":300},)"
        R"("goals":{"a":{"criterion":0.5,"delta":2,"averaged":301,"minimum":300,"maximum":302,"sample":1}}})",
        R"({"type":"step","it":2,"cpu":0,"phys":2,"cells":8,"values":{"a":310}})",
        R"({"type":"end","outcome":"solved","finish":0,"goals":{"a":{"delta":4,"maximum":310}}})",
    };
    for (const auto& line : lines) {
      std::string error;
      const auto event = standin::ParseFeedLine(line, error);
      ASSERT_TRUE(event) << error << " " << line;
      m.Apply(*event);
    }
    const auto g = m.Goal(L"a");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->unit, 20);
    EXPECT_EQ(g->unit_text, c.unit_text);
    // In the Fahrenheit case 300 becomes 300 * 1.8 - 459.67 = 80.33.
    auto shown = [&](double base) { return base * c.scale + c.offset; };
    ASSERT_EQ(g->values.size(), 2u);
    EXPECT_NEAR(g->values[0], shown(300), 1e-9);
    EXPECT_NEAR(g->values[1], shown(310), 1e-9);
    EXPECT_NEAR(g->current, shown(310), 1e-9);
    // These extremes are gathered from the points themselves; minimum and maximum further down are
    // the figures the feed sent.
    EXPECT_NEAR(g->min, shown(300), 1e-9);
    EXPECT_NEAR(g->max, shown(310), 1e-9);
    EXPECT_NEAR(g->averaged, shown(301), 1e-9);
    EXPECT_NEAR(g->minimum, shown(300), 1e-9);
    EXPECT_NEAR(g->maximum, shown(310), 1e-9) << "the end's figures go through the map too";
    // Differences must not take the offset. A delta of 4 K is 4 degrees Celsius, whereas the full
    // map would make it -269.15.
    EXPECT_NEAR(g->criterion, 0.5 * c.scale, 1e-12);
    EXPECT_NEAR(g->delta, 4 * c.scale, 1e-12);
  }
}

// The same expectations run against both solver modes, so the mode must not show in what the
// monitor holds. Monitors are switched on in the options, and the monitor is reached through the
// current run, which exists only once the calculation has started.
TEST(FeedMonitor, ARunDeliveredThroughTheCoreFillsTheMonitorOnTheMainThread) {
  for (const auto mode : {standin::SolverMode::kSpawn, standin::SolverMode::kInline}) {
    SCOPED_TRACE(mode == standin::SolverMode::kSpawn ? "spawn" : "inline");
    standin::CoreOptions o;
    o.mode = mode;
    o.monitors = true;
    Env env(o);
    auto calc = env.Prepare();
    EXPECT_FALSE(calc->CurrentRun());
    int states = 0;
    auto conn = calc->OnStateChanged([&] { ++states; });
    const auto main_id = std::this_thread::get_id();
    ASSERT_TRUE(calc->Start());
    auto run = calc->CurrentRun();
    ASSERT_TRUE(run);
    auto monitor = run->Monitor();
    bool off_main = false;
    // The flag stays set once any update arrives on another thread, so a single stray delivery
    // among the 40 steps is enough to fail the check.
    auto c = monitor->OnUpdated([&] { off_main = off_main || std::this_thread::get_id() != main_id; });
    ASSERT_TRUE(env.Wait(calc));
    // The end of the calculation is not taken as the end of the feed. Polling until the final
    // status has arrived ensures the counts below are read from a complete monitor.
    ASSERT_TRUE(env.PollUntil([&] { return monitor->StatusText() == L"solved"; }, std::chrono::seconds(10)));
    // The subscription was made before the start, so this counts state notices over the whole run:
    // one.
    EXPECT_EQ(states, 1);
    EXPECT_FALSE(off_main);
    EXPECT_EQ(monitor->GoalIds().size(), 3u);
    const auto g = monitor->Goal(L"A1B2C3D4-0001-4000-8000-000000000001");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, L"Max Temperature (CPU)");
    EXPECT_EQ(g->values.size(), 40u);
    EXPECT_EQ(g->current, g->values.back());
    // Shown in the document's display unit: 307.75 K is 34.6 °C.
    EXPECT_EQ(g->unit_text, L"\u00b0C");
    EXPECT_NEAR(g->current, 307.75 - 273.15, 1e-9);
    // The extremes are recomputed from the stored, already converted values, so they must be in
    // the same display unit as the points.
    EXPECT_EQ(g->min, *std::min_element(g->values.begin(), g->values.end()));
    EXPECT_EQ(g->max, *std::max_element(g->values.begin(), g->values.end()));
    EXPECT_EQ(monitor->GetAbscissae().iterations.size(), 40u);
    EXPECT_EQ(monitor->GetAbscissae().iterations.back(), 40);
    // The project knows the calculation as its current one.
    EXPECT_EQ(env.doc->HostProject()->CurrentCalculation(),
              std::static_pointer_cast<platform::core::IZNQCalculationAgent>(calc));
  }
}

}  // namespace
}  // namespace standin_test
