// The particle-study panel: the trajectories of each injection in one outline grid (start point
// and three result columns per trajectory), and the start and end points of the selected
// trajectories marked in the host's 3D view.
#pragma once

#include <array>
#include <unordered_map>

#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "platform/host/results_plots.h"

/// What the panel keeps of one trajectory row.
struct TrajectoryRowRecord {
  CZNQString injection;
  int trajectory = 0;
  bool startValid = false;
  bool endValid = false;
  double start[3] = {0, 0, 0};
  double end[3] = {0, 0, 0};
};

/// The trajectories' coordinate parameters, first to third coordinate.
inline constexpr const wchar_t* kTrajectoryCoordinates[3] = {L"80BB91D8-944B-484e-8643-7D8836B75717",
                                                            L"5C3A4D89-ABB1-4605-8230-05F66BE5E4BA",
                                                            L"7C8CD2FB-54C6-4d82-8100-303AE1009345"};

class CParticleStudyFrame : public CMVFrame {
 public:
  CParticleStudyFrame();
  ~CParticleStudyFrame() override;
  /// Rebuilds the grid from the context object's exporter (the row map with it).
  void UpdateContent() override;
  /// The grid has the focus and a selection.
  bool CanCopy() override;
  bool ShowHelp() override;
  void OnCommand(int id) override;
  void OnLayout(bool flag) override;
  CMVFlexGrid& Grid() { return grid_; }
  const std::unordered_map<int, TrajectoryRowRecord>& Rows() const { return rows_; }
  const std::array<boost::shared_ptr<MarkerSet>, 2>& Markers() const { return markers_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void OnGridSelectionChanged();
  IZNQAuxiliaryView* AuxiliaryView() const;
  CMVFlexGrid grid_;
  boost::shared_ptr<IZNQParticleStudy> study_;
  boost::shared_ptr<IZNQViewService> viewService_;
  std::unordered_map<int, TrajectoryRowRecord> rows_;
  std::array<boost::shared_ptr<MarkerSet>, 2> markers_;
};

class CParticleStudyToolBar : public CMVToolBarEx {
 public:
  CParticleStudyToolBar() : CMVToolBarEx(3) {}
  void InitButtons(const bool& withSystemButtons) override;
};
