// A panel frame whose client area is a one-row splitter with one control per column: a grid of
// the control module for kind 0, an empty column for any other kind; the grids' windows take
// keyboard input through the module's hook, and the copy commands work over them.
#pragma once

#include <memory>
#include <vector>

#include "panels/host/grid_frames.h"
#include "panels/host/hooks.h"

class CControlsFrame : public CMVFrame {
 public:
  /// The kinds of the columns, set before the window is made.
  void SetControlKinds(const std::vector<int>& kinds);
  /// The ideal width of a column (minimum 0); nothing before the splitter or out of range.
  void SetColumnWidth(int column, int width);
  bool CanCopy() override { return false; }
  bool ShowHelp() override { return false; }
  void UpdateContent() override {}
  void OnLayout(bool) override {}
  /// 5044 copies the focused grid's selection (else the first grid's); 5045 copies every grid
  /// that holds data: one grid by itself, several side by side.
  void OnCommand(int id) override;

  mfc::CSplitterWnd splitter;
  std::vector<int> kinds;
  std::vector<std::shared_ptr<tabrix::KeyboardInputRegistration>> registrations;
  std::vector<std::shared_ptr<CMVFlexGrid>> controls;  ///< empty for columns without a grid

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
};

/// Puts the cells of several grids on the clipboard as one tab-separated table, the grids side
/// by side in column order (shorter grids padded with empty cells).
bool CopyGridsToClipboard(const std::vector<FlexGrid::IFlexGrid*>& grids, HWND owner);
