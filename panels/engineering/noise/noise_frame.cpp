/*
 * Builds the noise panel around the FFT plot interface of the host object. When the client area is
 * created, the frame asks that interface for a plot on its chart, and later content updates pass
 * the plot the current context's exporter. The registered builder supplies the toolbar and the
 * frame to the panel host.
 */
#include "panels/engineering/noise/noise_frame.h"

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"

namespace noise_prediction {

CNoisePredictionFrame::~CNoisePredictionFrame() { plot_.reset(); }

BOOL CNoisePredictionFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CChartFrame::OnCreateClient(cs, context);
  if (!Owner()) return result;
  const auto fft = QueryZNQInterface<IZNQFFTPlot>(Owner()->GetInitializeData().hostObject);
  if (!fft) return result;
  // The plot gets only a weak pointer, so it does not keep the chart alive by holding it.
  plot_ = fft->CreatePlot(boost::weak_ptr<znq_controls::IZNQChartCtrl>(chart_));
  return result;
}

void CNoisePredictionFrame::UpdateContent() {
  if (!plot_ || !Owner()) return;
  plot_->SetExporter(
      QueryZNQInterface<znq_rpr::IZNQ_NoisePredictionExporter>(Owner()->GetInitializeData().contextObject));
}

bool CNoisePredictionToolBar::ShowHelp() {
  services::HelpTopic{22104, "hlp_fft_plot_table"}.Show();
  return true;
}

void RegisterNoisePredictionTabrixEntry() {
  tabrix::RegisterPanelEntry(kNoisePredictionTabrixEntry, [](tabrix::PanelBuild& b) {
    // A host object without the interface leaves the record with no toolbar and no frame.
    if (!QueryZNQInterface<IZNQFFTPlot>(b.data.hostObject)) return;
    b.record.toolbar = boost::make_shared<CNoisePredictionToolBar>();
    b.record.frames.push_back(new CNoisePredictionFrame);
    b.fraction = 0.25;
  });
}

void UnregisterNoisePredictionTabrixEntry() { tabrix::RegisterPanelEntry(kNoisePredictionTabrixEntry, {}); }

}  // namespace noise_prediction
