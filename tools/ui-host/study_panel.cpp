// The host's picture: after its script, ui-host can draw its main window with what the panels
// put in the task pane (the study panel's empty frame under its toolbar, say) into a PNG.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/host/recording_host.h"
#include "platform/winapi/winapi.h"

namespace ui_host {

bool WriteHostPicture(host::RecordingContainer& container, const std::string& path) {
  platform::winapi::Pump();
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  RedrawWindow(container.HostWindow(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (!present::SaveWindowPng(container.HostWindow(), path)) {
    std::cerr << "ui-host: cannot write the picture " << path << '\n';
    return false;
  }
  std::cout << "picture " << path << '\n';
  return true;
}

}  // namespace ui_host
