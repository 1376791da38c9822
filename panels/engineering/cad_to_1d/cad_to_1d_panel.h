// The CAD-to-1D panel: two grids the conversion logic fills on the left, the options column on
// the right (find the fluid bodies, picked faces, length scale, tolerances, build, fluid volumes,
// export), joined to the logic through the panel's adapter.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "panels/engineering/cad_to_1d/export.h"
#include "panels/engineering/cad_to_1d/project_queries.h"
#include "panels/engineering/cad_to_1d/view_overlay.h"
#include "platform/winapi/winapi.h"
#include "platform/znq/znq_string.h"

class IZNQEntity;
class IZNQTopolBody;
class IZNQTopolFace;
class IZNQCadTo1DConversionHost;
namespace FlexGrid {
class IFlexGrid;
}
namespace cad_abstraction {
class ILogic;
class IUI;
}

namespace znq_controls {
class IZNQProgressCtrl;
}

namespace engineering::cad_to_1d {

/// What the panel takes from its host.
struct PanelHost {
  boost::shared_ptr<IZNQCadTo1DConversionHost> host;
  /// 0: export to a file; 1: hand the conversion text to the host; other values export to a file
  /// and have no help topic.
  int mode = 0;
  /// Folder of the resource library the logic loads its texts from.
  std::wstring resourceFolder;
  /// Mode 1's receiver of the conversion text.
  std::function<void(const CZNQString&)> receiveText;
  /// Selects an entity in the host (a face picked in the list); may be empty.
  std::function<void(const boost::shared_ptr<IZNQEntity>&)> selectInHost;
  /// Resets the host's selection before a command; may be empty.
  std::function<void()> resetSelection;
  /// What the host's selection changes tell: the host type of the most recent selected object
  /// (2 a face) and its entity. The panel keeps the connection while it lives.
  using SelectionHandler = std::function<void(int type, const boost::shared_ptr<IZNQEntity>& entity)>;
  /// Subscribes to the host's selection changes; may be empty (the host hands picks to
  /// `OnHostSelection` itself).
  std::function<boost::signals2::connection(SelectionHandler)> connectSelection;
  /// Turns the host's face filter on or off; may be empty.
  std::function<void(bool faces)> setFaceFilter;
  /// Whether the 1D product is installed; empty: the uninstall keys are read.
  std::function<bool()> productInstalled;
  /// Opens a written archive; empty: the desktop's handler.
  FileOpener opener;
  /// Opens a help topic {id, name}; may be empty.
  std::function<void(int, const std::wstring&)> showHelp;
  /// The host view the fluid bodies and the network are drawn in; empty: nothing is drawn.
  std::shared_ptr<IViewOverlay> overlay;
  /// The open project the logic's questions go to; none: no body may take part, and faces,
  /// numbers and flags are unknown.
  std::shared_ptr<ICadTo1DProject> project;
  /// The host document's object of a face; empty when the host has no open document (faces
  /// then get no ids from the project).
  std::function<boost::shared_ptr<IZNQUnknown>(const boost::shared_ptr<IZNQTopolFace>&)> hostObjectOf;
};

class CadTo1DPanel {
 public:
  /// Builds the windows, the adapter and the logic in `parent`; null with `error` set when a
  /// window cannot be made or the logic refuses to start.
  static std::unique_ptr<CadTo1DPanel> Create(HWND parent, PanelHost host, std::string& error);
  ~CadTo1DPanel();
  CadTo1DPanel(const CadTo1DPanel&) = delete;
  CadTo1DPanel& operator=(const CadTo1DPanel&) = delete;

  HWND Window() const;
  /// A control of the options column (or of its two dialogs) by id; null when none.
  HWND Control(int id) const;
  HWND ToleranceDialog() const;
  HWND FluidVolumeDialog() const;
  FlexGrid::IFlexGrid* UpperGrid() const;
  FlexGrid::IFlexGrid* LowerGrid() const;
  cad_abstraction::ILogic& Logic() const;
  /// The adapter the logic drives the panel through, as the logic sees it.
  cad_abstraction::IUI& Adapter() const;

  /// The host's selection changed to an object of host type `type` (2: a face). 0 handled, 3
  /// not handled.
  int OnHostSelection(int type, const boost::shared_ptr<IZNQEntity>& entity);
  /// The seven tolerance levels the logic reads: the one slider seven times, or the tolerance
  /// dialog's sliders while the seven-tolerances choice is on (10 each until moved).
  std::vector<long long> ToleranceLevels() const;
  /// Where the conversion shows its progress: `make` gives the host's indicator for one task
  /// (empty, or giving none: the task runs without one). The panel sets it to 0 with the task's
  /// text, moves it as the task goes, sets it to the whole when the task ends and releases it;
  /// a stop asked for on it cancels the task.
  using ProgressMaker = std::function<boost::shared_ptr<znq_controls::IZNQProgressCtrl>()>;
  void SetProgressMaker(ProgressMaker make);
  /// The fluid bodies the logic last showed.
  std::vector<boost::shared_ptr<IZNQTopolBody>> ShownFluidBodies() const;
  /// The path the next export writes; an empty path cancels it. Without one the save dialog asks.
  void SetExportPathChooser(std::function<std::filesystem::path()> chooser);
  ExportOutcome LastExport() const;
  /// The left column's share of the width (0.75 until the user drags the bar).
  double OuterProportion() const;
  /// The help command: true when a topic was shown.
  bool ShowHelp();
  /// Lays the panel out over the parent's client area again.
  void OnParentResized();

  struct Impl;

 private:
  CadTo1DPanel();
  std::unique_ptr<Impl> impl_;
};

/// The rectangles of the panel for a client size and the left column's share: {upper grid,
/// lower grid, options column, stacked}. Side by side, the options column keeps at least
/// `minOptions` pixels, so its texts are never cut. When that would leave the grids less than
/// `minGrids` pixels (a narrow task pane), the panel stacks instead: the two grids above across
/// the whole width, the options below them with at least `minOptionsHeight` pixels (all there is
/// when the panel is lower) and at least half the height; the columns' share then does not count.
struct PanelRects {
  RECT upper, lower, options;
  bool stacked;
};
PanelRects LayoutPanel(int width, int height, double outerProportion, int minOptions = 0, int minGrids = 0,
                       int minOptionsHeight = 0);
/// The options column's least width at 96 pixels per inch.
inline constexpr int kMinOptionsWidth = 230;
/// The least width of the grids beside the options column at 96 pixels per inch: below it the
/// grids would show hardly more than their first column.
inline constexpr int kMinGridsWidth = 240;
/// The options' least height when the panel stacks, at 96 pixels per inch: the seven tolerance
/// sliders with their OK.
inline constexpr int kMinOptionsHeight = 300;
/// The bar between the columns, in pixels.
inline constexpr int kSplitterBar = 4;

}  // namespace engineering::cad_to_1d
