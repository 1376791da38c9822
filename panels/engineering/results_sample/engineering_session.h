// What a host keeps to show one engineering results panel of a solved project: the panel's host
// object from the stand-in core, the context object with the exporters, the view service. The
// host script and the snapshot scenarios open the panels with it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panels/host/tabrix.h"
#include "platform/host/scripted_services.h"
#include "standin/solver/panel_results.h"

namespace engineering_sample {

struct EngineeringSession {
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<IZNQUnknown> hostObject;
  boost::shared_ptr<IZNQUnknown> context;  ///< the exporters of the results
  boost::shared_ptr<IZNQUnknown> exposed;  ///< what the panel handed back
  std::string kind;
  ITabrixCtrl::InitializeData Record() const;
};

/// The kinds: "flux-balance", "fem-table", "import-project" (the heatsink assembly with projects),
/// "material-priorities" (the heatsink's solid materials), "mesh-plot", "noise". `folder` is the solved project's folder (exports go there).
/// Empty with `error` for an unknown kind.
std::shared_ptr<EngineeringSession> MakeEngineeringSession(const std::string& kind, const standin::PanelResults& results,
                                                           const std::filesystem::path& folder, std::string& error);
std::vector<std::string> EngineeringSessionKinds();

/// Puts the engineering results panels into the panel host's factory (the library does it when
/// it loads; programs that link the panel host themselves call this).
void RegisterEngineeringTabrixEntries();

}  // namespace engineering_sample
