// The host's picture: after its script, ui-host can draw its main window with what the panels
// put in the task pane (the study panel under its toolbar, say) into a PNG. And the host's side
// of a study's panel: the panel host opens it with the study controller as the host object.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/host/recording_host.h"
#include "platform/base/text.h"
#include "platform/winapi/module.h"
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

namespace {
// The panel host's entry that takes the host's request with its host object.
using CreateTabrixForEntry = long (*)(host::IZNQModelViewControlContainerForActiveX* container,
                                      const char16_t* siteName, const char16_t* bitmapName,
                                      const boost::shared_ptr<IZNQUnknown>* hostObject, HWND* panel);
}  // namespace

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error) {
  panel = nullptr;
  HMODULE module = LoadLibraryW(L"Tabrix.dll");
  if (!module) {
    error = "cannot load Tabrix.dll";
    return false;
  }
  modules.push_back(module);
  auto entry = reinterpret_cast<CreateTabrixForEntry>(GetProcAddress(module, "CreateTabrixFor"));
  if (!entry) {
    error = "Tabrix.dll has no CreateTabrixFor entry";
    return false;
  }
  const std::u16string name = platform::ToUtf16(site);
  if (entry(&container, name.c_str(), u"IDB_TAB_STUDY", &hostObject, &panel) != 0 || !panel) {
    error = "the panel host made no panel for " + platform::ToUtf8(site);
    return false;
  }
  return true;
}

}  // namespace ui_host
