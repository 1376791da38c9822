// The interfaces of the host object that the panel factory probes. The product core's objects
// a panel control reaches through its initialisation record (view service, data source,
// host-application service, GUI project) are declared once in the platform's host layer.
#pragma once

#include "platform/core/comparer.h"  // znq_compare::IZNQCompareSession, probed as it is
#include "platform/host/cad_model.h"  // import project and materials priorities, with their operations
#include "platform/cadhost/leak_tracking.h"  // IZNQUILeakTracking, with its operations
#include "platform/host/check_geometry.h"  // IZNQUICheckGeomResults, with its operations
#include "platform/host/engineering_results.h"  // flux balance, FEM table, mesh plot, noise
#include "platform/host/equation_goal.h"  // IZNQUIEquationGoalUserInterface, with its operations
#include "platform/host/fmu_services.h"  // IZNQUIFMU, probed with the others
#include "platform/host/host_services.h"
#include "platform/host/import_data.h"  // IZNQUIImportDataFromModel, with its operations
#include "platform/host/pcb_layers_interfaces.h"  // IZNQUIAdvancedPCBLayersTab, with its operations
// The results panels' interfaces carry their operations.
#include "platform/host/results_plots.h"
#include "platform/host/rom_interfaces.h"  // the ROM panels' interfaces, with their operations

/// The study controller's interface is the study module's own (its controller answers it);
/// the factory probes it as it is and never calls it.
class IZNQParametricStudyDlg;

namespace host {
class IZNQModelViewControlContainerForActiveX;
class IZNQModelViewControlSite;
}  // namespace host

/// The host object's other panel interfaces, in the factory's probe order. Only whether the
/// object answers each matters to the panel host; their operations are the panels' business.
#define TABRIX_PANEL_INTERFACE(name) \
  class name : public virtual IZNQUnknown {};
TABRIX_PANEL_INTERFACE(IZNQUIComponentsExplorer)
TABRIX_PANEL_INTERFACE(IZNQUIUserParamsMgr)
TABRIX_PANEL_INTERFACE(IZNQUICadTo1D)
TABRIX_PANEL_INTERFACE(IZNQUIControlPlanes)
#undef TABRIX_PANEL_INTERFACE
