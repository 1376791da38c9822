// Monitor registry.
#include "remote/dispatcher/monitor_connections.h"

#include <stdexcept>

// Keeps the set of monitor connections and sends each notice to all of them. A connection is
// prepared first and then inserted, on_closed takes it out again, and the send_ methods build one
// frame and pass it to broadcast. One mutex guards the set, as these calls may come from different
// threads.
void monitor_connections::add_remote_connection(const connection_ptr& c) {
  c->set_peer(boost::weak_ptr<connection>());
  // shared_from_this needs the registry to be owned by a boost::shared_ptr already; otherwise it
  // throws.
  c->set_controller(boost::weak_ptr<controller>(shared_from_this()));
  std::lock_guard<std::mutex> lock(monitors_lock_);
  monitors_.insert(c);
}

void monitor_connections::add_solver_connection(const connection_ptr&) {
  throw std::logic_error("monitor uses only remote connection");
}
void monitor_connections::set_control_connection(const connection_ptr&) {
  throw std::logic_error("monitor uses only remote connection");
}
void monitor_connections::link_connections(const connection_ptr&, const connection_ptr&) {
  throw std::logic_error("monitor uses only remote connection");
}

void monitor_connections::on_closed(const boost::system::error_code&, const connection_ptr& c) {
  {
    std::lock_guard<std::mutex> lock(monitors_lock_);
    monitors_.erase(c);
  }
  // Closed after the lock is released: the mutex is not recursive, so a close that led back into
  // this registry would deadlock under it.
  c->close();
}

void monitor_connections::broadcast(const message_ptr& frame) {
  // Held for the whole loop, because an insert or erase during it could invalidate the iterator.
  std::lock_guard<std::mutex> lock(monitors_lock_);
  for (const auto& c : monitors_) send_message(c, frame);
}

// Fills the record by position, so Message must declare its fields in this order; a queued client
// leaves job at 0.
template <class Message>
static message_ptr info_frame(int id, const GUID& client, const std::wstring& name, const std::wstring& info,
                              int cores, int job = 0) {
  Message rec{client, name, info, cores, job};
  return make_frame(id, rec);
}

void monitor_connections::send_client_started(const GUID& client, const std::wstring& name,
                                              const std::wstring& info, int cores, int job) {
  broadcast(info_frame<ZNQCoreMessageUtils::DispatcherClientStart>(58, client, name, info, cores, job));
}

void monitor_connections::send_client_queued(const GUID& client, const std::wstring& name,
                                             const std::wstring& info, int cores) {
  broadcast(info_frame<ZNQCoreMessageUtils::DispatcherClientAddedToQueue>(68, client, name, info, cores));
}

void monitor_connections::send_client_removed(const GUID& client) {
  ZNQCoreMessageUtils::dispatcher_transfer_guid<59> g{client};
  broadcast(make_frame(59, g));
}

std::size_t monitor_connections::size() {
  std::lock_guard<std::mutex> lock(monitors_lock_);
  return monitors_.size();
}
