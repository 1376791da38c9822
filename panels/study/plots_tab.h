// The plots page of studies run by the optimisation engine (and of what-if studies and designs
// of experiments): the study's solved designs drawn from the controller's plots. Two dependency
// plots show every design as a point coloured by its category, the first plot axis 1 over
// axis 0, the second axis 3 over axis 2; the four lists above them choose the axes, and a
// choice goes back to the controller's plots, which keep it with the study. Below, the designs
// chart draws each design as one line over all goals and parameters, each scaled to its range;
// beside it the all-points chart draws every value of every design as a point over its quantity.
// A click on a design's point in a plot hands the plot's item of that design to the host's 3D
// view (its result object), a click elsewhere in a plot the item of that place. Every selection
// of the page rebuilds the plots from the controller's and registers their point events again.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/host/host_services.h"
#include "platform/host/product_views.h"
#include "platform/winapi/winapi.h"
#include "study/controller/chart_data.h"

class IZNQParametricStudyVANTORPlots;
class IZNQUIUnitsConverterExt;

namespace ParametricStudy {

class Tab;

class VANTORPlotsTab {
 public:
  /// The control identifiers of the four axis lists, axis 0 first.
  static constexpr int kFirstAxisId = 5810;
  /// The height of the row of axis lists above the plots.
  static constexpr int kAxisRowHeight = 26;

  /// page: the page's command tables (the handler hears of the page's selection); plots: the
  /// controller's plots (owned by the controller; null leaves the page empty).
  /// units: the study's units converter as it is now (the plots show display units).
  using UnitsSource = std::function<boost::shared_ptr<IZNQUIUnitsConverterExt>()>;
  /// view: the host's 3D-view service, which shows what a click in a plot picks (may be empty).
  VANTORPlotsTab(Tab& page, IZNQParametricStudyVANTORPlots* plots, UnitsSource units = {},
                 boost::shared_ptr<IZNQViewService> view = {});
  ~VANTORPlotsTab();
  VANTORPlotsTab(const VANTORPlotsTab&) = delete;
  VANTORPlotsTab& operator=(const VANTORPlotsTab&) = delete;

  /// Makes the content in page: the axis lists and the three charts (units: the study's units
  /// converter, for the charts); toolbar is the page's toolbar window, laid out with it.
  /// False when a window or chart cannot be made.
  bool CreateContent(HWND page, HWND toolbar, const boost::any& units = {});
  /// The toolbar row at the top (at least 360 wide, even when the page is narrower), the
  /// plots below it.
  void Layout(int width, int height);
  /// The page became the selected tab: the controller hears of it, the plots are rebuilt.
  void OnTabSelected();
  /// Rebuilds the plots from the controller's charts and axes, and registers their point events.
  void Refresh();
  /// The host's 3D-view service (for a frame that learns it after construction).
  void SetViewService(boost::shared_ptr<IZNQViewService> view) { m_view = std::move(view); }
  const boost::shared_ptr<IZNQViewService>& ViewService() const { return m_view; }

  HWND Content() const { return m_content; }
  HWND AxisList(int axis) const { return axis >= 0 && axis < 4 ? m_axisLists[axis] : nullptr; }
  /// The dependency plot of axes 0 and 1 (0) or 2 and 3 (1).
  znq_controls::IZNQChartCtrl* DependencyPlot(int which) const {
    return which >= 0 && which < 2 ? m_dependency[which].get() : nullptr;
  }
  znq_controls::IZNQChartCtrl* DesignsChart() const { return m_designs.get(); }
  /// Every value of every solved design as a point over its quantity, each scaled to its range.
  znq_controls::IZNQChartCtrl* PointsChart() const { return m_points.get(); }
  /// The point-event registrations held now (two per plot).
  std::size_t PointRegistrations() const { return m_pointTokens.size(); }
  /// The choice each axis shows, axis 0 first.
  const std::array<int, 4>& Axes() const { return m_axes; }
  /// The axis choices as the lists offer them: goals, parameters, the design number.
  const std::vector<std::wstring>& Choices() const { return m_choices; }
  int Refreshes() const { return m_refreshes; }

 private:
  static LRESULT CALLBACK ContentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  void AxisChosen(int axis);
  void DrawDependency(int which);
  /// A base value of a unit kind in display units; the caption with the display unit.
  double ToDisplay(int unitKind, double value) const;
  std::wstring AxisTitle(int choice) const;
  void DrawDesigns();
  void DrawPoints();
  void RegisterPointEvents();
  void PointPicked(const boost::weak_ptr<znq_controls::IZNQChartPlot>& plot, long argument);
  void PlacePicked(const boost::weak_ptr<znq_controls::IZNQChartPlot>& plot, double a, double b);
  void LayoutContent();

  Tab& m_page;
  IZNQParametricStudyVANTORPlots* m_plots;
  UnitsSource m_unitsSource;
  boost::shared_ptr<IZNQUIUnitsConverterExt> m_units;  ///< as of the last rebuild
  HWND m_pageWindow = nullptr, m_toolbar = nullptr, m_content = nullptr;
  std::array<HWND, 4> m_axisLists{};
  std::array<HWND, 4> m_axisLabels{};
  std::array<boost::shared_ptr<znq_controls::IZNQChartCtrl>, 2> m_dependency;
  boost::shared_ptr<znq_controls::IZNQChartCtrl> m_designs;
  boost::shared_ptr<znq_controls::IZNQChartCtrl> m_points;
  std::array<HWND, 4> m_chartPanes{};
  boost::shared_ptr<IZNQViewService> m_view;
  /// Every plot's two point-event registrations, replaced at each rebuild.
  std::vector<boost::shared_ptr<void>> m_pointTokens;
  znq_shared_array<znq_controls::ChartDataPtr> m_charts;
  std::array<int, 4> m_axes{};
  std::vector<std::wstring> m_choices;
  int m_refreshes = 0;
};

}  // namespace ParametricStudy
