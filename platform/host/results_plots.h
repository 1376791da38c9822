// The product core's results objects as the results panels see them: the panel interfaces the
// host object answers (point and surface parameters, goals, XY plot, particle study, tracer
// study, scene and image export), the exporters the context object answers, the host's 3D points
// manipulator, its marker sets and its view's button bar, and the grid control the exporters'
// tables go into. Every operation has an answer of "nothing" here, so that an object answers only
// what it overrides; the stand-in core and the tests override what they offer.
#pragma once

#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/host/image_export.h"
#include "platform/winapi/types.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQViewService;
class IZNQGUIProject;

namespace znq_controls {
class IZNQChartCtrl;
struct ChartSeries;

/// A connection the grid gives for a selection-changed callback: the callback runs while the
/// record is held.
using GridConnection = boost::shared_ptr<void>;

/// The product's grid control: a table of texts filled from an exporter's table, its rows
/// selected by the user or by the caller. Rows are one-based (row 0 is the header).
class IZNQGridCtrl : public virtual IZNQUnknown {
 public:
  /// The exporter's table, passed unchanged (an empty one leaves the grid as it is).
  virtual void SetTable(const boost::shared_ptr<const void>& table) = 0;
  /// The selected data rows in order; false when nothing is selected.
  virtual bool GetSelectedRows(znq_shared_array<int>& rows) = 0;
  /// Selects exactly these rows. The callbacks of ConnectSelectionChanged do not run for it:
  /// they hear only the user's selections.
  virtual void SelectRows(const znq_shared_array<int>& rows, bool extend) = 0;
  virtual GridConnection ConnectSelectionChanged(boost::function<void()> callback) = 0;
  virtual void SetListOptionA(bool on) = 0;
  virtual void SetListOptionB(bool on) = 0;
  virtual void Copy() = 0;
  virtual void CopyAll() = 0;
  /// The window part shared with the chart and the thumbnail list.
  virtual void SetAutoFit(bool fit) = 0;
  virtual void Show(bool show) = 0;
  virtual void GetWindow(boost::any& out) = 0;
  /// The text of a cell (for readers of the grid: tests, pictures).
  virtual std::wstring GetText(int row, int col) = 0;
  virtual int GetRows() = 0;
  virtual int GetCols() = 0;
};

}  // namespace znq_controls

namespace znq_rpr {

/// A results table as the exporters give it and the grid control shows it: a header row and
/// data rows of texts.
struct ResultsTable {
  std::vector<std::wstring> header;
  std::vector<std::vector<std::wstring>> rows;
};
using ResultsTablePtr = boost::shared_ptr<const ResultsTable>;

class IZNQ_PointParametersPlotExporter : public virtual IZNQUnknown {
 public:
  virtual void GetTable(ResultsTablePtr& out) { out.reset(); }
  virtual void GetPointList(ResultsTablePtr& out) { out.reset(); }
  virtual void GetPointTable(ResultsTablePtr& out, int point) {
    (void)point;
    out.reset();
  }
};

class IZNQ_GoalPlotExporter : public virtual IZNQUnknown {
 public:
  /// The goals' table and their histories as chart series.
  virtual void GetGoalTable(ResultsTablePtr& out) { out.reset(); }
  virtual void GetGoalSeries(std::vector<znq_controls::ChartSeries>& out, std::wstring& xTitle, std::wstring& yTitle);
};

class IZNQ_SurfVolParametersExporter : public virtual IZNQUnknown {
 public:
  /// The parameters of the chosen surfaces (pane 0), their integral values (pane 1) and the
  /// values over time (the time panel).
  virtual void GetParameters(ResultsTablePtr& out) { out.reset(); }
  virtual void GetIntegrals(ResultsTablePtr& out) { out.reset(); }
  virtual void GetHistory(ResultsTablePtr& out) { out.reset(); }
};

class IZNQ_XYPlotExporter : public virtual IZNQUnknown {
 public:
  virtual void GetSeries(std::vector<znq_controls::ChartSeries>& out, std::wstring& xTitle, std::wstring& yTitle);
};

class ParticleTrajectory {
 public:
  virtual ~ParticleTrajectory() = default;
  virtual int GetPointCount() = 0;
  /// One coordinate of every point, by parameter identifier; null when the trajectory has none.
  virtual boost::shared_ptr<const std::vector<double>> GetCoordinateArray(const wchar_t* parameter) = 0;
  virtual void GetStartPoint(double& x, double& y, double& z) = 0;
  virtual double GetFirstQuantity() = 0;
  virtual double GetSecondQuantity() = 0;
  virtual int GetEndCode(int kind) = 0;
};

class ParticleTrajectorySet {
 public:
  virtual ~ParticleTrajectorySet() = default;
  /// 0 when the trajectories are available.
  virtual int GetStatus() = 0;
  virtual void GetTrajectories(znq_shared_array<boost::shared_ptr<ParticleTrajectory>>& out) = 0;
};

class IZNQ_ParticleStudyExporter : public virtual IZNQUnknown {
 public:
  virtual void GetTrajectories(boost::shared_ptr<ParticleTrajectorySet>& out, const CZNQString& injection) {
    (void)injection;
    out.reset();
  }
  virtual void GetEndText(CZNQString& out, int code) {
    (void)code;
    out = CZNQString();
  }
};

}  // namespace znq_rpr

// ---- The host's 3D view: points manipulator, marker sets, button bar ----

/// The sink of the points manipulator's notifications.
class ITEQPointsManipulatorEventsHandler {
 public:
  virtual void OnPointsAdded(const znq_shared_array<int>&) {}
  virtual void OnPointsMoved(const znq_shared_array<int>& points) = 0;
  /// The points selected in the 3D view (zero-based).
  virtual void OnSelectionChanged(const znq_shared_array<int>& points) = 0;
  virtual void OnPointsRemoved(const znq_shared_array<int>&) {}
  virtual ~ITEQPointsManipulatorEventsHandler() = default;
};

class ITEQPointsManipulator : public virtual IZNQUnknown {
 public:
  virtual void SelectPoints(const znq_shared_array<int>& points, int kind) = 0;
  virtual void Update() = 0;
  /// One handler per kind; null removes it.
  virtual void SetEventsHandler(ITEQPointsManipulatorEventsHandler* handler, int kind) = 0;
  virtual void Close() = 0;
};

class MarkerSet : public virtual IZNQUnknown {
 public:
  virtual void SetStyle(int style) = 0;
  virtual void SetOptionB(int value) = 0;
  virtual void SetOptionC(int value) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void Clear() = 0;
  virtual void AddPoint(float x, float y, float z, int reserved, COLORREF colour, float size) = 0;
};

/// The host's auxiliary view object (member 3 of a panel's record): marker sets in the 3D view.
class IZNQAuxiliaryView : public virtual IZNQUnknown {
 public:
  virtual void CreateMarkerSet(boost::shared_ptr<MarkerSet>& out, const wchar_t* name) = 0;
  virtual void RedrawMarkers() = 0;
};

/// The host's 3D view as the save-image toolbar uses it.
class IZNQHostView : public virtual IZNQUnknown {
 public:
  virtual void UpdateView() = 0;
  virtual void RefreshView() = 0;
};

/// The overlay button bar of the host's 3D view.
class IZNQViewButtonBar : public virtual IZNQUnknown {
 public:
  virtual void AddButton(long id, int reserved, const boost::any& picture, int flags, const wchar_t* text) = 0;
  virtual void RemoveButton(long id) = 0;
  /// handler(id) runs on a click while the record is held.
  virtual boost::shared_ptr<void> SubscribeButtonClicked(boost::function<void(long)> handler) = 0;
  virtual void ShowButtons(bool show) = 0;
  virtual void RefreshButtons() = 0;
  virtual void UpdateButtons() = 0;
};

/// The project's numbered options.
class IZNQOptionStore : public virtual IZNQUnknown {
 public:
  virtual bool GetOption(int number, int& value) = 0;
  virtual bool SetOption(int number, int value, bool& changed) = 0;
};

/// The project's view settings.
class IZNQViewSettings : public virtual IZNQUnknown {
 public:
  virtual int GetViewMode() = 0;
  virtual void SetViewMode(int mode) = 0;
  virtual bool GetViewFlagA() = 0;
  virtual void SetViewFlagA(bool on) = 0;
  virtual bool GetViewFlagB() = 0;
  virtual void SetViewFlagB(bool on) = 0;
  /// Redraws the view with the settings.
  virtual void Apply() = 0;
};

// ---- The panel interfaces of the host object ----

class GoalPlotController {
 public:
  virtual ~GoalPlotController() = default;
  virtual void Update(const boost::shared_ptr<znq_rpr::IZNQ_GoalPlotExporter>& exporter) = 0;
};

class SurfVolParametersController {
 public:
  virtual ~SurfVolParametersController() = default;
  virtual void Update(const boost::shared_ptr<znq_rpr::IZNQ_SurfVolParametersExporter>& exporter) = 0;
  /// Draws the callouts of every parameter in the pane window (null: in the 3D view only).
  virtual void DisplayAllCallouts(HWND pane) = 0;
  virtual bool AreCalloutsDisplayed() = 0;
};

class SurfVolPlotOptions {
 public:
  virtual ~SurfVolPlotOptions() = default;
  virtual bool AreCalloutsEnabled() = 0;
};

class IZNQXYPlotObject {
 public:
  virtual ~IZNQXYPlotObject() = default;
  virtual void SetExporter(const boost::shared_ptr<znq_rpr::IZNQ_XYPlotExporter>& exporter) = 0;
};

class ParticleInjectionDescription {
 public:
  virtual ~ParticleInjectionDescription() = default;
  virtual CZNQString GetName() = 0;
  virtual CZNQString GetDisplayText() = 0;
};

class ParticleInjection {
 public:
  virtual ~ParticleInjection() = default;
  virtual void GetDescription(boost::shared_ptr<ParticleInjectionDescription>& out) = 0;
};

using GridCtrlRef = boost::weak_ptr<znq_controls::IZNQGridCtrl>;

class IZNQPointParametersPlot : public virtual IZNQUnknown {};

class IZNQSurfVolParametersPlot : public virtual IZNQUnknown {
 public:
  virtual void CreateController(boost::shared_ptr<SurfVolParametersController>& out, const GridCtrlRef& first,
                                const GridCtrlRef& second, const GridCtrlRef& history) {
    (void)first, (void)second, (void)history;
    out.reset();
  }
  virtual void GetOptions(boost::shared_ptr<SurfVolPlotOptions>& out) { out.reset(); }
  /// 2 surface parameters, anything else volume parameters.
  virtual int GetParametersKind() { return 2; }
};

class IZNQGoalsPlot : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<GoalPlotController> CreateController(const GridCtrlRef& table,
                                                                 const boost::weak_ptr<znq_controls::IZNQChartCtrl>& chart) {
    (void)table, (void)chart;
    return {};
  }
};

class IZNQXYPlot : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQXYPlotObject> AttachChart(const boost::weak_ptr<znq_controls::IZNQChartCtrl>& chart) {
    (void)chart;
    return {};
  }
};

class IZNQParticleStudy : public virtual IZNQUnknown {
 public:
  virtual void GetInjections(znq_shared_array<boost::shared_ptr<ParticleInjection>>& out, bool all) {
    (void)all;
    out = {};
  }
};

class IZNQUITracerStudy : public virtual IZNQUnknown {
 public:
  virtual void GetStudyText(CZNQString& out) { out = CZNQString(); }
  virtual bool HasVariant() { return false; }
};

/// The picture and plot export of the product core. The project pointer may be empty.
class IZNQImageExport : public virtual IZNQUnknown {
 public:
  virtual int GetFormat() { return 0; }
  virtual void SetFormat(int format) { (void)format; }
  virtual int GetQuality() { return 100; }
  virtual int GetSizeKind() { return 0; }
  virtual CZNQString GetFilePath(const boost::shared_ptr<IZNQGUIProject>& project) {
    (void)project;
    return {};
  }
  virtual void SetFilePath(const boost::shared_ptr<IZNQGUIProject>& project, const CZNQString& path) {
    (void)project, (void)path;
  }
  virtual void GetSavedFilePath(CZNQString& out) { out = CZNQString(); }
  virtual void GetPictureFile(CZNQString& out) { out = CZNQString(); }
  virtual void SetActive(bool active) { (void)active; }
  virtual void GetExportSettings(const boost::shared_ptr<IZNQGUIProject>& project, ImageExportSettings& out) {
    (void)project, (void)out;
  }
  virtual void SetExportSettings(const boost::shared_ptr<IZNQGUIProject>& project, const ImageExportSettings& in) {
    (void)project, (void)in;
  }
};

class IZNQSceneExporter : public virtual IZNQImageExport {
 public:
  /// Writes the file with the current settings; 0 when written.
  virtual int Export() { return 1; }
};

class IZNQImageOrientation : public virtual IZNQUnknown {
 public:
  virtual void SetView(const boost::shared_ptr<IZNQViewService>& view) = 0;
};
