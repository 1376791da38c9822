// Dispatcher settings: every value comes from the process environment, then from the
// dispatcher's key of the registry store (HKLM), where the setup program writes them (no
// service manager here carries them into the environment), then from a fixed default.
// Values are read again at every call; nothing here fails or logs.
#pragma once

#include <optional>
#include <string>

#include "platform/base/guid.h"

namespace dispatcher_settings {

/// Registry key (below HKEY_LOCAL_MACHINE) that the setup program writes the settings to.
inline constexpr const wchar_t* kRegistryKey = L"SOFTWARE\\Brantlewick\\RemoteSolverDataDispatcher";

/// The whole number a setting's text holds: an optional sign and decimal digits, nothing else,
/// fitting int32; nothing otherwise.
std::optional<int> parse_whole_number(const std::wstring& text);
/// Whole-number reader: the setting by `parse_whole_number`; `def` when unset or not one.
int read_int(const wchar_t* name, int def);
/// Text reader: the text as set (even empty), else `def`.
std::wstring read_string(const wchar_t* name, std::wstring def);
/// Text of a setting named at run time, for the solver-path query: the settings the dispatcher
/// reads (`PortForStandAloneSolver` to `DispatcherProxyHostname`) and the solver-path name
/// (`solver_path_name`) are answered, unset as an empty text; any other name gives an empty text.
std::wstring read_string_by_name(const std::wstring& name);

int port();
/// Why the port setting cannot be used (set, but not a whole number from 0 to 65535); empty
/// when it can (unset: the default).
std::string port_problem();
/// Why the results folder setting cannot be used (set, but not an absolute path of an existing
/// folder); empty when it can (unset: the system temporary folder).
std::string results_folder_problem();
/// Results folder: the setting as set when it is an absolute path of an existing folder, else
/// the system temporary folder; a trailing separator dropped. UTF-8, as every caller opens
/// its files by POSIX calls.
std::string results_folder();
int run_mode();
int thread_count();
int link_timeout();
int handshake_timeout();
/// Connections that may wait for their first frame at once (`max_handshaking_connections`,
/// default 256, at least 1): one more closes the one that has waited longest.
int max_handshaking_connections();
int buffer_size();
int buffers_count();
int buffers_per_connection();
int max_calc_cores();
int total_cores();
int max_log_size();
bool ignore_disc_space();
bool disable_temp_clean();
/// HPC head node (`cluster_name`); default this computer's name, found once per process.
std::wstring cluster_name();
/// User that cluster jobs run as unless `cluster_set_user_name` (`cluster_user`, default empty).
std::wstring cluster_user();
/// Job template of cluster jobs (`cluster_job_template`, default empty).
std::wstring cluster_job_template();
/// Whether cluster jobs run as the client's own user: the number is above 0.
bool cluster_set_user_name();
std::wstring proxy_hostname();

/// Address the server listens on (`bind_address`, default the loopback address).
std::string bind_address();
/// The GUID a service client presents (`service_client_guid`); a fixed default when unset
/// or malformed.
GUID service_client_guid();
/// Secret a service client must present as the first text of its connect message
/// (`service_client_secret`); empty: none required.
std::string service_client_secret();
/// The one program the dispatcher launches as a solver (`solver_program`); empty: none.
std::string solver_program();
/// Name under which the solver path is asked for (`solver_path_name`, default "Tarnwell 2026_0").
std::wstring solver_path_name();
/// Seconds a relayed write may stay without progress before its connection is closed
/// (`stall_timeout`, default 120).
int stall_timeout();

/// Number of hardware threads, asked of the system at every call: `CZNQ_Utils::get_max_num_threads`.
int machine_threads();
/// The long-path form of a path: on this platform the path as it is (no length limit of the
/// system needs a prefix).
std::wstring to_long_path(std::wstring path);

}  // namespace dispatcher_settings
