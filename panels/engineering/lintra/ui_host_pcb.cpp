// The host's side of the PCB panel for the ui-host tool's "pcb" line: a board in memory, and
// the panel host asked for the panel of a host object that answers it.
#include <memory>
#include <string>
#include <vector>

#include "panels/engineering/lintra/demo_board.h"
#include "platform/host/recording_host.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

std::shared_ptr<engineering::lintra::DemoBoard> OpenPcbPanel(host::RecordingContainer& container,
                                                            std::vector<HMODULE>& modules, const std::wstring& site,
                                                            HWND& panel, std::string& error) {
  auto board = std::make_shared<engineering::lintra::DemoBoard>(engineering::lintra::MakeDemoBoard());
  if (!OpenTabrixPanel(container, modules, board->hostObject, site, panel, error)) return nullptr;
  return board;
}

}  // namespace ui_host
