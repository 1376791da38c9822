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
#include "platform/host/chart_data.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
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
  /// Takes the size of the parent's client area once (repainting when repaint is true).
  virtual void Resize(bool repaint) = 0;
  /// Draws the control again.
  virtual void Repaint() = 0;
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
  /// A choice the user made on one of the chart's axes: handler(the choice, the axis 0 to 3).
  /// Only a chart of series (SetChartData) has axes to choose; every plot of it reports.
  virtual boost::shared_ptr<void> AddAxisChangeHandler(std::function<void(int value, int axis)> handler) {
    (void)handler;
    return {};
  }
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
  /// A chart of series has one plot per pane that holds a point, in pane order.
  virtual std::vector<boost::shared_ptr<IZNQChartPlot>> GetPlots() { return {}; }

  /// The update bracket: between the two the chart takes what it is given without repainting;
  /// closing the last one repaints it.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  /// The units converter its values are shown in (a boost::shared_ptr<IZNQUIUnitsConverterExt>;
  /// anything else, or nothing: the values as given).
  virtual void SetUnitsConverter(const boost::any& units) { (void)units; }
  /// Makes the chart a chart of series: above, the choices of its four axes (each offers the
  /// quantities of the first chart's series); below, the dependency plots of axis 1 over axis 0
  /// and of axis 3 over axis 2 (every series' points, in its colour), the designs chart of the
  /// second chart's curves (each quantity scaled to its range) and the all-points chart of the
  /// third chart's point set. The chart's own flags pass to the plots of points.
  virtual void SetChartData(const znq_shared_array<ChartDataPtr>& charts) { (void)charts; }
  /// The choice shown on axis 0 to 3 (a quantity's index among the first series' axes).
  virtual void SetAxis(int axis, int value) {
    (void)axis;
    (void)value;
  }
  virtual int GetAxis(int axis) {
    (void)axis;
    return -1;
  }
};

/// Makes the chart as a child of the window in `parent` (an HWND); empty when `parent` holds no
/// window. `unitsConverter` is kept for the axis texts of callers that pass one.
boost::shared_ptr<IZNQChartCtrl> CreateChartCtrl(const boost::any& parent, const boost::any& unitsConverter = {});

/// How a point of the parameter chart is drawn: 2 is a plain point of the curve.
enum DesignTableItemType : int { kDesignTableItemPoint = 2 };

/// The parameter chart: a curve of y values over x values, each with its unit kind.
class IZNQXLParamChartCtrl : public virtual IZNQControlWindow {
 public:
  /// Whether the grid lines are drawn (true by default).
  virtual void SetGridLines(bool on) = 0;
  /// Whether the points carry markers (false by default).
  virtual void SetMarkers(bool on) = 0;
  /// The window's background as 0xAARRGGBB-like: the top byte is the alpha (0: the parent
  /// shows through, 0xFF: opaque), the low three bytes the COLORREF.
  virtual void SetBackground(std::uint32_t colour) = 0;
  /// Whether the plot area is filled, and with which COLORREF.
  virtual void SetPlotFill(bool fill, COLORREF colour) = 0;
  /// The curve: x and y values (the shorter limits the points drawn), their unit kinds, how
  /// each point is drawn and its per-point value.
  virtual void SetData(const znq_shared_array<double>& x, int xUnit, const znq_shared_array<double>& y, int yUnit,
                       const znq_shared_array<DesignTableItemType>& types, const znq_shared_array<double>& values) = 0;
  virtual void SetAxisNames(const std::wstring& x, const std::wstring& y) = 0;
};

/// Makes the parameter chart as a child of the window in `parent` (an HWND); empty when
/// `parent` holds no window.
boost::shared_ptr<IZNQXLParamChartCtrl> CreateXLParamChartCtrl(const boost::any& parent);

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
/// The panes of a chart of series, in pane order (the two dependency plots, the designs chart,
/// the all-points chart); none for a chart of another kind or before it holds series.
std::vector<boost::shared_ptr<znq_controls::IZNQChartCtrl>> ChartPanes(znq_controls::IZNQChartCtrl& chart);
/// The choice list of axis 0 to 3 of a chart of series; null otherwise.
HWND ChartAxisChoice(znq_controls::IZNQChartCtrl& chart, int axis);
/// The chart's flags as last set: legend (SetChartOption), joined (SetChartFlag), lines
/// (SetLineDrawing), auto-fit (SetAutoFit), and the folder; for tests.
struct ChartState {
  bool legend = false, joined = true, lines = true, autoFit = false, shown = false;
  COLORREF first = 0, second = 0, text = 0;
  bool coloured = false;
  std::wstring folder;
  int updates = 0;  ///< update brackets open now
};
ChartState ChartStateOf(znq_controls::IZNQChartCtrl& chart);
/// The chart's texts as it draws them now, for tests: the plot area; the lines of the abscissa
/// title (centred under the plot, each within abscissaRoom pixels), of the ordinate title (stood
/// up along the axis, line k within ordinateRooms[k], as many lines as it has rooms at most) and
/// of the note, and the note's place inside the plot; the height of a line. Empty for a chart of
/// another kind.
struct ChartTexts {
  RECT plot{};
  std::vector<std::wstring> abscissa, ordinate, note;
  LONG abscissaRoom = 0, line = 0;
  std::vector<LONG> ordinateRooms;
  RECT notePlace{};
  bool noteCrossed = false;  ///< no place was clear of the data: the note hides what lies under it
};
ChartTexts ChartTextsOf(znq_controls::IZNQChartCtrl& chart);
/// What the parameter chart holds, as last given; for tests.
struct ParamChartState {
  bool gridLines = true, markers = false, fill = false, shown = false;
  std::uint32_t background = 0;
  COLORREF fillColour = 0;
  std::vector<double> x, y, values;
  std::vector<int> types;
  int xUnit = 0, yUnit = 0, dataCalls = 0, repaints = 0, resizes = 0;
  std::vector<std::string> calls;  ///< the set-up calls in order: "grid", "markers", "background", "fill"
  std::wstring xName, yName;
};
ParamChartState ParamChartStateOf(znq_controls::IZNQXLParamChartCtrl& chart);
/// How often a chart was resized and repainted through its window operations; for tests.
int ChartResizes(znq_controls::IZNQChartCtrl& chart);
int ChartRepaints(znq_controls::IZNQChartCtrl& chart);
}  // namespace host
