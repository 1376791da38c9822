// The monitor's views: the cells one scripted monitor gives in the goal table, the log, the
// information and refinement views, the minimum/maximum table and the goals plot's model.
#include "platform/testgroup/product_functions_stub.h"
#include <QCheckBox>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QTableWidget>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "monitor/panelor/texts.h"
#include "monitor/tests/monitor_fixture.h"
#include "options/record/convergence_options.h"
#include "platform/base/json_text.h"
#include "platform/core/product_functions.h"
#include "platform/units/units_converter.h"

namespace panelor_test {
namespace {

using Panelor::MonitorGoalTableView;

TEST(Texts, GroupedDigitsAndDurations) {
  // Groups are counted from the right and the sign stays outside them, so -999 gets no comma. The
  // last row is the smallest 64-bit value, whose positive counterpart does not fit the type; it is
  // written as a subtraction because its digits alone are too large for a long long literal.
  struct Case {
    long long value;
    const wchar_t* text;
  } groups[] = {{0, L"0"}, {999, L"999"}, {1000, L"1,000"}, {1000000, L"1,000,000"}, {-1000, L"-1,000"},
                {-999, L"-999"}, {-9223372036854775807LL - 1, L"-9,223,372,036,854,775,808"}};
  for (const auto& c : groups) EXPECT_EQ(Panelor::GroupDigits(c.value), c.text) << c.value;
  // 3723 seconds are 1 * 3600 + 2 * 60 + 3. Fractions of a second are dropped, hours run on past a
  // day, and a negative duration carries its sign in each part. Values too large to convert,
  // not-a-number and infinity give an empty text.
  struct Duration {
    double seconds;
    const wchar_t* text;
  } durations[] = {{3723, L"1 : 2 : 3"}, {59.9, L"0 : 0 : 59"}, {86400, L"24 : 0 : 0"}, {-3723, L"-1 : -2 : -3"},
                   {1.6e32, L""}, {-1e300, L""}, {std::numeric_limits<double>::quiet_NaN(), L""},
                   {std::numeric_limits<double>::infinity(), L""}};
  for (const auto& d : durations) EXPECT_EQ(Panelor::DurationText(d.seconds), d.text) << d.seconds;
}

TEST(GoalTable, ProgressAndStatusTexts) {
  // Codes up to 999 are tenths of a percent, cut and not rounded: 999 gives 99 %, and a negative
  // code gives 0 %. From 1000 to 5000 the iteration passed in is shown instead, from 5001 the text
  // is 100 %, and 10000 reads Achieved. The rows sit on both sides of these borders.
  struct Case {
    int code;
    std::wstring text;
  } cases[] = {{-1, L"0 %"}, {0, L"0 %"}, {500, L"50 %"}, {999, L"99 %"}, {1000, L"Sampling (iteration = 7)"},
               {5000, L"Sampling (iteration = 7)"}, {5001, L"100 %"}, {9999, L"100 %"}, {10000, L"Achieved"}};
  for (const auto& c : cases) EXPECT_EQ(MonitorGoalTableView::ProgressText(c.code, 7), c.text) << c.code;
  EXPECT_EQ(MonitorGoalTableView::StatusText(3), L"Converged");
  // Codes 7 and 10 have no text and give an empty cell, though 11 above them has one.
  EXPECT_EQ(MonitorGoalTableView::StatusText(7), L"");
  EXPECT_EQ(MonitorGoalTableView::StatusText(10), L"");
  EXPECT_EQ(MonitorGoalTableView::StatusText(11), L"Disabled");
}

// Every code of the solver-log table has a text of its own; codes outside it have none.
TEST(Texts, EveryLogCodeHasItsText) {
  // A set drops repeats, so its final size of 51 shows that no two codes share a text.
  std::set<std::wstring> texts;
  for (int code = 1; code <= 51; ++code) {
    const std::wstring text = Panelor::GetMonitorStatusText(code).str();
    EXPECT_FALSE(text.empty()) << code;
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), 51u) << "one text per code";
  for (int code : {-1, 0, 52, 1000}) EXPECT_TRUE(Panelor::GetMonitorStatusText(code).str().empty()) << code;
}

TEST_F(MonitorFixture, OneScriptedMonitorFillsTheGoalTableAndTheLog) {
  monitor->AddGoal(L"a", L"Max T");
  monitor->AddGoal(L"b", L"Flow");
  monitor->Step(10, {{L"a", 300.5}, {L"b", 2}});
  monitor->Step(20, {{L"a", 301}, {L"b", 3}});
  auto& a = monitor->goals[L"a"];
  a.unit_text = L"K \t";  // trailing white space is not shown
  a.progress = 2000;
  // The sample is a position in the iterations column, which holds 10 and 20 after the two steps.
  // Position 1 therefore gives the 20 in the progress text.
  a.sample = 1;
  a.status = 3;
  a.criterion = 0.5;
  auto& b = monitor->goals[L"b"];
  b.unit_text = L"  ";
  b.progress = 10000;
  b.sample = 2;  // one past the iterations column: n = 0
  b.status = 7;
  // A message holds its own text, a code and an iteration. The log's first column takes the text
  // of the code, not the message's own: code 2 gives the mesh sentence and code 0 an empty cell.
  // Iteration -1 is left blank, while iteration 0 is written as a number.
  monitor->messages.push_back({L"mesh ready", 2, -1});
  monitor->messages.push_back({L"step", 0, 0});
  auto dialog = Open();
  // The views are opened after the goals and messages exist, so they must fill themselves from
  // what the monitor already holds, without waiting for a signal.
  dialog->ToggleGoalsTable(true);
  dialog->ToggleLog(true);
  auto table = dialog->goal_table()->table();
  ASSERT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->Header(0), L"Name");
  EXPECT_EQ(table->Header(2), L"Progress");
  EXPECT_EQ(table->Cell(0, 0), L"Max T");
  EXPECT_EQ(table->Cell(0, 1), L"301 K");
  EXPECT_EQ(table->Cell(0, 2), L"Sampling (iteration = 20)");
  EXPECT_EQ(table->Cell(0, 3), L"0.5 K");
  EXPECT_EQ(table->Cell(0, 4), L"Converged");
  EXPECT_EQ(table->Cell(1, 1), L"3");
  EXPECT_EQ(table->Cell(1, 2), L"Achieved");
  EXPECT_EQ(table->Cell(1, 4), L"");
  auto log = dialog->log()->table();
  ASSERT_EQ(log->RowCount(), 2);
  EXPECT_EQ(log->Cell(0, 0), L"Mesh generation normally finished");
  EXPECT_EQ(log->Cell(0, 1), L"");
  EXPECT_EQ(log->Cell(1, 0), L"");
  EXPECT_EQ(log->Cell(1, 1), L"0");
  // The message goes into the monitor's list before the signal is raised, as the fixture's lists
  // and signals are separate. The open log then adds one row without being toggled.
  monitor->messages.push_back({L"late", 51, 12});
  monitor->message(monitor->messages.back());
  ASSERT_EQ(log->RowCount(), 3);
  EXPECT_EQ(log->Cell(2, 0), L"Calculation ended");
  EXPECT_EQ(log->Cell(2, 2), L"late");
  // New values rewrite the cells on the monitor's update.
  monitor->Step(30, {{L"a", 299}});
  EXPECT_EQ(table->Cell(0, 1), L"299 K");
}

// The first column from top to bottom. Comparing the whole list checks the order of the rows as
// well as which ones are there.
std::vector<std::wstring> Names(const std::shared_ptr<IZNQPropertyManagerPageTable>& t) {
  std::vector<std::wstring> names;
  for (int r = 0; r < t->RowCount(); ++r) names.push_back(t->Cell(r, 0));
  return names;
}

TEST_F(MonitorFixture, InformationRowsFollowTheSwitches) {
  stabivo::SConvergenceOptions options;
  options.numerics.p098 = 1;
  project->store->bytes = stabivo::OptionsToBytes(options);
  monitor->numbers = {{7, 1000000}, {8, 10}, {9, 20}, {10, -1000}, {6, 42}, {30, 3723}, {32, -1}, {17, 3}, {18, 1}};
  monitor->texts = {{35, L"Solving"}, {48, L"Flow"}};
  // Status, CPU time, Time left, Solver and Processors stand in all three cases. The cell counts
  // come with the first switch, Solid cells appears with the second, and Refinement is absent
  // where the monitor is not ready.
  struct Case {
    bool s1, s2, ready;
    std::vector<std::wstring> names;
  } cases[] = {
      {false, false, true, {L"Status", L"Refinement", L"CPU time", L"Time left", L"Solver", L"Processors"}},
      {true, false, false, {L"Status", L"Cells", L"Fluid cells", L"Partial cells", L"CPU time", L"Time left", L"Solver", L"Processors"}},
      {true, true, true, {L"Status", L"Cells", L"Fluid cells", L"Solid cells", L"Partial cells", L"Iterations",
                          L"Last iteration finished", L"Started", L"Travels", L"Iterations per travel",
                          L"Refinement", L"CPU time", L"Time left", L"Solver", L"Processors"}},
  };
  // A value inherited from the environment would add the Relaxation row and upset the exact lists
  // below.
  unsetenv("QJSUPPORT");
  auto dialog = Open();
  for (const auto& c : cases) {
    project->analysis->s1 = c.s1;
    project->analysis->s2 = c.s2;
    monitor->ready = c.ready;
    // Changing the switches raises no signal here, so the view is hidden and shown again to build
    // its rows from the new state.
    dialog->ShowInfo(false);
    dialog->ShowInfo(true);
    EXPECT_EQ(Names(dialog->info()->info_table()), c.names) << c.s1 << c.s2 << c.ready;
  }
  auto t = dialog->info()->info_table();
  // The row numbers from here on belong to the last case, which has all fifteen rows: row 4 is
  // Partial cells, 10 Refinement, 11 CPU time and 12 Time left. A new row in the middle would
  // shift them.
  EXPECT_EQ(t->Cell(0, 1), L"Solving");
  EXPECT_EQ(t->Cell(1, 1), L"1,000,000");
  EXPECT_EQ(t->Cell(4, 1), L"-1,000");
  EXPECT_EQ(t->Cell(10, 1), L"Yes");
  EXPECT_EQ(t->Cell(11, 1), L"1 : 2 : 3");
  EXPECT_EQ(t->Cell(12, 1), L"");  // a negative time left is not written
  // Item 57 going from 0 to 2 adds its row; a later 1 only rewrites it.
  monitor->numbers[57] = 2;
  monitor->info_changed(57);
  ASSERT_EQ(Names(t).back(), L"Warnings");
  EXPECT_EQ(t->Cell(t->RowCount() - 1, 1), L"Present");
  // The count is kept because going back to 1 must leave the row in place and change its text to
  // None.
  const int rows = t->RowCount();
  monitor->numbers[57] = 1;
  monitor->info_changed(57);
  EXPECT_EQ(t->RowCount(), rows);
  EXPECT_EQ(t->Cell(rows - 1, 1), L"None");
  // QJSUPPORT adds the relaxation row on the next rebuild.
  setenv("QJSUPPORT", "1", 1);
  // The variable is read while the rows are rebuilt, so it has to be set around this call. It is
  // removed before the checks, so that a failure cannot leave it behind for later tests.
  monitor->info_set_changed();
  unsetenv("QJSUPPORT");
  const auto names = Names(t);
  EXPECT_NE(std::find(names.begin(), names.end(), L"Relaxation"), names.end());
}

TEST_F(MonitorFixture, NoticesAreGroupedAndAnEmptyTableSaysSo) {
  auto dialog = Open();
  dialog->ShowInfo(true);
  auto notices = dialog->info()->notice_table();
  // One row does not mean one notice: an empty table holds a placeholder row with its own colour.
  ASSERT_EQ(notices->RowCount(), 1);
  EXPECT_EQ(notices->Cell(0, 0), L"No notices");
  EXPECT_EQ(notices->CellColour(0, 0), 0xFF0000u);
  // A group takes one row for each of its texts, with the title in the first row alone. Two texts
  // here and one in position 106 make the three rows expected below.
  monitor->notices[5] = {L"Mesh", {L"thin wall", L"small gap"}};
  monitor->notices[106] = {L"Last", {L"end"}};
  monitor->notices.resize(200, {L"beyond", {L"never read"}});  // a longer table is read within bounds
  monitor->notices_changed();
  ASSERT_EQ(notices->RowCount(), 3);
  EXPECT_EQ(notices->Cell(0, 0), L"Mesh");
  EXPECT_EQ(notices->Cell(1, 0), L"");
  EXPECT_EQ(notices->Cell(1, 1), L"small gap");
  EXPECT_EQ(notices->Cell(2, 0), L"Last");
  EXPECT_EQ(notices->CellColour(2, 1), 0x0000FFu);
  // Cutting the list to three positions drops both groups, so the placeholder row comes back.
  monitor->notices.resize(3);  // a shorter one too
  monitor->notices_changed();
  EXPECT_EQ(notices->RowCount(), 1);
}

TEST_F(MonitorFixture, RefinementRowsFollowTheSwitches) {
  auto converter = znq_units::MakeUnitsConverter();
  // The deleter frees nothing itself. It captures the converter's owning pointer and so keeps the
  // converter alive for as long as the project holds this one, while the test goes on using the
  // same object to change units.
  project->units = std::shared_ptr<IZNQUIUnitsConverter>(converter.get(), [converter](auto*) {});
  fast_sim::RefinementElement e;
  e.number = 3;
  e.a = 1.5;
  e.b = 36;
  e.c = 12;
  e.d = -1;
  // The numbers give away their position: element 2 holds 20 before and 21 after, so a cell
  // reading 20 / 21 was taken from element 2.
  for (int i = 0; i < 5; ++i) {
    e.before[i] = 10 * i;
    e.after[i] = 10 * i + 1;
  }
  monitor->refinements = {e, e, e};
  project->analysis->s1 = true;
  auto dialog = Open();
  dialog->ToggleRefinementTable(true);
  auto view = dialog->refinement();
  ASSERT_EQ(view->list()->Count(), 3);
  // Opening the table selects the last refinement. One that arrives later lengthens the list but
  // does not move the selection, so a user reading an older entry is not pulled away from it.
  EXPECT_EQ(view->list()->Selected(), 2);
  monitor->refinements.push_back(e);
  monitor->refinement(e);
  EXPECT_EQ(view->list()->Count(), 4);
  EXPECT_EQ(view->list()->Selected(), 2);
  // The page event writes the selected refinement into the table. The test raises it again after a
  // change of switch or unit, before it reads the cells.
  view->OnPageEvent(0, 0);
  auto t = view->table();
  ASSERT_EQ(t->RowCount(), 10);  // no row 8 without switch 2
  EXPECT_EQ(t->Cell(0, 1), L"3");
  // Here -1 is written as it stands, unlike the negative time left in the information view, which
  // stays blank.
  EXPECT_EQ(t->Cell(4, 1), L"-1");
  EXPECT_EQ(t->Cell(6, 1), L"20 / 21");
  EXPECT_EQ(t->Cell(7, 1), L"20 / 21");
  EXPECT_EQ(t->Cell(8, 0), L"Partial cells");
  project->analysis->s1 = false;
  view->OnPageEvent(0, 0);
  ASSERT_EQ(t->RowCount(), 9);
  EXPECT_EQ(t->Cell(6, 1), L"0 / 0");
  // The names of the rows with a unit carry the unit their value is written in.
  EXPECT_EQ(t->Cell(2, 0), L"Physical time [s]");
  EXPECT_EQ(t->Cell(3, 0), L"CPU time [s]");
  // The values as the converter writes them: travels a plain number, the times in their units.
  CZNQString a, b, c;
  bool produced = false;
  // The cells are compared with the converter's own texts and then with literals. The first check
  // ties the view to the converter, the second pins down the form, such as the three decimals of
  // 36.000 s.
  converter->FormatValue(42, 1.5, a, produced);
  converter->FormatValue(22, 36.0, b, produced);
  converter->FormatValue(29, 12.0, c, produced);
  EXPECT_EQ(t->Cell(1, 1), a.str());
  EXPECT_EQ(t->Cell(2, 1), b.str());
  EXPECT_EQ(t->Cell(3, 1), c.str());
  EXPECT_EQ(t->Cell(1, 1), L"1.5");
  EXPECT_EQ(t->Cell(2, 1), L"36.000 s");
  EXPECT_EQ(t->Cell(3, 1), L"12 s");
  // The user's units reach the names and the values alike.
  ASSERT_EQ(converter->SetUnit(znq_units::kind_cpu_time, L"min", 2), znq_units::result_ok);
  ASSERT_EQ(converter->SetUnit(znq_units::kind_time, L"ms", 0), znq_units::result_ok);
  view->OnPageEvent(0, 0);
  EXPECT_EQ(t->Cell(2, 0), L"Physical time [ms]");
  // The stored value stays 36 seconds and is converted for display: 36 * 1000 gives 36000 ms, and
  // 12 / 60 gives 0.2 min for the CPU time.
  EXPECT_EQ(t->Cell(2, 1), L"36000 ms");
  EXPECT_EQ(t->Cell(3, 0), L"CPU time [min]");
  EXPECT_EQ(t->Cell(3, 1), L"0.2 min");
}

// The physical time and the time step of a time-dependent run show in the time's display unit
// with its symbol.
TEST_F(MonitorFixture, TimesOfATimeDependentRunShowInTheDisplayUnit) {
  auto converter = znq_units::MakeUnitsConverter();
  project->units = std::shared_ptr<IZNQUIUnitsConverter>(converter.get(), [converter](auto*) {});
  project->analysis->time_dependent = true;
  // Item 31 is the physical time and item 54 the time step, both held in seconds.
  monitor->numbers = {{31, 90}, {54, 0.5}};
  auto dialog = Open();
  dialog->ShowInfo(true);
  auto t = dialog->info()->info_table();
  // Rows are looked up by name, so the test does not depend on their positions. A missing row
  // gives an empty text and fails the comparison.
  std::map<std::wstring, std::wstring> rows;
  for (int r = 0; r < t->RowCount(); ++r) rows[t->Cell(r, 0)] = t->Cell(r, 1);
  EXPECT_EQ(rows[L"Physical time"], L"90 s");
  EXPECT_EQ(rows[L"Time step"], L"0.5 s");
  ASSERT_EQ(converter->SetUnit(znq_units::kind_time, L"min", 2), znq_units::result_ok);
  // Setting a unit on the converter does not signal the monitor, so the change of item 31 is
  // raised by hand. Just that row is checked afterwards: 90 s become 1.5 min.
  monitor->info_changed(31);
  // The map holds copies of the cells, so it has to be filled again to see the new texts.
  for (int r = 0; r < t->RowCount(); ++r) rows[t->Cell(r, 0)] = t->Cell(r, 1);
  EXPECT_EQ(rows[L"Physical time"], L"1.5 min");
}

TEST_F(MonitorFixture, MinMaxRowsAndTheSelectionDialogKeepsTheUsersMarks) {
  for (int i = 0; i < 5; ++i)
    monitor->minmax->params.push_back({L"P" + std::to_wstring(i), i == 1 || i == 3, i == 1, -1.0 * i, 2.0 * i, i});
  auto dialog = Open();
  dialog->ShowMinMaxTable(true);
  auto view = dialog->minmax();
  auto t = view->table();
  // P1 and P3 are the marked parameters of the five. P3 lacks the flag that P1 has set, so its row
  // says that there are no values yet.
  EXPECT_EQ(Names(t), (std::vector<std::wstring>{L"P1", L"P3"}));
  EXPECT_EQ(t->Cell(1, 1), L"No values yet");
  // The agent is asked to watch the same two parameters that the table shows.
  EXPECT_EQ(agent->commands->watched, (std::vector<std::int32_t>{1, 3}));
  // Activating the table twice opens one selection dialog.
  std::dynamic_pointer_cast<IZNQPropertyManagerPageActivation>(t)->Activate();
  auto selection = view->selection();
  ASSERT_TRUE(selection);
  std::dynamic_pointer_cast<IZNQPropertyManagerPageActivation>(t)->Activate();
  EXPECT_EQ(view->selection(), selection);
  auto marks = selection->table();
  ASSERT_EQ(marks->RowCount(), 5);
  EXPECT_TRUE(marks->Checked(1, 0));
  // The user marks P0 and unmarks P3, then OK: the list holds the marks and the table follows.
  marks->SetChecked(0, 0, true);
  marks->SetChecked(3, 0, false);
  // Button 100 is OK. Until it is pressed the marks live in the dialog's table, and then they are
  // written to the monitor's list.
  selection->OnButton(100);
  EXPECT_TRUE(monitor->minmax->params[0].selected);
  EXPECT_FALSE(monitor->minmax->params[3].selected);
  EXPECT_EQ(Names(t), (std::vector<std::wstring>{L"P0", L"P1"}));
  // The test's own pointer is dropped first, since it could keep the closed dialog alive and hide
  // whether the view has let go of it.
  selection.reset();
  EXPECT_FALSE(view->selection());
  // Reset restores the list's marks, discarding the user's.
  std::dynamic_pointer_cast<IZNQPropertyManagerPageActivation>(t)->Activate();
  selection = view->selection();
  selection->table()->SetChecked(4, 0, true);
  selection->OnButton(103);
  // P4 is unmarked in the monitor's list, so the user's mark on it disappears.
  EXPECT_FALSE(selection->table()->Checked(4, 0));
  // Help shows the table's topic through the product's functions.
  struct Help : public tarnwell_test::ProductFunctionsStub {
    std::vector<std::pair<std::uint64_t, std::wstring>> shown;
    void ShowHelp(std::uint64_t topic, const std::wstring& name) override { shown.push_back({topic, name}); }
  } help;
  // The product's functions are reached through one global pointer and the stub lives on this
  // test's stack. The old pointer is put back straight after the button, before an assertion can
  // leave the test early.
  auto* previous = platform::core::SetProductDependentFunctionsInterface(&help);
  selection->OnButton(102);
  platform::core::SetProductDependentFunctionsInterface(previous);
  ASSERT_EQ(help.shown.size(), 1u);
  EXPECT_EQ(help.shown[0].first, 8028u);
  EXPECT_EQ(help.shown[0].second, L"hlp_monitor_min_max_table");
  // Button 101 closes the selection without writing marks, so P4 stays unmarked in the list.
  selection->OnButton(101);
  EXPECT_FALSE(monitor->minmax->params[4].selected);
}

TEST_F(MonitorFixture, ThePlotsModelWithAndWithoutAnOptionsSource) {
  stabivo::SConvergenceOptions options;
  // These three options come back in the model's analysisInterval as manual true, size 20.0 and
  // controlUnit 2. The chart size of 7.5 beside them comes from the monitor.
  options.numerics.p014 = 1;
  options.numerics.p016 = 20;
  options.numerics.p017 = 2;
  project->store->bytes = stabivo::OptionsToBytes(options);
  monitor->chart_size = 7.5;
  auto dialog = Open();
  monitor->AddGoal(L"a", L"A");
  dialog->AddGoalsPlot({L"a"});
  auto plot = dialog->plots()[0];
  auto w = plot->widget();
  const auto ui = w->Read("uiModel", "");
  // Before the first step there are no values to span, so the range is 0 to 1.
  EXPECT_EQ(ui["chartMinXRange"], 0.0);
  EXPECT_EQ(ui["chartMaxXRange"], 1.0);
  EXPECT_EQ(ui["chartAbscissa"], "iterations");
  EXPECT_EQ(ui["normalizedValues"], true);
  EXPECT_EQ(
      platform::DumpJson(ui["chartAbscissaNames"]),
      R"([{"key":"cpuTime","name":"CPU time"},{"key":"iterations","name":"Iterations"},{"key":"volumes","name":"Travels"}])");
  EXPECT_EQ(platform::DumpJson(ui["analysisInterval"]),
            R"({"manual":true,"size":20.0,"controlUnit":2,"chartSize":7.5,"items":[)"
            R"({"controlUnit":0,"name":"Travels","defaultValue":0.5,"unit":42},)"
            R"({"controlUnit":1,"name":"Refinements","defaultValue":100.0,"unit":72},)"
            R"({"controlUnit":2,"name":"Physical time","defaultValue":0.1,"unit":22}]})");
  // The plot asks the monitor for the chart size by class, and the iterations abscissa uses class
  // 1.
  EXPECT_EQ(monitor->chart_class, 1);
  monitor->Step(4, {{L"a", 1}});
  monitor->Step(8, {{L"a", 2}});
  EXPECT_EQ(w->Read("uiModel", "/chartMinXRange"), 4.0);
  EXPECT_EQ(w->Read("uiModel", "/chartMaxXRange"), 8.0);
  // The abscissa changes only through its exact path; volumes ask the chart size of class 0.
  w->Write("uiModel", "chartAbscissaNames", ui_widgets::Json::array());
  w->Write("uiModel", "/chartAbscissa", "volumes");
  EXPECT_EQ(plot->abscissa(), 3);
  EXPECT_EQ(monitor->chart_class, 0);
  // The range follows the values of the chosen abscissa: the same last step ends at 8 by
  // iterations and at 1008 by volumes.
  EXPECT_EQ(w->Read("uiModel", "/chartMaxXRange"), 1008.0);
  w->Write("uiModel", "/chartAbscissa", "no such kind");
  // A name that is not known, and below it a value that is not text, leave the volumes abscissa in
  // place.
  EXPECT_EQ(plot->abscissa(), 3);
  w->Write("uiModel", "/chartAbscissa", 5);
  EXPECT_EQ(plot->abscissa(), 3);
  // The interval command: an empty object sends (false, 0, 0); a wrong type sends nothing.
  w->RaiseCommand("changeAnalysisInterval", ui_widgets::Json::object());
  EXPECT_EQ(agent->interval.size, 0.0);
  EXPECT_EQ(agent->interval.unit, 0);
  EXPECT_FALSE(agent->interval.manual);
  // The first command has already been recorded, so the list is emptied to show that the second
  // one sends nothing.
  agent->calls.clear();
  plot->OnChangeAnalysisInterval(ui_widgets::Json{{"size", "big"}});
  EXPECT_TRUE(agent->calls.empty());
  // Without an options source the interval is false.
  project->store.reset();
  // The options are read again on the monitor's update. With their store gone, the whole interval
  // object is replaced by false.
  monitor->updated();
  EXPECT_EQ(w->Read("uiModel", "/analysisInterval"), false);
}

/// The pixels of a chart in one colour.
int PixelsOf(QWidget* chart, const QColor& colour) {
  // Grabbing renders the widget into an image, which also works on the offscreen platform. Pixels
  // must match the colour exactly, so blended edges are not counted; the callers compare with zero
  // and do not expect a fixed number.
  const QImage image = chart->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
  return n;
}

// The plot's legend shows each goal in its colour with its visibility as a check mark; Space on
// a goal hides it from the chart, and again shows it.
TEST_F(MonitorFixture, TheLegendShowsTheColoursAndHidesAGoalFromTheChart) {
  monitor->AddGoal(L"a", L"A");
  monitor->AddGoal(L"b", L"B");
  auto dialog = Open();
  monitor->Step(1, {{L"a", 1}, {L"b", 4}});
  monitor->Step(2, {{L"a", 3}, {L"b", 2}});
  monitor->Step(3, {{L"a", 2}, {L"b", 3}});
  dialog->AddGoalsPlot({L"a", L"b"});
  frame->Window()->resize(900, 600);
  // The resize takes effect through the event loop, so the layout has to settle before the chart's
  // pixels are read.
  QApplication::processEvents();
  auto plot = dialog->plots()[0]->widget();
  auto* legend = Child<QListView>(plot, "legend");
  auto* chart = Child<QWidget>(plot, "chart");
  ASSERT_TRUE(legend && chart && legend->model());
  const auto goals = dialog->goals_model();
  // The colour is read as text from column 7 of the goals model, so the test holds for whatever
  // colour the goal was given. A value of another type makes std::get throw.
  const QColor a(QString::fromStdWString(std::get<4>(goals->data(0, 7)).str()));
  EXPECT_EQ(legend->model()->data(legend->model()->index(0, 0), Qt::DecorationRole).value<QColor>(), a);
  EXPECT_EQ(legend->model()->data(legend->model()->index(0, 0), Qt::CheckStateRole), Qt::Checked);
  ASSERT_GT(PixelsOf(chart, a), 0) << "goal A is drawn in its colour";
  legend->setFocus();
  // Space acts on the current item, so the goal's row must be made current before the key is sent.
  legend->setCurrentIndex(legend->model()->index(0, 0));
  QTest::keyClick(legend, Qt::Key_Space);
  // Column 5 holds the visibility. The key in the legend changes the shared goals model, and the
  // check mark and the chart both follow it.
  EXPECT_EQ(goals->data(0, 5), ui_widgets::ModelValue(false));
  EXPECT_EQ(legend->model()->data(legend->model()->index(0, 0), Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_EQ(PixelsOf(chart, a), 0) << "a hidden goal is not drawn";
  QTest::keyClick(legend, Qt::Key_Space);
  EXPECT_EQ(goals->data(0, 5), ui_widgets::ModelValue(true));
  EXPECT_GT(PixelsOf(chart, a), 0);
}

// A goal's name longer than the legend is wide ends in an ellipsis inside the legend, never
// behind a scroll bar; its tip holds the whole name.
TEST_F(MonitorFixture, ALongGoalNameFitsTheLegendAndItsTipHoldsAllOfIt) {
  const QString name = "Maximum temperature of the solid heat sink and its fins";
  monitor->AddGoal(L"a", name.toStdWString());
  auto dialog = Open();
  dialog->AddGoalsPlot({L"a"});
  frame->Window()->resize(900, 600);
  QApplication::processEvents();
  auto* legend = Child<QListView>(dialog->plots()[0]->widget(), "legend");
  ASSERT_TRUE(legend && legend->model());
  const QModelIndex row = legend->model()->index(0, 0);
  // The model hands out the whole name; the shortening happens when the view paints it.
  EXPECT_EQ(legend->model()->data(row, Qt::DisplayRole).toString(), name);
  EXPECT_EQ(legend->model()->data(row, Qt::ToolTipRole).toString(), name);
  // This guards the test itself: if the name fitted the legend, the checks on the scroll bar and
  // the ellipsis would prove nothing.
  EXPECT_GT(legend->fontMetrics().horizontalAdvance(name), legend->viewport()->width()) << "the name is long";
  EXPECT_FALSE(legend->horizontalScrollBar()->isVisible());
  EXPECT_EQ(legend->textElideMode(), Qt::ElideRight);
}

TEST_F(MonitorFixture, APlotRoundToAnEmptyMonitorSurvivesAnAbscissaChange) {
  auto dialog = Open();
  monitor->AddGoal(L"a", L"A");
  dialog->AddGoalsPlot({L"a"});
  auto plot = dialog->plots()[0];
  plot->SetMonitor(nullptr);
  plot->widget()->Write("uiModel", "/chartAbscissa", "cpuTime");
  // Without a monitor the abscissa still changes, here to cpuTime as kind 0. The range falls back
  // to end at 1 and the chart size to 0, while the interval stays an object because the options
  // are still there.
  EXPECT_EQ(plot->abscissa(), 0);
  EXPECT_EQ(plot->widget()->Read("uiModel", "/chartMaxXRange"), 1.0);
  EXPECT_EQ(plot->widget()->Read("uiModel", "/analysisInterval/chartSize"), 0.0);
  // Nothing is asserted after this call: it has to return without touching the absent monitor.
  plot->OnMonitorUpdated();
}

TEST_F(MonitorFixture, ThePhysicalTimeAbscissaNeedsATimeDependentAnalysis) {
  project->analysis->time_dependent = true;
  auto dialog = Open();
  monitor->AddGoal(L"a", L"A");
  dialog->AddGoalsPlot({L"a"});
  // The three names of a steady analysis, CPU time, iterations and travels, are joined by the
  // physical time.
  EXPECT_EQ(dialog->plots()[0]->MakeAbscissaNames().size(), 4u);
}

}  // namespace
}  // namespace panelor_test
