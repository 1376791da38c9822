// The factory entries of the ROM panels in the panel host.
#pragma once

namespace rom_panels {

/// Registers the network assembly, PDoF-ROM and ROM export panels for the host objects that
/// answer their interfaces.
void RegisterRomTabrixEntries();

}  // namespace rom_panels
