// The window layer's clipboard as text, for the presenter's bridge to the desktop's clipboard.
#pragma once

#include <string>

#include "platform/winapi/winapi.h"

namespace uipresent {

/// Replaces the layer's clipboard with one text.
void SetLayerClipboardText(const std::wstring& text);
/// The layer's clipboard text ("" when there is none).
std::wstring LayerClipboardText();

}  // namespace uipresent
