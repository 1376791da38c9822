// Launchery: the launcher server (see launchery.h).
//   Launchery -RegServer | -UnregServer | -RegServerPerUser | -UnregServerPerUser
//   Launchery [-Embedding]   serves until no client has been connected for 5 seconds
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "launch/launchery/launchery.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/com/rot.h"
#include "platform/files/atomic_file.h"
#include "platform/registry/registry.h"
#include "platform/xproc/xproc.h"

namespace {

// Runs the launcher as a command-line program: an option registers or unregisters the class and
// ends, otherwise the launcher object is served until clients stay away. Serving first joins the
// shared running object table, then enters the object in it and loops on the number of open
// connections. Shutdown revokes the entry, stops serving and releases the object. The exit code is
// 0 on success, 1 for a failed step and 2 for a wrong command line.
std::wstring SelfPath() {
  char buffer[4096];
  // readlink adds no NUL, so the string is built from the returned length; a failure gives an
  // empty path.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? platform::FromUtf8(std::string(buffer, static_cast<std::size_t>(n))) : L"";
}

// The system's reason when the registry store refused a write: the store's folder (or the
// nearest folder above it that exists, where the store would make it) is asked.
std::string WhyTheStoreRefused(HRESULT hr) {
  // Other codes give an empty text, which the caller's message can append unchanged.
  if (hr != REGDB_E_WRITEREGDB) return {};
  std::error_code ec;
  std::filesystem::path folder = platform::RegistryFolder();
  // The root folder is its own parent, so the last test ends the climb there.
  while (!folder.empty() && !std::filesystem::is_directory(folder, ec) && folder != folder.parent_path())
    folder = folder.parent_path();
  const std::string why = platform::files::WhyFileCannotBeWritten(folder / "write-check");
  return ": the registry store " + platform::RegistryFolder() + " cannot be written" + (why.empty() ? "" : ": " + why);
}

// "-Name" and "/Name", without regard to case.
bool Is(const char* arg, const char* name) {
  return (arg[0] == '-' || arg[0] == '/') && ::strcasecmp(arg + 1, name) == 0;
}

constexpr const char* kUsage =
    "Usage: Launchery -RegServer | -UnregServer | -RegServerPerUser | -UnregServerPerUser\n"
    "       Launchery [-Embedding]\n"
    "Registers or unregisters the launcher class (for the machine, or PerUser for this user), or\n"
    "serves it to clients until none has been connected for 5 seconds (TARNWELL_LAUNCHERY_IDLE_MS\n"
    "sets another time); -Embedding is how a client's request starts it.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 || Is(argv[i], "?"))
      return std::fputs(kUsage, stdout), 0;
  // The options exclude each other, so a second argument is already an error, and the message
  // names it.
  if (argc > 2 || (argc == 2 && !Is(argv[1], "RegServer") && !Is(argv[1], "UnregServer") &&
                   !Is(argv[1], "RegServerPerUser") && !Is(argv[1], "UnregServerPerUser") && !Is(argv[1], "Embedding"))) {
    std::fprintf(stderr, "Launchery: unknown option %s\n%s", argc > 2 ? argv[2] : argv[1], kUsage);
    return 2;
  }
  if (argc > 1) {
    const bool per_user = Is(argv[1], "RegServerPerUser") || Is(argv[1], "UnregServerPerUser");
    const bool reg = Is(argv[1], "RegServer") || Is(argv[1], "RegServerPerUser");
    const bool unreg = Is(argv[1], "UnregServer") || Is(argv[1], "UnregServerPerUser");
    // With -Embedding both are false, so control goes on to serving, just as without an option.
    if (reg || unreg) {
      // Machine-wide registration goes below the machine's classes; per user below the user's.
      if (!per_user) platform::com::SetClassesRoot({HKEY_LOCAL_MACHINE, L"Software\\Classes"});
      const HRESULT hr = launchery::UpdateRegistry(reg, SelfPath());
      if (FAILED(hr)) {
        std::fprintf(stderr, "Launchery: the %s failed (0x%08x)%s\n", reg ? "registration" : "unregistration",
                     static_cast<unsigned>(hr), WhyTheStoreRefused(hr).c_str());
        return 1;
      }
      std::printf("Launchery: %s the launcher class %s (%s)\n", reg ? "registered" : "unregistered",
                  per_user ? "for this user" : "for the machine",
                  per_user ? "HKEY_CURRENT_USER\\Software\\Classes" : "HKEY_LOCAL_MACHINE\\Software\\Classes");
      return 0;
    }
  }
  std::string why;
  // Comes before the object is registered, since other processes reach it through the shared
  // table.
  if (!platform::xproc::UseSharedRunningObjectTable(&why)) {
    std::fprintf(stderr, "Launchery: %s\n", why.c_str());
    return 1;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IDispatch* launcher = launchery::MakeLauncher(launchery::WaitsFromEnvironment());
  DWORD cookie = 0;
  // A strong registration holds its own reference to the object until it is revoked with the
  // cookie.
  if (RegisterActiveObject(launcher, launchery::kOXULauncherClsid, ACTIVEOBJECT_STRONG, &cookie) != S_OK) {
    std::fprintf(stderr, "Launchery: the class cannot be registered as running\n");
    return 1;
  }
  // The server ends 5 seconds after its last client went (or 5 seconds after its start
  // when none came); TARNWELL_LAUNCHERY_IDLE_MS sets another time.
  const char* idle_text = std::getenv("TARNWELL_LAUNCHERY_IDLE_MS");
  // A value that does not read as a positive number falls back to 5000.
  const auto idle =
      std::chrono::milliseconds(idle_text && std::atoi(idle_text) > 0 ? std::atoi(idle_text) : 5000);
  std::printf("Launchery: serving the launcher class; ends %lld ms after its last client\n",
              static_cast<long long>(idle.count()));
  // Output to a pipe or file is buffered, so without the flush a reader might not see this line
  // until the server ends.
  std::fflush(stdout);
  auto idle_since = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Each look that finds a connection restarts the clock. With looks about 100 ms apart, the end
    // can come slightly later than the set time.
    if (platform::xproc::ServingConnections() > 0)
      idle_since = std::chrono::steady_clock::now();
    else if (std::chrono::steady_clock::now() - idle_since > idle)
      break;
  }
  // Revoking first keeps new clients from finding the object while serving winds down.
  RevokeActiveObject(cookie, nullptr);
  platform::xproc::StopServing();
  launcher->Release();
  std::printf("Launchery: no client for %lld ms: ended\n", static_cast<long long>(idle.count()));
  return 0;
}
