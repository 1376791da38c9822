// The host's side of the ROM panels: a stand-in network (optionally filled from a compact
// thermal model, plain or encrypted), a parametric ROM or an export manager as the host object,
// and the panel host asked for its panel.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "panels/rom/ctm_import.h"
#include "panels/rom/xctm_reader.h"
#include "platform/base/text.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "standin/rom_objects/rom_models.h"

namespace ui_host {

// Builds a core object chosen by a kind string, registers it as an answer of a scripted host
// object, and asks the panel host for a panel over that host object. The kinds "network" and
// "export" share one network and the optional import into it; "pdof" builds a fixed small model
// and ignores the model path. Each refusal returns null, and the session made so far goes with it.
bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

/// What an open ROM panel's host keeps: its services and the core object behind them.
struct RomSession {
  host::ScriptedServices services = host::MakeScriptedServices();
  // Untyped so that one field can own any of the three object kinds; the shared pointer still
  // destroys the real type.
  boost::shared_ptr<void> object;
  std::size_t nodes = 0;
};

std::shared_ptr<RomSession> OpenRomPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                         const std::string& kind, const std::filesystem::path& model,
                                         const std::wstring& site, HWND& panel, std::string& error) {
  auto session = std::make_shared<RomSession>();
  if (kind == "network" || kind == "export") {
    auto network = boost::make_shared<standin_rom::NetworkAssembly>();
    if (!model.empty()) {
      std::string xml, message;
      // The comparison is exact in letter case: a file ending in .xctm would be read as plain
      // text.
      if (model.extension() == ".xCTM") {
        if (!CxCTMEncoder().ReadAndDecrypt(platform::WidePath(model), xml, message)) {
          error = message;
          return nullptr;
        }
      } else {
        std::ifstream in(model, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        xml = text.str();
      }
      // The import writes through this editor into the network made above, so the network object
      // itself is filled.
      UIObjEditor<IZNQNetworkAssembly> root(network, std::make_shared<SharedSignal>());
      const auto result = rom_panels::ImportCompactThermalModel(root, xml);
      if (!result.ok) {
        error = platform::ToUtf8(result.message);
        return nullptr;
      }
    }
    // Counted after the import, so nodes from the model are included.
    session->nodes = network->Size();
    if (kind == "network") {
      session->services.host_object->Answer<IZNQNetworkAssembly>(network);
      session->object = network;
    } else {
      // The manager is built over the network, so an imported model has to be in place by now.
      auto manager = boost::make_shared<standin_rom::ExportROMManager>(network);
      session->services.host_object->Answer<IZNQExportROMManager>(manager);
      session->object = manager;
    }
  } else if (kind == "pdof") {
    auto rom = boost::make_shared<standin_rom::PDoFROM>();
    rom->AddNode(L"Junction", true);
    rom->AddNode(L"Case", false);
    rom->AddGoal(L"Junction max");
    // Matches the two AddNode calls above; the goal does not count as a node.
    session->nodes = 2;
    session->services.host_object->Answer<IZNQPDoFROM>(rom);
    session->object = rom;
  } else {
    error = "no ROM panel of kind " + kind;
    return nullptr;
  }
  if (!OpenTabrixPanel(container, modules, session->services.host_object, site, panel, error)) return nullptr;
  return session;
}

}  // namespace ui_host

namespace ui_host {
// A null session, as a failed open returns, counts as 0 nodes.
std::size_t RomNodes(const std::shared_ptr<RomSession>& session) { return session ? session->nodes : 0; }
}  // namespace ui_host
