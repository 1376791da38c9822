// The surface/volume-parameter panels: panel 0 holds two grids and a callout pane side by side,
// panel 1 (with the view service's extra frames) one grid of the values over time. The plot's
// controller fills the three grids; the frames feed it the context object's exporter, show the
// callout pane while callouts are displayed, and route the copy commands.
#pragma once

#include <array>

#include "panels/host/ext_splitter.h"
#include "panels/host/mv_toolbar.h"
#include "panels/results/chart_frame.h"

inline constexpr int kSurfVolPanelKind = 31;

class CSVParamsFrame2 : public CMVFrame {
 public:
  CSVParamsFrame2();
  ~CSVParamsFrame2() override;
  /// The toolbar re-evaluates its callout button whenever the panel is shown or hidden.
  void Activate(int cmdShow);
  void UpdateContent() override;
  bool CanCopy() override { return true; }
  bool ShowHelp() override;
  void OnCommand(int id) override;
  /// The callout pane's column is shown exactly while the controller displays callouts.
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void OnLayout(bool) override {}
  void OnActivate(bool) override {}
  CExtSplitter& Splitter() { return splitter_; }
  /// The grid frame of pane 0 or 1; null before creation.
  CGridFrame* GridPane(int index) const;
  /// The callout pane's window; null before creation.
  HWND GetCalloutPaneWindow() const;
  const boost::shared_ptr<SurfVolParametersController>& Controller() const { return controller_; }
  /// Whether the panel is being shown (already while the stack shows it, before it is marked).
  bool Showing() const { return showing_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  /// The shown panes take their shares of the owner's client width again.
  void ShareColumns();

 private:
  boost::shared_ptr<IZNQSurfVolParametersPlot> Plot();
  CExtSplitter splitter_;
  boost::shared_ptr<IZNQViewService> viewService_;
  boost::shared_ptr<SurfVolParametersController> controller_;
  bool showing_ = false;
};

class CSVParamsTimeFrame2 : public CGridFrame {
 public:
  bool CanCopy() override { return true; }
  bool ShowHelp() override;
};

class CSVParamsToolBar : public CMVParamsToolBar {
 public:
  void OnCommand(const int& id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  void InitButtons(const bool& withSystemButtons) override;

 private:
  CSVParamsFrame2* Panel0() const;
};

/// The widths of the three panes of an owner of that width: 0.5, 0.3 and 0.2 of it, each
/// truncated.
std::array<int, 3> SurfVolPaneWidths(int ownerWidth);
