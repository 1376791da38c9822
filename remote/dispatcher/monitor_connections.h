// The monitor registry: connections that asked to follow the dispatcher's clients. Each
// receives the notices of queued (68), started (58) and ended (59) clients and of queue
// reorders (70).
#pragma once

#include <boost/unordered_set.hpp>
#include <mutex>

#include "wire/connection.h"
#include "wire/message.h"

class monitor_connections : public connection_storage,
                            public controller,
                            public boost::enable_shared_from_this<monitor_connections> {
 public:
  /// Registers a monitor (its peer is cleared, the registry becomes its controller).
  void add_remote_connection(const connection_ptr& c) override;
  /// The three below throw std::logic_error "monitor uses only remote connection".
  void add_solver_connection(const connection_ptr& c) override;
  void set_control_connection(const connection_ptr& c) override;
  void link_connections(const connection_ptr& a, const connection_ptr& b) override;
  /// Forgets a monitor whose connection failed.
  void on_closed(const boost::system::error_code& reason, const connection_ptr& c) override;
  /// Sends a complete frame to every monitor.
  void broadcast(const message_ptr& frame);
  /// A client's solver started; `job`, its cluster job (0: none), travels in the record's last field.
  void send_client_started(const GUID& client, const std::wstring& name, const std::wstring& info, int cores,
                           int job = 0);
  void send_client_queued(const GUID& client, const std::wstring& name, const std::wstring& info, int cores);
  void send_client_removed(const GUID& client);
  std::size_t size();

 private:
  std::mutex monitors_lock_;
  boost::unordered_set<connection_ptr> monitors_;
};
