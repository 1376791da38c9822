// The library's exported entry points live in the core (CreateTabrix, CreateTabrixFor and
// FindTabrix); this unit gives the shared library a source of its own and puts the panels
// whose frames the library carries into the factory when it loads, in place of the stand-ins.
#include "panels/compare/compare_host.h"
#include "panels/engineering/cad_to_1d/cad_to_1d_frame.h"
#include "panels/engineering/control_planes/planes_panel.h"
#include "panels/engineering/lintra/lintra_panel.h"
#include "panels/engineering/fem_table/fem_table_frame.h"
#include "panels/engineering/flux_balance/flux_balance_frame.h"
#include "panels/engineering/import_project/import_project_frame.h"
#include "panels/engineering/material_priorities/material_priorities_entry.h"
#include "panels/engineering/mesh_plot/mesh_plot_frame.h"
#include "panels/engineering/noise/noise_frame.h"
#include "panels/fmu/fmu_frame.h"
#include "panels/explorer/panel/explorer_entry.h"
#include "panels/host/tabrix.h"
#include "panels/results/equation_goals/equation_goal_frame.h"
#include "panels/results/geometry_check/check_geom_frame.h"
#include "panels/results/leak/leak_tracking_frame.h"
#include "panels/results/import_data/import_data_frame.h"
#include "panels/results/results_entries.h"
#include "panels/results/user_params_panel/user_params_frame.h"
#include "panels/rom/rom_entries.h"
#include "panels/study/tabrix_entry.h"

namespace {

const bool kTabrixPanelsRegistered = [] {
  ParametricStudy::RegisterStudyTabrixEntry();
  compare_panel::RegisterCompareTabrixEntry();
  fmu_panel::RegisterFmuTabrixEntry();
  results_panel::RegisterResultsTabrixEntries();
  equation_goal_panel::RegisterEquationGoalTabrixEntry();
  check_geometry_panel::RegisterCheckGeomTabrixEntry();
  leak_tracking_panel::RegisterLeakTrackingTabrixEntry();
  import_data_panel::RegisterImportDataTabrixEntry();
  user_params_panel::RegisterUserParamsTabrixEntry();
  rom_panels::RegisterRomTabrixEntries();
  component_explorer_panel::RegisterExplorerTabrixEntry();
  engineering::cad_to_1d::RegisterCadTo1DTabrixEntry();
  engineering::control_planes::RegisterControlPlanesTabrixEntry();
  engineering::lintra::RegisterLintraTabrixEntry();
  flux_balance::RegisterFluxBalanceTabrixEntry();
  fem_table::RegisterFEMTableTabrixEntry();
  import_project::RegisterImportProjectTabrixEntry();
  material_priorities::RegisterMaterialPrioritiesTabrixEntry();
  mesh_plot::RegisterMeshPlotTabrixEntry();
  noise_prediction::RegisterNoisePredictionTabrixEntry();
  return true;
}();

}  // namespace
