// Text on the clipboard for the edit family (CF_UNICODETEXT).
#pragma once

#include <optional>
#include <string>

#include "platform/winapi/winapi.h"

namespace platform::comctl::basic {

/// Puts text on the clipboard on behalf of owner; false when the clipboard cannot be opened.
bool PutClipboardText(HWND owner, const std::wstring& text);
/// The clipboard's text, if it holds any.
std::optional<std::wstring> ClipboardText(HWND owner);

}  // namespace platform::comctl::basic
