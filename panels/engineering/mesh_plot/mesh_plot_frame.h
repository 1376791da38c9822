// The mesh plot panel: the entries of the core's mesh plot in a two-column table (entry, cell
// count) filled from the post-processor's exporter; the picked rows' entries handed to the mesh
// plot's view, which marks them.
#pragma once

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "platform/host/engineering_results.h"

namespace mesh_plot {

class CMeshPlotFrame : public CMVFrame {
 public:
  CMeshPlotFrame() = default;
  ~CMeshPlotFrame() override;
  void UpdateContent() override;
  /// Whether the grid has the keyboard focus and a selection.
  bool CanCopy() override;
  bool ShowHelp() override;
  /// 5044 copies the selection, 5045 the whole table; then the base (5091 closes).
  void OnCommand(int id) override;
  void OnLayout(bool flag) override;

  FlexGrid::IFlexGrid* Grid() const { return grid_.created ? grid_.grid.get() : nullptr; }
  const std::map<std::int32_t, std::int32_t>& RowMap() const { return rows_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void HandSelectionOver();
  CMVFlexGrid grid_;
  std::map<std::int32_t, std::int32_t> rows_;
  boost::shared_ptr<IZNQMeshPlot> meshPlot_;
  boost::shared_ptr<IZNQMeshPlotView> view_;
};

class CMeshPlotToolBar : public CMVToolBarEx {
 public:
  CMeshPlotToolBar() : CMVToolBarEx(3) {}
};

void RegisterMeshPlotTabrixEntry();
void UnregisterMeshPlotTabrixEntry();
inline constexpr int kMeshPlotTabrixEntry = 22;

}  // namespace mesh_plot
