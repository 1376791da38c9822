// The export of the CAD-to-1D panel: the look-up of the installed 1D product, and the opening of
// a freshly written network archive with the desktop's handler for it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engineering::cad_to_1d {

/// The 1D product's display name, looked for anywhere in an uninstall entry's "DisplayName".
inline constexpr wchar_t kMorvantName[] = L"Thornvale Morvant";
/// The two uninstall keys below HKEY_LOCAL_MACHINE, native first.
inline constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr wchar_t kUninstallKey32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
/// The archive's extension, without the dot.
inline constexpr wchar_t kExportExtension[] = L"cad2yk";

/// Whether an entry of the uninstall key (below HKEY_LOCAL_MACHINE) names the 1D product.
bool IsMorvantInstalled(const std::wstring& uninstallKey);
/// The native key, else the 32-bit one.
bool IsMorvantInstalledAnywhere();

/// Opens a file with its desktop handler; false when that could not be started.
using FileOpener = std::function<bool(const std::filesystem::path&)>;
/// Starts "xdg-open" with the path as its one argument (no shell), without waiting for it.
bool OpenWithDesktop(const std::filesystem::path& file);

/// What an export did.
enum class ExportOutcome { kCancelled, kFailed, kWritten, kOpened };

/// Runs `write` for the path and opens the result only when the write reported no error, the
/// path ends in ".cad2yk" and a regular file now stands there, and the product is installed.
/// `write` answers false on failure. An empty path is a cancel.
ExportOutcome ExportAndOpen(const std::filesystem::path& path, const std::function<bool()>& write,
                            bool productInstalled, const FileOpener& opener);

}  // namespace engineering::cad_to_1d
