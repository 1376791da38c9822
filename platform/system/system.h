// Operating-system services in the shape the identity library asks for them: the file of the
// module that holds an address, special application-data folders, folder creation, file-pattern
// and existence tests. Paths are wide strings (UTF-8 on disk); a path holding a NUL names nothing.
#pragma once

#include <string>

namespace platform {

/// Absolute path of the executable or shared object whose code or data holds address;
/// empty when no loaded module holds it.
std::wstring ModulePathOfAddress(const void* address);

/// The special folders the product keeps application data in.
enum class SpecialFolder {
  kUserAppData,    // per user: TARNWELL_APPDATA_DIR, else $XDG_DATA_HOME (~/.local/share)
  kCommonAppData,  // shared by all users: TARNWELL_COMMON_APPDATA_DIR, else the first of $XDG_DATA_DIRS
};

/// The folder of that kind, without trailing separator, created when create is true and it is
/// missing (a failed creation is ignored); empty when it cannot be determined.
std::wstring GetSpecialFolder(SpecialFolder kind, bool create);

/// Creates the folder and every missing parent. True when it exists afterwards.
bool CreateFolderWithParents(const std::wstring& path);

/// True when at least one file-system entry matches the pattern. "*" and "?" are the only
/// wildcards (in the last component or any other); "\" and "/" both separate folders.
bool AnyFileMatches(const std::wstring& pattern);

/// Like _waccess: 0 when the path exists and grants mode (0 existence, 2 write, 4 read, 6 both),
/// else -1.
int WAccess(const std::wstring& path, int mode);

/// The start time of a live (or not yet reaped) process, in clock ticks after boot as the kernel
/// reports it; with the id it names one process for good, as ids are reused. 0 when it cannot be
/// read.
unsigned long long ProcessStartTime(int pid);

/// Marks every shared object loaded now as never to be unloaded. A library that is unloaded
/// early (a GL driver goes with its display) takes the only references to its allocations with
/// it, and the leak checker at exit would report them as ours.
void KeepLoadedLibrariesResident();

}  // namespace platform
