// The table editor's paste read as values: the clipboard text in, the pieces to parse out.
// Kept apart from the dialog so that the reading can be tried on any text without a window.
#pragma once

#include <string>
#include <vector>

namespace stabivo {

/// The characters a pasted text is split at: line feed, carriage return, tab, blank, semicolon.
inline constexpr const wchar_t* kPastedValueSeparators = L"\n\r\t ;";

/// The pieces of a pasted text in order: split at every separator, a run of separators counting
/// as one; no piece is empty (separators at the start or the end give none).
std::vector<std::wstring> SplitPastedValues(const std::wstring& text);

}  // namespace stabivo
