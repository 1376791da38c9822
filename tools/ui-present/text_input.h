// Behaviour the presenter gives the demo's stand-in controls until the common controls take
// their place: a field takes the focus on a click, typing, backspace, copy (Ctrl+C) and paste
// (Ctrl+V) through the layer's clipboard; a label hands its mnemonic on; a button sends
// BN_CLICKED; OK and Cancel end the dialog.
#pragma once

#include <string>

#include "platform/winapi/winapi.h"

namespace uipresent {

/// Makes the stand-in controls below root interactive (real controls are left alone).
void MakeInteractive(HWND root);
/// Replaces the layer's clipboard with one text.
void SetLayerClipboardText(const std::wstring& text);
/// The layer's clipboard text ("" when there is none).
std::wstring LayerClipboardText();

}  // namespace uipresent
