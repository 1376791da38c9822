// The export of the CAD-to-1D panel.
#include "panels/engineering/cad_to_1d/export.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <vector>

#include "common/services/product_settings.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"

// Looks the 1D product up in the registry, and runs an export whose result is then opened on the
// desktop. ExportAndOpen is handed the installed flag and the opener instead of calling the
// look-up or OpenWithDesktop itself, so its caller decides both. OpenWithDesktop passes environ
// on, which gives the child this process's environment.
extern char** environ;

namespace engineering::cad_to_1d {

// Stops at the first match; a key that cannot be opened or queried counts as not installed.
bool IsMorvantInstalled(const std::wstring& uninstallKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstallKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD count = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < count && !found; ++i) {
    wchar_t name[256] = {};
    // RegEnumKeyExW takes the buffer size and returns the name's length in this same variable, so
    // it must be 256 again for each entry.
    DWORD length = 256;
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring display =
        services::ReadRegistryString(HKEY_LOCAL_MACHINE, uninstallKey + L"\\" + name, L"DisplayName");
    found = display.find(kMorvantName) != std::wstring::npos;
  }
  RegCloseKey(key);
  return found;
}

bool IsMorvantInstalledAnywhere() {
  return IsMorvantInstalled(kUninstallKey) || IsMorvantInstalled(kUninstallKey32);
}

bool OpenWithDesktop(const std::filesystem::path& file) {
  std::string program = "xdg-open";
  std::string argument = file.string();
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The opener returns once it handed the file on; reap it off the UI thread.
  std::thread([pid] {
    int status = 0;
    // Without the wait the finished child would stay a zombie; a wait interrupted by a signal is
    // repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

ExportOutcome ExportAndOpen(const std::filesystem::path& path, const std::function<bool()>& write,
                            bool productInstalled, const FileOpener& opener) {
  if (path.empty()) return ExportOutcome::kCancelled;
  if (!write || !write()) return ExportOutcome::kFailed;
  std::error_code ec;
  // Checked after the write, when the file must exist. With the error_code a file system error
  // counts as no regular file instead of throwing.
  if (path.extension() != platform::PathFromWide(L"." + std::wstring(kExportExtension)) ||
      !std::filesystem::is_regular_file(path, ec))
    return ExportOutcome::kFailed;
  if (!productInstalled || !opener) return ExportOutcome::kWritten;
  return opener(path) ? ExportOutcome::kOpened : ExportOutcome::kWritten;
}

}  // namespace engineering::cad_to_1d
