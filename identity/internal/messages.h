// Formatting of the message-box texts: printf rules, bounded at 1023 characters. Narrow text is
// UTF-8, so "%ls" in a narrow format and "%s" in a wide one convert as UTF-8 in any locale.
#pragma once

#include <cstdarg>
#include <string>

namespace pathora::internal {

/// Longest message text, in characters (narrow: bytes), without its terminator.
inline constexpr std::size_t kMaxMessageChars = 1023;

/// The narrow text of format and args, cut at kMaxMessageChars bytes without splitting a
/// UTF-8 sequence.
std::string FormatNarrowMessage(const char* format, va_list args);

/// The wide text of format and args, cut at kMaxMessageChars characters.
std::wstring FormatWideMessage(const wchar_t* format, va_list args);

}  // namespace pathora::internal
