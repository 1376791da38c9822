// End to end: a stand-in calculation's solver process feeds the monitor live; the command bar's
// stop ends that process; the monitor's window is drawn offscreen while the solver runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <cerrno>
#include <set>

#include "monitor/panelor/monitor_dialog.h"
#include "monitor/panelor/panelor.h"
#include "monitor/panelor/views.h"
#include "standin/monitor_agent.h"
#include "standin/tests/test_env.h"

namespace panelor_test {
namespace {

TEST(LiveMonitor, ARunningCalculationFillsTheMonitorAndStopEndsItsSolver) {
  standin::CoreOptions options;
  options.monitors = true;
  options.use_gates = true;  // the solver waits before its last write, so it is alive to be stopped
  standin_test::Env env(options);
  ASSERT_TRUE(env.doc);
  auto agent = std::make_shared<standin::StandinMonitorAgent>([&] { return env.Prepare(); }, *env.executor);
  ASSERT_EQ(agent->Start(), 0);
  auto calc = agent->calculation();
  ASSERT_TRUE(calc && calc->CurrentRun());
  auto project = env.doc->HostProject();
  auto monitor = calc->CurrentRun()->Monitor();
  auto frame = Vexui::createEmbededMainFrame(nullptr);
  ASSERT_TRUE(Panelor::DisplayMonitorApp(project, agent, monitor, frame));
  auto dialog = Panelor::FindMonitorDialog(project.get());
  ASSERT_TRUE(dialog);
  dialog->ToggleGoalsTable(true);
  dialog->ToggleLog(true);
  dialog->AddGoalsPlot({});

  // The feed arrives on the main thread while the executor is pumped.
  auto model = dialog->goals_model();
  ASSERT_TRUE(env.PollUntil(
      [&] {
        if (model->rowCount() < 3) return false;
        auto points = std::get<5>(model->data(0, 6));
        return points && points->rowCount() >= 40;
      },
      std::chrono::seconds(30)));
  dialog->plots()[0]->SetGoals({std::get<4>(model->data(0, 8)), std::get<4>(model->data(1, 8))});
  auto table = dialog->goal_table()->table();
  ASSERT_EQ(table->RowCount(), 3);
  EXPECT_EQ(table->Cell(0, 0), L"Max Temperature (CPU)");
  EXPECT_FALSE(table->Cell(0, 1).empty());
  EXPECT_EQ(dialog->plots()[0]->widget()->Read("uiModel", "/chartMinXRange"), 1.0);
  EXPECT_EQ(dialog->plots()[0]->widget()->Read("uiModel", "/chartMaxXRange"), 40.0);

  // The monitor's picture while the solver runs: a real image with the table's header in it.
  const int pid = calc->GetSolverProcessId();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, 0), 0);
  frame->Window()->resize(1000, 700);
  QApplication::processEvents();
  const QImage picture = frame->Window()->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 7)
    for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 8u);
  auto* qt_table = frame->Window()->findChild<QTableWidget*>();
  ASSERT_TRUE(qt_table);
  EXPECT_EQ(qt_table->horizontalHeaderItem(0)->text(), "Name");
  EXPECT_EQ(qt_table->item(0, 0)->text(), "Max Temperature (CPU)");

  // Stop from the command bar ends the solver process.
  auto bar = dialog->command_bar()->widget();
  EXPECT_EQ(bar->Read("uiModel", "/solverState"), "Running");
  auto* stop = bar->Widget()->findChild<QAbstractButton*>("stopCommand");
  ASSERT_TRUE(stop);
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(env.Wait(calc, std::chrono::seconds(30)));
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_TRUE(env.PollUntil([&] { return bar->Read("uiModel", "/solverState") == "Stopped"; }, std::chrono::seconds(5)));
  frame->Close();
}

}  // namespace
}  // namespace panelor_test
