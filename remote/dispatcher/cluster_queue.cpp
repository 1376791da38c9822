// Cluster launch queue over the workload manager's commands.
#include "remote/dispatcher/cluster_queue.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "wire/archive.h"
#include "remote/dispatcher/file_paths.h"
#include "remote/dispatcher/log.h"
#include "wire/message.h"
#include "remote/dispatcher/process_launcher.h"
#include "wire/settings.h"
#include "remote/dispatcher/solver_activator.h"

namespace {

// Runs each launch as a job of the workload manager and learns its fate by polling. push stores
// the launch in jobs_ and the journal, submit runs sbatch, and submitted keeps the job id. A timer
// then drives poll and polled, which compare the squeue listing with jobs_, report starts and ends
// through the callbacks, and ask sacct and scontrol about jobs the listing lacks. mutex_ guards
// jobs_, while tools and callbacks run outside it. Handlers hold a weak pointer to alive_ and do
// nothing once it has expired.
constexpr const char* kCommentPrefix = "tarnwell:";

// Settings are read as wide strings and handed on as UTF-8; def is the fallback, converted the
// other way first.
std::string setting(const wchar_t* name, const char* def = "") {
  return platform::ToUtf8(dispatcher_settings::read_string(name, platform::FromUtf8(def)));
}

// A file name of the configuration folder: no separators, no leading dot.
bool plain_name(const std::string& s) {
  // Refusing a leading dot also refuses "..", so a name joined to the configuration folder stays a
  // direct child of it.
  if (s.empty() || s[0] == '.') return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

// Strips blanks, tabs and carriage returns at both ends but leaves newlines alone. A string of
// nothing else gives an empty one.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

cluster_config cluster_config::from_settings() {
  cluster_config c;
  c.results_folder = dispatcher_settings::results_folder();
  c.config_folder = setting(L"cluster_config_folder", "/etc/tarnwell/dispatcher");
  c.solver_program = dispatcher_settings::solver_program();
  c.job_template = platform::ToUtf8(dispatcher_settings::cluster_job_template());
  c.job_options = setting(L"cluster_job_options");
  c.run_as_user = platform::ToUtf8(dispatcher_settings::cluster_user());
  c.effective_uid = ::geteuid();
  const int poll = dispatcher_settings::read_int(L"cluster_poll_interval", 5000);
  // The interval has a floor of 100 ms, so a setting of 20, zero or a negative number polls every
  // 100 ms instead of spinning.
  c.poll_interval = std::chrono::milliseconds(poll >= 100 ? poll : 100);
  c.max_log_size = dispatcher_settings::max_log_size();
  return c;
}

// Matches whole upper-case names, so a caller must cut off any addition first. A name in neither
// table, PENDING or one unknown here, counts as waiting, which keeps the job in the queue rather
// than ending it by mistake.
cluster_job_state map_cluster_state(const std::string& name) {
  static const char* const running[] = {"RUNNING",   "COMPLETING", "SUSPENDED", "STAGE_OUT",
                                        "SIGNALING", "STOPPED",    "RESIZING"};
  static const char* const ended[] = {"COMPLETED", "FAILED",    "CANCELLED", "TIMEOUT",       "NODE_FAIL",
                                      "PREEMPTED", "BOOT_FAIL", "DEADLINE",  "OUT_OF_MEMORY", "REVOKED"};
  for (const char* s : running)
    if (name == s) return cluster_job_state::running;
  for (const char* s : ended)
    if (name == s) return cluster_job_state::ended;
  return cluster_job_state::waiting;
}

std::string cluster_job_name(const std::wstring& name) {
  std::string n;
  // Control bytes are dropped, so the name cannot break a line of a listing. The cast to unsigned
  // keeps the bytes of multi-byte UTF-8 characters, which would compare as negative where char is
  // signed.
  for (char c : platform::ToUtf8(name))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) n += c;
  return "VELTRA [" + n + "]";
}

namespace {

// Needed for states that carry an addition: "CANCELLED by 1000" becomes "CANCELLED", which
// map_cluster_state can match.
std::string first_word(const std::string& s) {
  const std::string t = trim(s);
  return t.substr(0, t.find_first_of(" \t"));
}

}  // namespace

// Finds the row whose first field is exactly the id, so a job step such as "42.batch" is passed
// over. For id 42 the row "42|CANCELLED by 1000|0:15" gives state "CANCELLED" and exit code
// "0:15".
bool parse_sacct_state(const std::string& out, std::int32_t id, std::string& state, std::string& exit_code) {
  const std::string key = std::to_string(id);
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto a = line.find('|');
    if (a == std::string::npos || trim(line.substr(0, a)) != key) continue;
    const auto b = line.find('|', a + 1);
    state = first_word(line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
    // Without a third bar find returns npos and the count becomes a huge number, which substr cuts
    // to the end of the line. A row of two fields leaves the exit code empty.
    exit_code = b == std::string::npos ? "" : trim(line.substr(b + 1, line.find('|', b + 1) - b - 1));
    if (state.empty()) continue;
    return true;
  }
  return false;
}

// Reads "key=value" words divided by white space, and takes state and exit code only after a JobId
// equal to id. "JobId=42 JobState=COMPLETED ExitCode=0:0" gives "COMPLETED" and "0:0" for id 42. A
// missing exit code is accepted, a missing state is not.
bool parse_scontrol_state(const std::string& out, std::int32_t id, std::string& state,
                          std::string& exit_code) {
  std::istringstream words(out);
  std::string w;
  bool ours = false;
  state.clear();
  exit_code.clear();
  while (words >> w) {
    const auto eq = w.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
    if (key == "JobId") {
      if (ours) break;  // the next job of a longer listing
      ours = value == std::to_string(id);
    } else if (ours && key == "JobState") {
      state = value;
    } else if (ours && key == "ExitCode") {
      exit_code = value;
    }
  }
  return ours && !state.empty();
}

std::int32_t parse_sbatch_job_id(const std::string& out) {
  try {
    // stoi stops at the first character that is no digit, so "1234;main" gives 1234. Empty,
    // non-numeric or too large output throws and ends as 0, the value that submitted takes for a
    // failed submission.
    const int id = std::stoi(out);
    return id > 0 ? id : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// Expects the columns that poll asks for: id, state, comment. states answers how a known job
// fares; by_comment finds the job of a client whose id was never recorded.
void parse_squeue_listing(const std::string& out, std::unordered_map<std::int32_t, std::string>& states,
                          std::unordered_map<std::string, std::int32_t>& by_comment) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto a = line.find('|');
    // With no first bar the search starts at npos and finds nothing, so the one test below covers
    // both missing bars.
    const auto b = line.find('|', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    std::int32_t id = 0;
    try {
      id = std::stoi(line.substr(0, a));
    } catch (const std::exception&) {
      continue;
    }
    // Job ids are positive: anything else names no job of ours and would read as an option
    // of the tools it is handed to.
    if (id <= 0) continue;
    states[id] = trim(line.substr(a + 1, b - a - 1));
    // The comment is all that follows the second bar, further bars included. Of several jobs with
    // the same comment the last row wins.
    by_comment[trim(line.substr(b + 1))] = id;
  }
}

namespace {
// Options a project's own file may set: what the job needs of the cluster, never where it
// runs from, what it is called, what it writes or whom it runs as.
bool project_option(const std::string& key) {
  static const char* const allowed[] = {
      "--time",       "--time-min", "--mem",         "--mem-per-cpu", "--partition",     "--qos",
      "--constraint", "--gres",     "--gpus",        "--exclusive",   "--cpus-per-task", "--nice",
      "--licenses",   "--account",  "--reservation", "--tmp",         "--hint"};
  // Only the full name matches. A project file that shortens "--time" to "--tim" is refused, since
  // an abbreviation could not be told from an option outside the list.
  for (const char* a : allowed)
    if (key == a) return true;
  return false;
}

// Takes one option a line and skips empty lines and "#" lines. Reading stops at the first bad line
// with error set, and the options accepted before it stay in the vector, so a caller that goes on
// after a failure must clear it.
bool parse_cluster_options(std::istream& in, const std::string& path, bool project,
                           std::vector<std::string>& options, std::string& error) {
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    // At least one character must follow the dashes: a bare "--" would end the option list of the
    // tool and turn what follows into operands.
    if (line.size() < 3 || line.compare(0, 2, "--") != 0) {
      error = "job options file " + path + ": not a long option: " + line;
      return false;
    }
    // The tools take any unambiguous abbreviation of a long option ("--ui=0" is --uid=0).
    const std::string key = line.substr(0, line.find('='));
    // True when option begins with key, not the reverse: "--ui" is caught as a front of "--uid",
    // while "--uids" is not. Even a short form that fits several options, such as "--w", is
    // refused.
    const auto abbreviates = [&key](const char* option) { return std::string(option).rfind(key, 0) == 0; };
    if (abbreviates("--uid") || abbreviates("--gid") || abbreviates("--wrap") ||
        (project && !project_option(key))) {
      error = "job options file " + path + ": option not allowed: " + key;
      return false;
    }
    options.push_back(line);
  }
  return true;
}

// Only the text is folded, so word must be given in lower case. Text that ends before word does is
// no match.
bool starts_with_folded(const std::wstring& text, std::size_t at, const wchar_t* word) {
  for (std::size_t k = 0; word[k]; ++k, ++at)
    if (at >= text.size() || std::towlower(static_cast<wint_t>(text[at])) != static_cast<wint_t>(word[k]))
      return false;
  return true;
}

// The longest non-empty front of run[0, end) that a digit run and ".xmlconfig" follow.
bool config_folder_in(const std::wstring& run, std::wstring& folder) {
  // Walks back from the end, so the last ".xmlconfig" that fits decides. It stops at 1 because a
  // digit must stand before the dot: "/res/p/7.xmlconfig" gives "/res/p/", while "7.xmlconfig"
  // alone leaves an empty front and gives false.
  for (std::size_t at = run.size(); at-- > 1;) {
    if (!starts_with_folded(run, at, L".xmlconfig")) continue;
    if (!std::iswdigit(static_cast<wint_t>(run[at - 1]))) continue;
    // The digits go to the file name only as far as the front must stay non-empty: one.
    folder = run.substr(0, at - 1);
    if (!folder.empty()) return true;
  }
  return false;
}
}  // namespace

std::string project_job_options_path(const std::wstring& command_line) {
  // The folder of the project's "/config:" file ("..." quoted or a run without blanks), as
  // the expression /config:("([^"]+)|([^\s]+))\d+\.xmlconfig, case-blind, finds it.
  for (std::size_t at = 0; at < command_line.size(); ++at) {
    // An occurrence that yields no folder does not end the search; the next "/config:" in the line
    // is tried.
    if (!starts_with_folded(command_line, at, L"/config:")) continue;
    // "/config:" is 8 characters long, so from is the first character of the path or its opening
    // quote.
    const std::size_t from = at + 8;
    std::wstring folder;
    if (from < command_line.size() && command_line[from] == L'"') {
      // A missing closing quote is accepted, and the run then goes to the end of the line. With
      // /config:"/res/my project/3.xmlconfig" the result is "/res/my project/job.options", the
      // blank kept.
      const auto close = command_line.find(L'"', from + 1);
      const std::wstring run =
          command_line.substr(from + 1, close == std::wstring::npos ? std::wstring::npos : close - from - 1);
      if (config_folder_in(run, folder)) return platform::ToUtf8(folder) + "job.options";
    }
    // Also reached when the quoted form did not match. The run then starts at the quote itself and
    // ends at the first blank.
    std::size_t end = from;
    while (end < command_line.size() && !std::iswspace(static_cast<wint_t>(command_line[end]))) ++end;
    if (config_folder_in(command_line.substr(from, end - from), folder))
      return platform::ToUtf8(folder) + "job.options";
  }
  return {};
}

// Returns true with options untouched when the project has no such file, so the caller tells
// "none" from "bad" by the result and the vector together. An accepted file goes through the
// strict project list of parse_cluster_options.
bool read_project_options(const std::string& results_folder, const std::string& path,
                          std::vector<std::string>& options, std::string& error) {
  // Only a file below the results folder, where the project's files were uploaded; the
  // open resolves every element beneath it, links included.
  const std::string prefix = results_folder + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) {
    error = "job options file " + path + " is not below the results folder";
    return false;
  }
  auto rel = normalize_request_path(platform::FromUtf8(path.substr(prefix.size())));
  const int root = ::open(results_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int fd = -1;
  if (rel && !rel->empty() && root >= 0) {
    fd = open_beneath(root, *rel, O_RDONLY);
  } else {
    // A path that cannot be used, or a results folder that cannot be opened, must not look like a
    // missing file: ENOENT is taken below as success.
    errno = EACCES;
  }
  // close may change errno, and the test for ENOENT needs the value that the open left.
  const int saved = errno;
  if (root >= 0) ::close(root);
  errno = saved;
  if (fd < 0) {
    if (errno == ENOENT) return true;  // a project without its own options
    error = "can't read job options file " + path;
    return false;
  }
  std::string text;
  char buf[4096];
  // Bounds the memory a project file can take. The size is tested before each append, so the text
  // ends at 65535 + 4096 = 69631 bytes at most.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 65536;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  std::istringstream in(text);
  return parse_cluster_options(in, path, true, options, error);
}

// Reads a file of the configuration. Unlike a project's file it must exist, and it may use any
// long option but the user, group and wrap ones that parse_cluster_options bars for both.
bool read_cluster_options(const std::string& path, std::vector<std::string>& options, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "can't read job options file " + path;
    return false;
  }
  return parse_cluster_options(in, path, false, options, error);
}

// Any setting that cannot work ends the start with an exception, before a launch is accepted.
// journal_ is built from the member config_, as the parameter is moved from by then, so config_
// must be declared ahead of journal_ in the class.
launch_queue_cluster::launch_queue_cluster(boost::asio::io_context& io, cluster_config config)
    : io_(io),
      config_(std::move(config)),
      journal_(config_.results_folder, "dispatcher_cluster", config_.max_log_size),
      timer_(io) {
  // The job's user is the dispatcher's own; root must be told whom to run jobs as.
  if (config_.effective_uid == 0 && config_.run_as_user.empty())
    throw std::runtime_error(
        "the dispatcher runs as root: set cluster_user to the user that cluster jobs run as");
  if (config_.effective_uid != 0 && !config_.run_as_user.empty())
    dlog(1,
         "[cluster]: cluster_user is used only when the dispatcher runs as root; jobs run as " + user_name());
  // Not fatal: the queue still follows the jobs of the last run, and push answers refused for new
  // launches.
  if (config_.solver_program.empty()) dlog(1, "[cluster]: solver_program is not set; launches are refused");
  // A bad options file of the configuration stops the start, whereas a bad project file only costs
  // that launch a warning.
  auto options_file = [this](const std::string& name, std::vector<std::string>& out) {
    if (!plain_name(name)) throw std::runtime_error("job options file name not allowed: " + name);
    const std::string path = config_.config_folder + "/" + name;
    std::string error;
    if (!read_cluster_options(path, out, error)) throw std::runtime_error(error);
  };
  if (!config_.job_template.empty()) {
    const std::string t = config_.job_template;
    if (!plain_name(t)) throw std::runtime_error("job template name not allowed: " + t);
    // The template names an options file if there is one, else a partition: "gpu" loads
    // "gpu.options" from the configuration folder, or becomes "--partition=gpu".
    if (std::filesystem::exists(config_.config_folder + "/" + t + ".options")) {
      options_file(t + ".options", template_options_);
    } else {
      template_options_.push_back("--partition=" + t);
    }
  }
  if (!config_.job_options.empty()) options_file(config_.job_options, job_options_);

  // The fixed job script: it runs its arguments as they are.
  script_ = config_.results_folder + "/dispatcher_job.sh";
  platform::files::ReplaceOptions script_options;
  script_options.mode = 0700;
  std::error_code script_error;
  // exec puts the solver in the shell's place, so the job's exit status is the solver's own. The
  // quoted "$@" keeps each argument whole, blanks included.
  if (!platform::files::ReplaceFileAtomically(script_, "#!/bin/sh\nexec \"$@\"\n", script_options, &script_error))
    throw std::runtime_error("cannot write the job script " + script_ + ": " + script_error.message());

  // The controller must answer now: a dispatcher that cannot reach it says so at start.
  const tool_result r =
      run_tool({"squeue", "--noheader", "--user=" + user_name(), "--format=%i"}, config_.tool_limit);
  if (!r.ok())
    throw std::runtime_error("failed to connect cluster: " + (r.error.empty() ? trim(r.err) : r.error));

  std::vector<journal_record> records;
  std::vector<journal_change> changes;
  journal_.load(records, changes);
  // Reads the fields in the order in which record and snapshot write them; a change to one must be
  // made in all three. A record that cannot be read to its end is dropped. in_flight is not
  // stored, which lets the first poll recognise a submission that was cut off.
  auto apply = [this](const journal_record& bytes) {
    CZNQBasicArchive a(bytes.data(), bytes.size());
    job j;
    std::int32_t state = 0;
    if (!a.serialize(j.launch.client)) return;
    std::int32_t cores = 0;
    if (!(a.serialize(cores) && a.serialize(j.launch.command_line) && a.serialize(j.launch.name) &&
          a.serialize(j.launch.info) && a.serialize(j.id) && a.serialize(state)))
      return;
    j.launch.cores = cores;
    // A number with no phase of its own falls back to submitting. With an id of 0 such a job is
    // adopted or submitted again at the first poll.
    j.state = state == 3   ? phase::withdrawn
              : state == 2 ? phase::running
              : state == 1 ? phase::waiting
                           : phase::submitting;
    jobs_[j.launch.client] = j;
  };
  for (const auto& r0 : records) apply(r0);
  // Changes are replayed in order over the records: op 0 replaces a client's whole job, op 1
  // removes it by its GUID, and another op is ignored.
  for (const auto& c : changes) {
    if (c.op == 0) {
      apply(c.payload);
    } else if (c.op == 1) {
      CZNQBasicArchive a(c.payload.data(), c.payload.size());
      GUID g{};
      if (a.serialize(g)) jobs_.erase(g);
    }
  }
  journal_.rewrite_after_load(snapshot());
  if (!jobs_.empty())
    dlog(0, "[cluster]: following " + std::to_string(jobs_.size()) + " jobs of the last run");
}

launch_queue_cluster::~launch_queue_cluster() {
  // Expires the weak pointers held by waiting handlers, so those that run later return before they
  // touch this object.
  alive_.reset();
  timer_.cancel();
}

// Must name the user the jobs really run as, since the squeue calls filter by it. A user id
// without a password entry is given as its number.
std::string launch_queue_cluster::user_name() const {
  if (config_.effective_uid == 0) return config_.run_as_user;
  if (const passwd* p = ::getpwuid(config_.effective_uid)) return p->pw_name;
  return std::to_string(config_.effective_uid);
}

// Takes no lock: the journal may call it from inside record or erase_record, whose callers already
// hold mutex_, and locking that again would hang. Each job is copied because serialize wants
// fields it can write to.
std::vector<journal_record> launch_queue_cluster::snapshot() {
  std::vector<journal_record> out;
  for (const auto& [g, j] : jobs_) {
    CZNQBasicArchive a;
    job c = j;
    std::int32_t cores = c.launch.cores;
    std::int32_t state = static_cast<std::int32_t>(c.state);
    a.serialize(c.launch.client);
    a.serialize(cores);
    a.serialize(c.launch.command_line);
    a.serialize(c.launch.name);
    a.serialize(c.launch.info);
    a.serialize(c.id);
    a.serialize(state);
    out.push_back(a.bytes());
  }
  return out;
}

// Logs the job's full state as op 0, so one record replaces all earlier ones of that client. The
// caller must have put the change into jobs_ first, or a snapshot taken during this call would
// miss it.
void launch_queue_cluster::record(const job& j) {
  CZNQBasicArchive a;
  job c = j;
  std::int32_t cores = c.launch.cores;
  std::int32_t state = static_cast<std::int32_t>(c.state);
  a.serialize(c.launch.client);
  a.serialize(cores);
  a.serialize(c.launch.command_line);
  a.serialize(c.launch.name);
  a.serialize(c.launch.info);
  a.serialize(c.id);
  a.serialize(state);
  journal_.log_change(
      0, a.bytes(), [this] { return snapshot(); }, jobs_.empty());
}

// The caller takes the job out of jobs_ first. A snapshot taken here then leaves it out, and the
// last argument is true when it was the last job.
void launch_queue_cluster::erase_record(const GUID& g) {
  CZNQBasicArchive a;
  GUID c = g;
  a.serialize(c);
  journal_.log_change(
      1, a.bytes(), [this] { return snapshot(); }, jobs_.empty());
}

std::vector<std::string> launch_queue_cluster::submit_arguments(const client_launch_data& d) const {
  // --parsable reduces the output to what parse_sbatch_job_id reads. The comment carries the
  // client's GUID, by which the first poll of a later run finds a job whose id was never recorded.
  std::vector<std::string> args = {"--parsable",
                                   "--job-name=" + cluster_job_name(d.name),
                                   std::string("--comment=") + kCommentPrefix + guid_to_string(d.client),
                                   "--chdir=" + config_.results_folder,
                                   "--output=" + config_.results_folder + "/cluster-%j.out",
                                   "--export=ALL,TARNWELL_CLIENT_GUID=" + guid_to_string(d.client),
                                   "--nodes=1",
                                   "--ntasks=1"};
  // Zero or fewer cores leaves the count to the cluster. With 8 cores this gives
  // "--cpus-per-task=8", which the same option further along the line overrides.
  if (d.cores > 0) args.push_back("--cpus-per-task=" + std::to_string(d.cores));
  if (config_.effective_uid == 0) args.push_back("--uid=" + config_.run_as_user);
  // The project's own job options, from its folder below the results folder, take the
  // template's place; a file that cannot be read or asks for more than a job's needs is
  // passed over with a warning. The configuration's job options come last and so win.
  std::vector<std::string> project_options;
  const std::string project = project_job_options_path(d.command_line);
  if (!project.empty()) {
    std::string error;
    if (!read_project_options(config_.results_folder, project, project_options, error)) {
      dlog(1, "failed to load " + project + ": " + error);
      project_options.clear();
    } else if (!project_options.empty()) {
      dlog(0, "job loaded from:" + project);
    }
  }
  // The choice is all or nothing: one project option drops the whole template, while an absent,
  // empty or refused file keeps it.
  if (project_options.empty())
    args.insert(args.end(), template_options_.begin(), template_options_.end());
  else
    args.insert(args.end(), project_options.begin(), project_options.end());
  args.insert(args.end(), job_options_.begin(), job_options_.end());
  // The script ends the options. What follows is handed to it as arguments, so nothing meant for
  // sbatch may be added after this line.
  args.push_back(script_);
  args.push_back(config_.solver_program);
  for (auto& a : split_command_line(platform::ToUtf8(d.command_line))) args.push_back(a);
  return args;
}

void launch_queue_cluster::set_callbacks(start_callback start, died_callback died) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    start_ = std::move(start);
    died_ = std::move(died);
  }
  std::weak_ptr<int> alive = alive_;
  // Polling starts here and not in the constructor, so the callbacks are in place before jobs of
  // the last run are reported.
  io_.post([this, alive] {
    if (alive.lock()) poll();
  });
}

// Answers without waiting for sbatch; a submission that fails later is told through the died
// callback. Pushing a client that is already present, in whatever phase, answers queued and
// changes nothing.
launch_queue::push_result launch_queue_cluster::push(const client_launch_data& d) {
  if (config_.solver_program.empty()) return refused;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.count(d.client)) return queued;
    job j;
    j.launch = d;
    // Set before the lock is released: a first poll that came ahead of submit would otherwise take
    // the job for a leftover of the last run and submit it a second time.
    j.in_flight = true;
    jobs_[d.client] = j;
    // Journaled before sbatch runs, so a stop in between leaves a trace from which the next run
    // can find or repeat the submission.
    record(j);
  }
  const GUID g = d.client;
  std::weak_ptr<int> alive = alive_;
  io_.post([this, alive, g] {
    if (alive.lock()) submit(g);
  });
  return queued;
}

void launch_queue_cluster::submit(const GUID& g) {
  std::vector<std::string> argv = {"sbatch"};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(g);
    // The launch was removed between push and this handler, so there is nothing to submit.
    if (it == jobs_.end()) return;
    try {
      auto args = submit_arguments(it->second.launch);
      argv.insert(argv.end(), args.begin(), args.end());
    } catch (const std::exception& e) {
      dlog(2, std::string("[cluster]: ") + e.what());
      argv.clear();
    }
    it->second.in_flight = true;
  }
  if (argv.empty()) {
    // Called after the lock is released, as submitted takes it again. An empty result holds no job
    // id, so the launch ends on the path of a failed sbatch: erased, and reported as died.
    submitted(g, tool_result{});
    return;
  }
  dlog(0, "[client:" + guid_to_string(g) + "] submitting job as " + user_name());
  std::weak_ptr<int> alive = alive_;
  run_tool_async(io_, argv, config_.tool_limit, [this, alive, g](const tool_result& r) {
    if (alive.lock()) submitted(g, r);
  });
}

void launch_queue_cluster::submitted(const GUID& g, const tool_result& r) {
  const std::int32_t id = r.ok() ? parse_sbatch_job_id(r.out) : 0;
  died_callback died;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(g);
    if (it == jobs_.end()) {
      // Cancelled while sbatch ran: its end was reported then; the job goes too.
      if (id > 0) cancel_job(id);
      return;
    }
    if (id <= 0) {
      dlog(2, "[client:" + guid_to_string(g) + "] failed to submit job" +
                  (r.error.empty() ? "" : ": " + r.error) + (r.err.empty() ? "" : ": " + trim(r.err)));
      jobs_.erase(it);
      erase_record(g);
      died = died_;
    } else {
      it->second.id = id;
      it->second.state = phase::waiting;
      it->second.in_flight = false;
      // A listing begun before the id was known proves nothing by lacking the job. If poll 7 is
      // under way, known_since becomes 8: polled(7) leaves the job alone, and poll 8 is the first
      // whose listing may start a lookup.
      it->second.known_since = poll_seq_ + 1;
      record(it->second);
      dlog(0, "job " + std::to_string(id) + " submitted successfully");
    }
  }
  if (id > 0) hurry();
  // The client hears that its launch will never run instead of waiting for ever.
  if (died) died(g);
}

// Withdraws a job not yet seen running; a running one is left to terminate. False means unknown,
// running or already withdrawn, and nothing is changed then.
bool launch_queue_cluster::remove(const GUID& client) {
  std::int32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(client);
    if (it == jobs_.end() || it->second.state == phase::running || it->second.state == phase::withdrawn) {
      if (it == jobs_.end()) dlog(1, "unknown job id");
      return false;
    }
    id = it->second.id;
    if (id == 0) {
      // Not submitted yet: a job that sbatch makes meanwhile is cancelled when it appears.
      jobs_.erase(it);
      erase_record(client);
      return true;
    }
    // The job stays in jobs_ so that polls can see it end, but it no longer counts as queued,
    // cannot become running, and end_job reports no death for it. The phase is journaled, so this
    // holds after a restart too.
    it->second.state = phase::withdrawn;
    record(it->second);
  }
  std::weak_ptr<int> alive = alive_;
  io_.post([this, alive, id] {
    if (alive.lock()) cancel_job(id);
  });
  return true;
}

// Accepts only running jobs. The phase stays running and the job stays in jobs_, so its end is
// found by a later poll and reported through the died callback like any other.
bool launch_queue_cluster::terminate(const GUID& client) {
  std::int32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(client);
    if (it == jobs_.end() || it->second.state != phase::running) return false;
    id = it->second.id;
  }
  std::weak_ptr<int> alive = alive_;
  io_.post([this, alive, id] {
    if (alive.lock()) cancel_job(id);
  });
  return true;
}

// Takes no lock and changes no job: scancel only asks, and the job leaves jobs_ when its end is
// seen. After a failed call the polls are hurried as well.
void launch_queue_cluster::cancel_job(std::int32_t id) {
  dlog(0, "cancelling job " + std::to_string(id));
  std::weak_ptr<int> alive = alive_;
  run_tool_async(io_, {"scancel", std::to_string(id)}, config_.tool_limit, [this, alive, id](const tool_result& r) {
    if (!r.ok())
      dlog(1,
           "failed to cancel job " + std::to_string(id) + ": " + (r.error.empty() ? trim(r.err) : r.error));
    // The end of a cancelled job is seen at the next polls, soon, not a poll interval later.
    if (alive.lock()) hurry();
  });
}

// True only while the launch still waits. Running and withdrawn jobs are in jobs_ too but do not
// count, by the same test as in for_each and size.
bool launch_queue_cluster::contains(const GUID& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(client);
  return it != jobs_.end() && (it->second.state == phase::submitting || it->second.state == phase::waiting);
}

// f runs with mutex_ held, so it must not call a method of this queue that locks, or it would wait
// for itself.
void launch_queue_cluster::for_each(const std::function<void(const client_launch_data&)>& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [g, j] : jobs_)
    if (j.state == phase::submitting || j.state == phase::waiting) f(j.launch);
}

std::size_t launch_queue_cluster::size() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t n = 0;
  for (const auto& [g, j] : jobs_) n += j.state == phase::submitting || j.state == phase::waiting;
  return n;
}

// Gives -1 for an unknown client and 0 for a launch whose job id is not known yet.
int launch_queue_cluster::job_id(const GUID& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(client);
  return it == jobs_.end() ? -1 : it->second.id;
}

// Unlike job_id it also answers for jobs that have ended, and gives 0 both for an unknown client
// and for a job without an id. A present job comes before an ended one, and the newest end is
// found first if a client ran more than once.
int launch_queue_cluster::job_of(const GUID& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(client);
  if (it != jobs_.end()) return std::max(0, it->second.id);
  for (auto e = ended_ids_.rbegin(); e != ended_ids_.rend(); ++e)
    if (e->first == client) return std::max(0, e->second);
  return 0;
}

void launch_queue_cluster::arm_poll() {
  std::chrono::milliseconds wait = config_.poll_interval;
  // hurry_step_ counts the fast polls, and -1 means the normal pace. At an interval of 5000 ms the
  // waits are 250, 500, 1000, 2000 and 4000; the next would be 8000, so the step returns to -1 and
  // the wait to 5000.
  if (hurry_step_ >= 0) {
    constexpr std::chrono::milliseconds kFirstFastPoll{250};
    const auto fast = kFirstFastPoll * (1LL << std::min(hurry_step_, 20));
    if (fast < config_.poll_interval) {
      wait = std::chrono::duration_cast<std::chrono::milliseconds>(fast);
      ++hurry_step_;
    } else {
      hurry_step_ = -1;
    }
  }
  // Setting a new time cancels a wait still pending, whose handler then gets an error code and
  // does not poll. One wait at most is thus outstanding.
  timer_.expires_after(wait);
  std::weak_ptr<int> alive = alive_;
  timer_.async_wait([this, alive](const boost::system::error_code& ec) {
    if (!ec && alive.lock()) poll();
  });
}

void launch_queue_cluster::hurry() {
  std::weak_ptr<int> alive = alive_;
  // Posted so that the timer and hurry_step_ are changed from a handler of io_ and not from the
  // caller's thread. The handler takes mutex_ by itself.
  boost::asio::post(io_, [this, alive] {
    if (!alive.lock()) return;
    hurry_step_ = 0;
    bool busy = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy = polling_;
    }
    // A poll under way re-arms the timer when it is done, at the fast steps now set.
    if (busy) return;
    constexpr std::chrono::milliseconds kSoon{50};
    // Replaces the pending wait. Calls close together each push it back to 50 ms, so a burst of
    // submissions ends in one poll.
    timer_.expires_after(kSoon);
    timer_.async_wait([this, alive](const boost::system::error_code& ec) {
      if (!ec && alive.lock()) poll();
    });
  });
}

void launch_queue_cluster::poll() {
  std::uint64_t seq = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // One listing at a time: a second call leaves the work to the poll under way, whose polled
    // clears the flag and arms the timer.
    if (polling_) return;
    polling_ = true;
    seq = ++poll_seq_;
  }
  std::weak_ptr<int> alive = alive_;
  // All states are asked for, so a job that ended lately can still be seen with its end state. The
  // format must keep the column order that parse_squeue_listing reads.
  run_tool_async(io_, {"squeue", "--noheader", "--states=all", "--user=" + user_name(), "--format=%i|%T|%k"},
                 config_.tool_limit, [this, alive, seq](const tool_result& r) {
                   if (alive.lock()) polled(seq, r);
                 });
}

// Decides everything under the lock but only collects it; callbacks, submissions and lookups
// follow once the lock is released, since they take it again.
void launch_queue_cluster::polled(std::uint64_t seq, const tool_result& r) {
  std::vector<client_launch_data> starts;
  std::vector<GUID> ends;
  std::vector<GUID> resubmit;
  std::vector<std::pair<GUID, std::int32_t>> lookups;
  died_callback died;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    polling_ = false;
    // A failed listing says nothing about the jobs, so none is changed or taken as gone. The timer
    // is still armed below, and the next poll tries again.
    if (!r.ok()) {
      dlog(1, "[cluster]: job states unavailable: " + (r.error.empty() ? trim(r.err) : r.error));
    } else {
      std::unordered_map<std::int32_t, std::string> states;
      std::unordered_map<std::string, std::int32_t> by_comment;
      parse_squeue_listing(r.out, states, by_comment);
      for (auto it = jobs_.begin(); it != jobs_.end();) {
        job& j = it->second;
        if (j.id == 0) {
          // Left from a run that stopped during sbatch: adopt the job it made, or submit again.
          if (!j.in_flight && !first_poll_done_) {
            auto c = by_comment.find(kCommentPrefix + guid_to_string(j.launch.client));
            if (c != by_comment.end()) {
              j.id = c->second;
              j.state = phase::waiting;
              record(j);
            } else {
              // Marks the job as taken before submit runs, so a later poll does not pick it up
              // again.
              j.in_flight = true;
              resubmit.push_back(j.launch.client);
              ++it;
              continue;
            }
          } else {
            ++it;
            continue;
          }
        }
        auto s = states.find(j.id);
        if (s == states.end()) {
          // Submitted after this listing was taken, or gone from it: its end state is asked for.
          if (j.known_since <= seq && !j.looking_up) {
            j.looking_up = true;
            ++j.unlisted;
            lookups.emplace_back(j.launch.client, j.id);
          }
          ++it;
          continue;
        }
        j.unlisted = 0;
        const cluster_job_state now = map_cluster_state(s->second);
        if (now == cluster_job_state::ended) {
          // Copied because end_job erases the job that j refers to. The iterator is moved on first
          // for the same reason.
          const GUID g = j.launch.client;
          ++it;
          if (end_job(g, s->second, &starts)) ends.push_back(g);
          continue;
        }
        if (now == cluster_job_state::running &&
            (j.state == phase::waiting || j.state == phase::submitting)) {
          dlog(0, "job " + std::to_string(j.id) + " Running");
          // Not journaled here: report_start does that after the start callback has returned.
          j.state = phase::running;
          starts.push_back(j.launch);
        }
        ++it;
      }
      // Set only after a good listing, so leftovers are not submitted again while squeue fails and
      // their jobs may exist unseen.
      first_poll_done_ = true;
    }
    died = died_;
  }
  // Starts go out before ends, as a job that ran between two polls is in both lists.
  for (const auto& d : starts) report_start(d);
  for (const auto& g : ends)
    if (died) died(g);
  for (const auto& g : resubmit) submit(g);
  for (const auto& [g, id] : lookups) look_up_end(g, id);
  arm_poll();
}

// Needs mutex_ held by the caller. The result says whether to call the died callback, false for an
// unknown or withdrawn job. g must not refer into the job itself, because it is used after the
// erase.
bool launch_queue_cluster::end_job(const GUID& g, const std::string& how,
                                   std::vector<client_launch_data>* starts) {
  auto it = jobs_.find(g);
  if (it == jobs_.end()) return false;
  dlog(0, "job " + std::to_string(it->second.id) + " ended (" + how + ")");
  // Every job has an output file in the results folder; an empty one says nothing and would
  // pile up, one a job: it goes with its job. One with output stays for whoever reads it.
  {
    const std::filesystem::path output =
        std::filesystem::path(config_.results_folder) / ("cluster-" + std::to_string(it->second.id) + ".out");
    // With an error code a file trouble never throws here. symlink_status does not follow links,
    // so a link under this name is left in place.
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(output, ec)) &&
        std::filesystem::file_size(output, ec) == 0 && !ec)
      std::filesystem::remove(output, ec);
  }
  constexpr std::size_t kEndedIdsKept = 512;
  ended_ids_.emplace_back(g, it->second.id);
  // Only the newest 512 ends are kept for job_of; the oldest goes first, which bounds the memory
  // of a long run.
  if (ended_ids_.size() > kEndedIdsKept) ended_ids_.pop_front();
  // Taken before the erase below. A withdrawn job is not reported because remove has already
  // answered its caller.
  const bool report = it->second.state != phase::withdrawn;
  // A job that ran between two polls was never seen running: it is reported running once,
  // before its end, so that monitors see a start for every end.
  if (report && starts && (it->second.state == phase::waiting || it->second.state == phase::submitting))
    starts->push_back(it->second.launch);
  jobs_.erase(it);
  erase_record(g);
  return report;
}

void launch_queue_cluster::report_start(const client_launch_data& d) {
  start_callback start;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    start = start_;
  }
  // The callback is copied under the lock and called without it, so it may use the queue.
  if (start) start(d, boost::make_shared<solver_activator>(d.client), [] {});
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(d.client);
    // The running phase reaches the journal only now: if the dispatcher stops during the callback,
    // the next run reads the older phase and reports the start again instead of losing it. A job
    // already ended is no longer in jobs_ and is not written back.
    if (it != jobs_.end()) record(it->second);
  }
  // A short job's end follows soon after its start: it is looked for at the fast polls.
  hurry();
}

// Asks sacct first and scontrol second, each only once the one before gave no state for this id.
// Every path that finds the queue alive ends in looked_up, which clears looking_up; without that
// the job would never be looked up again.
void launch_queue_cluster::look_up_end(const GUID& g, std::int32_t id) {
  const std::string job = std::to_string(id);
  std::weak_ptr<int> alive = alive_;
  run_tool_async(io_,
                 {"sacct", "--noheader", "--parsable2", "--allocations", "--jobs=" + job,
                  "--format=JobIDRaw,State,ExitCode"},
                 config_.tool_limit, [this, alive, g, id, job](const tool_result& r) {
                   if (!alive.lock()) return;
                   std::string state, code;
                   if (r.ok() && parse_sacct_state(r.out, id, state, code))
                     return looked_up(g, id, state, code, "sacct");
                   // No accounting kept (or not yet): the controller may still hold the job's record.
                   run_tool_async(io_, {"scontrol", "--oneliner", "show", "job", job}, config_.tool_limit,
                                  [this, alive, g, id](const tool_result& r2) {
                                    if (!alive.lock()) return;
                                    std::string state2, code2;
                                    if (r2.ok() && parse_scontrol_state(r2.out, id, state2, code2))
                                      return looked_up(g, id, state2, code2, "scontrol");
                                    // An empty state tells looked_up that neither tool knew the
                                    // job.
                                    looked_up(g, id, "", "", "");
                                  });
                 });
}

void launch_queue_cluster::looked_up(const GUID& g, std::int32_t id, const std::string& state,
                                     const std::string& exit_code, const char* source) {
  bool ended = false, started = false;
  client_launch_data launch;
  std::vector<client_launch_data> short_jobs;
  died_callback died;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(g);
    // The client may have been removed and launched again while the tools ran. The id tells the
    // old job from the new one, and an answer about the old one is dropped.
    if (it == jobs_.end() || it->second.id != id) return;
    job& j = it->second;
    j.looking_up = false;
    // No state from either tool counts as an end, so a job that nothing knows of does not stay in
    // the queue for ever.
    const cluster_job_state now = state.empty() ? cluster_job_state::ended : map_cluster_state(state);
    if (now == cluster_job_state::ended) {
      ended = end_job(
          g,
          state.empty() ? std::string("end state unknown")
                        : state + (exit_code.empty() ? "" : ", exit code " + exit_code) + ", from " + source,
          &short_jobs);
    } else if (j.unlisted >= kMaxUnlistedPolls) {
      // The lookup and the listing disagree for too long: the listing is believed.
      ended = end_job(g, "no longer listed; " + std::string(source) + " still says " + state, &short_jobs);
    } else if (now == cluster_job_state::running &&
               (j.state == phase::waiting || j.state == phase::submitting)) {
      dlog(0, "job " + std::to_string(id) + " Running");
      j.state = phase::running;
      // Copied under the lock, since the job may be gone from jobs_ by the time report_start uses
      // it.
      launch = j.launch;
      started = true;
    }
    died = died_;
  }
  if (started) report_start(launch);
  // A job never seen running gets its start here, ahead of the died call below.
  for (const auto& d : short_jobs) report_start(d);
  if (ended && died) died(g);
}
