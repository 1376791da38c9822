// The point-parameter panels: panel 0 shows every point in one grid, panel 1 (with the view
// service's extra frames) a point list beside the table of the chosen point. A manager relays
// point selections between the host's 3D points manipulator and the two panels; points are
// zero-based, grid rows one-based.
#pragma once

#include <list>
#include <vector>

#include "panels/host/controls_frame.h"
#include "panels/host/mv_toolbar.h"
#include "panels/results/chart_frame.h"

class CPointParamsManager;
class CPointParamsTimeFrame2;

/// The panel kind the point-parameter panels register under.
inline constexpr int kPointParamsPanelKind = 32;

class CPointParamsFrame2 : public CGridFrame {
 public:
  CPointParamsFrame2();
  ~CPointParamsFrame2() override;
  /// Loads the table of all points from the context object's exporter.
  void UpdateContent() override;
  bool ShowHelp() override;
  /// The manipulator's points (zero-based) become the grid's selected rows.
  void OnPointsChanged(const znq_shared_array<int>& points);
  CPointParamsManager* Manager() const { return manager_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void OnGridSelectionChanged();
  boost::shared_ptr<IZNQViewService> viewService_;
  boost::shared_ptr<IZNQPointParametersPlot> plot_;
  boost::shared_ptr<ITEQPointsManipulator> manipulator_;
  CPointParamsManager* manager_ = nullptr;
  std::list<znq_controls::GridConnection> connections_;
};

class CPointParamsTimeFrame2 : public CControlsFrame {
 public:
  CPointParamsTimeFrame2();
  ~CPointParamsTimeFrame2() override;
  void UpdateContent() override;
  /// Shows the last of the points (zero-based) in the list and its table; an empty array
  /// changes nothing.
  void OnPointsChanged(const znq_shared_array<int>& points);
  /// The point list (control 0) and the chosen point's table (control 1); empty before creation.
  boost::shared_ptr<znq_controls::IZNQGridCtrl> List() const;
  boost::shared_ptr<znq_controls::IZNQGridCtrl> Table() const;
  CPointParamsManager* manager = nullptr;  ///< written by the manager

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void RefreshPointTable();
  void OnListSelectionChanged();
  boost::shared_ptr<IZNQPointParametersPlot> plot_;
  boost::shared_ptr<ITEQPointsManipulator> manipulator_;
  std::vector<boost::shared_ptr<znq_controls::IZNQGridCtrl>> gridControls_;
  std::list<znq_controls::GridConnection> connections_;
};

class CPointParamsManager : public ITEQPointsManipulatorEventsHandler {
 public:
  CPointParamsManager(CPointParamsFrame2* pointFrame, CPointParamsTimeFrame2* timeFrame);
  ~CPointParamsManager() override;
  /// A frame's grid selection: the other frame follows; the reporting frame is not called back.
  void SelectPoints(CMVFrame* source, const znq_shared_array<int>& points);
  void OnPointsMoved(const znq_shared_array<int>&) override {}
  /// The manipulator's selection: both frames follow.
  void OnSelectionChanged(const znq_shared_array<int>& points) override;
  CPointParamsTimeFrame2* TimeFrame() const { return timeFrame_; }
  /// The time frame goes first: the manager stops calling it.
  void ForgetTimeFrame() { timeFrame_ = nullptr; }

 private:
  boost::shared_ptr<ITEQPointsManipulator> manipulator_;
  CPointParamsFrame2* pointFrame_;
  CPointParamsTimeFrame2* timeFrame_;
};

/// The parameter panels' toolbar with the texts of its buttons shown.
class CPointParamsToolBar : public CMVParamsToolBar {
 public:
  void InitButtons(const bool& withSystemButtons) override;
};

/// Rows of a grid for points (+1 each) and points for rows (-1 each), on a copy.
znq_shared_array<int> ShiftedCopy(const znq_shared_array<int>& values, int by);
