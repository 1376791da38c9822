/*
 * Forwards a single call to the registration functions of the three panels, one after the other.
 */
#include "panels/rom/rom_entries.h"

#include "panels/rom/network_frame.h"
#include "panels/rom/pdof_frame.h"
#include "panels/rom/export_frame.h"

namespace rom_panels {

void RegisterRomTabrixEntries() {
  RegisterNetworkTabrixEntry();
  RegisterPDoFTabrixEntry();
  RegisterExportTabrixEntry();
}

}  // namespace rom_panels
