// The calibration page's splitter: the chart's side on the left and, always shown on the
// right, the calibration pane: a grid with the measurement's values beside the calibrated
// project's, the initial correction, and the extent, the one cell the user edits.
#pragma once

#include <boost/shared_ptr.hpp>

#include "controls/flex_grid.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/study/calibration_tab.h"
#include "panels/study/study_splitter.h"

namespace ParametricStudy {

class CalibrationPane : public FlyoutPaneManipulator {
 public:
  /// The grid's rows: header, three values, the correction section with start and end, the fit
  /// section with the extent.
  static constexpr int kRows = 9, kExtentRow = 8;

  explicit CalibrationPane(CalibrationTab& tab);
  ~CalibrationPane() override;
  CalibrationPane(const CalibrationPane&) = delete;
  CalibrationPane& operator=(const CalibrationPane&) = delete;

  /// Makes the splitter filling the page, the tab's chart in its left pane (units: the study's
  /// units converter, for the chart's axes) and the grid in its right pane, which is shown at
  /// its own width; false at the first step that fails.
  bool Create(HWND page, const boost::any& units = {});
  void Move(int x, int y, int width, int height);
  /// Writes the tab's values and extent into the grid.
  void Refresh();

  /// Whether a cell may be edited: the extent alone.
  static bool CanEdit(int row, int col) { return row == kExtentRow && col == 2; }
  /// What a user's finished edit of a cell does: false when the cell is not editable or the text
  /// is refused (the edit then stays open); otherwise the text is taken and the grid shows it.
  bool EditCell(int row, int col, const std::wstring& text);

  FlexGrid::IFlexGrid* Grid() const { return m_grid.get(); }
  Splitter& PageSplitter() { return m_splitter; }

  // FlyoutPaneManipulator: the calibration pane cannot be hidden.
  void ShowFlyoutPane(bool) override { m_splitter.ShowRightPane(true); }
  int GetFlyoutPaneWidth() override { return m_splitter.GetRightPaneWidth(); }
  void SetFlyoutPaneWidth(int width) override { m_splitter.SetRightPaneWidth(width); }

 private:
  void FillLayout();
  CalibrationTab& m_tab;
  Splitter m_splitter;
  boost::shared_ptr<FlexGrid::IFlexGrid> m_grid;
};

}  // namespace ParametricStudy
