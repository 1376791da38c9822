// Filters that look at each message before the layer's own loops translate and dispatch it.
#pragma once

#include "platform/winapi/winapi.h"

namespace platform::winapi {

/// A look at each message before Pump() and RunLoop() translate and dispatch it (the MFC-like
/// layer's PreTranslateMessage: dialog keys of form views and modeless dialogs, accelerators);
/// a filter that answers true has handled the message, which then goes no further.
using MessageFilter = bool (*)(MSG* message);
PLATFORM_WINAPI_API void AddMessageFilter(MessageFilter filter);
PLATFORM_WINAPI_API void RemoveMessageFilter(MessageFilter filter);
/// Runs the filters in the order they were added; true when one handled the message.
PLATFORM_WINAPI_API bool RunMessageFilters(MSG* message);

}  // namespace platform::winapi
