// The plots page of studies run by the optimisation engine (and of what-if studies and designs
// of experiments): one chart of the product's control library filling the page under the
// toolbar row. Every selection of the page gives the chart the series the controller's plots
// build and the four axis choices they keep; a choice the user makes on the chart's axes goes
// back to the controller's plots. A click on a design's point in a plot hands the plot's item of
// that design to the host's 3D view (its result object), a click elsewhere in a plot the item
// of that place.
#pragma once

#include <functional>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/host/host_services.h"
#include "platform/host/product_views.h"
#include "platform/winapi/winapi.h"

class IZNQParametricStudyVANTORPlots;
class IZNQUIUnitsConverterExt;

namespace ParametricStudy {

class Tab;

class VANTORPlotsTab {
 public:
  /// units: the study's units converter as it is now (the chart shows display units).
  using UnitsSource = std::function<boost::shared_ptr<IZNQUIUnitsConverterExt>()>;
  /// page: the page's command tables (the handler hears of the page's selection); plots: the
  /// controller's plots (owned by the controller; null leaves the page empty); view: the host's
  /// 3D-view service, which shows what a click in a plot picks (may be empty).
  VANTORPlotsTab(Tab& page, IZNQParametricStudyVANTORPlots* plots, UnitsSource units = {},
                 boost::shared_ptr<IZNQViewService> view = {});
  ~VANTORPlotsTab();
  VANTORPlotsTab(const VANTORPlotsTab&) = delete;
  VANTORPlotsTab& operator=(const VANTORPlotsTab&) = delete;

  /// Makes the chart in page (units: the study's units converter); toolbar is the page's
  /// toolbar window, laid out with it. False when there is no toolbar or no chart.
  bool CreateContent(HWND page, HWND toolbar, const boost::any& units = {});
  /// The toolbar row at the top (at least 360 wide, even when the page is narrower), the chart
  /// below it.
  void Layout(int width, int height);
  /// The page became the selected tab: the controller hears of it, the chart is rebuilt.
  void OnTabSelected();
  /// Rebuilds the chart from the controller's series and axes and registers the plots' events.
  void Refresh();
  /// The host's 3D-view service (for a frame that learns it after construction).
  void SetViewService(boost::shared_ptr<IZNQViewService> view) { m_view = std::move(view); }
  const boost::shared_ptr<IZNQViewService>& ViewService() const { return m_view; }

  /// The chart (empty before CreateContent) and its window.
  znq_controls::IZNQChartCtrl* Chart() const { return m_chart.get(); }
  HWND Content() const;
  /// The point-event registrations held now (two per plot).
  std::size_t PointRegistrations() const { return m_pointTokens.size(); }
  /// Whether an axis-change registration is held.
  bool AxisRegistered() const { return static_cast<bool>(m_axisToken); }
  int Refreshes() const { return m_refreshes; }

 private:
  void PointPicked(const boost::weak_ptr<znq_controls::IZNQChartPlot>& plot, long argument);
  void PlacePicked(const boost::weak_ptr<znq_controls::IZNQChartPlot>& plot, double a, double b);

  Tab& m_page;
  IZNQParametricStudyVANTORPlots* m_plots;
  UnitsSource m_unitsSource;
  HWND m_pageWindow = nullptr, m_toolbar = nullptr;
  boost::shared_ptr<znq_controls::IZNQChartCtrl> m_chart;
  boost::shared_ptr<void> m_axisToken;
  /// Every plot's two point-event registrations, replaced at each rebuild.
  std::vector<boost::shared_ptr<void>> m_pointTokens;
  boost::shared_ptr<IZNQViewService> m_view;
  int m_refreshes = 0;
};

}  // namespace ParametricStudy
