// Remsetta: the administrator's setup of the remote solver dispatcher. With a port and a
// results folder on the command line it writes both and restarts the dispatcher's service;
// otherwise it opens the setup dialog over all settings.
#pragma once

#include <chrono>
#include <map>
#include <ostream>
#include <string>

namespace remsetta {

/// What the program takes from the product identity library.
struct product_identity {
  int alias_id = 0;
  std::wstring soft_name;
  std::wstring service_name;
  std::wstring solver_registry_name;
};
/// Loads the identity library beside the program and imports by ordinal; false with why.
bool load_identity(product_identity& out, std::string& why);

// Exit codes of command-line mode.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;        ///< a port or folder refused: nothing written
inline constexpr int kExitWriteFailed = 2;    ///< a value could not be written: nothing kept
inline constexpr int kExitRestartFailed = 3;  ///< the service did not restart (or ended at once): the values stay written

/// The leading whole number of a text as the system reads one: leading blanks and a sign
/// allowed, reading stops at the first other character, 0 without a digit.
int leading_integer(const std::wstring& text);

/// Command-line mode: checks (the port's leading number in 1..65534, an existing folder or
/// file), writes both values, restarts the service and waits until it listens or ends. Every
/// failure is said on err and in the exit code; a failed write stops there (a failed folder
/// write leaves the port written) and skips the restart; after a failed restart the values
/// stay written.
int run_command_line(const product_identity& identity, const std::wstring& port, const std::wstring& folder,
                     std::ostream& err, std::chrono::milliseconds stop_limit = std::chrono::seconds(10));

/// The dispatcher's environment from the settings key: every value there, under its own name.
std::map<std::string, std::string> dispatcher_environment(const std::wstring& settings_key_path);

/// Restarts the named service with the settings of the key; false when it did not start.
/// Writes the unit file of the dispatcher's service ("<service name>.service" in the unit
/// folder): the dispatcher beside this program, `solver` (empty: "standin-solver" beside it) as
/// its solver_program. False with `why` when a program is missing or the file cannot be written;
/// `written` is the file's path.
bool install_service(const product_identity& identity, const std::string& solver, std::string& written,
                     std::string& why);

/// `unconfirmed` (when given) says why a start counted is not known to listen, else empty.
bool restart_dispatcher(const std::wstring& service_name, const std::wstring& settings_key_path,
                        std::chrono::milliseconds stop_limit, std::string* why = nullptr,
                        std::string* unconfirmed = nullptr);

}  // namespace remsetta
