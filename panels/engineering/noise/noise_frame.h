// The noise prediction panel: a chart frame whose plot the core builds on the chart and feeds
// with the post-processor's noise prediction exporter after every new context.
#pragma once

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_toolbar.h"
#include "panels/results/chart_frame.h"
#include "platform/host/engineering_results.h"

namespace noise_prediction {

class CNoisePredictionFrame : public CChartFrame {
 public:
  CNoisePredictionFrame() = default;
  /// The plot goes before the chart it draws into.
  ~CNoisePredictionFrame() override;
  /// Hands the current context's exporter (empty when it has none) to the plot.
  void UpdateContent() override;
  const boost::shared_ptr<IZNQFFTPlotObject>& Plot() const { return plot_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  boost::shared_ptr<IZNQFFTPlotObject> plot_;
};

class CNoisePredictionToolBar : public CMVToolBarRefresh {
 public:
  CNoisePredictionToolBar() : CMVToolBarRefresh(7) {}
  /// The FFT plot's help topic: the frame has none of its own.
  bool ShowHelp() override;
};

void RegisterNoisePredictionTabrixEntry();
void UnregisterNoisePredictionTabrixEntry();
inline constexpr int kNoisePredictionTabrixEntry = 24;

}  // namespace noise_prediction
