// The host's side of the PCB panel for the ui-host tool's "pcb" line: a board in memory drawn in
// the host's 3D view, and the panel host asked for the panel of a host object that answers it.
#include <memory>
#include <string>
#include <vector>

#include "panels/engineering/lintra/demo_board.h"
#include "panels/engineering/lintra/host_board_viewer.h"
#include "platform/cadhost/cadhost.h"
#include "platform/host/recording_host.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

std::shared_ptr<engineering::lintra::DemoBoard> OpenPcbPanel(host::RecordingContainer& container,
                                                            std::vector<HMODULE>& modules, const std::wstring& site,
                                                            HWND& panel, std::string& error) {
  auto board = std::make_shared<engineering::lintra::DemoBoard>(engineering::lintra::MakeDemoBoard());
  // The host's 3D view takes the highlighted vias and the split rectangle's preview; the
  // application lives as long as the tool.
  static cadhost::IKdMill* application = cadhost::CreateApplication();
  cadhost::IModelViewQOV* view = nullptr;
  if (application && application->GetActiveView(&view) == S_OK && view) {
    board->groups->viewer = engineering::lintra::MakeHostBoardViewer(view);
    view->Release();
  }
  if (!OpenTabrixPanel(container, modules, board->hostObject, site, panel, error)) return nullptr;
  return board;
}

}  // namespace ui_host
