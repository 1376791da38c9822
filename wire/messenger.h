// The queue program's client end of the dispatcher protocol, on its owner's I/O context: one
// TCP connection to one dispatcher, whole frames written one after the other from a send queue,
// whole frames read, checked and posted to the owner one by one, and the raw bytes of a
// file-part reply (62) streamed into the owner's buffers. A lost connection can be made again in
// a series of timed attempts. Nothing waits and nothing times out: every step is an
// asynchronous operation, and a dead peer is found by TCP keep-alive.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "wire/message.h"

namespace calvora {

/// Frames the send queue holds before it makes room (see CZNQMessenger::send).
inline constexpr std::size_t kMessengerQueueLimit = 100000;
/// Keep-alive of a dispatcher connection: the first probe after 300 s of silence, then one a
/// second; ten unanswered probes end the connection.
inline constexpr int kMessengerKeepAliveIdleMs = 300000;
inline constexpr int kMessengerKeepAliveIntervalMs = 1000;
inline constexpr int kMessengerKeepAliveProbes = 10;

/// The read sequence's check of a received header: the count of body bytes to read, or nothing
/// when the header is refused (bad_message): a tag other than `own_tag`, the ordinary or the
/// service client's, a negative size or one above kMaxBodySize. With a raw consumer
/// (`get_buffer` set) a reply 62's body is its 4-byte result word whatever the size says, and a
/// size below 4 is refused.
std::optional<std::uint32_t> reply_body_length(const CMessage& header, const GUID& own_tag, bool raw_consumer);

/// What becomes of a reply 62 read with a raw consumer, from the size its header announced and
/// its result word.
enum class file_part_reply {
  stream,   // result 0: the raw bytes follow and go to the consumer
  deliver,  // a failure without data: posted to on_message with its 4-byte body
  refuse,   // a failure that announces data: the data would be read as the next frame
};
file_part_reply classify_file_part(std::uint32_t announced_size, std::int32_t result);

/// The wait of a reconnect series after one of `current`: doubled, never beyond `max_delay`.
inline std::chrono::microseconds next_reconnect_delay(std::chrono::microseconds current,
                                                      std::chrono::microseconds max_delay) {
  return current >= max_delay / 2 ? max_delay : current * 2;
}

class CZNQMessenger : public std::enable_shared_from_this<CZNQMessenger> {
  struct private_tag {};

 public:
  using message_handler = boost::function<void(const message_ptr&)>;
  using error_handler =
      boost::function<void(const std::shared_ptr<CZNQMessenger>&, const boost::system::error_code&, bool)>;
  /// Called with the bytes received into the buffer it gave last (0 at the start of a reply 62's
  /// raw bytes); gives the next buffer, or an empty one when the raw bytes are all taken.
  using buffer_source = boost::function<boost::asio::mutable_buffer(std::uint64_t)>;

  static std::shared_ptr<CZNQMessenger> create(boost::asio::io_context& io);
  CZNQMessenger(private_tag, boost::asio::io_context& io);
  /// A new messenger on the other's I/O context with the other's endpoint (the query is
  /// shared), handlers and tag; nothing else is taken over. Wrap it in a shared pointer
  /// (std::make_shared) before use.
  CZNQMessenger(const CZNQMessenger& other);
  CZNQMessenger& operator=(const CZNQMessenger&) = delete;
  ~CZNQMessenger();

  /// Starts resolving and connecting; replies may carry `tag` beside the two fixed tags. Throws
  /// std::runtime_error "already initialized", changing nothing, while the socket is open.
  void connect(const std::string& host, int port, const GUID& tag, message_handler on_message,
               error_handler on_error);
  /// Starts a series of attempts to make the last connection again: `first` (when given) goes
  /// to the front of the send queue unless the front frame has its id; waits 1 s before the first
  /// attempt, doubled after each, never above `max_delay_us`; at most attempts + 1 attempts.
  /// Throws std::runtime_error, changing nothing, "reconnect already in progress", "already
  /// connected" or "reconnect is possible only if previously connection was successfully
  /// established".
  void reconnect(const message_ptr& first, std::uint64_t max_delay_us, std::int32_t attempts);
  /// Queues a frame (its size field set from its archive) and starts writing when idle; dropped
  /// while closed. Above kMessengerQueueLimit frames, frames of id 2 make room; when they do not
  /// free half the queue, the queue is cut to its front frame, the new frame is dropped and the
  /// connection fails with argument_list_too_long.
  void send(const message_ptr& frame);
  /// Closes the connection and empties the send queue; nothing is reported.
  void close();
  bool is_connected() const;
  bool is_same_endpoint(const std::string& host, int port, const GUID& tag) const;
  /// "port@host", empty before the first connect.
  std::string endpoint_text() const;
  /// Frames waiting in the send queue.
  std::size_t queued() const;
  /// The socket's descriptor, -1 without an open socket; for tests that look at its options.
  int native_socket() const;

  /// Set by an owner that reads file parts; called with the messenger's lock held, so it must
  /// not call the messenger. Assign it before connect or while no reply 62 can arrive.
  buffer_source get_buffer;

 private:
  using tcp = boost::asio::ip::tcp;
  struct query {
    std::string host;
    std::string port;
  };
  using lock = std::unique_lock<std::mutex>;

  void start_resolve();
  void on_resolve(const boost::system::error_code& ec, const tcp::resolver::results_type& endpoints);
  void on_connect(const std::shared_ptr<tcp::socket>& s, const boost::system::error_code& ec);
  void start_read();
  void on_header(const std::shared_ptr<tcp::socket>& s, const boost::system::error_code& ec);
  void on_body(const std::shared_ptr<tcp::socket>& s, const boost::system::error_code& ec);
  void after_body();
  void next_raw(std::uint64_t received);
  void on_raw(const std::shared_ptr<tcp::socket>& s, const boost::system::error_code& ec, std::size_t n);
  void deliver();
  void start_write();
  void on_write_header(const std::shared_ptr<tcp::socket>& s, const boost::system::error_code& ec);
  void on_write_body(const std::shared_ptr<tcp::socket>& s, const boost::system::error_code& ec);
  // False for a completion that is to be ignored: cancelled, closed, or of a socket that has
  // been replaced meanwhile.
  bool current(const std::shared_ptr<tcp::socket>& s, const boost::system::error_code& ec) const;
  void fail(const boost::system::error_code& ec, bool reconnect_possible);
  bool schedule_attempt();
  void on_timer(const boost::system::error_code& ec);
  void close_socket();
  void reset_states() { write_state_ = read_state_ = 0; }

  boost::asio::io_context& io_;
  tcp::resolver resolver_;
  std::shared_ptr<const query> query_;
  std::shared_ptr<tcp::socket> socket_;
  std::int32_t write_state_ = 0, read_state_ = 0;
  std::deque<message_ptr> send_queue_;
  message_handler on_message_;
  error_handler on_error_;
  mutable std::mutex mutex_;
  message_ptr incoming_;
  std::uint32_t announced_ = 0;  // the size the incoming header announced
  GUID tag_{};
  bool writing_ = true;
  bool closed_ = false;
  std::shared_ptr<boost::asio::steady_timer> reconnect_timer_;
  bool attempt_pending_ = false;
  std::chrono::microseconds current_delay_{1000000};
  std::chrono::microseconds max_delay_{256000000};
  std::int32_t attempts_left_ = 0;
};

/// Holds an object weakly and calls one member function of it while it lives; a call on an
/// expired object does nothing (and gives a default result). The messenger's owners bind their
/// handlers with it, so a handler posted after its owner's end is harmless.
template <class T, class R, class... Args>
class weak_ptr_functor {
 public:
  weak_ptr_functor(const std::shared_ptr<T>& object, R (T::*member)(Args...)) : object_(object), member_(member) {}
  R operator()(Args... args) const {
    if (const std::shared_ptr<T> p = object_.lock()) return ((*p).*member_)(args...);
    return R();
  }

 private:
  std::weak_ptr<T> object_;
  R (T::*member_)(Args...);
};

/// The id-29 frame that opens a service connection.
message_ptr make_service_greeting();

}  // namespace calvora
