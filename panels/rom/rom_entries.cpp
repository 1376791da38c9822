#include "panels/rom/rom_entries.h"

#include "panels/rom/network_frame.h"

namespace rom_panels {

void RegisterRomTabrixEntries() { RegisterNetworkTabrixEntry(); }

}  // namespace rom_panels
