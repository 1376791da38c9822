// Dispatcher settings from the environment, the registry store and defaults.
#include "wire/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/base/text.h"
#include "wire/message.h"
#include "platform/registry/registry.h"
#include "platform/runtime/main_thread.h"

namespace dispatcher_settings {
namespace {

// The environment first, then the registry value of the same name.
std::optional<std::wstring> raw_value(const wchar_t* name) {
  const std::string narrow = platform::ToUtf8(name);
  if (const char* v = std::getenv(narrow.c_str())) return platform::FromUtf8(v);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::wstring> result;
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ) {
    std::wstring buffer(bytes / 2 + 1, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size() * 2);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) ==
        ERROR_SUCCESS) {
      buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
      result = buffer;
    }
  }
  RegCloseKey(key);
  return result;
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<int> parse_whole_number(const std::wstring& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    value = value * 10 + (text[i] - L'0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<int>(value);
}

int read_int(const wchar_t* name, int def) {
  auto v = raw_value(name);
  if (!v) return def;
  return parse_whole_number(*v).value_or(def);
}

std::wstring read_string(const wchar_t* name, std::wstring def) {
  auto v = raw_value(name);
  return v ? *v : std::move(def);
}

std::wstring read_string_by_name(const std::wstring& name) {
  // The settings the dispatcher reads, and the name the solver path is asked for under; any
  // other name would let a peer read the whole environment of the service (its secret too).
  static const wchar_t* const kNames[] = {L"PortForStandAloneSolver",
                                          L"PathForStandAloneResults",
                                          L"run_mode",
                                          L"thread_count",
                                          L"link_timeout",
                                          L"handshake_timeout",
                                          L"buffer_size",
                                          L"buffers_count",
                                          L"buffers_per_connection",
                                          L"max_calc_cores",
                                          L"total_cores",
                                          L"max_log_size",
                                          L"ignore_disc_space",
                                          L"disable_temp_clean",
                                          L"cluster_name",
                                          L"cluster_user",
                                          L"cluster_job_template",
                                          L"cluster_set_user_name",
                                          L"DispatcherProxyHostname"};
  if (name.empty()) return {};
  bool known = name == solver_path_name();
  for (const wchar_t* n : kNames) known = known || name == n;
  if (!known) return {};
  return read_string(name.c_str(), L"");
}

int machine_threads() { return CZNQ_Utils::get_max_num_threads(); }

std::wstring to_long_path(std::wstring path) { return path; }

int port() { return read_int(L"PortForStandAloneSolver", 30951); }

std::string results_folder() {
  std::error_code ec;
  std::string temp = std::filesystem::temp_directory_path(ec).string();
  if (ec || temp.empty()) temp = "/tmp";
  std::string value = platform::ToUtf8(read_string(L"PathForStandAloneResults", platform::FromUtf8(temp)));
  for (char& c : value)
    if (c == '\\') c = '/';
  // A relative folder would depend on the working folder of the service, and a file can hold
  // no results: both refused.
  if (value.empty() || value[0] != '/' || !is_folder(value)) value = temp;
  // Handed out as set (its long-path form, `to_long_path`, is the path itself here), only a
  // trailing separator dropped so that every join puts one "/" at the seam.
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return value;
}

std::string port_problem() {
  const auto v = raw_value(L"PortForStandAloneSolver");
  if (!v) return {};
  const auto n = parse_whole_number(*v);
  if (n && *n >= 0 && *n <= 65535) return {};
  return "PortForStandAloneSolver \"" + platform::ToUtf8(*v) + "\" is not a port: a whole number from 0 to 65535";
}

std::string results_folder_problem() {
  const auto v = raw_value(L"PathForStandAloneResults");
  if (!v) return {};
  std::string value = platform::ToUtf8(*v);
  for (char& c : value)
    if (c == '\\') c = '/';
  const std::string quoted = "PathForStandAloneResults \"" + platform::ToUtf8(*v) + "\"";
  if (value.empty() || value[0] != '/') return quoted + " is not an absolute path";
  struct stat st {};
  if (::stat(value.c_str(), &st) != 0) return quoted + " does not exist";
  if (!S_ISDIR(st.st_mode)) return quoted + " is not a folder";
  return {};
}

int run_mode() { return read_int(L"run_mode", 0); }
int thread_count() { return read_int(L"thread_count", 5); }
int link_timeout() { return read_int(L"link_timeout", 60); }
// A connection that has not sent its first frame is nobody's yet: it is not kept for long.
int handshake_timeout() { return read_int(L"handshake_timeout", 10); }
// No setting fails: a value below 1 gives the default, as a malformed one does (one would
// close every connection still greeting for the next).
int max_handshaking_connections() {
  constexpr int kDefault = 256;
  const int v = read_int(L"max_handshaking_connections", kDefault);
  return v < 1 ? kDefault : v;
}
int buffer_size() { return read_int(L"buffer_size", 16384); }
int buffers_count() { return read_int(L"buffers_count", 1024); }
int buffers_per_connection() {
  const int v = read_int(L"buffers_per_connection", 10);
  return v < 1 ? 1 : v;
}
// The machine's threads are asked at every call, as every setting is read.
int max_calc_cores() { return read_int(L"max_calc_cores", CZNQ_Utils::get_max_num_threads()); }
int total_cores() { return read_int(L"total_cores", CZNQ_Utils::get_max_num_threads()); }
int max_log_size() { return read_int(L"max_log_size", 1); }
bool ignore_disc_space() { return read_int(L"ignore_disc_space", 0) != 0; }
bool disable_temp_clean() { return read_int(L"disable_temp_clean", 0) != 0; }
std::wstring cluster_name() {
  // The computer's name is kept from the first call; the setting is read at every call.
  static const std::wstring computer = [] {
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? platform::FromUtf8(name) : std::wstring();
  }();
  return read_string(L"cluster_name", computer);
}
std::wstring cluster_user() { return read_string(L"cluster_user", L""); }
std::wstring cluster_job_template() { return read_string(L"cluster_job_template", L""); }
bool cluster_set_user_name() { return read_int(L"cluster_set_user_name", 0) > 0; }
std::wstring proxy_hostname() { return read_string(L"DispatcherProxyHostname", L""); }

std::string bind_address() { return platform::ToUtf8(read_string(L"bind_address", L"127.0.0.1")); }

GUID service_client_guid() {
  static const GUID fallback =
      platform::GuidFromString(L"{5D0C2F6A-8E4B-4C51-9A37-2B1E6F0D8C94}").value_or(GUID{});
  auto v = raw_value(L"service_client_guid");
  if (!v) return fallback;
  return platform::GuidFromString(*v).value_or(fallback);
}

std::string service_client_secret() { return platform::ToUtf8(read_string(L"service_client_secret", L"")); }
std::string solver_program() { return platform::ToUtf8(read_string(L"solver_program", L"")); }
std::wstring solver_path_name() { return read_string(L"solver_path_name", L"Tarnwell 2026_0"); }
int stall_timeout() { return read_int(L"stall_timeout", 120); }

}  // namespace dispatcher_settings

ZNQCoreMessageUtils::DispatcherConnectToService::DispatcherConnectToService()
    : DispatcherConnectToExisting{dispatcher_settings::service_client_guid(),
                                  platform::FromUtf8(dispatcher_settings::service_client_secret()), L""} {}
