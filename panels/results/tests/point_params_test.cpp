// The point-parameter panels over the heatsink's probe points: the selection kept in step both
// ways between the grids and the 3D points manipulator, without echoes, and the panel's life
// with the view service (kind 32) and the manipulator.
#include "panels/results/point_params.h"

#include "panels/results/tests/results_fixture.h"

namespace results_test {
namespace {

// Sets up the two point-parameter panels over the fixture's results; each test drives one side, a
// clicked row or the scripted manipulator, and reads the other. Grid row 0 is the header, so
// zero-based point n sits in row n + 1: point 3 is row 4.
class PointParamsTest : public ResultsPanelTest {
 protected:
  // The flag must be set before Open, because the host builds the panels then: with true there is
  // a time-frame panel at index 1, with false only the panel at index 0.
  CTabrixCtrl* OpenPoints(bool extra = true) {
    services.view_service->extra_time_frames = extra;
    return Open(standin::MakeResultsHostObject(standin::ResultsPanel::kPointParameters));
  }
  boost::shared_ptr<znq_controls::IZNQGridCtrl> TableOf(int point) {
    znq_rpr::ResultsTablePtr table;
    QueryZNQInterface<znq_rpr::IZNQ_PointParametersPlotExporter>(context)->GetPointTable(table, point);
    (void)table;
    return nullptr;
  }
  // Reads the bottom-right cell of the point's table, straight from the exporter, so tests can
  // compare it with the bottom-right cell of the grid. It gives an empty text when there is no
  // table or no row; a last row must hold at least one cell.
  std::wstring ExpectedFirstCell(int point) {
    znq_rpr::ResultsTablePtr table;
    QueryZNQInterface<znq_rpr::IZNQ_PointParametersPlotExporter>(context)->GetPointTable(table, point);
    return table && !table->rows.empty() ? table->rows.back().back() : L"";
  }
};

TEST_F(PointParamsTest, BothPanelsLoadTheExportersTablesAndRegisterKind32Once) {
  CTabrixCtrl* control = OpenPoints();
  auto* all = Panel<CPointParamsFrame2>(control, 0);
  auto* time = Panel<CPointParamsTimeFrame2>(control, 1);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(time, nullptr);
  ASSERT_TRUE(all->GetControl());
  // One row per point plus the header row.
  EXPECT_EQ(all->GetControl()->GetRows(), static_cast<int>(results.points.size()) + 1);
  EXPECT_EQ(all->GetControl()->GetText(1, 0), L"Point 1");
  EXPECT_EQ(time->List()->GetRows(), static_cast<int>(results.points.size()) + 1);
  // Nothing chosen in the list: row 1 and point 0's table.
  EXPECT_EQ(SelectedRows(time->List()), (std::vector<int>{1}));
  EXPECT_EQ(time->Table()->GetText(time->Table()->GetRows() - 1, time->Table()->GetCols() - 1), ExpectedFirstCell(0));
  // Two panels are open but the kind is counted once: they share the registration instead of each
  // making its own.
  EXPECT_EQ(services.view_service->panel_kinds[32], 1);
  EXPECT_EQ(manipulator->handlers.count(32), 1u) << "the manager listens to the manipulator";
  Close(u"results");
  EXPECT_EQ(services.view_service->panel_kinds[32], 0);
  EXPECT_EQ(manipulator->handlers.count(32), 0u);
  EXPECT_EQ(manipulator->closes, 1);
}

TEST_F(PointParamsTest, TheManipulatorsSelectionSelectsRowsInBothPanelsWithoutEcho) {
  CTabrixCtrl* control = OpenPoints();
  auto* all = Panel<CPointParamsFrame2>(control, 0);
  auto* time = Panel<CPointParamsTimeFrame2>(control, 1);
  ASSERT_TRUE(all && time);
  manipulator->UserSelects({3, 7});
  // Points 3 and 7 become rows 4 and 8. This panel takes the whole selection, whereas the
  // time-frame list keeps one row, the last point's, and shows that point's table.
  EXPECT_EQ(SelectedRows(all->GetControl()), (std::vector<int>{4, 8}));
  EXPECT_EQ(SelectedRows(time->List()), (std::vector<int>{8}));
  EXPECT_EQ(time->Table()->GetText(time->Table()->GetRows() - 1, time->Table()->GetCols() - 1), ExpectedFirstCell(7));
  // The frames selected their rows themselves: nothing goes back to the manipulator.
  EXPECT_TRUE(manipulator->selections.empty());
  // An empty selection leaves panel 1 as it was.
  manipulator->UserSelects({});
  EXPECT_EQ(SelectedRows(time->List()), (std::vector<int>{8}));
  EXPECT_TRUE(manipulator->selections.empty());
}

TEST_F(PointParamsTest, RowsClickedInPanel0SendZeroBasedPointsAndPanel1ShowsTheLast) {
  CTabrixCtrl* control = OpenPoints();
  auto* all = Panel<CPointParamsFrame2>(control, 0);
  auto* time = Panel<CPointParamsTimeFrame2>(control, 1);
  ASSERT_TRUE(all && time);
  // ClickRow needs the grid's own window and cell rectangles, which the control gives through its
  // holder.
  auto holder = znq_controls::GridHolderOf(all->GetControl());
  ASSERT_TRUE(holder && holder->grid);
  ClickRow(*holder->grid, 2);
  ClickRow(*holder->grid, 5, true);
  ASSERT_FALSE(manipulator->selections.empty());
  // Rows 2 and 5 go out as points 1 and 4, tagged with kind 32. The second click carries ctrl, so
  // its report holds the whole selection and not just the row added.
  EXPECT_EQ(manipulator->selections.back(), (std::pair<std::vector<int>, int>{{1, 4}, 32}));
  EXPECT_EQ(SelectedRows(time->List()), (std::vector<int>{5}));
  EXPECT_EQ(time->Table()->GetText(time->Table()->GetRows() - 1, time->Table()->GetCols() - 1), ExpectedFirstCell(4));
  // Panel 1 followed without telling the manipulator again.
  EXPECT_EQ(manipulator->selections.size(), 2u) << "one report per click";
}

TEST_F(PointParamsTest, AReplacedContextObjectReloadsWithoutRepeatingConnections) {
  CTabrixCtrl* control = OpenPoints();
  auto* all = Panel<CPointParamsFrame2>(control, 0);
  ASSERT_NE(all, nullptr);
  // Open already gave the panels this context once, so these two calls make three initial updates
  // in all.
  control->SetObject(context);
  control->SetObject(context);
  EXPECT_EQ(all->GetControl()->GetRows(), static_cast<int>(results.points.size()) + 1) << "reloaded, not appended";
  EXPECT_EQ(services.view_service->panel_kinds[32], 1);
  auto holder = znq_controls::GridHolderOf(all->GetControl());
  ClickRow(*holder->grid, 3);
  // A handler connected again at each update would turn this single click into three reports.
  EXPECT_EQ(manipulator->selections.size(), 1u) << "the selection handler runs once";
  EXPECT_EQ(manipulator->updates, 3) << "one manipulator update per initial update";
}

TEST_F(PointParamsTest, WithoutTimeFrameASelectionReachesOnlyTheManipulator) {
  CTabrixCtrl* control = OpenPoints(false);
  auto* all = Panel<CPointParamsFrame2>(control, 0);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(control->Frame()->GetPanels().frames.size(), 1u);
  ASSERT_NE(all->Manager(), nullptr);
  // The manager exists without a time frame, so passing a selection on has to allow for a null
  // one.
  EXPECT_EQ(all->Manager()->TimeFrame(), nullptr);
  ClickRow(*znq_controls::GridHolderOf(all->GetControl())->grid, 2);
  ASSERT_EQ(manipulator->selections.size(), 1u);
  EXPECT_EQ(manipulator->selections[0].first, (std::vector<int>{1}));
}

TEST_F(PointParamsTest, MissingPlotManipulatorOrExporterLeaveTheGridsAsTheyAre) {
  // A host object without the plot: no kind, no manager.
  auto nothing = services.host_object;
  // Set here because these sites are opened without OpenPoints; the bare site below needs its
  // second panel.
  services.view_service->extra_time_frames = true;
  CTabrixCtrl* stand = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kXYPlot), u"other");
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(services.view_service->panel_kinds[32], 0);
  // No manipulator: nothing is loaded.
  services.view_service->manipulator.reset();
  CTabrixCtrl* bare = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kPointParameters), u"bare");
  auto* all = Panel<CPointParamsFrame2>(bare, 0);
  ASSERT_NE(all, nullptr);
  // Only the header row is there, as no point was loaded.
  EXPECT_EQ(all->GetControl()->GetRows(), 1);
  // The manager still knows its time frame, so the two panels are linked even when there is
  // nothing to load.
  EXPECT_EQ(all->Manager()->TimeFrame(), Panel<CPointParamsTimeFrame2>(bare, 1));
  // A context object without the exporter keeps the previous table.
  services.view_service->manipulator = manipulator;
  // The manipulator is back before this site opens, so the grid starts out filled; otherwise
  // keeping the previous table could not be told from never loading one.
  CTabrixCtrl* loaded = Open(standin::MakeResultsHostObject(standin::ResultsPanel::kPointParameters), u"loaded");
  auto* grid = Panel<CPointParamsFrame2>(loaded, 0);
  ASSERT_NE(grid, nullptr);
  // The host object stands in as a context that does not offer the exporter. The row count must
  // stay at points plus header, neither cleared nor doubled.
  loaded->SetObject(services.host_object);
  EXPECT_EQ(grid->GetControl()->GetRows(), static_cast<int>(results.points.size()) + 1);
}

}  // namespace
}  // namespace results_test
