// End to end: a stand-in calculation's solver process feeds the monitor live; the command bar's
// stop ends that process; the monitor's window is drawn offscreen while the solver runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <cerrno>
#include <map>
#include <set>

#include "monitor/panelor/monitor_dialog.h"
#include "monitor/panelor/panelor.h"
#include "monitor/panelor/views.h"
#include "options/record/convergence_options.h"
#include "platform/base/text.h"
#include "platform/core/calculation_control.h"
#include "platform/core/product_functions.h"
#include "platform/units/units_converter.h"
#include "standin/monitor_agent.h"
#include "standin/product_functions.h"
#include "standin/tests/test_env.h"

namespace panelor_test {
namespace {

TEST(LiveMonitor, ARunningCalculationFillsTheMonitorAndStopEndsItsSolver) {
  standin::CoreOptions options;
  options.monitors = true;
  options.use_gates = true;  // the solver waits before its last write, so it is alive to be stopped
  standin_test::Env env(options);
  ASSERT_TRUE(env.doc);
  auto agent = std::make_shared<standin::StandinMonitorAgent>([&] { return env.Prepare(); }, *env.executor, env.doc->HostProject()->GetCalculationControl());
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
  // The console shows the solver's lines that arrive while it is open.
  dialog->ShowConsole(true);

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
  // The current value in the document's display unit: degrees Celsius, not kelvin.
  const auto record = monitor->Goal(L"A1B2C3D4-0001-4000-8000-000000000001");
  ASSERT_TRUE(record);
  EXPECT_EQ(table->Cell(0, 1), CZNQString().Format(L"%g \u00b0C", record->current).str());
  EXPECT_GT(record->current, 0.0);
  EXPECT_LT(record->current, 200.0) << "a heatsink in kelvin would read near 300";
  EXPECT_EQ(
      table->Cell(1, 1),
      CZNQString().Format(L"%g K/W", monitor->Goal(L"A1B2C3D4-0002-4000-8000-000000000002")->current).str());
  EXPECT_EQ(dialog->plots()[0]->widget()->Read("uiModel", "/chartMinXRange"), 1.0);
  EXPECT_EQ(dialog->plots()[0]->widget()->Read("uiModel", "/chartMaxXRange"), 40.0);

  // The command bar: the run's progress, its share of goals that met their criterion (every
  // goal of the example settles at once) and the solver's status.
  auto bar = dialog->command_bar()->widget();
  ASSERT_TRUE(env.PollUntil([&] { return bar->Read("uiModel", "/progress") == 100.0; }, std::chrono::seconds(30)));
  EXPECT_EQ(bar->Read("uiModel", "/subProgress"), 100.0);
  EXPECT_EQ(bar->Read("uiModel", "/statusString"), "started");
  // The log names each message's kind and iteration; the console gathers them.
  auto log = dialog->log()->table();
  ASSERT_GE(log->RowCount(), 2);
  EXPECT_EQ(log->Cell(0, 0), L"Mesh generation normally finished");
  EXPECT_TRUE(log->Cell(0, 2).starts_with(L"mesh generated: ")) << platform::ToUtf8(log->Cell(0, 2));
  EXPECT_EQ(log->Cell(1, 0), L"Calculation started");
  EXPECT_EQ(log->Cell(1, 1), L"1");
  ASSERT_TRUE(dialog->console());
  const std::wstring console = dialog->console()->textbox()->Text();
  EXPECT_TRUE(console.starts_with(L"mesh generated: ")) << platform::ToUtf8(console);
  EXPECT_NE(console.find(L"\ncalculation started"), std::wstring::npos) << platform::ToUtf8(console);
  // The information view: the rows of an analysis without cell groups, filled from the run.
  dialog->ShowInfo(true);
  auto info = dialog->info()->info_table();
  std::map<std::wstring, std::wstring> rows;
  for (int r = 0; r < info->RowCount(); ++r) rows[info->Cell(r, 0)] = info->Cell(r, 1);
  EXPECT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[L"Status"], L"started");
  EXPECT_EQ(rows[L"Solver"], L"Stand-in solver");
  EXPECT_EQ(rows[L"Processors"], L"1");
  EXPECT_TRUE(QRegularExpression("^0 : 0 : [0-9]+$").match(QString::fromStdWString(rows[L"CPU time"])).hasMatch())
      << platform::ToUtf8(rows[L"CPU time"]);
  EXPECT_EQ(rows[L"Time left"], L"0 : 0 : 0") << "the run has taken all its steps";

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
  EXPECT_TRUE(qt_table->item(0, 1)->text().endsWith(QString::fromUtf8("\u00b0C")))
      << qt_table->item(0, 1)->text().toStdString();

  // Stop from the command bar ends the solver process.
  EXPECT_EQ(bar->Read("uiModel", "/solverState"), "Running");
  auto* stop = bar->Widget()->findChild<QAbstractButton*>("stopCommand");
  ASSERT_TRUE(stop);
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(env.Wait(calc, std::chrono::seconds(30)));
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_TRUE(env.PollUntil([&] { return bar->Read("uiModel", "/solverState") == "Stopped"; }, std::chrono::seconds(5)));
  EXPECT_TRUE(env.PollUntil([&] { return rows[L"Status"] = info->Cell(0, 1), rows[L"Status"] == L"stopped"; },
                            std::chrono::seconds(5)))
      << platform::ToUtf8(rows[L"Status"]);
  frame->Close();
}

/// The Qt table of the page whose headers start with these texts.
QTableWidget* TableWithHeaders(QWidget* root, const QStringList& headers) {
  for (auto* t : root->findChildren<QTableWidget*>()) {
    if (t->columnCount() != headers.size()) continue;
    bool same = true;
    for (int c = 0; c < headers.size(); ++c)
      same = same && t->horizontalHeaderItem(c) && t->horizontalHeaderItem(c)->text() == headers[c];
    if (same) return t;
  }
  return nullptr;
}

/// A point of the first cell of a row that the table's viewport shows.
QPoint VisiblePart(QTableWidget* table, int row) {
  return table->visualItemRect(table->item(row, 0)).intersected(table->viewport()->rect()).center();
}

// A live run whose record sets a manual analysis interval of ten iterations and judges two of
// the three goals (one of them far from its criterion): the goal table shows each goal's
// progress and status, the minimum/maximum table lists the solver's watched parameters and
// takes the user's selection, and the goals plot carries the run's chart size and draws the
// interval against it. Stopping the run gives the goal still on its way the status "Stopped".
TEST(LiveMonitor, ARunFillsProgressStatusExtremesAndTheChartSize) {
  standin::CoreOptions options;
  options.monitors = true;
  options.use_gates = true;
  standin_test::Env env(options, [](standin::Json& d) { d["goals"][1]["history"]["tau"] = 1000.0; });
  ASSERT_TRUE(env.doc);
  auto project = env.doc->HostProject();
  stabivo::SConvergenceOptions record;
  record.ResetNumerics(false, 3, false, false);
  record.numerics.p002 = 0, record.numerics.p003 = 0;
  record.numerics.p014 = 1, record.numerics.p016 = 10, record.numerics.p017 = 1;
  const std::pair<const char*, double> criteria[] = {{"A1B2C3D4-0001-4000-8000-000000000001", 0.5},
                                                     {"A1B2C3D4-0002-4000-8000-000000000002", 1e-4}};
  for (const auto& [id, spread] : criteria) {
    stabivo::SGoalNamesInfo row;
    row.checked = true;
    row.valueA = spread;
    record.goals.rows.push_back(row);
    record.goals.names.push_back(CZNQString(L"goal"));
    record.goals.ids.push_back(CZNQString(platform::FromUtf8(id)));
  }
  ASSERT_TRUE(project->GetCalculationControl()->SaveOptions(stabivo::OptionsToBytes(record)));
  auto agent = std::make_shared<standin::StandinMonitorAgent>([&] { return env.Prepare(); }, *env.executor, env.doc->HostProject()->GetCalculationControl());
  ASSERT_EQ(agent->Start(), 0);
  auto calc = agent->calculation();
  auto frame = Vexui::createEmbededMainFrame(nullptr);
  ASSERT_TRUE(Panelor::DisplayMonitorApp(project, agent, calc->CurrentRun()->Monitor(), frame));
  auto dialog = Panelor::FindMonitorDialog(project.get());
  ASSERT_TRUE(dialog);
  dialog->ToggleGoalsTable(true);
  dialog->ShowMinMaxTable(true);
  dialog->AddGoalsPlot({});
  auto goals = dialog->goal_table()->table();
  auto extremes = dialog->minmax()->table();
  auto model = dialog->goals_model();
  // Gated on the feed: every step is in when the first goal has its 40 points.
  ASSERT_TRUE(env.executor->pump_until(
      [&] {
        if (model->rowCount() < 3) return false;
        auto points = std::get<5>(model->data(0, 6));
        return points && points->rowCount() >= 40;
      },
      std::chrono::seconds(30)));
  ASSERT_EQ(goals->RowCount(), 3);
  EXPECT_EQ(goals->Cell(0, 2), L"Achieved");
  EXPECT_EQ(goals->Cell(0, 4), L"Converged");
  // Each goal in its display unit: the temperature's spread in degrees, the resistance's in K/W.
  EXPECT_EQ(goals->Cell(0, 3), L"0.5 \u00b0C");
  EXPECT_TRUE(QRegularExpression("^[0-9] %$").match(QString::fromStdWString(goals->Cell(1, 2))).hasMatch())
      << platform::ToUtf8(goals->Cell(1, 2));
  EXPECT_EQ(goals->Cell(1, 4), L"Converging");
  EXPECT_EQ(goals->Cell(1, 3), L"0.0001 K/W");
  EXPECT_NE(goals->Cell(1, 5), L"0") << "the spread over the interval";
  EXPECT_EQ(goals->Cell(2, 2), L"0 %");
  EXPECT_EQ(goals->Cell(2, 4), L"Not in use");

  // The solver's watched parameters: every goal; the cell count waits to be chosen.
  ASSERT_EQ(extremes->RowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(extremes->Cell(r, 0), goals->Cell(r, 0));
    EXPECT_NE(extremes->Cell(r, 1), L"No values yet");
    EXPECT_FALSE(extremes->Cell(r, 1).empty());
  }
  // Formatted by the project's converter in the document's display units, as the goal table shows them.
  const std::wstring degrees = L" \u00b0C";
  for (int c = 1; c <= 2; ++c) {
    EXPECT_TRUE(extremes->Cell(0, c).ends_with(degrees)) << platform::ToUtf8(extremes->Cell(0, c));
    EXPECT_TRUE(extremes->Cell(1, c).ends_with(L" K/W")) << platform::ToUtf8(extremes->Cell(1, c));
  }
  const auto units = project->GetOptionsUnitsConverter();
  ASSERT_TRUE(units);
  EXPECT_EQ(units->FormatValue(300.0, 20, true, false).str(), L"26.85" + degrees);
  frame->Window()->resize(1200, 800);
  QApplication::processEvents();
  QTableWidget* qt_extremes = TableWithHeaders(frame->Window(), {"Name", "Minimum", "Maximum"});
  ASSERT_TRUE(qt_extremes);
  // Cells show their whole text on one line: the name column is as wide as its longest name.
  QTableWidget* qt_goals = TableWithHeaders(
      frame->Window(),
      {"Name", "Current value", "Progress", "Criterion", "Status", "Delta", "Averaged value", "Minimum", "Maximum"});
  ASSERT_TRUE(qt_goals);
  EXPECT_FALSE(qt_goals->wordWrap());
  EXPECT_GE(qt_goals->columnWidth(0), qt_goals->fontMetrics().horizontalAdvance("Max Temperature (CPU)"));
  EXPECT_GE(qt_goals->columnWidth(4), qt_goals->fontMetrics().horizontalAdvance("Not in use"));
  // A double click as the user makes it: a click, then the second press.
  QTest::mouseClick(qt_extremes->viewport(), Qt::LeftButton, {}, VisiblePart(qt_extremes, 0));
  QTest::mouseDClick(qt_extremes->viewport(), Qt::LeftButton, {}, VisiblePart(qt_extremes, 0));
  ASSERT_TRUE(dialog->minmax()->selection());
  QApplication::processEvents();
  QTableWidget* marks = nullptr;
  for (auto* t : frame->Window()->findChildren<QTableWidget*>())
    if (t->columnCount() == 1 && t->rowCount() == 4) marks = t;
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->item(3, 0)->text(), "Cells");
  EXPECT_EQ(marks->item(3, 0)->checkState(), Qt::Unchecked);
  QTest::mouseClick(marks->viewport(), Qt::LeftButton, {}, VisiblePart(marks, 3));
  QTest::keyClick(marks, Qt::Key_Space);
  EXPECT_EQ(marks->item(3, 0)->checkState(), Qt::Checked);
  QPushButton *ok = nullptr, *help = nullptr;
  for (auto* b : marks->window()->findChildren<QPushButton*>()) {
    if (b->text() == "OK") ok = b;
    if (b->text() == "Help") help = b;
  }
  ASSERT_TRUE(ok && help);
  // Help reaches the product's help through the core's product functions.
  ASSERT_EQ(platform::core::GetProductDependentFunctionsInterface(), env.core->ProductFunctions().get());
  QTest::mouseClick(help, Qt::LeftButton);
  const auto asked = env.core->ProductFunctions()->help_requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, 8028u);
  EXPECT_EQ(asked[0].second, L"hlp_monitor_min_max_table");
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_EQ(extremes->RowCount(), 4);
  EXPECT_EQ(extremes->Cell(3, 0), L"Cells");
  EXPECT_NE(extremes->Cell(3, 1), L"No values yet");

  // The plot: the chart size of the iterations abscissa is the run's 40 iterations, and the
  // interval of 10 takes the right quarter of the chart.
  auto plot = dialog->plots()[0];
  znq_shared_array<CZNQString> ids;
  for (int r = 0; r < model->rowCount(); ++r) ids.push_back(std::get<4>(model->data(r, 8)));
  plot->SetGoals(ids);
  auto ui = plot->widget();
  EXPECT_EQ(ui->Read("uiModel", "/analysisInterval/chartSize"), 40.0);
  EXPECT_EQ(ui->Read("uiModel", "/analysisInterval/size"), 10.0);
  EXPECT_EQ(ui->Read("uiModel", "/analysisInterval/controlUnit"), 1);
  auto* chart = frame->Window()->findChild<QWidget*>("chart");
  ASSERT_TRUE(chart);
  const QImage drawn = chart->grab().toImage();
  const QRect area = QRect(QPoint(0, 0), drawn.size()).adjusted(40, 10, -10, -24);
  const int mid = area.top() + area.height() * 2 / 5;
  EXPECT_EQ(drawn.pixelColor(area.right() - 4, mid), QColor(0xE8, 0xF0, 0xFA)) << "inside the interval's band";
  EXPECT_EQ(drawn.pixelColor(area.left() + area.width() / 2, mid), QColor(Qt::white)) << "before the band";
  // Another abscissa asks for the chart size of its class: CPU time and volumes in travels.
  auto* abscissa = frame->Window()->findChild<QComboBox*>("chartAbscissa");
  ASSERT_TRUE(abscissa);
  QTest::keyClick(abscissa, Qt::Key_Up);
  EXPECT_EQ(ui->Read("uiModel", "/chartAbscissa"), "cpuTime");
  double travels = 0;
  ASSERT_TRUE(calc->CurrentRun()->Monitor()->ChartSize(0, travels));
  EXPECT_GT(travels, 0.0);
  EXPECT_LT(travels, 40.0);
  EXPECT_EQ(ui->Read("uiModel", "/analysisInterval/chartSize"), travels);
  // A new interval from the plot reaches the project's record (the next run reads it there) and
  // the plot shows what the record now holds: half a travel, drawn against the chart in travels.
  ui->RaiseCommand("changeAnalysisInterval", ui_widgets::Json{{"manual", true}, {"size", 0.5}, {"unit", 0}});
  std::vector<char> stored;
  ASSERT_TRUE(project->GetCalculationControl()->LoadOptions(stored));
  stabivo::SConvergenceOptions now;
  ASSERT_TRUE(stabivo::LoadConvergenceOptions(stored.data(), stored.size(), now));
  EXPECT_EQ(now.numerics.p014, 1);
  EXPECT_EQ(now.numerics.p016, 0.5);
  EXPECT_EQ(now.numerics.p017, 0);
  EXPECT_EQ(now.goals.rows.size(), 2u) << "the goal criteria stay";
  EXPECT_EQ(ui->Read("uiModel", "/analysisInterval/size"), 0.5);
  EXPECT_EQ(ui->Read("uiModel", "/analysisInterval/controlUnit"), 0);
  EXPECT_EQ(ui->Read("uiModel", "/analysisInterval/manual"), true);

  // Stopped while held before its end: the goal still on its way is stopped, the others keep
  // their status.
  QTest::mouseClick(dialog->command_bar()->widget()->Widget()->findChild<QAbstractButton*>("stopCommand"),
                    Qt::LeftButton);
  ASSERT_TRUE(env.executor->pump_until([&] { return goals->Cell(1, 4) == L"Stopped"; }, std::chrono::seconds(30)));
  EXPECT_EQ(goals->Cell(0, 4), L"Converged");
  EXPECT_EQ(goals->Cell(2, 4), L"Not in use");
  ASSERT_TRUE(env.Wait(calc, std::chrono::seconds(30)));
  frame->Close();
}

}  // namespace
}  // namespace panelor_test
