// The host's side of the control planes panel for the ui-host tool's "planes" line: a
// box-shaped domain with planes on X and Y in memory, and the panel host asked for the panel of
// a host object that answers it, as the product asks for it.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "panels/engineering/control_planes/demo_host.h"
#include "platform/host/recording_host.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

boost::shared_ptr<engineering::control_planes::DemoPlanesHost> OpenPlanesPanel(host::RecordingContainer& container,
                                                                               std::vector<HMODULE>& modules,
                                                                               const std::wstring& site, HWND& panel,
                                                                               std::string& error) {
  using namespace engineering::control_planes;
  auto planes = boost::make_shared<DemoPlanesHost>(Box{{0, 0, 0}, {0.4, 0.2, 0.1}}, 40);
  planes->Seed(0, {0.1, 0.2, 0.3});
  planes->Seed(1, {0.05});
  if (!OpenTabrixPanel(container, modules, MakeControlPlanesHostObject(planes), site, panel, error)) return nullptr;
  return planes;
}

}  // namespace ui_host
