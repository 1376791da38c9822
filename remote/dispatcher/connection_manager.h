// The meeting point of one client's connections: the solver's control connection, the
// clients' (remote) connections and the solver's data connections. Pairs each remote
// connection with a solver data connection (both sockets then served by one context), asks
// the solver for more through the control connection, and answers connections that wait too
// long.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/unordered_set.hpp>
#include <deque>
#include <mutex>

#include "wire/connection.h"
#include "wire/message.h"

class connection_manager : public connection_storage,
                           public controller,
                           public boost::enable_shared_from_this<connection_manager> {
 public:
  connection_manager();
  /// Pairs with the oldest waiting solver connection, or waits and asks the solver for one.
  void add_remote_connection(const connection_ptr& c) override;
  /// Pairs with the oldest waiting remote connection, or waits.
  void add_solver_connection(const connection_ptr& c) override;
  /// Makes `c` the solver's control connection and asks for one connection per waiting one.
  void set_control_connection(const connection_ptr& c) override;
  /// Ties two connections together at once.
  void link_connections(const connection_ptr& a, const connection_ptr& b) override;
  /// Forgets `c`; closes and forgets its peer.
  void on_closed(const boost::system::error_code& reason, const connection_ptr& c) override;
  /// Sends one frame to every linked and waiting connection (not the control connection).
  void broadcast(const message_ptr& frame);
  /// Closes every connection of the manager (control connection included).
  void close_all();
  /// Sweep steps: answer connections waiting since the previous sweep with 23.
  void expire_waiting();
  bool is_expired();
  void mark_expired();
  /// Takes `c` and its peer out of the linked set without closing them.
  void remove_connection(const connection_ptr& c);
  bool has_links();
  /// True while the manager holds any connection.
  bool has_connections();

 private:
  void link(const connection_ptr& a, const connection_ptr& b);

  std::mutex mutex_;
  connection_ptr control_;
  boost::unordered_set<connection_ptr> linked_;
  std::deque<connection_ptr> remote_waiting_;
  std::deque<connection_ptr> solver_waiting_;
  // Solver data connections, and client connections whose solver connection has gone: they
  // stay to hear how the client ended (31) or are dropped at the next sweep (23).
  boost::unordered_set<connection_ptr> solver_side_;
  std::vector<connection_ptr> orphans_;
  int stale_ = 0;
  bool expired_ = false;
  bool fresh_ = true;
  message_ptr connect_request_;
};
