// The type library WIDGORALib: the coclasses of the module's controls with their dispatch and
// event interfaces, the display-style enumeration and the grid's class. The build writes its
// file form beside the library; registration reads it from there.
#pragma once

#include "platform/com/typelib.h"

namespace widgora {
platform::com::TypeLibData WidgoraTypeLib();
}  // namespace widgora
