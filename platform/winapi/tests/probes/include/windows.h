// The probe programs include <windows.h>; built against our window layer, this is it.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/module.h"
#include "platform/winapi/winapi.h"

// Calling conventions mean nothing on this platform.
#ifndef __stdcall
#define __stdcall
#endif
#ifndef WINAPI
#define WINAPI
#endif
