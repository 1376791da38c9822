/*
 * Gives two plot exporters their empty default answers here, because clearing a vector of
 * ChartSeries needs the complete type and the header only forward-declares it.
 */
#include "platform/host/results_plots.h"

#include "platform/host/product_views.h"

namespace znq_rpr {

void IZNQ_GoalPlotExporter::GetGoalSeries(std::vector<znq_controls::ChartSeries>& out, std::wstring& xTitle,
                                          std::wstring& yTitle) {
  // Clearing keeps a reused vector from showing an earlier plot's series.
  out.clear();
  xTitle.clear();
  yTitle.clear();
}

void IZNQ_XYPlotExporter::GetSeries(std::vector<znq_controls::ChartSeries>& out, std::wstring& xTitle,
                                    std::wstring& yTitle) {
  out.clear();
  xTitle.clear();
  yTitle.clear();
}

}  // namespace znq_rpr
