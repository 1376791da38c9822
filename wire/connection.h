// The dispatcher's abstract connection, the controller told when one closes, and the
// storage interface of the objects that pair connections.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/weak_ptr.hpp>
#include <cstddef>
#include <string>

class CMessage;
class file_buffer;
class connection;

/// A byte block kept alive by shared ownership until it has been written.
struct shared_bytes {
  boost::shared_ptr<const char> data;
  std::size_t size = 0;
};

/// Told by a connection that it has closed or failed.
class controller {
 public:
  /// `c` closed for `reason`; the controller forgets it and closes its peer.
  virtual void on_closed(const boost::system::error_code& reason, const boost::shared_ptr<connection>& c) = 0;
  virtual ~controller() = default;
};

/// One end the dispatcher talks to: a TCP socket, the in-process file service, or the
/// activator of a launch. Always held by boost::shared_ptr.
class connection {
 public:
  /// Text that starts every log line about the connection.
  virtual std::string name() = 0;
  /// Queues a frame given as header and body blocks, never separated; answers the queue length.
  virtual std::size_t write(const shared_bytes& header, const shared_bytes& body) = 0;
  /// Queues one block (relayed bytes); answers the queue length.
  virtual std::size_t write_buffer(const shared_bytes& data) = 0;
  /// Queues a whole frame object.
  virtual void post_message(const boost::shared_ptr<CMessage>& frame) = 0;
  /// Begins the connection's work (reading) once it has a controller and maybe a peer.
  virtual void start() = 0;
  virtual void set_controller(const boost::weak_ptr<controller>& c) = 0;
  virtual void set_peer(const boost::weak_ptr<connection>& p) = 0;
  /// The peer, empty when there is none or it is gone.
  virtual boost::shared_ptr<connection> peer() = 0;
  /// Ends the connection; safe against concurrent writes and repeated calls.
  virtual void close() = 0;
  virtual ~connection() = default;
  // The file service's downloads and the relay's resuming follow the destructor.
  /// Queues the bytes of an open file after everything queued before.
  virtual void send_file(const boost::shared_ptr<file_buffer>& file) = 0;
  /// Called by the peer when its send queue has room again (a stopped reader resumes).
  virtual void resume_read() {}
};
using connection_ptr = boost::shared_ptr<connection>;

/// A holder of connections: the per-client connection manager and the monitor registry.
class connection_storage {
 public:
  virtual void add_remote_connection(const connection_ptr& c) = 0;
  virtual void add_solver_connection(const connection_ptr& c) = 0;
  virtual void set_control_connection(const connection_ptr& c) = 0;
  virtual void link_connections(const connection_ptr& a, const connection_ptr& b) = 0;
  virtual ~connection_storage() = default;
};
