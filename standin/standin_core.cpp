/*
 * Runs the life of a core and the start of its calculations. The core and its calculations share
 * one CoreShared block, whose mutex guards the tables of roots, live runs and pending kills;
 * finish handlers and kills are called after it is released. A start goes from the run
 * configuration through path and identity checks to a calculation that is launched here or through
 * another computer's dispatcher. The end of a run is reported through the executor. Shutdown
 * depends on order: calculations end first, then the feed reader and the watcher go, and only then
 * is the executor let go.
 */
#include "standin/standin_core.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/child_watcher.h"
#include "platform/runtime/executor.h"
#include "standin/calculation.h"
#include "standin/core_shared.h"
#include "standin/dependency_editor/dependency_editor.h"
#include "standin/dispatcher_link.h"
#include "standin/feed_monitor.h"
#include "standin/postprocessor.h"
#include "standin/product_functions.h"
#include "standin/solver/safe_files.h"
#include "standin/standin_app.h"

namespace fs = std::filesystem;

namespace standin {

namespace {
// Used both for clearing old folders and for making the new one; with two different prefixes the
// cleanup would not find what earlier cores left.
constexpr std::string_view kPrivateFolderPrefix = "standin-core-";
}  // namespace

// ---- shared state ----

fs::path CoreShared::RunFolder(const std::wstring& identity) const {
  std::lock_guard lock(mutex);
  const auto it = run_folders.find(identity);
  // An unknown identity gives an empty path.
  return it == run_folders.end() ? fs::path() : it->second;
}

bool CoreShared::IsAllowed(const fs::path& path) const {
  // The path is resolved once, outside the lock; the roots were resolved when they were added.
  std::error_code ec;
  const fs::path p = CanonicalForm(path, ec);
  // A path that cannot be resolved is refused, since it cannot be compared with the resolved
  // roots.
  if (ec) return false;
  std::lock_guard lock(mutex);
  if (IsBelowCanonical(p, private_folder_canonical)) return true;
  for (const auto& r : roots)
    if (IsBelowCanonical(p, r)) return true;
  return false;
}

void CoreShared::AddRoot(const fs::path& root) {
  std::error_code ec;
  const fs::path r = CanonicalForm(root, ec);
  std::lock_guard lock(mutex);
  // A root that cannot be resolved is kept as given. Repeats are not filtered out, which only
  // lengthens the search in IsAllowed.
  roots.push_back(ec ? root : r);
}

// Registers a calculation and keeps it alive until Ended removes it. The test and the insertion
// share one lock with the destructor's snapshot, so a calculation is either in that snapshot or
// refused here; none can slip in between.
bool CoreShared::Started(const std::shared_ptr<StandinCalculation>& calc) {
  std::lock_guard lock(mutex);
  if (stopping) return false;
  live[calc.get()] = calc;
  return true;
}

void CoreShared::Ended(const StandinCalculation* calc, const GUID& identity, int host_code) {
  std::shared_ptr<StandinCalculation> keep;  // released after the lock
  CalculationFinishedHandler handler;
  platform::runtime::Executor* to = nullptr;
  {
    std::lock_guard lock(mutex);
    if (auto it = live.find(calc); it != live.end()) {
      keep = std::move(it->second);
      live.erase(it);
    }
    // Handler and executor are copied under the lock and used after it, so SetFinishedHandler and
    // the destructor can change them meanwhile.
    handler = on_finished;
    to = executor;
    ++ending;  // the core waits for this report before it lets go of the executor
  }
  // Null once the destructor has let go of the executor; there is nobody left to tell.
  if (to) {
    if (handler)
      to->post([handler, identity, host_code] { handler(identity, host_code); });
    else
      to->wake();  // a pump waiting for this calculation checks again
  }
  {
    std::lock_guard lock(mutex);
    // Lowered only after the post. As it was raised in the same locked step that emptied the entry
    // in `live`, the destructor never sees both at rest while a report is still under way.
    --ending;
  }
  cv.notify_all();
  // This may be the last reference, so the calculation may be destroyed here, with no lock held.
  keep.reset();
}

void CoreShared::ScheduleKill(std::weak_ptr<StandinCalculation> calc,
                              std::chrono::steady_clock::time_point deadline) {
  std::lock_guard lock(mutex);
  // Once StopKiller has run, requests are dropped, so no new thread can start after the join.
  if (killer_stopping) return;
  kills.emplace_back(deadline, std::move(calc));
  if (!killer.joinable()) {
    // One thread, started at the first request, serves all deadlines. With kills due in 5 s and 2
    // s it sleeps for 2 s, carries out that one, then waits the remaining 3 s for the other.
    killer = std::thread([this] {
      std::unique_lock lock(mutex);
      while (!killer_stopping) {
        if (kills.empty()) {
          kill_cv.wait(lock);
          continue;
        }
        // The list is unsorted, so the nearest deadline is looked for again on each pass; an
        // earlier one added during a wait then takes its turn first.
        auto next = std::min_element(kills.begin(), kills.end(),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
        if (std::chrono::steady_clock::now() < next->first) {
          // Whether the deadline, a notice or a spurious wake-up ends the wait, the loop starts
          // over and checks everything again.
          kill_cv.wait_until(lock, next->first);
          continue;
        }
        auto calc = next->second.lock();
        // Erased before unlocking, because other threads may add to or clear the list while the
        // lock is off, which would leave the iterator invalid.
        kills.erase(next);
        lock.unlock();  // no lock held while calling out
        if (calc && !calc->finished()) calc->KillNow();
        // Dropped before locking again: if this is the last reference, the calculation's
        // destructor must not run under the mutex.
        calc.reset();
        lock.lock();
      }
    });
  }
  // Wakes the thread so that it weighs the new deadline against the one it is sleeping on.
  kill_cv.notify_all();
}

// Drops the kills still pending and ends the thread. The join comes after the lock is released,
// since the thread needs the mutex to leave its wait.
void CoreShared::StopKiller() {
  {
    std::lock_guard lock(mutex);
    killer_stopping = true;
    kills.clear();
  }
  kill_cv.notify_all();
  if (killer.joinable()) killer.join();
}

// ---- core ----

StandinCore::StandinCore(CoreOptions options, platform::runtime::Executor& executor)
    : shared_(std::make_shared<CoreShared>()) {
  shared_->options = std::move(options);
  shared_->executor = &executor;
  platform::files::RemoveStaleWorkFolders(kPrivateFolderPrefix);
  shared_->private_work = platform::files::WorkFolder::Make(kPrivateFolderPrefix);
  if (shared_->private_work) {
    shared_->private_folder = shared_->private_work->path();
    std::error_code ec;
    shared_->private_folder_canonical = CanonicalForm(shared_->private_folder, ec);
  }
  shared_->runtime_dir = shared_->options.runtime_dir;
  if (shared_->runtime_dir.empty()) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // A variable that is set but empty counts as unset. ConnectCalculation looks for the entries
    // of running calculations in `calcs` below this folder.
    shared_->runtime_dir = xdg && *xdg ? fs::path(xdg) / "tarnwell" : shared_->private_folder / "run";
  }
  // The option wins over the environment variable, and that over a program beside the running
  // executable: /opt/app/bin/host leads to /opt/app/bin/standin-solver.
  shared_->solver = shared_->options.solver_program;
  if (shared_->solver.empty()) {
    if (const char* env = std::getenv("TARNWELL_STANDIN_SOLVER"); env && *env) shared_->solver = env;
  }
  if (shared_->solver.empty()) {
    std::error_code ec;
    shared_->solver = fs::read_symlink("/proc/self/exe", ec).parent_path() / "standin-solver";
  }
  app_ = std::make_shared<StandinApp>();
  postprocessor_ = std::make_shared<StandinPostprocessor>();
  watcher_ = std::make_unique<platform::runtime::ChildWatcher>(&executor);
  shared_->watcher = watcher_.get();
  // Without a feed handler or monitors there is no reader, and the shared pointer to it is not set
  // here.
  if (shared_->options.on_feed || shared_->options.monitors) {
    // The run's monitor sees each batch before the owner's handler does.
    std::weak_ptr<CoreShared> weak = shared_;
    // Holds the shared state weakly, so the handler does not prolong its life; once it is gone,
    // only the owner's handler is called.
    FeedHandler handler = [weak, user = shared_->options.on_feed](const GUID& id,
                                                                  const std::vector<FeedEvent>& events) {
      if (auto s = weak.lock()) {
        std::shared_ptr<FeedMonitor> monitor;
        {
          // The lock covers just the lookup; the events are applied after it, on a monitor kept
          // alive by the shared pointer.
          std::lock_guard lock(s->mutex);
          if (auto it = s->monitors.find(platform::GuidToString(id)); it != s->monitors.end())
            monitor = it->second.lock();
        }
        if (monitor)
          for (const auto& e : events) monitor->Apply(e);
      }
      if (user) user(id, events);
    };
    feed_ = std::make_unique<FeedReader>(executor, std::move(handler));
    shared_->feed = feed_.get();
  }
  // The first core of the process is its system object and hands out its product functions.
  platform::core::IZNQSystem* none = nullptr;
  if (platform::core::ZNQInstance() == none) platform::core::SetZNQInstance(this);
  functions_ = std::make_shared<StandinProductFunctions>();
  // Controls are installed only by the core that registers its functions, so a second core in the
  // process leaves them alone.
  if (platform::core::GetProductDependentFunctionsInterface() == nullptr) {
    platform::core::SetProductDependentFunctionsInterface(functions_.get());
    controls_ = standin::InstallStandinControls();  // the dependency editor and custom tables
  }
}

// Asks all live calculations to stop, kills those that outlast the grace period, and waits for
// their reports before it takes down what they use. The global pointers are withdrawn only if they
// still point at this core's objects.
StandinCore::~StandinCore() {
  if (platform::core::ZNQInstance() == this) platform::core::SetZNQInstance(nullptr);
  if (platform::core::GetProductDependentFunctionsInterface() == functions_.get())
    platform::core::SetProductDependentFunctionsInterface(nullptr);
  controls_.reset();
  std::vector<std::shared_ptr<StandinCalculation>> live;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->on_finished = nullptr;  // its owner may be going away with the core
    // Copied because a calculation that ends calls Ended, which takes this mutex and erases from
    // the map.
    for (auto& [k, v] : shared_->live) live.push_back(v);
  }
  for (auto& c : live) c->Stop(0);
  const auto grace = shared_->options.grace;
  // All were asked to stop before the first wait, so they wind down side by side. The grace still
  // applies to each in turn: three that hang with a grace of 2 s take about 6 s.
  for (auto& c : live)
    if (!c->WaitFinished(grace)) c->KillNow();
  for (auto& c : live) c->WaitFinished(std::chrono::seconds(30));
  live.clear();
  shared_->StopKiller();
  {
    std::unique_lock lock(shared_->mutex);
    // An empty `live` is not enough, as a thread in Ended may still be about to post to the
    // executor; `ending` covers that gap. The wait is bounded, so a stuck calculation cannot block
    // shutdown for ever.
    shared_->cv.wait_for(lock, std::chrono::seconds(30),
                         [&] { return shared_->live.empty() && shared_->ending == 0; });
  }
  {
    std::lock_guard lock(shared_->mutex);
    // Cleared under the lock before the reader is destroyed, so that whoever reads the pointer
    // under the lock finds null instead of a dead object.
    shared_->feed = nullptr;
  }
  feed_.reset();
  watcher_.reset();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->watcher = nullptr;
    shared_->executor = nullptr;
  }
  if (shared_->private_work) shared_->private_work->Remove();
}

std::shared_ptr<StandinDocument> StandinCore::OpenDocument(const fs::path& folder, std::string& error) {
  std::string text;
  if (!ReadWholeFile(folder / "standin.json", text)) {
    error = "no standin.json in the document folder";
    return nullptr;
  }
  Json doc = platform::ParseJson<Json>(text, false);
  if (doc.is_discarded()) {
    error = "standin.json is not valid JSON";
    return nullptr;
  }
  // The model built here is thrown away; it serves to reject a malformed document, with its error
  // text, before the folder becomes an allowed root.
  if (!StandinModel::FromJson(doc, error)) return nullptr;
  shared_->AddRoot(folder);
  auto d = std::make_shared<StandinDocument>(shared_, fs::absolute(folder), std::move(doc));
  if (!d->Prepare(error)) return nullptr;
  // The application keeps only a weak reference, so the caller must hold the returned document for
  // it to stay active.
  app_->SetActiveDocument(d);
  return d;
}

std::shared_ptr<StandinApp> StandinCore::App() const { return app_; }

std::shared_ptr<StandinProductFunctions> StandinCore::ProductFunctions() const { return functions_; }

std::shared_ptr<platform::core::IZNQ_Postprocessor> StandinCore::GetPostprocessor() { return postprocessor_; }

std::optional<std::uint64_t> StandinCore::FreeBytes(const std::wstring& folder) {
  if (auto d = app_->ActiveDocument()) {
    const Json faults = d->HostProject()->values().value("coreFaults", Json::object());
    // A negative number, a fraction or a string is ignored, and the real free space is reported
    // instead.
    if (auto it = faults.find("freeBytes"); it != faults.end() && it->is_number_unsigned())
      return it->get<std::uint64_t>();
  }
  return IZNQSystem::FreeBytes(folder);
}

std::shared_ptr<platform::core::IZNQCalculation> StandinCore::CreateCalculation() {
  return std::make_shared<StandinCalculation>(shared_, fs::path(), GUID{});
}

// A named host with a port goes to that dispatcher, even for "localhost". An empty host or
// "localhost" with port 0 looks up a run of this machine. Other mixes, such as a foreign name
// without a port, give null.
std::shared_ptr<platform::core::IZNQCalculation> StandinCore::ConnectCalculation(const std::string& host,
                                                                                 unsigned port,
                                                                                 const GUID& identity) {
  // A run on another computer is found through its dispatcher; this machine's are listed here.
  if (!host.empty() && port != 0) {
    auto calc = std::make_shared<StandinCalculation>(shared_, fs::path(), identity);
    if (!calc->AttachRemote(host, static_cast<int>(port))) return nullptr;
    return calc;
  }
  if (!host.empty() && host != "localhost") return nullptr;
  if (port != 0) return nullptr;
  std::string text;
  const fs::path entry = shared_->runtime_dir / "calcs" / platform::ToUtf8(platform::GuidToString(identity));
  if (!ReadWholeFile(entry, text)) return nullptr;
  std::istringstream in(text);
  std::string line, folder;
  long pid = 0;
  // Lines may come in any order and unknown ones are skipped; if a key is repeated, the last one
  // counts.
  while (std::getline(in, line)) {
    if (line.rfind("pid=", 0) == 0) pid = std::strtol(line.c_str() + 4, nullptr, 10);
    if (line.rfind("folder=", 0) == 0) folder = line.substr(7);
  }
  // Text that is not a number reads as pid 0, so it is refused here along with a missing line.
  if (pid <= 0 || folder.empty()) return nullptr;
  // The entry records only the folder, while a calculation takes a configuration path; the file
  // name is supplied so that the path's parent is the run's folder.
  auto calc =
      std::make_shared<StandinCalculation>(shared_, fs::path(folder) / "attached.xmlconfig", identity);
  if (!calc->Attach(static_cast<int>(pid))) return nullptr;
  return calc;
}

std::shared_ptr<platform::core::IZNQRemoteComputer> StandinCore::ConnectDispatcher(const std::string& host,
                                                                                   int port) {
  DispatcherAnswer answer = AskDispatcher(host, port);
  if (!answer.reached) {
    platform::WriteProductLog(platform::kLogProblem, answer.error);
    return nullptr;
  }
  return std::make_shared<DispatcherComputer>(std::move(answer));
}

std::shared_ptr<platform::core::IZNQServiceConnection> StandinCore::ServiceConnection(const std::string& host,
                                                                                      int port) {
  std::wstring error;
  auto connection = DispatcherServiceConnection::Open(host, port, error);
  if (!connection) platform::WriteProductLog(platform::kLogProblem, error);
  return connection;
}

void StandinCore::AddAllowedRoot(const fs::path& root) { shared_->AddRoot(root); }
const fs::path& StandinCore::PrivateFolder() const { return shared_->private_folder; }
bool StandinCore::IsAllowedPath(const fs::path& path) const { return shared_->IsAllowed(path); }

// Affects reports made from now on. One already posted carries its own copy of the earlier
// handler.
void StandinCore::SetFinishedHandler(CalculationFinishedHandler handler) {
  std::lock_guard lock(shared_->mutex);
  shared_->on_finished = std::move(handler);
}

std::shared_ptr<StandinCalculation> StandinCore::CreateCalculation(const fs::path& config,
                                                                   const GUID& identity) {
  if (!shared_->IsAllowed(config)) return nullptr;
  return std::make_shared<StandinCalculation>(shared_, fs::absolute(config), identity);
}

namespace {
// Whether a run configuration's computer is this one: none named, this machine's name (the
// study writes it in capitals) or "localhost". Any other name or address is another computer,
// whose dispatcher runs the calculation.
bool IsThisComputer(const std::string& computer) {
  if (computer.empty()) return true;
  auto lower = [](std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string name = lower(computer);
  if (name == "localhost") return true;
  // Zero-filled and passed one byte short, so even a name that fills the buffer stays terminated.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return false;
  // The added dot makes whole labels match: for a system called "node1.lab", "NODE1" is this
  // computer, but "node" is not.
  const std::string own = lower(host);
  // The study may name it short while the system knows it by its full name, or the other way.
  return name == own || own.rfind(name + ".", 0) == 0 || name.rfind(own + ".", 0) == 0;
}
}  // namespace

// Returns 0 with `calculation` set, or kFinishNoCalculation with it empty. Both outputs are reset
// first, so a refusal leaves nothing from an earlier call. A process id is given only for a run on
// this machine.
int StandinCore::StartPreparedCalculation(const std::wstring& config, int cores, const GUID& identity,
                                          int& pid,
                                          std::shared_ptr<platform::core::IZNQCalculation>& calculation) {
  pid = 0;
  calculation.reset();
  const fs::path path = platform::PathFromWide(config);
  pugi::xml_document xml;
  if (!shared_->IsAllowed(path) || !xml.load_file(path.c_str())) return platform::core::kFinishNoCalculation;
  // The configuration's identity and the one given must be the same 128 bits.
  const auto written = platform::GuidFromString(
      platform::FromUtf8(xml.child("standin-run").child("calculation").attribute("guid").as_string()));
  if (!written || !(*written == identity)) return platform::core::kFinishNoCalculation;
  // The document can script a refusal to make the calculation object.
  std::string text;
  const std::string project = xml.child("standin-run").child("project").attribute("file").as_string();
  // Only a project whose text can name the fault is parsed (a key spelled with escapes too):
  // the others, nearly all, cost no parse of the whole project at each start.
  if (IsSafeName(project) && ReadWholeFile(path.parent_path() / project, text) &&
      (text.find("noCalculation") != std::string::npos || text.find("\\u") != std::string::npos)) {
    // A failed parse gives a discarded value, which is not an object, so a broken project scripts
    // no refusal. The object check also has to come first because value() throws on other types.
    const Json doc = platform::ParseJson<Json>(text, false);
    if (doc.is_object() && doc.value("coreFaults", Json::object()).value("noCalculation", false))
      return platform::core::kFinishNoCalculation;
  }
  auto calc = CreateCalculation(path, identity);
  if (!calc) return platform::core::kFinishNoCalculation;
  const auto where = xml.child("standin-run").child("calculation");
  const std::string computer = where.attribute("computer").as_string();
  if (!IsThisComputer(computer)) {
    // Never solved here instead: a computer without a dispatcher's port has no way to run it.
    const int port = where.attribute("port").as_int(0);
    if (port <= 0 || port > 65535) {
      platform::WriteProductLog(platform::kLogProblem, "the run configuration names the computer " + computer +
                                                           " without its dispatcher's port");
      return platform::core::kFinishNoCalculation;
    }
    // A launch the dispatcher refuses has ended already, with its reason in the status log.
    if (!calc->StartOnComputer(computer, port, cores) && !calc->finished()) return platform::core::kFinishNoCalculation;
    // Also reached after a refused launch that has already finished, so the caller still gets an
    // object to inspect. The process id stays 0.
    calculation = calc;
    return 0;
  }
  if (!calc->Start()) return platform::core::kFinishNoCalculation;
  pid = calc->GetSolverProcessId();
  calculation = calc;
  return 0;
}

std::wstring StandinCore::RunError(const GUID& identity) const {
  std::lock_guard lock(shared_->mutex);
  const auto it = shared_->run_errors.find(platform::GuidToString(identity));
  // Empty when no error was recorded for this run.
  return it == shared_->run_errors.end() ? std::wstring() : it->second;
}

int StandinCore::RunJobId(const GUID& identity) const {
  std::lock_guard lock(shared_->mutex);
  const auto it = shared_->run_jobs.find(platform::GuidToString(identity));
  // 0 means that no job was recorded.
  return it == shared_->run_jobs.end() ? 0 : it->second;
}

std::size_t StandinCore::LiveCalculations() const {
  std::lock_guard lock(shared_->mutex);
  // Counts calculations that have passed Started and not yet reached Ended.
  return shared_->live.size();
}

// Only asks for the stop and does not wait. `stopping` stays unset, so new calculations can still
// start. The list is copied so that Stop runs without the mutex, which Ended needs.
void StandinCore::StopAll() {
  std::vector<std::shared_ptr<StandinCalculation>> live;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto& [k, v] : shared_->live) live.push_back(v);
  }
  for (auto& c : live) c->Stop(0);
}

// The reference is valid only as long as the core, which owns the watcher.
platform::runtime::ChildWatcher& StandinCore::watcher() { return *watcher_; }
const CoreOptions& StandinCore::options() const { return shared_->options; }

}  // namespace standin
