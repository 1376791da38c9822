// The panel-side holder of one grid of the control module, and the two frame bases that lay
// grids out side by side in a static splitter with the copy commands: N equal grid columns, or
// a grid on the left and a T on the right at a fixed fraction of the width.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "controls/flex_grid.h"
#include "panels/host/mv_frame.h"
#include "platform/mfc/splitter.h"

class CBitmapCache;

/// One grid: the grid object exists from construction, its window from Create. Copies share
/// the grid object.
class CMVFlexGrid {
 public:
  CMVFlexGrid();
  virtual ~CMVFlexGrid();
  CMVFlexGrid(const CMVFlexGrid&) = default;
  CMVFlexGrid& operator=(const CMVFlexGrid&) = default;
  /// Creates the grid's window in the parent, with the copy and copy-all menu pictures.
  bool Create(mfc::CWnd* parent);
  bool created = false;
  boost::shared_ptr<FlexGrid::IFlexGrid> grid;
  /// The pictures of the copy items, shared by copies of the holder.
  boost::shared_ptr<CBitmapCache> bitmaps;
};

class CMV_N_GridFrame : public CMVFrame {
 public:
  explicit CMV_N_GridFrame(int gridCount);
  /// Redraws the background of that column's grid after its pane was resized.
  virtual void OnGridPaneResized(int column);
  bool CanCopy() override;
  void OnCommand(int id) override;
  void OnLayout(bool) override {}

  mfc::CSplitterWnd splitter;
  std::vector<mfc::CWnd*> panes;
  std::vector<CMVFlexGrid> grids;
  int count;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
};

template <class T>
class CMV2ParametrizedGridFrame : public CMVFrame {
 public:
  explicit CMV2ParametrizedGridFrame(double leftPaneFraction) : fraction(leftPaneFraction) {}
  bool CanCopy() override;
  void OnCommand(int id) override;
  void UpdateContent() override {}
  bool ShowHelp() override { return false; }
  void OnLayout(bool) override {}

  mfc::CSplitterWnd splitter;
  mfc::CWnd* leftPane = nullptr;
  mfc::CWnd* rightPane = nullptr;
  CMVFlexGrid leftGrid;
  T right;
  double fraction;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
};

extern template class CMV2ParametrizedGridFrame<CMVFlexGrid>;
