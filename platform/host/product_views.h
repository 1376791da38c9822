// The chart and thumbnail-list stand-ins of the product's control library, enough for a panel to
// show something: both are windows with the window part the product's controls share (auto-fit
// to the parent, shown, coloured, a text colour, the window, a folder).
//  - The chart draws named series as polylines (or bars) over a plot area with its axes'
//    ranges taken from the data.
//    A click on (near) a point a series marks as pickable reports the point's argument to the
//    chart's plot; a click elsewhere in the plot area reports the place, in data units.
//  - The thumbnail list shows thumbnails (picture and caption) as tiles in rows; clicks select
//    (Ctrl adds or removes), and the selection can be read back.
// Windows live on the thread that made them; call the controls there.
#pragma once

#include "platform/core/chart_info.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"  // RGB
#include "platform/winapi/winapi.h"
#include "platform/znq/znq_unknown.h"

namespace znq_controls {

/// The window part of the product's chart, grid and thumbnail controls.
class IZNQControlWindow : public virtual IZNQUnknown {
 public:
  /// True: the control fills its parent's client area and follows its size.
  virtual void SetAutoFit(bool fit) = 0;
  virtual void Show(bool show) = 0;
  /// The background runs from first (top) to second (bottom), both COLORREF values.
  virtual void SetColors(int first, int second) = 0;
  virtual void SetTextColor(int colour) = 0;
  /// out receives the control's HWND.
  virtual void GetWindow(boost::any& out) = 0;
  /// The folder of the open project (where opening and exploring start).
  virtual void SetFolder(const wchar_t* folder) = 0;
};

/// A point a click can pick: where it lies, in data units, and what its event reports.
struct ChartPickPoint {
  double x = 0, y = 0;
  long argument = 0;
  std::wstring label;
};

/// One series of a chart: points in data units, drawn in order.
struct ChartSeries {
  std::wstring name;
  COLORREF colour = RGB(0, 90, 200);
  std::vector<double> x, y;  ///< the same length; the shorter one limits the points drawn
  /// The points a click picks (the lines above draw them; these are not drawn on their own).
  std::vector<ChartPickPoint> picks{};
};

/// What a plot gives for one of its point events: a picked point, or a place on the plot.
class IZNQChartPlotItem : public virtual IZNQUnknown {
 public:
  /// True for a picked point, false for a place.
  virtual bool IsPoint() = 0;
  /// The picked point's argument (0 for a place).
  virtual long Argument() = 0;
  /// The picked point's label (empty for a place).
  virtual std::wstring Label() = 0;
  /// Where the point or place lies, in data units.
  virtual double X() = 0;
  virtual double Y() = 0;
  /// What the results provider gave when the item was made (may be empty).
  virtual std::shared_ptr<void> Results() = 0;
};
/// Gives the results object an item of a picked point is tied to.
using ChartResultsProvider = std::function<std::shared_ptr<void>()>;

/// The plot area of a chart and its point events. Handlers stay registered while the returned
/// token is held, and run on the chart's thread.
class IZNQChartPlot : public virtual IZNQUnknown {
 public:
  /// A click on (near) a pickable point: handler(the point's argument).
  virtual boost::shared_ptr<void> AddPointHandler(std::function<void(long argument)> handler) = 0;
  /// A click elsewhere in the plot area: handler(a, b), the place in data units.
  virtual boost::shared_ptr<void> AddPlaceHandler(std::function<void(double a, double b)> handler) = 0;
  /// The item of the pickable point with that argument, made with what results gives (asked
  /// each time); empty when no point has the argument.
  virtual boost::shared_ptr<IZNQChartPlotItem> GetItem(long argument, const ChartResultsProvider& results) = 0;
  /// The item of the place (a, b); empty when the place lies outside the plotted ranges.
  virtual boost::shared_ptr<IZNQChartPlotItem> GetItemAt(double a, double b) = 0;
};

/// One item a menu builder puts on the chart's context menu.
struct ChartMenuItem {
  std::wstring text;
  std::wstring bitmapName;
  std::function<void()> click;
};
/// Adds items to the chart's context menu each time the menu opens.
using ChartMenuBuilder = std::function<void(std::vector<ChartMenuItem>& items)>;

class IZNQChartCtrl : public virtual IZNQControlWindow {
 public:
  /// The chart's option flag (a legend under the plot when true).
  virtual void SetChartOption(bool option) = 0;
  /// Lines (true, the default) or bars.
  virtual void SetLineDrawing(bool lines) = 0;
  virtual void SetCharts(const std::vector<ChartSeries>& series) = 0;
  virtual std::vector<ChartSeries> GetCharts() = 0;
  virtual void SetTitles(const std::wstring& x_title, const std::wstring& y_title) = 0;
  /// Whether the points of a series make one curve (true, the default: in lines mode they are
  /// joined) or stand each by itself (false: each drawn as a marker).
  virtual void SetChartFlag(bool joined) = 0;
  /// A note drawn in the plot's top left corner, one line per line of the text; empty for none.
  virtual void SetDescription(const std::wstring& text) = 0;
  /// Fills the settings the chart shows (its title and its ends, taken from the data); false
  /// when the chart has nothing to show.
  virtual bool ReadSettings(znq_rpr::ChartInfo& info) = 0;
  /// Registers a builder of context-menu items; it stays registered while the returned token is
  /// held. A right click (or the menu key) over the chart shows the items and runs the chosen one.
  virtual boost::shared_ptr<void> AddMenuBuilder(ChartMenuBuilder builder) = 0;
  /// The items the registered builders give now, in registration order.
  virtual std::vector<ChartMenuItem> MenuItems() = 0;
  /// The chart's plots: its one plot area while its series hold a point, none while they hold none.
  virtual std::vector<boost::shared_ptr<IZNQChartPlot>> GetPlots() { return {}; }
};

/// Makes the chart as a child of the window in `parent` (an HWND); empty when `parent` holds no
/// window. `unitsConverter` is kept for the axis texts of callers that pass one.
boost::shared_ptr<IZNQChartCtrl> CreateChartCtrl(const boost::any& parent, const boost::any& unitsConverter = {});

/// One thumbnail: the picture shown, the file it stands for, its caption and export format.
class IZNQThumbnail : public virtual IZNQUnknown {
 public:
  virtual void SetFilePath(const wchar_t* path) = 0;
  virtual void SetPictureFile(const wchar_t* path) = 0;
  virtual void SetCaption(const wchar_t* caption) = 0;
  virtual void SetFormat(int format) = 0;
  virtual std::wstring GetFilePath() = 0;
  virtual std::wstring GetPictureFile() = 0;
  virtual std::wstring GetCaption() = 0;
  virtual int GetFormat() = 0;
};

/// Makes a thumbnail; `text` (may be null) is its first caption.
boost::shared_ptr<IZNQThumbnail> CreateThumbnail(const wchar_t* text);

class IZNQThumbnailCtrl : public virtual IZNQControlWindow {
 public:
  /// Appends a thumbnail (kept by the control); a null one is ignored.
  virtual void Add(const boost::shared_ptr<IZNQThumbnail>& thumbnail) = 0;
  virtual void Clear() = 0;
  virtual int GetCount() = 0;
  virtual void GetSelectedCount(int& count) = 0;
  /// The files of the selected thumbnails, in list order.
  virtual std::vector<std::wstring> GetSelectedNames() = 0;
  /// Runs the explore action on the selected thumbnails' files (see SetExploreHandler).
  virtual void ExploreSelected() = 0;
  /// Reloads the pictures from their files and repaints.
  virtual void Refresh() = 0;
  /// What exploring does: called with each selected file. None set: nothing happens.
  virtual void SetExploreHandler(std::function<void(const std::wstring&)> handler) = 0;
  /// Tiles of that size in pixels (the picture fills the tile above its caption). A size below
  /// the smallest tile that still shows a picture and a caption is raised to it; a size of 0 or
  /// less leaves that dimension as it was.
  virtual void SetTileSize(int width, int height) = 0;
};

/// Makes the thumbnail list as a child of the window in `parent` (an HWND); empty when `parent`
/// holds no window.
boost::shared_ptr<IZNQThumbnailCtrl> CreateThumbnailCtrl(const boost::any& parent);

}  // namespace znq_controls

namespace host {
/// The list's tile rectangle of thumbnail i in the list's client coordinates (for tests and the
/// presenter's scripts); empty when i is out of range.
RECT ThumbnailTile(znq_controls::IZNQThumbnailCtrl& list, int i);
/// Where the data point (x, y) is drawn in the chart's client coordinates, as the chart is now
/// (for tests and the presenter's scripts); (-1, -1) for a chart of another kind.
POINT ChartPointAt(znq_controls::IZNQChartCtrl& chart, double x, double y);
}  // namespace host
