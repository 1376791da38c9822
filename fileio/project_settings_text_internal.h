// Details of the settings text form that tests and the fuzz target reach;
// callers of the tree use CZNQProjectSettings's own members instead.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class CZNQProjectSettings;

namespace settings_internal {

/// True when `key` can be written as an element name (the XML 1.0 name rule: a
/// letter, "_" or ":" first, then also digits, "-", "." and combining marks).
bool IsValidKey(std::wstring_view key);
/// True for a character that XML 1.0 cannot carry, even as a reference: controls other
/// than tab, line feed and carriage return, surrogate codes, U+FFFE and U+FFFF.
bool IsXmlForbidden(wchar_t c);
/// Markup characters and control characters as references; blanks too when asked. A
/// character XML cannot carry becomes "&#xFhhhh;" (U+F0000 plus its code), which
/// Unescape turns back; the writer never writes any other character in that form.
std::wstring Escape(std::wstring_view text, bool escapeBlanks);
/// Decodes the five named entities and numeric references (and Escape's form for the
/// characters XML cannot carry); anything else stays.
std::wstring Unescape(std::wstring_view text);
/// The "${CONFIGDIR}" rule: a text that starts with the placeholder gets configDir in
/// its place, then every backslash becomes this platform's separator "/".
std::wstring ApplyConfigDir(std::wstring text, const std::wstring& configDir);
/// Empties `node` and reads a settings text into it (see LoadFromStream).
bool ReadSettingsText(CZNQProjectSettings& node, std::wstring_view text);
/// The same for the text's UTF-8 bytes, read as they are when they are valid UTF-8 (no
/// wide copy of a well-formed text) and through the wide form otherwise; same result.
bool ReadSettingsUtf8(CZNQProjectSettings& node, std::string_view utf8);
/// Writes `bytes` to a temporary file beside the target, syncs it and renames it over
/// the target (crash point "settings_before_rename" before the rename); when `path` is a
/// symbolic link, the target is the file it names. Temporaries that killed saves of the
/// same file left are removed first.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);
/// The same for a file that `write` fills at the temporary's path (it exists, empty).
bool ReplaceFileWith(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path& temporary)>& write);

}  // namespace settings_internal
