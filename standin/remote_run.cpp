#include "standin/remote_run.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "wire/settings.h"
#include "wire/client_lib.h"
#include "wire/paths.h"
#include "standin/dispatcher_link.h"
#include "standin/solver/result_files.h"
#include "standin/solver/safe_files.h"

namespace standin {

namespace fs = std::filesystem;
using namespace ZNQCoreMessageUtils;
using platform::core::Outcome;

namespace {

std::mutex g_timings_mutex;

RemoteRunTimings& Timings() {
  static RemoteRunTimings t = [] {
    RemoteRunTimings d;
    if (const char* v = std::getenv("TARNWELL_STANDIN_RECONNECT_MS"); v && *v)
      d.reconnect = std::chrono::milliseconds(std::strtol(v, nullptr, 10));
    return d;
  }();
  return t;
}

// Monitor notices and state answers about solver clients.
constexpr int kClientStarted = 58;
constexpr int kClientGone = 59;
constexpr int kClientQueued = 68;
// A status log is one short line; anything longer is not one.
constexpr std::uint64_t kMaxStatusBytes = 4096;
// How often the follower looks up from a quiet monitor connection to see a stop or a close.
constexpr int kFollowSliceMs = 200;

std::wstring Slashes(std::wstring text) {
  for (auto& c : text)
    if (c == L'\\') c = L'/';
  return text;
}

// The inputs the solver reads, by their names in the project folder: the configuration, the
// project file it names, the geometry, the mesh, the solver overrides, and with takePrevious the
// saved states to continue from. Nothing else of the folder goes up.
bool CollectInputs(const fs::path& config, std::vector<fs::path>& out, std::wstring& error) {
  pugi::xml_document xml;
  if (!xml.load_file(config.c_str())) {
    error = L"the run configuration " + platform::WidePath(config) + L" cannot be read";
    return false;
  }
  const auto root = xml.child("standin-run");
  const std::string project = root.child("project").attribute("file").as_string();
  if (!IsSafeName(project) || project.find('/') != std::string::npos) {
    error = L"the run configuration names no project file of its folder";
    return false;
  }
  const fs::path folder = config.parent_path();
  const std::string stem = fs::path(project).stem().string();
  out = {config, folder / project};
  for (const std::string& name : {stem + ".geom", stem + ".msh", std::string("support_config.txt")})
    if (fs::is_regular_file(folder / name)) out.push_back(folder / name);
  if (root.child("calculation").attribute("takePrevious").as_bool(false)) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file() && StateFileStep(it->path().filename().string()))
        out.push_back(it->path());
  }
  for (const auto& p : out)
    if (!fs::is_regular_file(p)) {
      error = L"the run's input " + platform::WidePath(p) + L" is missing";
      return false;
    }
  return true;
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  return "user";
}

// Sends one file's bytes after an accepted upload request; false when the file cannot be read
// whole or the connection fails (the connection is then out of step and must be dropped).
bool SendFileBytes(wire_client& c, const fs::path& file, std::uint64_t size) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buf(1 << 20);
  std::uint64_t left = size;
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t got = ::read(fd, buf.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size())));
    if (got < 0 && errno == EINTR) continue;
    ok = got > 0 && c.send_bytes(buf.data(), static_cast<std::size_t>(got));
    if (ok) left -= static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  return ok;
}

// Reads frames until `id` arrives, passing the others to `other`; false on failure.
template <class Other>
bool ReceiveUntil(wire_client& c, int id, int timeout_ms, wire_frame& f, Other other) {
  for (int i = 0; i < 100000; ++i) {
    if (!c.receive(f, timeout_ms)) return false;
    if (f.id == id) return true;
    other(f);
  }
  return false;
}

// A client notice about `guid`: its id, else 0.
int NoticeAbout(const wire_frame& f, const GUID& guid) {
  if (f.id == kClientStarted || f.id == kClientQueued) {
    dispatcher_client_info info;
    if (decode(f, info) && info.client == guid) return f.id;
  } else if (f.id == kClientGone) {
    dispatcher_transfer_guid<59> g;
    if (decode(f, g) && g.client == guid) return f.id;
  }
  return 0;
}

// Subscribes `c` to the dispatcher's notices; a notice about `guid` among the first ones is
// reported in `seen`.
bool Subscribe(wire_client& c, const GUID& guid, int timeout_ms, int& seen) {
  if (!c.send_empty(57)) return false;
  wire_frame f;
  if (!ReceiveUntil(c, 30, timeout_ms, f, [&](const wire_frame& x) {
        if (const int n = NoticeAbout(x, guid)) seen = n;
      }))
    return false;
  DispatcherResult r;
  return decode(f, r) && r.result == kDone;
}

}  // namespace

void SetRemoteRunTimings(const RemoteRunTimings& timings) {
  std::lock_guard lock(g_timings_mutex);
  Timings() = timings;
}

RemoteRunTimings GetRemoteRunTimings() {
  std::lock_guard lock(g_timings_mutex);
  return Timings();
}

RemoteRun::RemoteRun(RemoteLaunch what, EndHandler on_end) : what_(std::move(what)), on_end_(std::move(on_end)) {}

RemoteRun::~RemoteRun() { Close(); }

std::wstring RemoteRun::Where() const {
  return L"the dispatcher at " + platform::FromUtf8(what_.host) + L":" + std::to_wstring(what_.port);
}

std::shared_ptr<RemoteRun> RemoteRun::Launch(const RemoteLaunch& what, EndHandler on_end, RemoteEnd& failure) {
  const RemoteRunTimings timings = GetRemoteRunTimings();
  const int reply_ms = static_cast<int>(timings.reply.count());
  std::shared_ptr<RemoteRun> run(new RemoteRun(what, std::move(on_end)));
  auto fail = [&](std::wstring message) -> std::shared_ptr<RemoteRun> {
    failure = RemoteEnd{Outcome::kRefused, platform::core::FinishCode(Outcome::kRefused), false, std::move(message)};
    return nullptr;
  };
  const fs::path folder = what.config.parent_path();
  run->remote_ = Slashes(calvora::remote_folder_for(what.guid, platform::WidePath(folder)));
  std::vector<fs::path> inputs;
  std::wstring error;
  if (!CollectInputs(what.config, inputs, error)) return fail(error);

  // 1. The inputs, each into the run's folder there, then listed back with their sizes.
  auto service = OpenServiceClient(what.host, what.port, error);
  if (!service) return fail(L"cannot reach " + run->Where() + L": " + error);
  {
    // A folder of this run there already (an earlier run under the same identity, perhaps
    // still waiting for its removal) would mix with this one's results, or go with them.
    DispatcherRecursiveFileList req{run->remote_.substr(0, run->remote_.find(L'/')), L".*"};
    wire_frame f;
    DispatcherFileList list;
    if (!service->send(60, req) || !service->receive(f, reply_ms) || f.id != 36 || !decode(f, list))
      return fail(L"no answer from " + run->Where() + L" about the run's folder");
    if (list.result == kDone && !list.files.empty())
      return fail(run->Where() + L" holds files of a run " + platform::GuidToString(what.guid) +
                  L" already; the run needs a new identity (prepare it again)");
  }
  bool uploaded_any = false;
  // What this call put there goes again when the run does not start.
  auto fail_and_clean = [&](std::wstring message) {
    if (uploaded_any) {
      std::wstring ignored;
      auto c = service && service->fd() >= 0 ? service : OpenServiceClient(what.host, what.port, ignored);
      text_request del{run->remote_.substr(0, run->remote_.find(L'/'))};  // the run's whole folder there
      wire_frame f;
      if (c && c->send(37, del)) c->receive(f, reply_ms);
    }
    return fail(std::move(message));
  };
  std::wstring config_there;
  for (const auto& file : inputs) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(file, ec);
    if (ec) return fail_and_clean(L"the run's input " + platform::WidePath(file) + L" cannot be read");
    DispatcherCopyFile req{run->remote_ + L"/" + platform::WidePath(file.filename()), size};
    wire_frame f;
    DispatcherRemoteFilePath reply;
    uploaded_any = true;
    if (!service->send(33, req) || !service->receive(f, reply_ms) || f.id != 32 || !decode(f, reply)) {
      service->close();
      return fail_and_clean(L"no answer from " + run->Where() + L" to the upload of " + platform::WidePath(file.filename()));
    }
    if (reply.result != kDone)
      return fail_and_clean(run->Where() + L" refused the upload of " + platform::WidePath(file.filename()) +
                            L" (no room or no access in its results folder)");
    if (size > 0 && !SendFileBytes(*service, file, size)) {
      service->close();
      return fail_and_clean(L"the upload of " + platform::WidePath(file) + L" to " + run->Where() + L" broke off");
    }
    if (file == what.config) config_there = reply.path;
  }
  {
    DispatcherRecursiveFileList req{run->remote_, L".*"};
    wire_frame f;
    DispatcherFileList list;
    if (!service->send(60, req) || !service->receive(f, reply_ms) || f.id != 36 || !decode(f, list) ||
        list.result != kDone) {
      service->close();
      return fail_and_clean(L"no listing of the uploaded inputs from " + run->Where());
    }
    for (const auto& file : inputs) {
      std::error_code ec;
      const std::uint64_t size = fs::file_size(file, ec);
      if (size == 0) continue;  // listings leave empty files out
      const std::wstring name = L"/" + run->remote_ + L"/" + platform::WidePath(file.filename());
      bool found = false;
      for (const auto& e : list.files) found = found || (e.name == name && e.size == size);
      if (!found) return fail_and_clean(L"the upload of " + platform::WidePath(file.filename()) + L" to " + run->Where() +
                                        L" did not arrive whole");
    }
  }
  // The launch's command line splits at blanks outside double quotes.
  if (config_there.empty() || config_there.find(L'"') != std::wstring::npos)
    return fail_and_clean(L"the run's folder cannot be named on " + run->Where() + L"'s command line");

  // 2. The notices, from before the launch so that none about this run is missed.
  auto monitor = OpenServiceClient(what.host, what.port, error);
  int seen = 0;
  if (!monitor || !Subscribe(*monitor, what.guid, reply_ms, seen))
    return fail_and_clean(L"cannot follow runs on " + run->Where() + (error.empty() ? L"" : L": " + error));

  // 3. The launch: the dispatcher runs its own solver program with these arguments.
  auto launcher = OpenDispatcherConnection(what.host, what.port, error);
  if (!launcher) return fail_and_clean(L"cannot reach " + run->Where() + L" to launch: " + error);
  const std::wstring guid_text = platform::GuidToString(what.guid);
  std::wstring line = L"/config:\"" + config_there + L"\" /processors:" + std::to_wstring(std::max(1, what.processors)) +
                      L" /host:" + platform::FromUtf8(what.host) + L" /port:" + std::to_wstring(what.port) +
                      L" /guid:" + guid_text;
  DispatcherCreateNew_t<28> launch{line,
                                   {what.guid, platform::FromUtf8(UserName()), platform::WidePath(folder),
                                    std::max(1, what.processors), 0},
                                   platform::FromUtf8(dispatcher_settings::service_client_secret())};
  wire_frame f;
  DispatcherResult answer;
  if (!launcher->send(28, launch) || !launcher->receive(f, reply_ms) || f.id != 30 || !decode(f, answer))
    return fail_and_clean(L"no answer from " + run->Where() + L" to the launch");
  // The launch connection's own port names its refusal in the dispatcher's log.
  int launchPort = 0;
  {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(launcher->fd(), reinterpret_cast<sockaddr*>(&local), &length) == 0) {
      if (local.ss_family == AF_INET) launchPort = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
      if (local.ss_family == AF_INET6) launchPort = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    }
  }
  launcher.reset();  // the solver is followed through the notices
  if (answer.result != kDone && answer.result != kQueued) {
    run->service_ = service;
    const std::string said = run->DispatcherSays(nullptr, launchPort);
    return fail_and_clean(run->Where() + L" refused the launch (result " + std::to_wstring(answer.result) + L", " +
                          platform::FromUtf8(DispatcherResultMeaning(answer.result)) + L")" +
                          (said.empty() ? L"" : L": " + platform::FromUtf8(said)));
  }
  platform::WriteProductLog(platform::kLogProgress, L"calculation " + guid_text + L" " +
                                                        (answer.result == kQueued ? L"queued on " : L"launched on ") +
                                                        run->Where() + L" in " + run->remote_);
  run->monitor_ = std::move(monitor);
  run->service_ = std::move(service);
  run->running_ = answer.result == kDone;
  if (!run->StartFollowing()) {
    // Launched but not followed: the run stays there, unwatched; it is ended again.
    run->Stop();
    run->SendStop();
    return fail(L"cannot follow the run launched on " + run->Where());
  }
  return run;
}

bool RemoteRun::StartFollowing() {
  try {
    auto self = shared_from_this();
    follower_ = std::thread([self] { self->Follow(); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

std::shared_ptr<RemoteRun> RemoteRun::Connect(const std::string& host, int port, const GUID& guid, EndHandler on_end,
                                              std::wstring& error) {
  const int reply_ms = static_cast<int>(GetRemoteRunTimings().reply.count());
  std::shared_ptr<RemoteRun> run(new RemoteRun(RemoteLaunch{host, port, {}, guid, 1}, std::move(on_end)));
  auto service = OpenServiceClient(host, port, error);
  if (!service) {
    error = L"cannot reach " + run->Where() + L": " + error;
    return nullptr;
  }
  // The run's folder there is the one that holds its configuration, below its GUID's folder.
  const std::wstring top = platform::FromUtf8(guid_to_string(guid));
  DispatcherRecursiveFileList req{top, L".*\\.xmlconfig"};
  wire_frame f;
  DispatcherFileList list;
  if (!service->send(60, req) || !service->receive(f, reply_ms) || f.id != 36 || !decode(f, list) ||
      list.result != kDone || list.files.empty()) {
    error = run->Where() + L" holds no run " + platform::GuidToString(guid);
    return nullptr;
  }
  const std::wstring& name = list.files.front().name;  // "/<guid>/.../<stem>.xmlconfig"
  const std::size_t from = name.find_first_not_of(L'/');
  const std::size_t to = name.find_last_of(L'/');
  if (from == std::wstring::npos || to == std::wstring::npos || to <= from) {
    error = run->Where() + L" lists the run " + platform::GuidToString(guid) + L" oddly";
    return nullptr;
  }
  run->remote_ = name.substr(from, to - from);
  service.reset();
  // Subscribed, and whether it still runs: a run that has ended there reads as ended at once.
  bool ended = false;
  if (!run->Resubscribe(ended)) {
    error = L"cannot follow runs on " + run->Where();
    return nullptr;
  }
  if (ended) {
    run->on_end_(run->ReadEnd());
    return run;
  }
  if (!run->StartFollowing()) {
    error = L"cannot follow the run on " + run->Where();
    return nullptr;
  }
  return run;
}


bool RemoteRun::Pause(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  return !cv_.wait_for(lock, d, [&] { return closing_; });
}

void RemoteRun::Stop() {
  stop_asked_ = true;
  cv_.notify_all();
}

void RemoteRun::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  cv_.notify_all();
  if (!follower_.joinable()) return;
  if (follower_.get_id() == std::this_thread::get_id())
    follower_.detach();  // the follower dropped the last reference on its way out
  else
    follower_.join();
}

bool RemoteRun::SendStop() {
  const int reply_ms = static_cast<int>(GetRemoteRunTimings().reply.count());
  std::wstring error;
  if (!service_ || service_->fd() < 0) service_ = OpenServiceClient(what_.host, what_.port, error);
  if (!service_) return false;
  DispatcherStopClient req{what_.guid, false};
  wire_frame f;
  if (!service_->send(51, req) || !service_->receive(f, reply_ms) || f.id != 30) {
    service_->close();
    return false;
  }
  return true;
}

void RemoteRun::Follow() {
  const int reply_ms = static_cast<int>(GetRemoteRunTimings().reply.count());
  bool ended = false;
  while (!ended) {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
    }
    if (stop_asked_ && !stop_sent_) stop_sent_ = SendStop();
    pollfd p{monitor_ ? monitor_->fd() : -1, POLLIN, 0};
    const int r = p.fd >= 0 ? ::poll(&p, 1, kFollowSliceMs) : -1;
    if (r == 0) continue;
    wire_frame f;
    if (r < 0 && errno == EINTR) continue;
    if (r > 0 && monitor_->receive(f, reply_ms)) {
      const int notice = NoticeAbout(f, what_.guid);
      if (notice == kClientStarted) {
        running_ = true;
        // A cluster's dispatcher names the job in the start notice.
        dispatcher_client_info info;
        if (decode(f, info) && info.reserved > 0) job_id_ = info.reserved;
      }
      ended = notice == kClientGone;
      continue;
    }
    // The dispatcher went away (or its connection did): sought again for a while.
    platform::WriteProductLog(platform::kLogProblem, L"lost " + Where() + L" while calculation " +
                                                         platform::GuidToString(what_.guid) + L" ran there");
    if (!Resubscribe(ended)) {
      {
        std::lock_guard lock(mutex_);
        if (closing_) return;
      }
      RemoteEnd end;
      end.outcome = Outcome::kCrash;
      end.finish_code = platform::core::FinishCode(Outcome::kCrash);
      end.results_remote = false;
      end.message = Where() + L" went away during the run and did not come back within " +
                    std::to_wstring(GetRemoteRunTimings().reconnect.count()) +
                    L" ms; whatever the solver wrote stays in " + remote_ + L" on that computer";
      end.job_id = job_id_.load();
      on_end_(end);
      return;
    }
  }
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
  }
  RemoteEnd end = ReadEnd();
  end.job_id = job_id_.load();
  on_end_(end);
}

bool RemoteRun::Resubscribe(bool& ended) {
  const RemoteRunTimings timings = GetRemoteRunTimings();
  const int reply_ms = static_cast<int>(timings.reply.count());
  const auto deadline = std::chrono::steady_clock::now() + timings.reconnect;
  std::chrono::milliseconds delay{50};
  monitor_.reset();
  service_.reset();
  while (std::chrono::steady_clock::now() < deadline) {
    std::wstring error;
    auto monitor = OpenServiceClient(what_.host, what_.port, error);
    int seen = 0;
    if (monitor && Subscribe(*monitor, what_.guid, reply_ms, seen)) {
      // What became of the run meanwhile: still queued, running, or gone.
      auto service = OpenServiceClient(what_.host, what_.port, error);
      dispatcher_transfer_guid<71> req{what_.guid};
      wire_frame f;
      if (service && service->send(71, req) && service->receive(f, reply_ms)) {
        const int state = NoticeAbout(f, what_.guid);
        if (state == kClientStarted) running_ = true;
        ended = state == kClientGone || seen == kClientGone;
        monitor_ = std::move(monitor);
        service_ = std::move(service);
        platform::WriteProductLog(platform::kLogProgress, Where() + L" reached again");
        return true;
      }
    }
    if (!Pause(delay)) return false;
    delay = std::min(delay * 2, std::chrono::milliseconds(1000));
  }
  return false;
}

std::string RemoteRun::FetchFile(const std::wstring& path, std::uint64_t max_bytes, std::uint64_t tail_up_to) {
  const int reply_ms = static_cast<int>(GetRemoteRunTimings().reply.count());
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::wstring error;
    if (!service_ || service_->fd() < 0) service_ = OpenServiceClient(what_.host, what_.port, error);
    if (!service_) return {};
    text_request req{path};
    wire_frame f;
    DispatcherFileSize size;
    if (!service_->send(54, req) || !service_->receive(f, reply_ms) || f.id != 55 || !decode(f, size)) {
      service_->close();
      continue;
    }
    if (size.result != kDone) return {};
    if (size.size > max_bytes && size.size <= tail_up_to) {
      // Only the end is wanted: the file passes through in pieces and its last max_bytes stay.
      std::string kept;
      std::vector<char> piece(64u << 10);
      bool whole = true;
      for (std::uint64_t left = size.size; left > 0 && whole;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        whole = service_->receive_exact(piece.data(), n, reply_ms);
        kept.append(piece.data(), n);
        if (kept.size() > 2 * max_bytes) kept.erase(0, kept.size() - max_bytes);
        left -= n;
      }
      if (!whole) {
        service_->close();
        continue;
      }
      if (kept.size() > max_bytes) kept.erase(0, kept.size() - max_bytes);
      const std::size_t line = kept.find('\n');
      kept.erase(0, line == std::string::npos ? kept.size() : line + 1);
      return kept;
    }
    if (size.size > max_bytes) {
      service_->close();  // the bytes that follow are not taken
      return {};
    }
    std::string bytes(static_cast<std::size_t>(size.size), '\0');
    if (!bytes.empty() && !service_->receive_exact(bytes.data(), bytes.size(), reply_ms)) {
      service_->close();
      continue;
    }
    return bytes;
  }
  return {};
}

std::string RemoteRun::DispatcherSays(std::string* job_state, int connection_port) {
  // The dispatcher's log lies in its results folder, under the name it gives it. It only grows
  // while the service runs; the lines of this run are at its end, so of a long log only the
  // end is kept (and one beyond all reason is not fetched).
  constexpr std::uint64_t kMaxLogBytes = 8u << 20;
  constexpr std::uint64_t kMaxLogTransfer = 512u << 20;
  const std::string log = FetchFile(L"oxudispatcher.log", kMaxLogBytes, kMaxLogTransfer);
  if (log.empty()) return {};
  const std::string client = "[client:" + guid_to_string(what_.guid) + "] ";
  const std::string connection =
      connection_port > 0 ? "[connection:" + std::to_string(connection_port) + "@" : std::string();
  const int job = job_id_.load();
  const std::string job_end = job > 0 ? "job " + std::to_string(job) + " ended (" : std::string();
  std::string said;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // "YYYY-MM-DD HH:MM:SS.mmm [L] text": problems (level 1 and above) about this client, or
    // the end of its job.
    const std::size_t level = line.find(" [");
    if (level == std::string::npos || level + 4 > line.size() || line[level + 3] != ']') continue;
    const std::string text = line.substr(level + 5);
    if (!job_end.empty() && text.rfind(job_end, 0) == 0) {
      said = "cluster job " + std::to_string(job) + " ended " + text.substr(job_end.size());
      if (!said.empty() && said.back() == ')') said.pop_back();
      if (job_state) {
        const std::string rest = text.substr(job_end.size());
        *job_state = rest.substr(0, rest.find_first_of(" ,)"));
      }
    } else if (line[level + 2] != '0' && text.rfind(client, 0) == 0) {
      said = text.substr(client.size());
    } else if (!connection.empty() && line[level + 2] != '0' && text.rfind(connection, 0) == 0) {
      const std::size_t end = text.find("] ");
      if (end != std::string::npos) said = text.substr(end + 2);
    }
  }
  return said;
}

RemoteEnd RemoteRun::ReadEnd() {
  RemoteEnd end;
  end.results_remote = true;
  // The solver's status log, as it wrote it there.
  const std::string text = FetchFile(remote_ + L"/calculation_status.log", kMaxStatusBytes);
  std::istringstream in(text);
  int code = 0;
  std::string name;
  if (in >> code >> name) {
    if (const auto o = platform::core::OutcomeFromName(name)) {
      end.outcome = *o;
      end.finish_code = code;
      // A cluster job ended by someone else (its cancel outside, its time limit) stops the
      // solver as a stop of ours would: the job's end state tells the one from the other.
      if (*o == Outcome::kStopped && !stop_asked_ && job_id_.load() > 0) {
        std::string state;
        DispatcherSays(&state);
        if (!state.empty() && state != "COMPLETED") {
          end.outcome = Outcome::kCrash;
          end.finish_code = platform::core::FinishCode(Outcome::kCrash);
          end.message = L"cluster job " + std::to_wstring(job_id_.load()) + L" ended " + platform::FromUtf8(state);
        }
      }
      return end;
    }
  }
  if (stop_asked_) {
    // Ended at our request: the dispatcher ends a solver at once, before it can write.
    end.outcome = Outcome::kStopped;
    end.finish_code = platform::core::FinishCode(Outcome::kStopped);
    return end;
  }
  end.outcome = Outcome::kCrash;
  end.finish_code = platform::core::FinishCode(Outcome::kCrash);
  // The dispatcher's own word on why: a cluster job's end state that is no completion (a
  // cancel outside, its time limit), else its last problem with this run (a solver it could
  // not start).
  std::string state;
  const std::string said = DispatcherSays(&state);
  if (!state.empty() && state != "COMPLETED") {
    end.message = L"cluster job " + std::to_wstring(job_id_.load()) + L" ended " + platform::FromUtf8(state);
    return end;
  }
  end.message = L"the solver on " + Where() + L" ended without a status log in " + remote_;
  if (!said.empty()) end.message += L"; the dispatcher says: " + platform::FromUtf8(said);
  return end;
}

}  // namespace standin
