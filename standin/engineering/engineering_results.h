// The stand-in product core's engineering results over a solved project's panel results: the
// flux balance of the solved surfaces' heat flows (drawn into the panel's three panes), and the
// objects of the FEM table, mesh plot and noise prediction panels.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/host/engineering_results.h"
#include "standin/solver/panel_results.h"

namespace standin {

/// One item of the balance: a surface and the heat it passes into the model (W; negative out).
struct FluxItem {
  std::string name;
  double heat = 0;
};

/// The balance's items: every solved surface with its "Heat flow" value.
std::vector<FluxItem> FluxItems(const PanelResults& results);

/// The flux balance host object over the items. Its manipulator fills the left pane with the
/// items, the middle with the table (name, heat, share of the heat in or out) and the right with
/// the totals; button 3 shows or hides the left pane, 11 the pie shares instead of the totals,
/// 27 and 28 sum and separate the table, 6 refreshes, 0 and 1 close the panel. Buttons 22 and 23
/// (electrical) are hidden: the solver writes no electrical results.
boost::shared_ptr<IZNQFluxBalance> MakeFluxBalance(std::vector<FluxItem> items);

}  // namespace standin

namespace standin {

/// The fins of the solved heatsink as cantilevers: `modes` natural frequencies from the beam
/// equation (f_n = (b_n L)^2 / (2 pi L^2) * sqrt(E t^2 / (12 rho)), aluminium, fins `length`
/// metres high and `thickness` thick), as the FEM table's rows "Mode", "Frequency", "Period".
znq_rpr::ResultsTable FinFrequencyTable(double length, double thickness, int modes);

/// The context object of the engineering panels over the solved results: answers the FEM table
/// exporter (the fin frequency table of the heatsink), the mesh plot exporter and the noise
/// prediction exporter.
boost::shared_ptr<IZNQUnknown> MakeEngineeringContext(const PanelResults& results);

/// The FEM table host object of a kind (37 frequency table). Its Export with format 2 writes the
/// exporter's table as CSV to `folder`/"fem_table.csv" (atomically) and answers 0; 3 when there is
/// no table or the file cannot be written, 11 for another format.
boost::shared_ptr<IZNQFEMTable> MakeFemTable(int kind, const std::filesystem::path& folder);

}  // namespace standin

namespace standin {

/// The mesh plot's entries: the refinement levels 0..3 of the solved mesh with their cell counts.
std::vector<znq_rpr::MeshPlotRow> MeshPlotRows(const PanelResults& results);

/// What the mesh plot's view was asked to mark, in order.
struct MeshPlotMarks {
  std::vector<std::vector<int>> selections;
};
/// The mesh plot host object; its view records the entries it marks.
boost::shared_ptr<IZNQMeshPlot> MakeMeshPlot(std::shared_ptr<MeshPlotMarks> marks);

/// The fan noise of the solved heatsink in octave bands 63 Hz .. 8 kHz: a broadband level that
/// grows with the heat carried (10 log10 of the heat in), 3 dB lower per octave away from 1 kHz.
void NoiseSpectrum(const PanelResults& results, std::vector<double>& frequencies, std::vector<double>& levels);

/// The noise prediction's host object: its plots draw the exporter's spectrum into their chart.
boost::shared_ptr<IZNQFFTPlot> MakeFftPlot();

}  // namespace standin
