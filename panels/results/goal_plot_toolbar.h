// The goals plot's toolbar: its table (panel 0, a grid frame) and chart (panel 1, a chart
// frame) are filled by a controller the goals plot makes over their two controls; the toolbar
// feeds it the context object's exporter and switches between the two views.
#pragma once

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_toolbar.h"
#include "platform/host/results_plots.h"
#include "platform/znq/znq_string.h"

class IZNQViewService;

inline constexpr int kGoalPlotPanelKind = 35;
inline constexpr int kGoalTableView = 16091, kGoalChartView = 16092;

/// The text of a goal plot's abscissa kind (module strings 10018..10021); empty for another.
CZNQString GetAbscissaTypeName(int kind);

class CGoalPlotToolBar : public CMVToolBarRefresh {
 public:
  CGoalPlotToolBar();
  ~CGoalPlotToolBar() override;
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  /// Once, after the owner made the panels: the controller over panel 0's grid and panel 1's
  /// chart, the current view, and the content.
  void OnCreated() override;
  void OnCommand(const int& id) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  bool ShowHelp() override;
  /// Hands the controller the exporter of the current context object.
  void OnContentUpdated() override;
  void OnDropDown(NMTOOLBARW& info) override;
  void InitButtons(const bool& withSystemButtons) override;
  /// 16091 table, 16092 chart; any other id changes nothing.
  void SetViewMode(int command);
  int ViewMode() const { return view_; }
  const boost::shared_ptr<GoalPlotController>& Controller() const { return controller_; }

 private:
  void UpdateViewButtons();
  int view_ = kGoalTableView;
  boost::shared_ptr<IZNQViewService> viewService_;
  boost::shared_ptr<IZNQGoalsPlot> plot_;
  boost::shared_ptr<GoalPlotController> controller_;
  bool registered_ = false;
};
