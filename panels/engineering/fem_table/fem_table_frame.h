// The FEM table panel: a grid frame that shows the post-processor's FEM table, exports it through
// the core's table and opens the help topic of the table's kind.
#pragma once

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_toolbar.h"
#include "panels/results/chart_frame.h"
#include "platform/host/engineering_results.h"

class IZNQViewService;

namespace fem_table {

inline constexpr int kPanelCode = 54;
inline constexpr int kExportCommand = 15082;

class CFEMTableFrame : public CGridFrame {
 public:
  CFEMTableFrame() = default;
  ~CFEMTableFrame() override;
  /// Fills the grid from the current context object's exporter; an empty exporter or table
  /// leaves the grid as it was.
  void UpdateContent() override;
  /// The frequency-table topic for kind 37, the eigenvalues topic otherwise.
  bool ShowHelp() override;
  /// 15082 exports; everything else is the grid frame's (copy, copy all, close).
  void OnCommand(int id) override;
  /// The FEM table of the host object and the exporter of the context object, asked anew.
  boost::shared_ptr<IZNQFEMTable> GetFEMTable() const;
  boost::shared_ptr<znq_rpr::IZNQ_FEMTableExporter> GetFEMTableExporter() const;

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;

 private:
  void Export();
  boost::shared_ptr<IZNQViewService> viewService_;
};

class CFEMTableToolBar : public CMVToolBarEx {
 public:
  CFEMTableToolBar() : CMVToolBarEx(7) {}
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void InitButtons(const bool& withSystemButtons) override;
};

void RegisterFEMTableTabrixEntry();
void UnregisterFEMTableTabrixEntry();
inline constexpr int kFEMTableTabrixEntry = 28;

}  // namespace fem_table
