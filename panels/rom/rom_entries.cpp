#include "panels/rom/rom_entries.h"

#include "panels/rom/network_frame.h"
#include "panels/rom/pdof_frame.h"

namespace rom_panels {

void RegisterRomTabrixEntries() {
  RegisterNetworkTabrixEntry();
  RegisterPDoFTabrixEntry();
}

}  // namespace rom_panels
