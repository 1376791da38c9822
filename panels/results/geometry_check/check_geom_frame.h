// The check-geometry results panel: a report grid and, as a check run reports them, grids of
// checkable items (with a filter and check boxes), named messages and grouped findings, side by
// side; the user's item choices and selections go back to the product core's check.
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/host/grid_frames.h"
#include "platform/host/check_geometry.h"
#include "platform/host/progress_strip.h"
#include "platform/runtime/executor.h"

namespace check_geometry_panel {

class CCheckGeomResultsToolBar;

/// The panel host's factory entry of the check-geometry panel.
inline constexpr int kCheckGeomTabrixEntry = 6;

/// The result categories and the grid each shows in (0: none yet in this run).
enum Category { kItems = 0, kMessages = 1, kGroups = 2 };

class CCheckGeomResultsFrame : public CMV_N_GridFrame {
 public:
  CCheckGeomResultsFrame();
  ~CCheckGeomResultsFrame() override;
  void UpdateContent() override;
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void OnGridPaneResized(int column) override;
  /// The shown grids share the panel's width again after it changed size.
  void OnLayout(bool flag) override;

  void OnCheckStarted();
  void OnCheckFinished();
  void OnProgress(int percent);
  void OnToolsEnabled();
  void OnMessage(const CZNQString& name, const CZNQString& text);
  void FillItems();
  void OnItemSelectionChanged();
  void OnItemEditChanged();
  void OnItemBeforeEdit(int row, int col, bool& cancel);
  void OnItemAfterEdit(int row, int col);
  void ReportItemStates();
  void OnMessageSelectionChanged();
  void OnGroupSelectionChanged();
  void OnResultGridKillFocus();
  /// Where the focus went from a result grid: outside the result grids the item list has no
  /// current row any more.
  void CheckFocusLeft();
  void LayoutGrids();

  /// The grid (1 to 3) a category shows in; 0 while it has none in this run.
  int GridOf(Category category) const { return assigned_[category]; }
  FlexGrid::IFlexGrid* Grid(int index) const;
  int Filter() const { return filter_; }
  bool Pinned() const { return pinned_; }
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> Progress() const { return progress_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  /// Gives the category a grid when it has none yet in this run; false when it had one.
  bool Assign(Category category);
  FlexGrid::IFlexGrid* CategoryGrid(Category category) const;
  void SetUpResultGrid(FlexGrid::IFlexGrid& grid, int headerText, bool groups);
  void SelectionToCore(FlexGrid::IFlexGrid* grid);
  /// The filter cell's list: all items, then primary and secondary items when there are any.
  std::wstring FilterChoices();
  void Toolbar(int id, bool enabled);
  void ReportStart();

  boost::shared_ptr<IZNQUICheckGeomResults> results_;
  CCheckGeomResultsToolBar* toolbar_ = nullptr;
  boost::shared_ptr<znq_controls::IZNQProgressCtrl> progress_;
  bool pinned_ = false;
  int assigned_[3] = {0, 0, 0};
  std::map<int, CZNQString> filterTexts_;
  bool hasPrimary_ = false, hasSecondary_ = false;
  int checkBeforeEdit_ = 0;
  std::vector<boost::signals2::scoped_connection> connections_;
  int filter_ = 0;
  bool initialised_ = false;
  int laidOutWidth_ = -1;
  platform::runtime::ScopedDelayedCall focusCheck_;
};

void RegisterCheckGeomTabrixEntry();
void UnregisterCheckGeomTabrixEntry();

}  // namespace check_geometry_panel
