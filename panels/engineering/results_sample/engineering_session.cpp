#include "panels/engineering/results_sample/engineering_session.h"

#include "panels/engineering/fem_table/fem_table_frame.h"
#include "panels/engineering/flux_balance/flux_balance_frame.h"
#include "panels/engineering/import_project/import_project_frame.h"
#include "panels/engineering/material_priorities/material_priorities_entry.h"
#include "panels/engineering/mesh_plot/mesh_plot_frame.h"
#include "panels/engineering/noise/noise_frame.h"
#include "platform/base/text.h"
#include "standin/engineering/engineering_results.h"
#include "standin/engineering/materials_model.h"
#include "standin/engineering/project_assembly.h"

namespace engineering_sample {

// These names have to match the comparisons in MakeEngineeringSession: a kind added here alone
// would be listed but give no session.
std::vector<std::string> EngineeringSessionKinds() { return {"flux-balance", "fem-table", "import-project", "material-priorities", "mesh-plot", "noise"}; }

ITabrixCtrl::InitializeData EngineeringSession::Record() const {
  ITabrixCtrl::InitializeData data;
  data.hostObject = hostObject;
  data.contextObject = context;
  data.viewService = services.view_service;
  return data;
}

std::shared_ptr<EngineeringSession> MakeEngineeringSession(const std::string& kind, const standin::PanelResults& results,
                                                           const std::filesystem::path& folder, std::string& error) {
  auto s = std::make_shared<EngineeringSession>();
  s->kind = kind;
  s->services.project->location = platform::WidePath(folder);
  if (kind == "flux-balance") {
    // The results go into the host object itself here, so the context stays empty.
    s->hostObject = standin::MakeFluxBalance(standin::FluxItems(results));
  } else if (kind == "fem-table") {
    s->hostObject = standin::MakeFemTable(37, folder);
    s->context = standin::MakeEngineeringContext(results);
  } else if (kind == "import-project") {
    s->hostObject = standin::MakeProjectAssembly(standin::HeatsinkAssemblyPlan(), platform::WidePath(folder / "heatsink.asm")).host;
  } else if (kind == "material-priorities") {
    s->hostObject = standin::MakeHeatsinkMaterials().host;
  } else if (kind == "mesh-plot") {
    // The session keeps no pointer of its own to these marks, so the picked rows cannot be read
    // back through it.
    s->hostObject = standin::MakeMeshPlot(std::make_shared<standin::MeshPlotMarks>());
    s->context = standin::MakeEngineeringContext(results);
  } else if (kind == "noise") {
    s->hostObject = standin::MakeFftPlot();
    s->context = standin::MakeEngineeringContext(results);
  } else {
    error = "no engineering panel of kind " + kind;
    // The partly filled session is released on this return, and error is written on this path
    // only.
    return nullptr;
  }
  return s;
}

void RegisterEngineeringTabrixEntries() {
  flux_balance::RegisterFluxBalanceTabrixEntry();
  fem_table::RegisterFEMTableTabrixEntry();
  import_project::RegisterImportProjectTabrixEntry();
  material_priorities::RegisterMaterialPrioritiesTabrixEntry();
  mesh_plot::RegisterMeshPlotTabrixEntry();
  noise_prediction::RegisterNoisePredictionTabrixEntry();
}

}  // namespace engineering_sample
