// The host's side of a component explorer: the stand-in core's component-explorer object over a
// stand-in model, and the panel host asked for the panel of a host object that answers it, as
// the product asks for it (the ui-host tool's "explorer" line).
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "panels/explorer/panel/standin_explorer_host.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

/// What an open explorer's host keeps: the core's object and the host object answering it.
struct ExplorerSession {
  boost::shared_ptr<component_explorer_panel::StandinExplorerHost> core;
  host::ScriptedServices services = host::MakeScriptedServices();
};

std::shared_ptr<ExplorerSession> OpenExplorerPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                                   const std::string& model, const std::wstring& site, HWND& panel,
                                                   std::string& error) {
  standin_components::Model which;
  if (model == "heatsink") {
    which = standin_components::Model::Heatsink;
  } else if (model == "assembly") {
    which = standin_components::Model::Assembly;
  } else {
    error = "no stand-in model \"" + model + "\" (heatsink or assembly)";
    return nullptr;
  }
  auto session = std::make_shared<ExplorerSession>();
  session->core = boost::make_shared<component_explorer_panel::StandinExplorerHost>(which);
  session->services.host_object->Answer<component_explorer_panel::IComponentsExplorerHost>(session->core);
  session->services.host_object->Answer<IZNQUIComponentsExplorer>(session->core);
  if (!OpenTabrixPanel(container, modules, session->services.host_object, site, panel, error)) return nullptr;
  return session;
}

}  // namespace ui_host
