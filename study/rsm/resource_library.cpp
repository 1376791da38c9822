// The study module's resource text library.
#include "study/rsm/resource_library.h"

#include <filesystem>
#include <mutex>

#include "common/services/help_strings.h"
#include "platform/base/text.h"
#include "platform/winapi/module.h"
#include "study/rsm/view_runner.h"

namespace fs = std::filesystem;

namespace {

// Keeps one library handle, its configured path and a count of open scopes in a single state
// behind one mutex. The public functions take the lock themselves, while LoadLocked expects it to
// be held already. Asking for a text opens a scope, which loads the library on demand, then reads
// the string under a second lock and closes the scope. Closing the last scope does not unload the
// library; FreeResourceLibrary does that.
struct State {
  std::mutex mutex;
  std::wstring path;
  std::wstring installation;
  HMODULE handle = nullptr;
  int scopes = 0;
};

State& S() {
  static State state;
  return state;
}

// Does nothing while a handle is held, so a path set later takes effect only after
// FreeResourceLibrary. A failed load leaves the handle null and the next call tries again.
void LoadLocked(State& s) {
  if (s.handle || s.path.empty()) return;
  std::error_code ec;
  const fs::path library = fs::weakly_canonical(platform::PathFromWide(s.path), ec);
  if (ec) return;
  const fs::path folder =
      fs::weakly_canonical(platform::PathFromWide(s.installation.empty() ? rsm::InstallationFolder() : s.installation), ec);
  // The library must lie directly in the folder: for C:\app, C:\app\x.dll passes and
  // C:\app\sub\x.dll does not.
  if (ec || library.parent_path() != folder) return;
  s.handle = LoadLibraryW(platform::WidePath(library).c_str());
}

}  // namespace

void SetResourceLibraryPath(const std::wstring& path) {
  std::lock_guard lock(S().mutex);
  S().path = path;
}

std::wstring GetResourceLibraryPath() {
  std::lock_guard lock(S().mutex);
  return S().path;
}

void SetResourceInstallationFolder(const std::wstring& folder) {
  std::lock_guard lock(S().mutex);
  S().installation = folder;
}

void LoadResourceLibrary() {
  std::lock_guard lock(S().mutex);
  LoadLocked(S());
}

bool EnterResourceScope() {
  std::lock_guard lock(S().mutex);
  LoadLocked(S());
  if (!S().handle) return false;
  ++S().scopes;
  return true;
}

void LeaveResourceScope() {
  std::lock_guard lock(S().mutex);
  if (S().handle && S().scopes > 0) --S().scopes;
}

int ResourceScopeDepth() {
  std::lock_guard lock(S().mutex);
  return S().scopes;
}

std::wstring LoadResourceText(int id) {
  if (!EnterResourceScope()) return {};
  std::wstring text;
  // A negative id would turn into a huge unsigned one: -1 becomes 4294967295.
  if (id >= 0) {
    // The mutex is not recursive, so it is held only between the two scope calls, which lock it
    // themselves.
    std::lock_guard lock(S().mutex);
    text = services::LoadLibraryUIString(S().handle, static_cast<unsigned>(id));
  }
  LeaveResourceScope();
  return text;
}

void FreeResourceLibrary() {
  std::lock_guard lock(S().mutex);
  while (S().scopes > 0) --S().scopes;
  if (S().handle) FreeLibrary(S().handle);
  S().handle = nullptr;
}
