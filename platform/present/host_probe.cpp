// The host-with-probe-panel scenario: the stand-in CAD host with the probe panel module
// opened in a site of its task pane. The container lives as long as the host window.
#include "platform/host/panel_module.h"
#include "platform/host/recording_host.h"
#include "platform/present/scenarios.h"

namespace present {

Scene HostProbe() {
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  Scene scene;
  scene.windows.push_back(container->HostWindow());
  // The module stays loaded for the rest of the process: its panel's code runs until the end.
  auto opened = host::OpenPanelModule(*container, L"host_probe.dll", u"Probe");
  if (!opened.panel) scene.notes.push_back("probe panel: " + opened.error);
  return scene;
}

}  // namespace present
