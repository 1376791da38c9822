// The product core's engineering results as the engineering panels see them: the flux balance
// (the core fills the panel's three panes and runs its buttons), the FEM table with its exporter,
// the mesh plot with its view and exporter, and the noise prediction's FFT plot with its
// exporter. The panel host probes the first interface of each; the panels call the operations.
// Every operation of a probed interface answers "nothing" here, so an object answers only what it
// overrides.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/host/results_plots.h"
#include "platform/winapi/types.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

namespace znq_controls {
class IZNQChartCtrl;
}

// ---- Flux balance ----

/// What the flux balance panel offers the core: closing, the outer panes, a toolbar refresh.
/// The operations after UpdateToolbar are requests the panel answers without acting.
class IZNQFluxBalanceManipulatorUI : public virtual IZNQUnknown {
 public:
  virtual void ClosePanel() = 0;             // 1
  virtual void ShowRightPane(bool show) = 0;  // 2
  virtual void ShowLeftPane(bool show) = 0;   // 3
  virtual void UpdateToolbar() = 0;          // 4
  virtual void SetCaption(const wchar_t*) {}  // 5
  virtual void SetStatus(const wchar_t*) {}   // 6
  virtual void BeginWait() {}                // 7
  virtual int GetActivePane() { return -1; }  // 8
  virtual void EndWait() {}                  // 9
  virtual void Redraw() {}                   // 10
  virtual void SetProgress(double) {}        // 11
  virtual void ClearProgress() {}            // 12
  virtual bool IsMaximized() { return false; }  // 13
  virtual void Activate() {}                 // 14
  virtual void Deactivate() {}               // 15
  virtual bool HasFocus() { return false; }  // 16
};

/// The core's side of the panel: fills the panes, runs the buttons by index (0..55) and says
/// which are visible, enabled and checked.
class IZNQFluxBalanceManipulator {
 public:
  virtual ~IZNQFluxBalanceManipulator() = default;
  virtual void UpdateContent() = 0;
  virtual void ExecuteButton(int index) = 0;
  virtual void Layout() {}  // the panes' own layout; the panel does not call it
  virtual bool IsButtonEnabled(int index) = 0;
  virtual bool IsButtonChecked(int index) = 0;
  virtual bool IsButtonVisible(int index) = 0;
};

class IZNQFluxBalance : public virtual IZNQUnknown {
 public:
  /// Fills the three pane windows (left to right) and gives the manipulator (possibly empty);
  /// the core keeps the UI only weakly.
  virtual void CreateManipulator(boost::shared_ptr<IZNQFluxBalanceManipulator>& out, HWND left, HWND middle,
                                 HWND right, const boost::weak_ptr<IZNQFluxBalanceManipulatorUI>& ui) {
    (void)left, (void)middle, (void)right, (void)ui;
    out.reset();
  }
};

// ---- FEM table ----

namespace znq_rpr {

/// The post-processor's FEM table exporter, answered by the context object.
class IZNQ_FEMTableExporter : public virtual IZNQUnknown {
 public:
  /// The table for the grid control; empty when there is none.
  virtual void GetGridData(ResultsTablePtr& out) { out.reset(); }
};

}  // namespace znq_rpr

class IZNQFEMTable : public virtual IZNQUnknown {
 public:
  /// 37: a frequency table; anything else: an eigenvalues table.
  virtual int GetTableKind() { return 0; }
  /// Writes the table through the exporter; `format` 2 is a CSV file, `flags` 0 the whole table.
  /// 0 when written.
  virtual long Export(const boost::shared_ptr<IZNQUnknown>& exporter, int format, int flags) {
    (void)exporter, (void)format, (void)flags;
    return 2;
  }
};

// ---- Mesh plot ----

namespace znq_rpr {

/// One row of the mesh plot: the entry's number, its cell count, then what the panel does not read.
struct MeshPlotRow {
  std::int32_t entry = 0;
  std::int32_t count = 0;
  double volume = 0;
};

class IZNQ_MeshPlotExporter : public virtual IZNQUnknown {
 public:
  /// Appends the rows in display order.
  virtual void GetRows(znq_shared_array<MeshPlotRow>& rows) { (void)rows; }
};

}  // namespace znq_rpr

/// The view that marks the picked entries of a mesh plot.
class IZNQMeshPlotView {
 public:
  virtual ~IZNQMeshPlotView() = default;
  virtual void Show(bool) {}
  virtual void Refresh() {}
  virtual void Clear() {}
  /// Marks exactly these entries; an empty array clears the marks.
  virtual void SelectEntries(const znq_shared_array<int>& entries) = 0;
};

class IZNQMeshPlot : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IZNQMeshPlotView> GetView() { return {}; }
};

// ---- Noise prediction ----

namespace znq_rpr {

/// The noise prediction's spectrum: frequencies (Hz) and sound levels (dB), one per band.
class IZNQ_NoisePredictionExporter : public virtual IZNQUnknown {
 public:
  virtual void GetSpectrum(std::vector<double>& frequencies, std::vector<double>& levels) {
    frequencies.clear();
    levels.clear();
  }
};

}  // namespace znq_rpr

/// The plot object drawn into the panel's chart.
class IZNQFFTPlotObject {
 public:
  virtual ~IZNQFFTPlotObject() = default;
  /// Shows what the exporter gives; an empty exporter gives an empty plot.
  virtual void SetExporter(const boost::shared_ptr<znq_rpr::IZNQ_NoisePredictionExporter>& exporter) = 0;
};

class IZNQFFTPlot : public virtual IZNQUnknown {
 public:
  /// A plot that draws into the chart; it keeps the chart only weakly.
  virtual boost::shared_ptr<IZNQFFTPlotObject> CreatePlot(const boost::weak_ptr<znq_controls::IZNQChartCtrl>& chart) {
    (void)chart;
    return {};
  }
};
