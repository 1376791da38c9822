// The study module's resource text library.
#include "study/rsm/resource_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/base/text.h"
#include "study/rsm/view_runner.h"

namespace fs = std::filesystem;

namespace {

struct State {
  std::mutex mutex;
  std::wstring path;
  std::wstring installation;
  void* handle = nullptr;
  int scopes = 0;
};

State& S() {
  static State state;
  return state;
}

using TextFn = const wchar_t* (*)(int);

void LoadLocked(State& s) {
  if (s.handle || s.path.empty()) return;
  std::error_code ec;
  const fs::path library = fs::weakly_canonical(platform::PathFromWide(s.path), ec);
  if (ec) return;
  const fs::path folder =
      fs::weakly_canonical(platform::PathFromWide(s.installation.empty() ? rsm::InstallationFolder() : s.installation), ec);
  if (ec || library.parent_path() != folder) return;
  s.handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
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
  {
    std::lock_guard lock(S().mutex);
    if (auto fn = reinterpret_cast<TextFn>(dlsym(S().handle, "tarnwell_resource_text"))) {
      if (const wchar_t* t = fn(id)) text = t;
    }
  }
  LeaveResourceScope();
  return text;
}

void ReleaseUiResourceLibrary() {
  std::lock_guard lock(S().mutex);
  while (S().scopes > 0) --S().scopes;
  if (S().handle) dlclose(S().handle);
  S().handle = nullptr;
}
