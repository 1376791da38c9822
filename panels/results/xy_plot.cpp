#include "panels/results/xy_plot.h"

#include "panels/host/tabrix_frame.h"
#include "panels/results/plot_ids.h"
#include "panels/results/results_help.h"
#include "panels/results/toolbar_text.h"

CZNQString GetXYPlotAxisText(int kind) {
  const int id = results_panel::GetXYPlotAxisTextId(kind);
  return id < 0 ? CZNQString() : CZNQString(results_panel::ModuleText(static_cast<unsigned>(id)));
}

CXYPlotFrame::CXYPlotFrame() = default;

CXYPlotFrame::~CXYPlotFrame() {
  if (viewService_) viewService_->UnregisterPanelKind(kXYPlotPanelKind);
  plotObject_.reset();
  viewService_.reset();
}

BOOL CXYPlotFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  const BOOL result = CChartFrame::OnCreateClient(cs, context);
  if (!Owner()) return result;
  auto plot = QueryZNQInterface<IZNQXYPlot>(Owner()->GetInitializeData().hostObject);
  if (!plot) return result;
  viewService_ = Owner()->GetViewService();
  if (viewService_) viewService_->RegisterPanelKind(kXYPlotPanelKind);
  plotObject_ = plot->AttachChart(boost::weak_ptr<znq_controls::IZNQChartCtrl>(GetControl()));
  return result;
}

void CXYPlotFrame::UpdateContent() {
  if (!plotObject_ || !Owner()) return;
  plotObject_->SetExporter(
      QueryZNQInterface<znq_rpr::IZNQ_XYPlotExporter>(Owner()->GetInitializeData().contextObject));
}

void CXYPlotToolbar::InitButtons(const bool& withSystemButtons) {
  CMVToolBarRefresh::InitButtons(withSystemButtons);
  if (withSystemButtons) results_panel::ShowButtonText(*this, 16045, results_panel::ButtonLabel(*this, 16045));
}

bool CXYPlotToolbar::ShowHelp() { return results_panel::ShowHelpTopic(22102, "hlp_xy_plot_table"); }
