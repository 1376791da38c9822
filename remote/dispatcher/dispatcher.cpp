// Dispatcher core.
#include "remote/dispatcher/dispatcher.h"

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "remote/dispatcher/command_line.h"
#include "remote/dispatcher/log.h"
#include "remote/dispatcher/service_client.h"
#include "wire/settings.h"
#include "remote/dispatcher/solver_activator.h"

using namespace ZNQCoreMessageUtils;

namespace {
message_ptr result_frame(std::int32_t code) {
  DispatcherResult r{code};
  return make_frame(30, r);
}
// Comparison whose time does not depend on where the texts differ.
bool same_secret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}
}  // namespace

dispatcher::request_settings dispatcher::read_request_settings() {
  request_settings s;
  s.secret = dispatcher_settings::service_client_secret();
  s.service_guid = dispatcher_settings::service_client_guid();
  s.proxy_hostname = dispatcher_settings::proxy_hostname();
  s.max_calc_cores = dispatcher_settings::max_calc_cores();
  s.max_calc_cores_set = dispatcher_settings::read_int(L"max_calc_cores", 0);
  s.run_mode = dispatcher_settings::run_mode();
  return s;
}

std::chrono::seconds dispatcher::link_period(int setting) {
  return std::chrono::seconds(setting > 0 ? setting : 60);
}

dispatcher::dispatcher(std::shared_ptr<processor> proc, boost::shared_ptr<client_launcher> launcher,
                       boost::shared_ptr<launch_queue> queue, std::chrono::seconds link_period)
    : processor_(std::move(proc)),
      settings_(read_request_settings()),
      launcher_(std::move(launcher)),
      tasks_(std::make_unique<task_store>(
          dispatcher_settings::results_folder(), dispatcher_settings::total_cores(),
          dispatcher_settings::max_log_size(), dispatcher_settings::service_client_guid())),
      link_period_(link_period),
      timer_(processor_->io()),
      queue_(std::move(queue)),
      monitors_(boost::make_shared<monitor_connections>()),
      result_done_(result_frame(kDone)),
      result_queued_(result_frame(kQueued)),
      result_no_client_(result_frame(kNoClient)),
      result_failed_(result_frame(kFailed)) {
  launcher_->start([this](const GUID& g) { on_client_ended(g); });
  std::vector<GUID> ended_at_start;
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    starting_ = false;
    ended_at_start = ended_at_start_;
  }
  // A restored launch whose process the launcher does not know has ended while the
  // dispatcher was down (or never started): its record goes, so its cores are not held.
  if (launcher_->can_launch()) {
    client_data gone;
    for (const auto& d : tasks_->all())
      if (d.cores > 0 && !launcher_->knows(d.client)) tasks_->remove(d.client, gone);
  }
  queue_->reserve_cores(tasks_->total_cores());
  queue_->set_callbacks([this](const client_launch_data& d, const connection_ptr& c,
                               const std::function<void()>& committed) { launch_client(d, c, committed); },
                        [this](const GUID& g) { on_client_ended(g); });
  // A restored launch that had already been started belongs to the launcher now. The
  // launcher is asked outside the queue's lock: a launch takes the launcher's lock first.
  std::vector<GUID> restored, started;
  queue_->for_each([&](const client_launch_data& d) { restored.push_back(d.client); });
  for (const auto& client : restored) {
    bool ended = false;
    for (const auto& g : ended_at_start) ended = ended || g == client;
    // Replay by GUID: a launch the launcher had recorded is made (or was made) by it, even
    // when its solver has ended meanwhile.
    if (ended || launcher_->knows(client) || launcher_->recorded_at_start(client)) started.push_back(client);
  }
  for (const auto& g : started) queue_->remove(g);
}

// The launcher's watch thread calls back into the core: it ends before any member goes (the
// program holds the launcher as well, so it may outlive the core).
dispatcher::~dispatcher() {
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    destroyed_ = true;
  }
  launcher_->stop();
}

void dispatcher::start() {
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    self_ = shared_from_this();
    started_ = true;
  }
  service_ = service_client::create(processor_, shared_from_this());
  arm_timer();
  // Restored launches start as soon as the loop runs, when their cores are free.
  auto queue = queue_;
  boost::asio::post(processor_->io(), [queue] { queue->release_cores(0); });
}

void dispatcher::stop() { timer_.cancel(); }

void dispatcher::arm_timer() {
  timer_.expires_after(link_period_);
  boost::weak_ptr<dispatcher> weak = shared_from_this();
  timer_.async_wait([weak](const boost::system::error_code& ec) {
    if (auto self = weak.lock()) self->on_timer(ec);
  });
}

void dispatcher::on_timer(const boost::system::error_code& ec) {
  if (ec) return;
  const int mode = settings_.run_mode;
  // Run mode 4: a cluster job's solver may connect back long after it was reported running;
  // the cluster queue follows the jobs and reports their ends itself.
  if (mode != 2 && mode != 4) {
    for (const auto& d : tasks_->link_check()) {
      // The cores of a swept client come back once, here; its later end finds no record.
      if (d.cores > 0) queue_->release_cores(d.cores);
      if (!(d.client == settings_.service_guid)) monitors_->send_client_removed(d.client);
    }
  }
  if (service_) service_->clean_temp();
  arm_timer();
}

void dispatcher::on_first_message(const connection_ptr& c, const message_ptr& frame) {
  try {
    const int id = frame->id();
    if (id == 28 || id == 47) {
      DispatcherCreateNew m;
      read_body(*frame, m);
      const std::wstring line =
          rewrite_solver_command_line(m.command_line, m.client.name, settings_.proxy_hostname);
      dlog(0, platform::ToUtf8(m.client.name) + " launch " + platform::ToUtf8(line));
      const std::string& secret = settings_.secret;
      if (!secret.empty() && !same_secret(platform::ToUtf8(m.secret), secret)) {
        dlog(1, c->name() + " launch refused: wrong or missing secret");
        send_message(c, result_failed_);
        return;
      }
      if (platform::GuidIsNull(m.client.client) ||
          m.client.client == settings_.service_guid) {
        dlog(1, c->name() + " launch refused: no client GUID");
        send_message(c, result_failed_);
        return;
      }
      // A resent request finds its launch: still waiting it is answered as queued again (by
      // the queue, below), a launch already made gets no second solver.
      client_data known;
      // Accepted, such a launch would only end at once: the client hears the refusal instead.
      if (const std::string why = launcher_->launch_refusal(); !why.empty()) {
        dlog(1, c->name() + " launch refused: " + why);
        send_message(c, result_failed_);
        return;
      }
      if (tasks_->get(m.client.client, known) || launcher_->knows(m.client.client)) {
        // The same launch asked again (a requester that never heard the answer, as when the
        // dispatcher was stopped between launching and acknowledging): answered as made, the
        // requester joins the client's solver, and no second solver starts.
        dlog(0, c->name() + " launch asked again: client " + guid_to_string(m.client.client) +
                    " has a solver already; the request joins it");
        tasks_->add_or_get(m.client.client, m.client.name, m.client.info, 0)->add_remote_connection(c);
        send_message(c, result_done_);
        if (id == 47) {
          DispatcherSchedulerStdOut out{0, L""};
          send_message(c, make_frame(48, out));
        }
        return;
      }
      if (id == 47) {
        if (!launcher_->can_launch() || !queue_->can_launch()) {
          dlog(1, c->name() + " launch refused: solvers cannot be started in this run mode");
          send_message(c, result_failed_);
          return;
        }
        auto manager = tasks_->add_or_get(m.client.client, m.client.name, m.client.info, 0);
        manager->add_remote_connection(c);
        manager->add_remote_connection(boost::make_shared<solver_activator>(m.client.client));
        launcher_->launch(m.client.client, line);
        monitors_->send_client_started(m.client.client, m.client.name, m.client.info, m.client.cores);
        send_message(c, result_done_);
        DispatcherSchedulerStdOut out{0, L""};
        send_message(c, make_frame(48, out));
        return;
      }
      // A cluster job asks for no fixed core count unless the line or the setting says so:
      // the cores of this head node say nothing about the cluster's.
      int cores = processor_count(line, settings_.max_calc_cores);
      if (settings_.run_mode == 4) {
        constexpr int kNoCap = 1 << 20;
        const int cap = settings_.max_calc_cores_set;
        cores = processor_count(line, cap > 0 ? cap : kNoCap);
        if (cores == kNoCap) cores = 0;
      }
      client_launch_data d{m.client.client, cores, line, m.client.name, m.client.info};
      // A queued launch is acknowledged once it is on disk; the I/O thread does not wait for
      // that, so launches arriving together share one disk sync.
      auto self = shared_from_this();
      auto acknowledge = [self, c, client = d.client, name = d.name, info = d.info, cores = d.cores] {
        self->acknowledge_queued({c, client, name, info, cores});
      };
      switch (queue_->push_async(d, std::move(acknowledge))) {
        case launch_queue::queued:
          return;
        case launch_queue::refused:
          dlog(1, c->name() + " launch refused: " + std::to_string(d.cores) +
                      " cores asked, more than the machine has");
          send_message(c, result_failed_);
          return;
        case launch_queue::start_now:
          if (!launcher_->can_launch()) {
            // Nothing would ever start it: the client hears so instead of waiting for ever.
            dlog(1, c->name() + " launch refused: solvers cannot be started in this run mode");
            queue_->release_cores(d.cores);
            send_message(c, result_failed_);
            return;
          }
          launch_client(d, c, {});
          send_message(c, result_done_);
          return;
      }
      return;
    }
    if (id == 29) {
      DispatcherConnectToExisting m;
      read_body(*frame, m);
      if (m.client == settings_.service_guid) {
        const std::string& secret = settings_.secret;
        if (!secret.empty() && !same_secret(platform::ToUtf8(m.first), secret)) {
          dlog(1, c->name() + " service connection refused: wrong or missing secret");
          send_message(c, result_failed_);
          return;
        }
        connection_ptr internal;
        service_->create_connection(internal);
        auto manager = tasks_->add_or_get(m.client, L"", L"", 0);
        // The answer is queued before the connection is read or paired: a request sent right
        // behind the first frame (or bytes relayed to it) then reach the client after it.
        send_message(c, result_done_);
        manager->link_connections(c, internal);
        return;
      }
      client_data d;
      if (tasks_->get(m.client, d)) {
        send_message(c, result_done_);
        d.connections->add_remote_connection(c);
      } else {
        send_message(c, queue_->contains(m.client) ? result_queued_ : result_no_client_);
      }
      return;
    }
    if (id == 43 || id == 44) {
      guid_message m;
      read_body(*frame, m);
      client_data d;
      const bool known = tasks_->get(m.client, d);
      if (id == 44) {
        if (known) d.connections->add_solver_connection(c);
        return;
      }
      if (known) {
        d.connections->set_control_connection(c);
      } else {
        tasks_->add_or_get(m.client, L"", L"", 0)->set_control_connection(c);
        monitors_->send_client_started(m.client, L"", L"", 0);
      }
      return;
    }
    dlog(1, c->name() + "  initialization error: invalid message id");
  } catch (const std::exception&) {
    dlog(1, c->name() + "  initialization error: can't initialize connection to client");
    send_message(c, result_no_client_);
  }
}

void dispatcher::acknowledge_queued(queued_answer a) {
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(answers_mutex_);
    first = answers_.empty();
    answers_.push_back(std::move(a));
  }
  // One hand-over to the shared threads for all the launches one disk sync made durable:
  // a thread woken for each of them cost more than the answer itself.
  if (!first) return;
  auto self = shared_from_this();
  boost::asio::post(processor_->io(), [self] { self->send_queued_answers(); });
}

void dispatcher::send_queued_answers() {
  std::vector<queued_answer> answers;
  {
    std::lock_guard<std::mutex> lock(answers_mutex_);
    answers.swap(answers_);
  }
  for (const auto& a : answers) {
    send_message(a.connection, result_queued_);
    monitors_->send_client_queued(a.client, a.name, a.info, a.cores);
  }
}

void dispatcher::launch_client(const client_launch_data& d, const connection_ptr& c,
                               const std::function<void()>& committed) {
  auto manager = tasks_->add_or_get(d.client, d.name, d.info, d.cores);
  if (c) manager->add_remote_connection(c);
  launcher_->launch(d.client, d.command_line, committed);
  monitors_->send_client_started(d.client, d.name, d.info, d.cores, queue_->job_of(d.client));
}

void dispatcher::on_client_ended(const GUID& client) {
  dlog(0, "[client:" + guid_to_string(client) + "] died");
  // Called on the launcher's thread, possibly while the core is still being made: what it
  // reads of the core is set under the start lock.
  boost::weak_ptr<dispatcher> weak;
  bool started = false;
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    if (destroyed_) return;
    if (starting_) ended_at_start_.push_back(client);
    weak = self_;
    started = started_;
  }
  const GUID g = client;
  if (!started) {
    // The core is not shared yet: the end is handled from the loop through a raw pointer,
    // which the program keeps alive until the loop has ended.
    boost::asio::post(processor_->io(), [this, g] { client_ended_now(g); });
    return;
  }
  boost::asio::post(processor_->io(), [weak, g] {
    if (auto self = weak.lock()) self->client_ended_now(g);
  });
}

void dispatcher::client_ended_now(const GUID& client) {
  client_data d;
  if (tasks_->remove(client, d)) {
    queue_->release_cores(d.cores);
    d.connections->broadcast(result_no_client_);
  }
  monitors_->send_client_removed(client);
}

bool dispatcher::stop_client(const GUID& client) {
  if (queue_->remove(client)) {
    if (service_) service_->remove_directory(platform::FromUtf8(guid_to_string(client)));
    monitors_->send_client_removed(client);
  } else if (!queue_->terminate(client) && !launcher_->terminate(client)) {
    monitors_->send_client_removed(client);
  }
  return true;
}

bool dispatcher::pause_client(const GUID& client) {
  client_data d;
  if (!tasks_->get(client, d) || d.connections->has_links()) return false;
  launcher_->suspend(client);
  return true;
}

bool dispatcher::resume_client(const GUID& client) {
  launcher_->resume(client);
  return true;
}

void dispatcher::make_monitor(const connection_ptr& internal) {
  connection_ptr peer = internal->peer();
  tasks_->detach_from_service(internal);
  if (!peer) return;
  tasks_->announce_clients(peer);
  monitors_->add_remote_connection(peer);
}

std::vector<dispatcher_client_info> dispatcher::queued_tasks() {
  std::vector<dispatcher_client_info> out;
  out.reserve(queue_->size());
  queue_->for_each([&out](const client_launch_data& d) {
    out.push_back({d.client, d.name, d.info, d.cores, 0});
  });
  return out;
}

bool dispatcher::rearrange_queue(const GUID& moved, const GUID& before, const message_ptr& frame) {
  const bool moved_ok = queue_->rearrange(moved, before);
  if (moved_ok) monitors_->broadcast(frame);
  return moved_ok;
}

int dispatcher::client_state(const GUID& client) {
  if (queue_->contains(client)) return 1;
  client_data d;
  if (tasks_->get(client, d)) return 2;
  return 3;
}
