// Remsetta's entry: identity, command-line mode and the service restart with the settings.
#include "remote/setup/setup_app.h"
#include <cerrno>
#include <cstring>

#include <filesystem>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/base/bstr.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "wire/settings.h"
#include "remote/setup/registry_access.h"
#include "remote/setup/service_control.h"
#include "remote/setup/settings.h"

namespace remsetta {

bool load_identity(product_identity& out, std::string& why) {
  void* library = ::dlopen("libPathora.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    why = std::string("the identity library cannot be loaded: ") + ::dlerror();
    return false;
  }
  auto by_ordinal = reinterpret_cast<void* (*)(int)>(::dlsym(library, "Pathora_ordinal"));
  if (!by_ordinal) {
    why = "the identity library has no ordinal table";
    return false;
  }
  auto alias = reinterpret_cast<int (*)()>(by_ordinal(16));
  auto soft = reinterpret_cast<const wchar_t* (*)()>(by_ordinal(13));
  auto service = reinterpret_cast<const wchar_t* (*)()>(by_ordinal(17));
  auto solver = reinterpret_cast<const wchar_t* (*)()>(by_ordinal(59));
  if (!alias || !soft || !service || !solver) {
    why = "the identity library lacks an ordinal the setup needs";
    return false;
  }
  out.alias_id = alias();
  out.soft_name = soft();
  out.service_name = service();
  out.solver_registry_name = solver();
  return true;
}

std::map<std::string, std::string> dispatcher_environment(const std::wstring& settings_key_path) {
  std::map<std::string, std::string> env;
  const registry_key key = open_registry_key(settings_key_path, KEY_READ);
  if (!key.handle()) return env;
  // The dispatcher's settings, read by their names.
  static const wchar_t* const kNames[] = {L"PortForStandAloneSolver",
                                          L"PathForStandAloneResults",
                                          L"disable_temp_clean",
                                          L"max_calc_cores",
                                          L"run_mode",
                                          L"total_cores",
                                          L"cluster_name",
                                          L"cluster_user",
                                          L"cluster_job_template"};
  for (const wchar_t* name : kNames) {
    std::wstring text;
    if (read_registry_string(key, name, text)) env[platform::ToUtf8(name)] = platform::ToUtf8(text);
  }
  return env;
}

bool install_service(const product_identity& identity, const std::string& solver, std::string& written,
                     std::string& why) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  const std::filesystem::path dispatcher = here / "dispatcher";
  const std::filesystem::path program =
      solver.empty() ? here / "standin-solver" : std::filesystem::absolute(solver, ec);
  for (const auto& p : {dispatcher, program})
    if (::access(p.c_str(), X_OK) != 0) {
      why = p.string() + " is not a program that can be run; nothing written";
      return false;
    }
  // The unit reads as systemd's; Remsetta starts and restarts the program it names.
  const std::string text = "# The remote solver dispatcher's service, restarted by Remsetta PORT FOLDER.\n"
                           "[Unit]\nDescription=Tarnwell remote solver dispatcher\n\n"
                           "[Service]\nType=simple\nExecStart=" + dispatcher.string() + " --foreground\n"
                           "Environment=solver_program=" + program.string() + "\nKillSignal=SIGTERM\n\n"
                           "[Install]\nWantedBy=multi-user.target\n";
  const std::filesystem::path folder = service_unit_folder();
  std::filesystem::create_directories(folder, ec);
  written = (folder / (platform::ToUtf8(identity.service_name) + ".service")).string();
  if (ec || !platform::files::ReplaceFileAtomically(written, text)) {
    why = "the unit file " + written + " cannot be written";
    return false;
  }
  return true;
}

bool restart_dispatcher(const std::wstring& service_name, const std::wstring& settings_key_path,
                        std::chrono::milliseconds stop_limit, std::string* why, std::string* unconfirmed) {
  const restart_result r =
      restart_service(platform::ToUtf8(service_name), dispatcher_environment(settings_key_path), stop_limit);
  if (why) *why = r.why;
  if (unconfirmed) {
    unconfirmed->clear();
    if (r.started && !r.said_listening)
      *unconfirmed = "the service's program (pid " + std::to_string(r.new_pid) +
                     ") still runs but has not said that it listens; its output goes to " + r.log;
  }
  return r.started;
}

int leading_integer(const std::wstring& text) {
  // As the system's own reading of a number from text: leading blanks and a sign, then digits
  // up to the first other character; 0 without a digit.
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    value = std::min<long long>(value * 10 + (text[i] - L'0'), 1LL << 40);
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL));
}

int run_command_line(const product_identity& identity, const std::wstring& port, const std::wstring& folder,
                     std::ostream& err, std::chrono::milliseconds stop_limit) {
  // The two checks of the command line: the port's leading number, and a folder that exists.
  // What the dispatcher itself refuses (a file as its folder, a port in use) it says when it
  // ends at its start, and that is reported below.
  const int n = leading_integer(port);
  if (n < 1 || n > 65534) {
    err << "Remsetta: the port \"" << platform::ToUtf8(port)
        << "\" does not begin with a whole number from 1 to 65534; nothing written\n";
    return kExitRefused;
  }
  if (folder.empty() || ::access(platform::ToUtf8(folder).c_str(), F_OK) != 0) {
    err << "Remsetta: \"" << platform::ToUtf8(folder) << "\" does not exist; nothing written\n";
    return kExitRefused;
  }
  const std::wstring path = settings_key_path(identity.alias_id, identity.soft_name);
  const std::string where = "HKEY_LOCAL_MACHINE\\" + platform::ToUtf8(path);
  const registry_key key = create_registry_key(path);
  if (!key.handle()) {
    err << "Remsetta: " << where << " cannot be opened for writing; nothing written\n";
    return kExitWriteFailed;
  }
  // The port is written first and the folder only after it; a write that fails stops there and
  // skips the restart, so a failed folder write leaves the new port written.
  const std::pair<const wchar_t*, const std::wstring*> writes[] = {{L"PortForStandAloneSolver", &port},
                                                                   {L"PathForStandAloneResults", &folder}};
  for (const auto& [name, text] : writes) {
    errno = 0;
    if (!write_registry_string(key, name, *text)) {
      const int why = errno;
      err << "Remsetta: " << platform::ToUtf8(name) << " cannot be written under " << where;
      if (why != 0) err << " (" << std::strerror(why) << ")";
      err << (text == &port ? "; nothing written, the service not restarted\n"
                            : "; the port is written, the service not restarted\n");
      return kExitWriteFailed;
    }
  }
  // The settings stay written whatever the restart gives: they are what the next start reads.
  std::string why, unconfirmed;
  if (!restart_dispatcher(identity.service_name, path, stop_limit, &why, &unconfirmed)) {
    err << "Remsetta: the service \"" << platform::ToUtf8(identity.service_name)
        << "\" was not restarted: " << why << "; the settings are written\n";
    return kExitRestartFailed;
  }
  // Still running, so not known to have failed; but whoever runs this hears that it is not
  // known to serve either.
  if (!unconfirmed.empty())
    err << "Remsetta: the service \"" << platform::ToUtf8(identity.service_name) << "\" was restarted, but "
        << unconfirmed << "\n";
  return kExitDone;
}

}  // namespace remsetta
