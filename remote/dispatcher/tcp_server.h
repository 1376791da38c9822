// The listening server: accepts connections, reads each one's first frame within the
// handshake time-out and hands connection and frame to the dispatcher core.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/weak_ptr.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "remote/dispatcher/buffer_pool.h"
#include "remote/dispatcher/processor.h"

class dispatcher;
class tcp_connection;
class CMessage;

/// Largest body a connection's first frame may announce: that of any frame, 0xFFFFF. What the
/// connections still waiting for their first frame hold is bounded by their number
/// (`max_handshaking_connections`), not by a smaller frame.
inline constexpr std::uint32_t kMaxFirstFrameBody = 0xFFFFF;

class tcp_server {
 public:
  /// Listens on `address`:`port` (port 0: the system picks one). Throws
  /// boost::system::system_error when the socket cannot be opened, bound or put to listen.
  tcp_server(const std::string& address, unsigned short port, boost::shared_ptr<dispatcher> core,
             std::shared_ptr<processor> proc);
  ~tcp_server();
  /// "[server:" port "@" address "]".
  std::string description();
  unsigned short port() const;
  /// Closes the acceptor: no further connections are taken.
  void close();
  const boost::shared_ptr<buffer>& pool() const { return pool_; }

 private:
  void start_accept();
  void handle_accept(const boost::shared_ptr<tcp_connection>& c, const boost::system::error_code& ec);
  // Sets up an accepted connection and starts reading its first frame.
  void serve(const boost::shared_ptr<tcp_connection>& c);

  boost::shared_ptr<dispatcher> core_;
  std::shared_ptr<processor> processor_;
  boost::asio::ip::tcp::acceptor acceptor_;
  // Out of descriptors, accepting again at once would only fail again: the next accept
  // waits, longer while the shortage lasts.
  boost::asio::steady_timer backoff_timer_;
  // The first frame: its header, then its body, then the core.
  static void handle_read_header(const boost::system::error_code& ec,
                                 const boost::shared_ptr<tcp_connection>& c,
                                 const boost::shared_ptr<CMessage>& frame,
                                 const boost::weak_ptr<dispatcher>& core);
  static void handle_read_body(const boost::system::error_code& ec,
                               const boost::shared_ptr<tcp_connection>& c,
                               const boost::shared_ptr<CMessage>& frame,
                               const boost::weak_ptr<dispatcher>& core);
  // One timer for the first frames of all new connections, the server's: they expire in
  // accept order.
  void start_handshake_timer(const boost::shared_ptr<tcp_connection>& c);
  /// Reads the rest of a first frame's body into it, then calls done.
  static void read_first_body(const boost::shared_ptr<tcp_connection>& c, const boost::shared_ptr<CMessage>& frame,
                              std::function<void(const boost::system::error_code&)> done);
  void arm_handshake_timer();  // handshake mutex held
  void handle_handshake_timeout(const boost::system::error_code& ec);
  struct pending_handshake {
    boost::weak_ptr<tcp_connection> connection;
    std::chrono::steady_clock::time_point deadline;
  };
  std::mutex handshake_mutex_;
  std::deque<pending_handshake> handshakes_;
  boost::asio::steady_timer handshake_timer_;
  bool handshake_armed_ = false;
  std::chrono::milliseconds backoff_{0};
  std::string paused_for_;
  boost::shared_ptr<buffer> pool_;
  int handshake_timeout_;
  std::size_t handshaking_limit_;
  int read_ahead_;
  int stall_timeout_;
  std::atomic<bool> closing_{false};
  std::mutex acceptor_mutex_;  // the acceptor is closed from the signal handler's thread
};
