// The probe programs include <commctrl.h>; built against our window layer, these are the
// common controls.
#pragma once

#include "platform/comctl/comctl.h"
