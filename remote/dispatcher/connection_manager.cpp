// Connection manager of one client.
#include "remote/dispatcher/connection_manager.h"

#include "remote/dispatcher/log.h"
#include "remote/dispatcher/tcp_connection.h"
#include "wire/settings.h"

namespace {
// Built on the first call and shared by every later send.
const message_ptr& dropped_frame() {
  static const message_ptr frame = [] {
    ZNQCoreMessageUtils::DispatcherResult r{ZNQCoreMessageUtils::kDropped};
    return make_frame(30, r);
  }();
  return frame;
}
// A connection closed while it waited is skipped rather than paired.
bool usable(const connection_ptr& c) { return c != nullptr; }
}  // namespace

connection_manager::connection_manager()
    : connect_request_([] {
        ZNQCoreMessageUtils::SolverConnectToServer request;
        return make_frame(42, request);
      }()) {}

// Decides under the lock but links and sends after releasing it, since link() locks mutex_ itself.
// A remote connection waits only when no solver connection does, and the reverse holds in
// add_solver_connection, so at most one of the two lists has entries.
void connection_manager::add_remote_connection(const connection_ptr& c) {
  connection_ptr partner;
  connection_ptr control;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    expired_ = false;
    while (!solver_waiting_.empty() && !partner) {
      partner = solver_waiting_.front();
      solver_waiting_.pop_front();
      // The stale connections are the oldest, at the front, so taking one from there leaves one
      // fewer for the next sweep to drop.
      if (stale_ > 0) --stale_;
      if (!usable(partner)) partner.reset();
    }
    // Leaving the waiting list and entering linked_ happen under one lock, so broadcast and
    // close_all find both ends in one place or the other.
    if (partner) {
      linked_.insert(c);
      linked_.insert(partner);
    } else {
      remote_waiting_.push_back(c);
      control = control_;
    }
  }
  if (partner) return link(c, partner);
  if (control) send_message(control, connect_request_);
}

void connection_manager::add_solver_connection(const connection_ptr& c) {
  connection_ptr partner;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    expired_ = false;
    // Remembered so that on_closed can tell a lost solver connection from a lost client. Pairs
    // made by link_connections carry no such mark, and there either end closes the other.
    solver_side_.insert(c);
    if (!remote_waiting_.empty()) {
      partner = remote_waiting_.front();
      remote_waiting_.pop_front();
      if (stale_ > 0) --stale_;
      linked_.insert(c);
      linked_.insert(partner);
    } else {
      solver_waiting_.push_back(c);
    }
  }
  if (partner) link(c, partner);
}

void connection_manager::set_control_connection(const connection_ptr& c) {
  std::size_t waiting = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    control_ = c;
    // Counted in the same locked step that sets control_: a remote connection that starts waiting
    // later sees control_ and sends its own request.
    waiting = remote_waiting_.size() + solver_waiting_.size();
  }
  c->set_controller(boost::weak_ptr<controller>(shared_from_this()));
  c->start();
  for (std::size_t i = 0; i < waiting; ++i) send_message(c, connect_request_);
}

void connection_manager::link_connections(const connection_ptr& a, const connection_ptr& b) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    linked_.insert(a);
    linked_.insert(b);
    expired_ = false;
  }
  link(a, b);
}

// The caller must not hold mutex_, and a shared pointer must already own the manager, or
// shared_from_this() throws.
void connection_manager::link(const connection_ptr& a, const connection_ptr& b) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fresh_ = false;
  }
  // Both sockets on one context: a relayed block is written where it was read. Of the two
  // contexts the one with fewer relays takes the pair: sockets are handed out to the
  // contexts in turn, so the one side of every pair would otherwise fall on the same half
  // of them when the count of contexts is even.
  auto ta = boost::dynamic_pointer_cast<tcp_connection>(a);
  auto tb = boost::dynamic_pointer_cast<tcp_connection>(b);
  if (ta && tb) {
    // With 3 relays on a's context and 2 on b's, a moves to b's; on a tie b moves to a's. If the
    // first move returns false the opposite one is tried, and the pair is linked whatever comes of
    // that.
    const bool onto_b = tcp_connection::relays_on(tb->context()) < tcp_connection::relays_on(ta->context());
    auto& to = onto_b ? *tb : *ta;
    auto& from = onto_b ? *ta : *tb;
    if (!from.move_to(to.context())) to.move_to(from.context());
  }
  // Peers and controller are set before start(), so a connection that closes at once already has
  // the peer that on_closed looks up. The controller is held weakly: connections do not keep the
  // manager alive.
  a->set_peer(b);
  b->set_peer(a);
  boost::weak_ptr<controller> self(shared_from_this());
  a->set_controller(self);
  b->set_controller(self);
  a->start();
  b->start();
  dlog(0, a->name() + " connected to " + b->name());
}

void connection_manager::on_closed(const boost::system::error_code&, const connection_ptr& c) {
  connection_ptr other;
  bool keep_other = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fresh_ = false;
    // Losing the control connection leaves pairs and waiting connections as they are; the next
    // control connection is asked for the waiting ones again.
    if (c == control_) {
      control_.reset();
      return;
    }
    const bool solver_side = solver_side_.erase(c) != 0;
    linked_.erase(c);
    other = c->peer();
    if (other && linked_.erase(other)) {
      // The client's connection outlives its solver connection until it hears the end.
      keep_other = solver_side && !solver_side_.count(other);
      // As an orphan the client still gets broadcasts, such as the one client_ended_now sends,
      // until expire_waiting drops it.
      if (keep_other) orphans_.push_back(other);
    }
    solver_side_.erase(other);
    for (auto it = orphans_.begin(); it != orphans_.end(); ++it)
      if (*it == c) {
        orphans_.erase(it);
        break;
      }
    // A waiting connection that closed has nothing left to pair.
    for (auto* list : {&remote_waiting_, &solver_waiting_})
      for (auto it = list->begin(); it != list->end(); ++it)
        if (*it == c) {
          list->erase(it);
          // Keeps stale_ within the number still waiting: with 3 stale and 2 left, it becomes 2.
          if (stale_ > static_cast<int>(remote_waiting_.size() + solver_waiting_.size()))
            stale_ = static_cast<int>(remote_waiting_.size() + solver_waiting_.size());
          break;
        }
  }
  c->close();
  if (other && keep_other) {
    other->set_peer(boost::weak_ptr<connection>());
  } else if (other) {
    other->close();
  }
}

void connection_manager::broadcast(const message_ptr& frame) {
  // The copy keeps the connections alive while the frames go out without the lock.
  std::vector<connection_ptr> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    all.assign(linked_.begin(), linked_.end());
    all.insert(all.end(), remote_waiting_.begin(), remote_waiting_.end());
    all.insert(all.end(), solver_waiting_.begin(), solver_waiting_.end());
    all.insert(all.end(), orphans_.begin(), orphans_.end());
  }
  for (auto& c : all) send_message(c, frame);
}

void connection_manager::close_all() {
  std::vector<connection_ptr> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    all.assign(linked_.begin(), linked_.end());
    all.insert(all.end(), remote_waiting_.begin(), remote_waiting_.end());
    all.insert(all.end(), solver_waiting_.begin(), solver_waiting_.end());
    all.insert(all.end(), orphans_.begin(), orphans_.end());
    if (control_) all.push_back(control_);
  }
  for (auto& c : all) c->close();
}

// Works in two passes: a sweep drops what the previous one counted, then counts what is left. With
// 2 waiting at one sweep and a third joining afterwards, the next sweep drops the first 2 and sets
// stale_ to 1.
void connection_manager::expire_waiting() {
  std::vector<connection_ptr> dropped;
  std::vector<connection_ptr> orphans;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // In run mode 1 nothing is dropped before the first link or close has cleared fresh_;
    // mark_expired holds back in the same way.
    if (dispatcher_settings::run_mode() == 1 && fresh_) return;
    orphans.swap(orphans_);
    for (auto* list : {&remote_waiting_, &solver_waiting_}) {
      if (list->empty() || stale_ <= 0) continue;
      for (int i = 0; i < stale_ && !list->empty(); ++i) {
        dropped.push_back(list->front());
        list->pop_front();
      }
    }
    stale_ = static_cast<int>(remote_waiting_.size() + solver_waiting_.size());
  }
  for (auto& c : dropped) send_message(c, dropped_frame());
  for (auto& c : orphans) {
    send_message(c, dropped_frame());
    c->close();
  }
}

bool connection_manager::is_expired() {
  std::lock_guard<std::mutex> lock(mutex_);
  return expired_;
}

void connection_manager::mark_expired() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dispatcher_settings::run_mode() == 1 && fresh_) return;
  // Withdrawn as soon as a remote or solver connection is added or a pair is linked.
  expired_ = true;
}

void connection_manager::remove_connection(const connection_ptr& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  linked_.erase(c);
  if (auto p = c->peer()) linked_.erase(p);
}

// Waiting connections and orphans do not count, so pause_client can suspend a client that has only
// those.
bool connection_manager::has_links() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !linked_.empty();
}

bool connection_manager::has_connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return control_ || !linked_.empty() || !remote_waiting_.empty() || !solver_waiting_.empty() ||
         !orphans_.empty();
}
