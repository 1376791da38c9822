// The monitor dialog, its command bar and its menu, driven through synthesised clicks.
#include <QCheckBox>
#include <QListWidget>
#include <QMainWindow>

#include "monitor/tests/monitor_fixture.h"
#include "platform/base/json_text.h"

namespace panelor_test {
namespace {

using Panelor::iQarnMonitorDlg;

// Entries are looked up by project, not by frame. The second call, with another frame for the same
// project, returns true, yet the lookup still yields the first dialog, so the return value does
// not say that a new monitor was made.
TEST_F(MonitorFixture, OneMonitorPerProjectAndANewOneAfterClosing) {
  monitor->AddGoal(L"a", L"A");
  auto dialog = Open();
  ASSERT_TRUE(dialog);
  // The run's monitor, the one the export was given, is bound to the goals model at once.
  EXPECT_EQ(dialog->goals_model()->monitor(), monitor);
  EXPECT_EQ(dialog->goals_model()->rowCount(), 1);
  auto second_frame = Vexui::createEmbededMainFrame(nullptr);
  EXPECT_TRUE(Panelor::DisplayMonitorApp(project, agent, monitor, second_frame));
  EXPECT_EQ(Panelor::FindMonitorDialog(project.get()), dialog);
  // The test's own strong pointer has to go before the frame closes; otherwise it would keep the
  // dialog alive and the weak pointer could not expire.
  std::weak_ptr<iQarnMonitorDlg> weak = dialog;
  dialog.reset();
  frame->Close();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(Panelor::FindMonitorDialog(project.get()));
  // Open puts a new frame into the fixture's member, which TearDown closes. The second frame is
  // local to the test, so it is closed by hand below.
  auto again = Open();
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), nullptr);
  second_frame->Close();
}

// Monitors closed by their frames leave entries only until the next monitor opens, which
// forgets all of them.
TEST_F(MonitorFixture, OpeningAMonitorForgetsTheClosedOnes) {
  // Three projects share the fixture's monitor and agent. Each gets a dialog of its own all the
  // same, because the project is the key.
  std::vector<std::shared_ptr<FakeProject>> projects(3);
  for (auto& p : projects) {
    p = std::make_shared<FakeProject>();
    p->SetRunMonitor(monitor);
    auto own = Vexui::createEmbededMainFrame(nullptr);
    ASSERT_TRUE(Panelor::DisplayMonitorApp(p, agent, monitor, own));
    ASSERT_TRUE(Panelor::FindMonitorDialog(p.get()));
    own->Close();
    // A closed monitor is not found any more even while its entry is still counted, so the lookup
    // and the count answer different questions.
    EXPECT_FALSE(Panelor::FindMonitorDialog(p.get()));
  }
  EXPECT_GE(Panelor::MonitorEntryCount(), 1u);
  // This opens the fixture's own project, a fourth one. The count must then be exactly 1: the new
  // entry is in and those of the three closed monitors are gone.
  ASSERT_TRUE(Open());
  EXPECT_EQ(Panelor::MonitorEntryCount(), 1u) << "only the live monitor is kept";
}

TEST_F(MonitorFixture, AnEmptyFrameShowsNothingAndTheNextCallTriesAgain) {
  // Without a frame the call still returns true but registers no dialog, so nothing stands in the
  // way of the next call for the same project.
  EXPECT_TRUE(Panelor::DisplayMonitorApp(project, agent, monitor, nullptr));
  EXPECT_FALSE(Panelor::FindMonitorDialog(project.get()));
  EXPECT_TRUE(Open());
  EXPECT_TRUE(Panelor::DisplayIQARNMonitorDialog(project, agent, monitor, nullptr));
}

// Whether there is a menu is settled by the project's calculation when the monitor opens.
// Open(true) gives the project a run with the monitor; the second round drops the calculation and
// passes false so that Open does not put it back.
TEST_F(MonitorFixture, TheMenuExistsOnlyWithoutACurrentCalculation) {
  EXPECT_FALSE(Open(true)->menu_bar());
  // The first monitor has to be closed here: while it lives, another call for this project would
  // only lead back to it, and that one has no menu.
  frame->Close();
  project->calculation.reset();
  auto without = Open(false);
  ASSERT_TRUE(without->menu_bar());
  const auto menus = without->menu_bar()->Menus();
  ASSERT_EQ(menus.size(), 1u);
  const auto items = menus[0]->Items();
  ASSERT_EQ(items.size(), 8u);
  int separators = 0;
  for (const auto& i : items) separators += i->IsSeparator() ? 1 : 0;
  EXPECT_EQ(separators, 1);
  EXPECT_TRUE(items[4]->IsSeparator());
  // The three last items do nothing; the first asks the control object for command 4.
  for (int i : {5, 6, 7}) items[i]->Trigger();
  EXPECT_TRUE(agent->calls.empty());
  EXPECT_TRUE(agent->commands->commands.empty());
  items[0]->Trigger();
  EXPECT_EQ(agent->commands->commands, std::vector<int>{4});
  // Stop and close: resume a suspended calculation, stop it, close the monitor.
  agent->running = agent->suspended = true;
  std::weak_ptr<iQarnMonitorDlg> weak = without;
  without.reset();
  // The order matters: a suspended calculation is resumed before it is stopped. This item stops
  // with true, while the command bar's stop button records stop(false).
  items[1]->Trigger();
  EXPECT_EQ(agent->calls, (std::vector<std::string>{"resume", "stop(true)"}));
  EXPECT_TRUE(weak.expired());
}

TEST_F(MonitorFixture, CommandBarStateTable) {
  // One row is one click: the agent's two flags and the result its start will give, the button,
  // the calls the agent must record, and the solver state shown afterwards. A null state means
  // that the click must leave the shown state alone.
  struct Case {
    bool running, suspended;
    int start;
    const char* button;
    std::vector<std::string> calls;
    const char* state;
  } cases[] = {
      {false, false, 0, "playCommand", {"start"}, "Running"},
      {false, false, 3, "playCommand", {"start"}, "Stopped"},
      {true, true, 0, "playCommand", {"resume"}, nullptr},
      {true, false, 0, "playCommand", {}, nullptr},
      {true, false, 0, "pauseCommand", {"suspend"}, nullptr},
      {true, true, 0, "pauseCommand", {}, nullptr},
      {false, false, 0, "pauseCommand", {}, nullptr},
      {true, false, 0, "stopCommand", {"stop(false)"}, nullptr},
      {false, false, 0, "stopCommand", {}, nullptr},
  };
  auto dialog = Open();
  auto bar = dialog->command_bar();
  ASSERT_TRUE(bar && bar->widget());
  for (const auto& c : cases) {
    agent->running = c.running;
    agent->suspended = c.suspended;
    agent->start_result = c.start;
    agent->calls.clear();
    // The marker tells "not written" from "written with the same text". It is written without a
    // leading slash and read back with one; both spellings reach the same value.
    bar->widget()->Write("uiModel", "solverState", "unchanged");
    Click(bar->widget(), c.button);
    // The flags decide what a button does. Play on a running, suspended agent records "resume",
    // but on one that runs unsuspended it records nothing. With a start result of 3 the start is
    // still recorded, and the bar shows "Stopped" instead of "Running".
    EXPECT_EQ(agent->calls, c.calls) << c.button << " " << c.running << c.suspended;
    EXPECT_EQ(Str(bar->widget()->Read("uiModel", "/solverState")), c.state ? c.state : "unchanged") << c.button;
  }
  // States are raised straight from the agent, including -1 and 99. The expected text comes from
  // StateText itself, so the loop checks that the bar passes each state through it, not the
  // wording.
  for (int state : {0, 1, 2, 3, -1, 99}) {
    agent->state(state);
    EXPECT_EQ(Str(bar->widget()->Read("uiModel", "/solverState")), Panelor::MonitorMainCmdBar::StateText(state));
  }
}

TEST_F(MonitorFixture, TheBarShowsProgressAndStatusFromTheMonitor) {
  // Both values are set before the dialog exists and no change is signalled, so the bar has to
  // fetch them itself when it is bound.
  monitor->overall = 12.5;
  monitor->status = L"W\u00E4rme";
  auto dialog = Open();
  auto w = dialog->command_bar()->widget();
  // The whole model is compared as text, so the order of the keys and the form of the numbers
  // count as well: 0.0, not 0. The wide status text must arrive as UTF-8.
  EXPECT_EQ(
      platform::DumpJson(w->Read("uiModel", "")),
      R"({"solverState":"Stopped","progress":12.5,"subProgress":0.0,"statusString":"Wärme","consoleDisplay":false})");
  monitor->partial = 40;
  // The notification carries no value; the bar reads the monitor when it is told. Hence the field
  // is set first.
  monitor->partial_changed();
  EXPECT_EQ(w->Read("uiModel", "/subProgress"), 40.0);
  monitor->status = L"done";
  monitor->status_changed();
  EXPECT_EQ(Str(w->Read("uiModel", "/statusString")), "done");
}

TEST_F(MonitorFixture, TheConsoleSwitchFollowsTheDialogWithoutEndlessCalls) {
  auto dialog = Open();
  auto w = dialog->command_bar()->widget();
  auto* box = Child<QCheckBox>(w, "consoleDisplay");
  ASSERT_TRUE(box);
  // The click goes to the left edge, on the check mark. The default position is the widget's
  // centre, which misses a check box that is stretched wider than its label.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  // After one click the dialog, the model and the box must all say on. If the value written back
  // to the model counted as another change, the console would be toggled again and end up hidden.
  EXPECT_TRUE(dialog->ConsoleShown());
  EXPECT_EQ(w->Read("uiModel", "/consoleDisplay"), true);
  EXPECT_TRUE(box->isChecked());
  // The console shows information 33 only.
  monitor->info(33, L"abc");
  EXPECT_EQ(dialog->console()->textbox()->Text(), L"abc");
  monitor->info(34, L"other");
  EXPECT_EQ(dialog->console()->textbox()->Text(), L"abc");
  // A change carrying true still toggles the actual state.
  w->Write("uiModel", "/consoleDisplay", true);
  EXPECT_FALSE(dialog->ConsoleShown());
  EXPECT_EQ(w->Read("uiModel", "/consoleDisplay"), false);
  // The key without its leading slash is no console change: the write goes to "/consoleDisplay"
  // but the dialog itself switches it on and off again.
  dialog->ShowConsole(true);
  // Unlike a change of the model, ShowConsole sets a state and does not toggle. Asking twice
  // leaves the console shown, in one dock panel.
  dialog->ShowConsole(true);
  EXPECT_TRUE(dialog->ConsoleShown());
  EXPECT_EQ(frame->DockPanels().size(), 1u);
}

TEST_F(MonitorFixture, ViewCommandsOpenAndCloseTheirViews) {
  auto dialog = Open();
  auto w = dialog->command_bar()->widget();
  Click(w, "openGoalsTable");
  EXPECT_TRUE(dialog->goal_table());
  Click(w, "openGoalsTable");
  EXPECT_FALSE(dialog->goal_table());
  // The info command is no toggle: a second click leaves the view open, whereas the second click
  // on the goals table closed it.
  Click(w, "openInfo");
  Click(w, "openInfo");
  EXPECT_TRUE(dialog->info());
  Click(w, "openLog");
  Click(w, "openRefinementTable");
  Click(w, "openMinMaxTable");
  EXPECT_TRUE(dialog->log() && dialog->refinement() && dialog->minmax());
  // The four panels are info, log, refinement and min/max; the goals table was closed above and
  // must have taken its panel with it.
  EXPECT_EQ(frame->DockPanels().size(), 4u);
  // Closing a view's window from outside releases it; the dialog only sees it go.
  frame->DockPanels()[0]->ParentWindow()->Close();
  // Info was opened first of the four, so panel 0 is its panel.
  EXPECT_FALSE(dialog->info());
}

TEST_F(MonitorFixture, ANewRunRebindsTheModelTheBarAndThePlotsButNotTheTables) {
  monitor->AddGoal(L"a", L"A");
  auto dialog = Open();
  dialog->AddGoalsPlot({L"a"});
  dialog->ToggleGoalsTable(true);
  auto table = dialog->goal_table();
  ASSERT_EQ(dialog->plots().size(), 1u);
  auto next = std::make_shared<FakeMonitor>();
  next->AddGoal(L"x", L"X");
  next->AddGoal(L"y", L"Y");
  next->overall = 77;
  // The run gets its new monitor before the agent reports a state, because that report is what
  // makes the dialog look at the run again.
  project->calculation->run->monitor = next;
  agent->state(1);
  EXPECT_EQ(dialog->monitor(), next);
  EXPECT_EQ(dialog->goals_model()->rowCount(), 2);
  EXPECT_EQ(dialog->command_bar()->widget()->Read("uiModel", "/progress"), 77.0);
  next->abscissae.iterations = {5, 9};
  next->updated();
  // Only the new monitor has signalled an update, and its last iteration is 9. A plot still bound
  // to the old monitor would not have this range.
  EXPECT_EQ(dialog->plots()[0]->widget()->Read("uiModel", "/chartMaxXRange"), 9.0);
  EXPECT_EQ(table->table()->RowCount(), 1);  // still the old monitor's one goal
  // A state change without a run keeps the monitor.
  project->calculation->run.reset();
  agent->state(0);
  EXPECT_EQ(dialog->monitor(), next);
}

TEST_F(MonitorFixture, SelectingGoalsOpensAPlotAndTheDialogOutlivesNothing) {
  monitor->AddGoal(L"a", L"A");
  monitor->AddGoal(L"b", L"B");
  auto dialog = Open();
  Click(dialog->command_bar()->widget(), "selectGoals");
  // The selection dialog is the top-level window that holds the model "GoalsSelectionDialog".
  auto find = [] {
    // Qt may still list a closed window until it is deleted, so only a visible one counts as
    // found.
    QWidget* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = top->findChild<QWidget*>("GoalsSelectionDialog"); w && top->isVisible()) found = top;
    return found;
  };
  QWidget* window = find();
  ASSERT_TRUE(window);
  auto* list = window->findChild<QListWidget*>("selection");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "B");
  list->setFocus();
  list->setCurrentRow(1);
  // Space toggles the check mark of the current row, so goal b is ticked and goal a stays
  // unticked.
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  QTest::mouseClick(window->findChild<QAbstractButton*>("accept"), Qt::LeftButton);
  ASSERT_EQ(dialog->plots().size(), 1u);
  // The list shows the goal's name "B", but the plot is given its id, "b".
  EXPECT_EQ(dialog->plots()[0]->goals()->ids(), std::vector<CZNQString>{L"b"});
  EXPECT_FALSE(find());

  // The plot's own "Goals..." preselects its goals; closing the window runs nothing.
  Click(dialog->plots()[0]->widget(), "editGoalList");
  window = find();
  ASSERT_TRUE(window);
  list = window->findChild<QListWidget*>("selection");
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  window->close();
  EXPECT_FALSE(find());
  EXPECT_EQ(dialog->plots().size(), 1u);

  // A selection accepted after the monitor closed reaches nobody.
  Click(dialog->command_bar()->widget(), "selectGoals");
  window = find();
  ASSERT_TRUE(window);
  std::weak_ptr<iQarnMonitorDlg> weak = dialog;
  dialog.reset();
  frame->Close();
  ASSERT_TRUE(weak.expired());
  // The selection window is still open after the monitor is gone. Its accept button must close it
  // without reaching for the destroyed dialog.
  QTest::mouseClick(window->findChild<QAbstractButton*>("accept"), Qt::LeftButton);
  EXPECT_FALSE(find());
}

// A plot opened on goals that already have points draws them at once, across the chart's width,
// before the monitor's next update sends the abscissa's range.
TEST_F(MonitorFixture, APlotOpenedOnGoalsWithPointsDrawsThemAtOnce) {
  monitor->AddGoal(L"a", L"A");
  // Twenty points before the dialog exists: iterations 10 to 200 with the values 101 to 120.
  for (int i = 1; i <= 20; ++i) monitor->Step(10 * i, {{L"a", 100.0 + i}});
  auto dialog = Open();
  frame->Window()->resize(900, 640);
  Click(dialog->command_bar()->widget(), "selectGoals");
  QWidget* window = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->findChild<QWidget*>("GoalsSelectionDialog")) window = top;
  ASSERT_TRUE(window);
  auto* list = window->findChild<QListWidget*>("selection");
  ASSERT_TRUE(list);
  list->setFocus();
  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Space);
  QTest::mouseClick(window->findChild<QAbstractButton*>("accept"), Qt::LeftButton);
  ASSERT_EQ(dialog->plots().size(), 1u);
  // The model's range is still 1 here, far below the iterations of the points. The chart therefore
  // has to find the width from the points it was given.
  EXPECT_EQ(dialog->plots()[0]->widget()->Read("uiModel", "/chartMaxXRange"), 1.0) << "no update came yet";
  auto* chart = dialog->plots()[0]->widget()->Widget()->findChild<QWidget*>("chart");
  ASSERT_TRUE(chart);
  // Pending layout and paint events have to run first, or the grabbed image could have the wrong
  // size.
  QApplication::processEvents();
  // The colour is taken from the goal's row in the model, so the check does not depend on a fixed
  // palette.
  const QColor colour(QString::fromStdWString(std::get<4>(dialog->goals_model()->data(0, 7)).str()));
  const QImage drawn = chart->grab().toImage();
  // The goal's colour in each tenth of the chart's inner width.
  const QRect area = QRect(QPoint(0, 0), drawn.size()).adjusted(41, 11, -11, -25);
  int tenths = 0;
  // Each tenth is scanned column by column until a pixel has exactly the goal's colour. With an
  // inner width of 500, t = 3 covers the offsets 150 to 199. Blended edge pixels do not match, so
  // the line needs pixels of its pure colour.
  for (int t = 0; t < 10; ++t) {
    bool seen = false;
    for (int x = area.left() + area.width() * t / 10; !seen && x < area.left() + area.width() * (t + 1) / 10; ++x)
      for (int y = area.top(); !seen && y <= area.bottom(); ++y) seen = drawn.pixelColor(x, y) == colour;
    tenths += seen;
  }
  EXPECT_GE(tenths, 8) << "the points of iterations 10 to 200 span the chart";
}

TEST_F(MonitorFixture, SelectGoalsWithoutAMonitorDoesNothing) {
  project->calculation.reset();
  monitor.reset();
  auto dialog = Open(false);
  // Hidden top-level windows are counted too, so an equal number afterwards shows that no
  // selection window was left behind, not even an invisible one.
  const auto before = QApplication::topLevelWidgets().size();
  dialog->SelectGoals(nullptr);
  dialog->AddGoalsPlot({L"a"});
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
  EXPECT_TRUE(dialog->plots().empty());
}

}  // namespace
}  // namespace panelor_test
