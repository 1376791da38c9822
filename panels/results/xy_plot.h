// The XY-plot panel: a chart frame whose chart the host's XY plot fills, its toolbar, and the
// texts of the plot's abscissa kinds.
#pragma once

#include "panels/host/mv_toolbar.h"
#include "panels/results/chart_frame.h"
#include "platform/znq/znq_string.h"

inline constexpr int kXYPlotPanelKind = 36;

/// The text of an XY plot's abscissa kind 4..7 (module strings 10032, 10033, 10034, 10031);
/// empty for another kind.
CZNQString GetXYPlotAxisText(int kind);

class CXYPlotFrame : public CChartFrame {
 public:
  CXYPlotFrame();
  ~CXYPlotFrame() override;
  /// Gives the plot object the context object's exporter (an empty one without it).
  void UpdateContent() override;
  const boost::shared_ptr<IZNQXYPlotObject>& PlotObject() const { return plotObject_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  boost::shared_ptr<IZNQViewService> viewService_;
  boost::shared_ptr<IZNQXYPlotObject> plotObject_;
};

class CXYPlotToolbar : public CMVToolBarRefresh {
 public:
  CXYPlotToolbar() : CMVToolBarRefresh(7) {}
  void InitButtons(const bool& withSystemButtons) override;
  bool ShowHelp() override;
};
