// The host's side of the import-data panel for the ui-host tool's "import-data" line: the stand-in
// core's enclosure assembly with data in its parts' custom properties, and the panel host asked
// for the panel of a host object that answers it.
#include <memory>
#include <string>
#include <vector>

#include "platform/host/recording_host.h"
#include "standin/import_data.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

std::shared_ptr<standin::ImportDataHost> OpenImportDataPanel(host::RecordingContainer& container,
                                                            std::vector<HMODULE>& modules, const std::wstring& site,
                                                            HWND& panel, std::string& error) {
  auto core = std::make_shared<standin::ImportDataHost>(standin::MakeImportDataHost(standin::SampleImportAssembly()));
  if (!OpenTabrixPanel(container, modules, core->host, site, panel, error)) return nullptr;
  return core;
}

}  // namespace ui_host
