// Unicode text on the system clipboard for the study panel's copy and paste.
#pragma once

#include <string>

namespace ParametricStudy {

/// False when the clipboard holds no text.
bool ReadClipboardText(std::wstring& text);
bool WriteClipboardText(const std::wstring& text);

}  // namespace ParametricStudy
