// The product's grid control over the panels' grid holder: the results panels' tables are grids
// of the same kind as every other panel's, filled from an exporter's table, with the user's row
// selections reported and the caller's not.
#pragma once

#include <functional>
#include <memory>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/host/results_plots.h"

class CMVFlexGrid;
namespace FlexGrid {
class IFlexGrid;
}

namespace znq_controls {

/// Makes a grid in the window in `parent` (an HWND); empty when `parent` holds no window or the
/// grid cannot be made.
boost::shared_ptr<IZNQGridCtrl> CreateGridCtrl(const boost::any& parent);
/// The grid control over a grid the caller made (a controls frame's column); empty for none.
boost::shared_ptr<IZNQGridCtrl> WrapGridCtrl(const std::shared_ptr<CMVFlexGrid>& grid);
/// The holder under a grid control made here; null for another control.
std::shared_ptr<CMVFlexGrid> GridHolderOf(const boost::shared_ptr<IZNQGridCtrl>& control);

}  // namespace znq_controls

namespace results_panel {
/// Fills a grid from a table: the header in row 0, then one row per table row.
void FillGridFromTable(CMVFlexGrid& grid, const znq_rpr::ResultsTable& table);
/// In a grid narrower than its columns, breaks the first column's texts between their words and
/// narrows it to its longest word, its rows as tall as their lines; nothing in a grid they fit.
void BreakFirstColumn(FlexGrid::IFlexGrid& grid);
/// Fits a table's columns to the grid's width: each as wide as its texts, the headers broken
/// between their words where the columns are wider than the grid, then the first column as
/// BreakFirstColumn does; the header is row 0.
void FitResultsColumns(FlexGrid::IFlexGrid& grid);
/// Each column as wide as its texts on one line, then the first column as BreakFirstColumn does.
void FitColumnsToTexts(FlexGrid::IFlexGrid& grid);
/// Runs `fit` whenever the grid window's width changes, for the window's life.
void RefitOnResize(HWND grid, std::function<void()> fit);
}  // namespace results_panel
