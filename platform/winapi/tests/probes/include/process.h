// _beginthreadex, as the probes include it.
#pragma once

#include "platform/winapi/winapi.h"
