// The ten dispatcher settings and their set.
#include "remote/setup/settings.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cwctype>
#include <filesystem>

#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/winapi/modal.h"
#include "wire/message.h"
#include "wire/settings.h"
#include "remote/dispatcher/slurm_tool.h"
#include "wire/client_lib.h"
#include "remote/setup/strings.h"

namespace remsetta {

namespace {

cluster_command_runner& RunnerSlot() {
  static cluster_command_runner runner;
  return runner;
}

cluster_command_result RunClusterCommand(const std::vector<std::string>& argv) {
  if (RunnerSlot()) return RunnerSlot()(argv);
  const tool_result r = run_tool(argv, std::chrono::seconds(15));
  return {r.exit_code, r.out};
}

std::wstring TrimBlanksAndQuotes(const std::wstring& text) {
  const auto strip = [](wchar_t c) { return c == L' ' || c == L'"'; };
  std::size_t b = 0, e = text.size();
  while (b < e && strip(text[b])) ++b;
  while (e > b && strip(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The folder check of a dispatcher that runs on this machine at `port`, through a service
// connection: its answer (0: it can use the folder), or nothing when none gives a connection
// there. Bounded in time: a port held by something else must not hold the dialog.
std::optional<int> DispatcherFolderCheck(int port, const std::wstring& folder) {
  constexpr int kGreetingMs = 2000, kCheckMs = 10000;  // the check makes and removes a file
  if (port < 1 || port > 65535) return std::nullopt;
  wire_client c;
  if (!c.connect("localhost", port) ||
      greet_service(c, dispatcher_settings::service_client_secret(), kGreetingMs) != 0)
    return std::nullopt;
  ZNQCoreMessageUtils::text_request request{folder};
  wire_frame f;
  ZNQCoreMessageUtils::DispatcherResult answer;
  if (!c.send(41, request) || !c.receive(f, kCheckMs) || f.id != 30 || !decode(f, answer))
    return ZNQCoreMessageUtils::kFailed;
  return answer.result;
}

bool IsFolderUsable(const std::wstring& folder) {
  const std::string path = platform::ToUtf8(folder);
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(path, ec) &&
         ::access(path.c_str(), R_OK | W_OK) == 0;
}

std::wstring ComputerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  std::string n(name);
  if (const auto dot = n.find('.'); dot != std::string::npos) n.resize(dot);
  if (n.size() > 15) n.resize(15);  // the name as the computer's short name gives it
  return platform::FromUtf8(n);
}

// Whether the cluster's controller answers on the named host.
bool SchedulerConnects(const std::wstring& head_node) {
  if (head_node.empty()) return false;
  const cluster_command_result r = RunClusterCommand({"scontrol", "ping"});
  if (r.exit_code != 0) return false;
  // "Slurmctld(primary) at HOST is UP"
  const std::string host = platform::ToUtf8(head_node);
  std::string lower_out = r.out, lower_host = host;
  for (auto& c : lower_out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : lower_host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower_out.find(" at " + lower_host + " is up") != std::string::npos;
}

// --- the settings -------------------------------------------------------------------------

class port_setting final : public parameter_base {
 public:
  std::wstring default_value() override { return L"30951"; }
  bool validate(HWND owner, const std::wstring& v) override {
    // The dispatcher reads a whole number only: blanks or text after the digits would leave it
    // on its default port while the setup showed another.
    const int n = dispatcher_settings::parse_whole_number(v).value_or(0);
    if (v.empty() || n < 1025 || n > 65535) {
      show_message(owner, load_string(144));
      return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(n));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    if (!bound) show_message(owner, load_string(151));
    return bound;
  }
};

class temp_dir_setting final : public parameter_base {
 public:
  explicit temp_dir_setting(parameter* port) : port_(port) {}
  int edit_kind() override { return 2; }
  std::wstring from_display(const std::wstring& text) override { return TrimBlanksAndQuotes(text); }
  std::wstring default_value() override {
    const char* t = std::getenv("TMPDIR");
    return platform::FromUtf8(t && *t ? t : "/tmp");
  }
  bool validate(HWND owner, const std::wstring& v) override {
    // The dispatcher that runs here, on the port as loaded, judges the folder as it will use
    // it; without one, the folder must be one this user may read and write.
    bool usable = false;
    if (!v.empty()) {
      const std::optional<int> answer = DispatcherFolderCheck(wtoi(port_->initial_value()), v);
      usable = answer ? *answer == ZNQCoreMessageUtils::kDone : IsFolderUsable(v);
    }
    if (!usable) show_message(owner, load_string(146));
    return usable;
  }
  std::wstring edit(HWND owner) override {
    if (auto chosen =
            setting_editors().folder ? setting_editors().folder(owner, title(), value_) : std::nullopt)
      set_text(owner, *chosen);
    return value_;
  }

 private:
  parameter* port_;
};

class choice_setting : public parameter_base {
 public:
  int edit_kind() override { return 1; }
};

class disable_temp_clean_setting final : public choice_setting {
 public:
  std::wstring default_value() override { return L"0"; }
  std::wstring choices() override { return load_string(158) + L"|" + load_string(159) + L"|"; }
  std::wstring to_display(const std::wstring& v) override { return load_string(wtoi(v) != 0 ? 159 : 158); }
  std::wstring from_display(const std::wstring& t) override { return t == load_string(158) ? L"0" : L"1"; }
};

class max_cores_setting final : public parameter_base {
 public:
  std::wstring default_value() override { return std::to_wstring(machine_threads()); }
  bool validate(HWND owner, const std::wstring& v) override {
    if (wtoi(v) > 0) return true;
    show_message(owner, format_string(147, std::to_wstring(machine_threads())));
    return false;
  }
};

class run_mode_setting final : public choice_setting {
 public:
  std::wstring default_value() override { return L"0"; }
  std::wstring choices() override {
    return load_string(135) + L"|" + load_string(136) + L"|" + load_string(137) + L"|";
  }
  std::wstring to_display(const std::wstring& v) override {
    const int n = wtoi(v);
    return load_string(n == 3 ? 136 : n == 4 ? 137 : 135);
  }
  std::wstring from_display(const std::wstring& t) override {
    if (t == load_string(136)) return L"3";
    if (t == load_string(137)) return L"4";
    return L"0";
  }
};

class total_cores_setting final : public parameter_base {
 public:
  total_cores_setting(parameter* max_cores, parameter* run_mode) : max_(max_cores), mode_(run_mode) {}
  bool is_active() override { return wtoi(mode_->value()) == 3; }
  std::wstring default_value() override { return max_->value(); }
  bool validate(HWND owner, const std::wstring& v) override {
    if (wtoi(v) >= wtoi(max_->value())) return true;
    show_message(owner, format_string(148, std::to_wstring(machine_threads())));
    return false;
  }

 private:
  parameter* max_;
  parameter* mode_;
};

class cluster_setting : public parameter_base {
 public:
  explicit cluster_setting(parameter* run_mode) : mode_(run_mode) {}
  bool is_active() override { return wtoi(mode_->value()) == 4; }

 protected:
  parameter* mode_;
};

class head_node_setting final : public cluster_setting {
 public:
  using cluster_setting::cluster_setting;
  std::wstring default_value() override { return ComputerName(); }
  bool validate(HWND owner, const std::wstring& v) override {
    if (SchedulerConnects(v)) return true;
    show_message(owner, load_string(143) + L" " + v);
    return false;
  }
};

// The cluster's scheduler takes no password: the user is checked against the controller and
// this machine's users, and no secret is asked for or kept.
class cluster_user_setting final : public cluster_setting {
 public:
  cluster_user_setting(parameter* head_node, parameter* run_mode)
      : cluster_setting(run_mode), head_(head_node) {}
  int edit_kind() override { return 2; }
  bool set_text(HWND owner, const std::wstring& text) override {
    if (!validate(owner, text)) return false;
    value_ = text;
    return true;
  }
  bool validate(HWND owner, const std::wstring& user) override {
    if (user.empty()) {
      show_message(owner, load_string(149));
      return false;
    }
    if (!SchedulerConnects(head_->value())) {
      show_message(owner, load_string(143) + L" " + head_->value());
      return false;
    }
    if (!::getpwnam(platform::ToUtf8(user).c_str())) {
      show_message(owner, load_string(149));
      return false;
    }
    return true;
  }
  std::wstring edit(HWND owner) override {
    std::wstring offered = value_;
    if (offered.empty())
      if (const passwd* p = ::getpwuid(::geteuid())) offered = platform::FromUtf8(p->pw_name);
    if (auto entered =
            setting_editors().user ? setting_editors().user(owner, head_->value(), offered) : std::nullopt)
      set_text(owner, *entered);
    return value_;
  }

 private:
  parameter* head_;
};

class solver_path_setting final : public cluster_setting {
 public:
  solver_path_setting(parameter* run_mode, std::wstring name)
      : cluster_setting(run_mode), name_(std::move(name)) {}
  int edit_kind() override { return 2; }
  std::wstring from_display(const std::wstring& text) override { return TrimBlanksAndQuotes(text); }
  bool validate(HWND owner, const std::wstring& v) override {
    static const std::wstring kProgram = L"oxusolver.exe";
    bool named = v.size() >= kProgram.size();
    for (std::size_t i = 0; named && i < kProgram.size(); ++i)
      named = std::towupper(v[v.size() - 1 - i]) == std::towupper(kProgram[kProgram.size() - 1 - i]);
    std::error_code ec;
    if (named && std::filesystem::exists(platform::ToUtf8(v), ec)) return true;
    show_message(owner, load_string(155));
    return false;
  }
  std::wstring edit(HWND owner) override {
    if (auto chosen = setting_editors().file ? setting_editors().file(owner, title(), value_) : std::nullopt)
      set_text(owner, *chosen);
    return value_;
  }
  const std::wstring& name() const { return name_; }

 private:
  std::wstring name_;
};

class job_template_setting final : public cluster_setting {
 public:
  using cluster_setting::cluster_setting;
};

}  // namespace

void show_message(HWND owner, const std::wstring& text) {
  platform::MessageBoxRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = load_string(kTitleString);
  request.style = MB_OK;
  platform::ShowMessageBox(request);
}

namespace {

constexpr std::size_t kPathChars = 260;  // the choosers' path buffers

// The shell's folder chooser, titled with the setting's label.
std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title, const std::wstring&) {
  wchar_t name[kPathChars] = {};
  BROWSEINFOW info;
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.pszDisplayName = name;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return std::nullopt;
  wchar_t path[kPathChars] = {};
  const bool named = SHGetPathFromIDListW(chosen, path);
  CoTaskMemFree(chosen);
  if (!named) return std::nullopt;
  return std::wstring(path);
}

// The file chooser for the solver program: one filter, the setting's label over its name.
std::optional<std::wstring> ChooseSolver(HWND owner, const std::wstring& title, const std::wstring&) {
  static const std::wstring kProgram = L"oxusolver.exe";
  const std::wstring filter = title + L'\0' + kProgram + L'\0' + L'\0';
  std::wstring file = kProgram;
  file.resize(kPathChars, L'\0');
  OPENFILENAMEW ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return std::wstring(file.c_str());
}

}  // namespace

editors& setting_editors() {
  // The cluster user has no prompt of its own here: its cell takes the name as typed.
  static editors e{&ChooseFolder, &ChooseSolver, {}};
  return e;
}

void set_cluster_command_runner(cluster_command_runner runner) { RunnerSlot() = std::move(runner); }

int wtoi(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long n = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    n = n * 10 + (text[i] - L'0');
    if (n > 2147483648LL) n = 2147483648LL;  // saturates instead of overflowing
  }
  if (negative) n = -n;
  if (n > 2147483647LL) n = 2147483647LL;
  return static_cast<int>(n);
}

// The dispatcher's default of both core settings: one count of the machine's threads.
int machine_threads() { return dispatcher_settings::machine_threads(); }

bool parameter_base::set_text(HWND owner, const std::wstring& text) {
  const std::wstring candidate = from_display(text);
  if (candidate == value_) return true;
  if (candidate == initial_) {
    value_ = candidate;
    return true;
  }
  if (!validate(owner, candidate)) return false;
  value_ = candidate;
  return true;
}

bool parameter_base::needs_save() { return is_active() && (value_.empty() || value_ != initial_); }

bool parameter_base::save(const registry_key& key) {
  if (!needs_save()) return true;
  return write_registry_string(key, value_name_, value_);
}

void parameter_base::load(const registry_key& key, const std::wstring& value_name, int title_id) {
  title_ = load_string(title_id);
  value_name_ = value_name;
  std::wstring text;
  if (key.handle()) read_registry_string(key, value_name, text);
  value_ = text.empty() ? default_value() : text;
  initial_ = is_active() ? value_ : default_value();
}

parameter_set::parameter_set(const std::wstring& settings_key_path, const std::wstring& solver_value_name)
    : key_path_(settings_key_path) {
  const registry_key key = open_registry_key(settings_key_path, KEY_READ);
  auto port = std::make_unique<port_setting>();
  port->load(key, L"PortForStandAloneSolver", 131);
  auto temp = std::make_unique<temp_dir_setting>(port.get());
  temp->load(key, L"PathForStandAloneResults", 130);
  auto clean = std::make_unique<disable_temp_clean_setting>();
  clean->load(key, L"disable_temp_clean", 157);
  auto max_cores = std::make_unique<max_cores_setting>();
  max_cores->load(key, L"max_calc_cores", 132);
  auto mode = std::make_unique<run_mode_setting>();
  mode->load(key, L"run_mode", 134);
  auto total = std::make_unique<total_cores_setting>(max_cores.get(), mode.get());
  total->load(key, L"total_cores", 133);
  auto head = std::make_unique<head_node_setting>(mode.get());
  head->load(key, L"cluster_name", 138);
  auto user = std::make_unique<cluster_user_setting>(head.get(), mode.get());
  user->load(key, L"cluster_user", 139);
  auto solver = std::make_unique<solver_path_setting>(mode.get(), solver_value_name);
  solver->load(key, solver_value_name, 152);
  auto job = std::make_unique<job_template_setting>(mode.get());
  job->load(key, L"cluster_job_template", 156);
  // Grid order: results folder first, then the port and the rest in creation order.
  grid_ = {temp.get(),  port.get(), clean.get(), max_cores.get(), mode.get(),
           total.get(), head.get(), user.get(),  solver.get(),    job.get()};
  owned_ = {std::move(temp),  std::move(port), std::move(clean), std::move(max_cores), std::move(mode),
            std::move(total), std::move(head), std::move(user),  std::move(solver),    std::move(job)};
}

parameter_set::~parameter_set() = default;

bool parameter_set::save_parameters(HWND owner, int* write_failures) {
  if (write_failures) *write_failures = 0;
  for (parameter* p : grid_)
    if (p->needs_save() && !p->validate(owner, p->value())) return false;
  const registry_key key = create_registry_key(key_path_);
  if (!key.handle()) {
    show_message(owner, load_string(145));
    return false;
  }
  // A write that fails is counted and the others still go (the caller reports them).
  for (parameter* p : grid_)
    if (!p->save(key) && write_failures) ++*write_failures;
  return true;
}

std::wstring settings_key_path(int alias_id, const std::wstring& soft_name) {
  return alias_id >= 1000 && alias_id < 1100 ? soft_name : std::wstring(kDispatcherKeyPath);
}

}  // namespace remsetta
