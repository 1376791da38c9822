// The calculator program's start-up pieces that need no window: its "/"-separated
// command line and the crash handler that writes a dump on an access violation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace numaro {

struct CommandLine {
  std::int32_t database = 0;  // the engineering-database selector
  std::string folder;         // where File Open starts
  std::string help_path;
};

/// Reads "tag/selector/folder/help" (the text before the second "/" is the launcher's
/// tag). A folder that is an absolute Linux path carries its own "/"s: it runs to
/// the first "//" after it, and the help path follows that "//".
CommandLine ParseCommandLine(std::string_view text);

/// Installs the crash handler for SIGSEGV and SIGBUS. With `QJGENERATEDUMP` set, the
/// first such signal writes one dump into `dump_parent`/a private folder made now
/// (mode 0700), named "Veltra MiniDump 0xc0000005 yyyy.MM.dd HH.mm.ss.dmp" by the local
/// time of the fault (mode 0600, never an existing file: a name taken gets a random
/// suffix before ".dmp"); unless the variable is exactly "NoMail", `reporter` (when it is an
/// executable) is started with the dump's path. The signal then takes its default
/// course. Everything the handler needs is prepared here; the handler itself only
/// makes async-signal-safe calls. False when nothing could be installed.
bool InstallCrashHandler(const std::string& dump_parent, const std::string& reporter);
/// Removes the handler and restores the previous dispositions.
void RemoveCrashHandler();
/// The private folder dumps go into ("" before installation or without the variable).
std::string CrashDumpFolder();

}  // namespace numaro
