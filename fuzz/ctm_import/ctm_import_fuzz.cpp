// Arbitrary bytes as a compact thermal model's XML, imported into a stand-in network: imported
// or refused with a message, never a crash; a refusal leaves the network empty and an import
// never exceeds the node limit.
#include <cstdlib>
#include <string>

#include "panels/rom/ctm_import.h"
#include "standin/rom_objects/rom_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto network = boost::make_shared<standin_rom::NetworkAssembly>();
  UIObjEditor<IZNQNetworkAssembly> root(network, std::make_shared<SharedSignal>());
  const auto result = rom_panels::ImportCompactThermalModel(root, std::string(reinterpret_cast<const char*>(data), size));
  if (!result.ok && (result.message.empty() || network->Size() != 0)) std::abort();
  if (network->Size() > rom_panels::kMaxCtmNodes) std::abort();
  return 0;
}
