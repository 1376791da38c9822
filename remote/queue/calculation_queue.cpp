/*
 * Keeps a list of waiting project folders and lets one worker thread start them while fewer than
 * max_ entries are running. A folder moves from waiting_ to running_ in start_one and ends through
 * on_calculation_finished, which goes by way of a results copy for remote runs and straight to
 * finish_local otherwise. attach_calculation puts an entry into running_ without the waiting list.
 * The lists, flags and outbox share m_; events are posted under it and sent by send_events once it
 * is released. Each queue holds at most one program lock, tracked by program_lock_.
 */
#include "remote/queue/calculation_queue.h"

#include <cstdlib>
#include <fstream>

#include "platform/base/text.h"
#include "platform/core/core_interfaces.h"
#include "remote/queue/events.h"
#include "wire/paths.h"
#include "remote/queue/pipe_channel.h"
#include "wire/queue_log.h"
#include "wire/results_copier.h"
#include "remote/queue/run_info.h"

namespace calvora {

namespace {
// Compares character by character after case folding, so "/Jobs/A" equals "/jobs/a". Nothing else
// is normalized: a trailing slash makes two paths differ.
bool same_folder(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  return true;
}
}  // namespace

std::shared_ptr<calculation_queue_impl> calculation_queue_impl::create(const std::wstring& name) {
  std::shared_ptr<calculation_queue_impl> q(new calculation_queue_impl(name));
  // Taken before the thread exists, because the worker's first update_program_lock finds an empty
  // queue and gives the lock back.
  program_locks::instance().lock();
  q->program_lock_ = true;
  try {
    // The worker gets a raw pointer, so it does not keep the queue alive; the destructor joins it
    // through close() before the members go.
    q->worker_ = std::thread([raw = q.get()] { raw->worker_loop(); });
  } catch (...) {
    program_locks::instance().unlock();
    // Cleared so that close(), run by the destructor on return, does not unlock a second time.
    q->program_lock_ = false;
    return nullptr;
  }
  log_line() << "queue " << name << " created";
  return q;
}

calculation_queue_impl::calculation_queue_impl(std::wstring name) : name_(std::move(name)) {}

calculation_queue_impl::~calculation_queue_impl() { close(); }

// Can be called again: a joined worker is no longer joinable and program_lock_ is already false. A
// call from the worker itself skips the join, since a thread cannot wait for its own end.
void calculation_queue_impl::close() {
  {
    std::lock_guard g(m_);
    closing_ = true;
    wake_.notify_all();
  }
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    worker_.join();
    log_line() << "queue " << name_ << " closed";
  }
  std::lock_guard g(m_);
  for (auto& e : running_)
    if (e->calculation && e->subscription) e->calculation->UnsubscribeFinished(e->subscription);
  if (program_lock_) {
    program_locks::instance().unlock();
    program_lock_ = false;
  }
}

bool calculation_queue_impl::add_project(const std::wstring& folder) {
  run_info info;
  // Read here only to turn away folders without a readable record; start_calculation reads it
  // afresh when the turn comes.
  if (!read_run_info(folder, info)) {
    log_line() << "can't load info for project " << folder;
    return false;
  }
  {
    std::lock_guard g(m_);
    // A folder already waiting counts as success, but is not queued twice and posts no event.
    // Running entries are not compared.
    for (const auto& w : waiting_)
      if (same_folder(w, folder)) return true;
    if (waiting_.size() >= kMaxWaiting) {
      log_line() << "queue " << name_ << " is full; not queued: " << folder;
      return false;
    }
    waiting_.push_back(folder);
    if (!program_lock_ && !closing_) {  // work again: the program lives until it is done
      program_locks::instance().lock();
      program_lock_ = true;
    }
    // Posted before the runner can take it, so that listeners hear "joined" before "left".
    post_project_event(folder, 0);
    wake_.notify_all();
  }
  send_events();
  return true;
}

// Touches waiting folders only; entries already in running_ go on. Listeners get value 1, the same
// as when a folder leaves the list to be started.
void calculation_queue_impl::remove_projects(const std::wstring& text) {
  std::vector<std::wstring> removed;
  {
    std::lock_guard g(m_);
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (path_contains_components(*it, text)) {
        post_project_event(*it, 1);
        removed.push_back(*it);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& f : removed) log_line() << f << " removed from queue";
  send_events();
  update_program_lock();
}

std::vector<std::wstring> calculation_queue_impl::waiting_projects() {
  std::lock_guard g(m_);
  return {waiting_.begin(), waiting_.end()};
}

// Gives 1 while running, 2 while results are copied, and 0 for an unknown GUID or an entry that
// has no calculation yet. The value 3 is not seen here, because finish_local sets it under the
// same lock that removes the entry.
std::int32_t calculation_queue_impl::running_state(const GUID& guid) {
  std::lock_guard g(m_);
  for (const auto& e : running_) {
    if (!e->calculation) continue;
    if (e->calculation->GetGuid() == guid) return e->state;
  }
  return 0;
}

void calculation_queue_impl::set_max_simultaneous(std::uint32_t n) {
  {
    std::lock_guard g(m_);
    // Lowering the limit stops nothing that runs; it only holds back new starts, and 0 holds back
    // all of them. The wake-up lets a raised limit take effect at once.
    max_ = n;
    wake_.notify_all();
  }
  log_line() << name_ << " maximum simultaneous calculations " << static_cast<long long>(n);
}

std::uint64_t calculation_queue_impl::max_simultaneous() {
  std::lock_guard g(m_);
  return max_;
}

std::size_t calculation_queue_impl::running_count() {
  std::lock_guard g(m_);
  return running_.size();
}

// Drops the finish subscriptions and tells the worker to end, but does not join it or give back
// the program lock; close() does that.
void calculation_queue_impl::stop_all() {
  std::lock_guard g(m_);
  for (auto& e : running_)
    if (e->calculation && e->subscription) e->calculation->UnsubscribeFinished(e->subscription);
  closing_ = true;
  wake_.notify_all();
}

void calculation_queue_impl::post_project_event(const std::wstring& folder, std::int32_t value) {
  outbox_.push_back({true, folder, GUID{}, value});
}

void calculation_queue_impl::post_calculation_event(const GUID& guid, std::int32_t value) {
  outbox_.push_back({false, {}, guid, value});
}

// One thread sends at a time, which keeps the order. If thread A is sending and B posts an event,
// B returns at once and A finds that event on its next pass, because the outbox is checked again
// under the mutex before sending_ is cleared.
void calculation_queue_impl::send_events() {
  std::unique_lock g(m_);
  if (sending_) return;  // that thread sends these too before it stops
  sending_ = true;
  while (!outbox_.empty()) {
    // Moved out before unlocking, since other threads may push to the outbox during the send.
    const queue_event e = std::move(outbox_.front());
    outbox_.pop_front();
    g.unlock();
    if (e.project)
      send_project_event(e.folder, e.value);
    else
      send_calculation_event(e.guid, e.value);
    g.lock();
  }
  sending_ = false;
}

// Brings program_lock_ in line with the work at hand, so repeated calls change nothing. With no
// folder waiting and one running the lock is kept; once that entry is removed, the next call gives
// it back.
void calculation_queue_impl::update_program_lock() {
  std::lock_guard g(m_);
  if (closing_ || (waiting_.empty() && running_.empty())) {
    if (program_lock_) program_locks::instance().unlock();
    program_lock_ = false;
  } else if (!program_lock_) {
    program_locks::instance().lock();
    program_lock_ = true;
  }
}

void calculation_queue_impl::worker_loop() {
  std::unique_lock lock(m_);
  auto can_start = [&] { return !waiting_.empty() && running_.size() < max_; };
  while (!closing_) {
    // update_program_lock takes m_ itself, and the mutex is not recursive. A change made in this
    // gap is not missed, because wait tests its condition before sleeping.
    lock.unlock();
    update_program_lock();
    lock.lock();
    wake_.wait(lock, [&] { return closing_ || can_start(); });
    while (!closing_ && can_start()) start_one(lock);
  }
}

// Called and left with the lock held, but releases it during the start so that other calls are not
// blocked. Starts follow one another, as only the worker comes here.
void calculation_queue_impl::start_one(std::unique_lock<std::mutex>& lock) {
  const std::wstring folder = waiting_.front();
  waiting_.pop_front();
  auto e = std::make_shared<running_calculation>();
  e->folder = folder;
  // Listed before the lock is released: the entry takes its place against max_ right away, and the
  // queue never looks empty between the two lists.
  running_.push_front(e);
  post_project_event(folder, 1);
  lock.unlock();
  send_events();
  start_result r = start_calculation(folder);
  {
    std::lock_guard g(m_);
    e->guid = r.guid;
    e->monitor = r.monitor;
  }
  if (r.calculation) {
    auto calc = r.calculation;
    // The handler holds the queue weakly, so a finish that arrives after the queue is gone does
    // nothing.
    std::weak_ptr<calculation_queue_impl> weak = weak_from_this();
    {
      std::lock_guard g(m_);
      e->calculation = calc;
      // Told before the subscription: a run that ends at once still reads as started, then ended.
      post_calculation_event(r.guid, 1);
    }
    log_line() << "starting project " << folder;
    send_events();
    const std::uint64_t token = calc->SubscribeFinished([weak, e](int code) {
      if (auto q = weak.lock()) q->on_calculation_finished(e, code);
    });
    {
      std::lock_guard g(m_);
      e->subscription = token;
    }
    calc->Activate();
  } else {
    log_line() << "can't start calculation of project " << folder;
    // A failed start ends like a finished run. With no calculation set it reaches finish_local,
    // which frees the place and posts value 3, though no value 1 was sent.
    on_calculation_finished(e, 4);
  }
  lock.lock();
}

// Success shows in result.calculation; every failure returns it empty. The run information is
// retired only when creating or starting the calculation fails here, not when the record or
// configuration cannot be found.
start_result start_calculation(const std::wstring& folder) {
  start_result result;
  run_info info;
  if (!read_run_info(folder, info)) return result;
  std::wstring config;
  if (!find_project_config(folder, config)) return result;
  auto* system = platform::core::ZNQInstance();
  std::shared_ptr<platform::core::IZNQCalculation> calc = system ? system->CreateCalculation() : nullptr;
  // The path in the record wins over the folder passed in, for both retiring and writing the run
  // information.
  const std::wstring where = info.absolute_path.empty() ? folder : info.absolute_path;
  if (!calc || calc->Start(config, info.processors_to_use, info.run_capture != 0, info.run_solver != 0,
                           info.new_calc == 0, platform::ToUtf8(info.computer_name), info.port) != 0) {
    retire_run_info(where);
    return result;
  }
  // Taken from the started calculation and written back, because attach_calculation later connects
  // by the id, port and computer name in the record. A failed write is logged and the run
  // continues.
  info.id = calc->GetGuid();
  info.port = calc->GetPort();
  info.solver_process_id = static_cast<std::uint32_t>(calc->GetSolverProcessId());
  info.calculation_state = 5;
  if (!write_run_info(where, info)) log_line() << "can't write run information of project " << where;
  auto monitor = start_solver_monitor(info.computer_name, info.port, info.id, config);
  result.guid = info.id;
  if (info.close_monitor != 0) result.monitor = monitor;  // otherwise it runs on by itself
  result.calculation = calc;
  return result;
}

int read_finish_code(const std::wstring& folder, bool& exists) {
  std::ifstream in(platform::PathFromWide(join_path(folder, L"calculation_status.log")));
  exists = static_cast<bool>(in);
  int code = 4;
  // A failed extraction stores 0 in code, so 4 has to be set again. "2 done" gives 2 and "abc"
  // gives 4; a missing file also gives 4, but with exists false.
  if (in && !(in >> code)) code = 4;  // a status that does not begin with a number: no calculation
  return code;
}

std::shared_ptr<platform::core::IZNQCalculation> connect_calculation(const run_info& info) {
  auto* system = platform::core::ZNQInstance();
  return system ? system->ConnectCalculation(platform::ToUtf8(info.computer_name),
                                             static_cast<unsigned>(info.port), info.id)
                : nullptr;
}

// Takes up a run that was started earlier. The status file decides: without one the queue connects
// and subscribes, with one the entry is ended at once. The limit max_ is not consulted, so
// running_ may exceed it and hold back new starts.
bool calculation_queue_impl::attach_calculation(const std::wstring& folder) {
  run_info info;
  if (!read_run_info(folder, info)) {
    log_line() << "can't load info for project " << folder;
    update_program_lock();
    return false;
  }
  auto e = std::make_shared<running_calculation>();
  {
    std::lock_guard g(m_);
    // The same run is recognized by GUID, not by folder, and attaching it again succeeds without a
    // second entry.
    for (const auto& r : running_)
      if (r->calculation && r->calculation->GetGuid() == info.id) return true;
    e->folder = folder;
    e->guid = info.id;
    running_.push_front(e);
  }
  bool has_status = false;
  const int code = read_finish_code(folder, has_status);
  if (!has_status) {
    auto calc = connect_calculation(info);
    if (!calc) {
      log_line() << "can't connect to calculation " << folder << " " << static_cast<long long>(info.port) << "@"
                 << info.computer_name << " " << info.id;
      {
        std::lock_guard g(m_);
        // Removed directly rather than through finish_local, so the run information stays and no
        // finished event goes out.
        running_.remove(e);
        wake_.notify_all();
      }
      update_program_lock();
      return false;
    }
    log_line() << "running calculation added " << folder;
    {
      std::lock_guard g(m_);
      e->calculation = calc;
    }
    std::weak_ptr<calculation_queue_impl> weak = weak_from_this();
    const std::uint64_t token = calc->SubscribeFinished([weak, e](int c) {
      if (auto q = weak.lock()) q->on_calculation_finished(e, c);
    });
    {
      std::lock_guard g(m_);
      e->subscription = token;
    }
    update_program_lock();
    return true;
  }
  log_line() << "calculation " << folder << " at " << static_cast<long long>(info.port) << "@" << info.computer_name
             << " " << info.id << " already finished";
  // No calculation was set on the entry, so this takes the local path and copies nothing.
  on_calculation_finished(e, code);
  update_program_lock();
  return true;
}

void calculation_queue_impl::on_calculation_finished(const std::shared_ptr<running_calculation>& e, int code) {
  log_line() << "solver finished " << e->folder;
  std::shared_ptr<platform::core::IZNQCalculation> calc;
  {
    std::lock_guard g(m_);
    calc = e->calculation;
  }
  // A port above 0 together with a host name marks a remote run, whose results must be fetched
  // before the entry ends.
  if (calc && calc->GetPort() > 0 && !calc->GetHost().empty())
    finish_remote(e, code);
  else
    finish_local(e);
  std::lock_guard g(m_);
  wake_.notify_all();
}

void calculation_queue_impl::finish_remote(const std::shared_ptr<running_calculation>& e, int code) {
  std::shared_ptr<platform::core::IZNQCalculation> calc;
  {
    std::lock_guard g(m_);
    // The entry stays in running_ during the copy and so keeps its place against max_.
    e->state = copying_results;
    calc = e->calculation;
    post_calculation_event(e->guid, 2);
  }
  send_events();
  std::wstring filter = L".*";
  // Codes 1, 2 and 7 narrow the copy: "job.log" and "job.o123" match, "mesh.dat" does not. Setting
  // QJDEBUG to anything copies all files even then.
  if ((code == 1 || code == 2 || code == 7) && !std::getenv("QJDEBUG")) {
    log_line() << "Solver " << guid_text(e->guid, false) << " finished with error. Copy back only log files.";
    filter = L"^.*\\.(log|info|stdout|o\\d+|e\\d+|sh)$";
  }
  std::weak_ptr<calculation_queue_impl> weak = weak_from_this();
  remote_results_copier::copy_results(platform::ToUtf8(calc->GetHost()), calc->GetPort(), e->folder,
                                      remote_folder_for(e->guid, e->folder), filter, [weak, e](long code) {
                                        // A copy cut short by the program's end leaves the run
                                        // information in place: the results are not back yet.
                                        if (code == remote_results_copier::kStopped) return;
                                        auto q = weak.lock();
                                        if (!q) return;
                                        // A dispatcher that stays unreachable frees the place in
                                        // the queue; the run information stays, so attaching
                                        // the folder later takes the copy up again.
                                        const bool back = code != remote_results_copier::kUnreachable;
                                        if (!back)
                                          log_line() << "results of " << e->folder
                                                     << " not copied back: the dispatcher is unreachable";
                                        q->finish_local(e, back);
                                      });
}

void calculation_queue_impl::finish_local(const std::shared_ptr<running_calculation>& e, bool retire) {
  log_line() << "solver disconnected " << e->folder;
  if (retire) retire_run_info(e->folder);
  std::shared_ptr<platform::core::IZNQCalculation> calc;
  std::uint64_t token = 0;
  std::shared_ptr<monitor_process> monitor;
  {
    // Everything needed later is copied out under the lock; unsubscribing, sending and terminating
    // then run without it.
    std::lock_guard g(m_);
    running_.remove(e);
    wake_.notify_all();
    calc = e->calculation;
    token = e->subscription;
    monitor = e->monitor;
    e->state = finished;
    post_calculation_event(e->guid, 3);
  }
  // Token 0 means no subscription was stored, as after a failed start.
  if (calc && token) calc->UnsubscribeFinished(token);
  send_events();
  if (monitor) monitor->terminate();
  update_program_lock();
}

}  // namespace calvora
