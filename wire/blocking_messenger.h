// The blocking form of the dispatcher client end, for the results copier's copy loops: one service connection to one
// dispatcher, whole frames out, checked frames in, and the raw bytes of a file-part reply read
// straight into the caller's buffers. The connection keeps TCP keep-alive on; connecting goes
// in a series of attempts with growing waits; every wait ends at once on interrupt().
// Frames go out through a send queue: a frame sent while the connection is down or being made
// again waits there and goes out, in order and once, right after the next greeting. Failures
// reach the owner through on_error, after the failing operation has returned.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "wire/message.h"
#include "wire/client_lib.h"

namespace calvora {

/// What a received header allows.
enum class header_verdict { ok, bad_tag, too_large };

/// Checks a reply header: the tag is the ordinary one, the service client's or `own_tag`, and the
/// body is one the client can hold (at most kMaxBodySize; a file-part reply may announce its
/// 4-byte result plus at most `raw_limit` raw bytes).
header_verdict check_reply_header(const CMessage& header, std::uint64_t raw_limit,
                                  const GUID& own_tag = dispatcher_message_tag());

/// Reads a file-list reply body into names and sizes (and times, when it has them), bounded by
/// the body.
bool decode_file_list(const char* data, std::size_t size, ZNQCoreMessageUtils::DispatcherFileList& out);

/// The messenger's own failure reasons; system errors (a refused connection, a reset) come as
/// the system reports them, a rejected header as std::errc::bad_message, a full send queue as
/// std::errc::argument_list_too_long, a reply that does not come as std::errc::timed_out.
enum class messenger_errc {
  end_of_stream = 1,  // the dispatcher closed the connection
  host_not_found,     // the name does not resolve
  service_refused,    // the dispatcher did not accept the service greeting
};
const std::error_category& messenger_category();
std::error_code make_error_code(messenger_errc e);

/// Frames the send queue holds at most; above that, frames of id 2 go first (see send).
inline constexpr std::size_t kSendQueueLimit = 100000;

/// A series of connection attempts: a wait before each attempt after a failure, first_delay,
/// doubled after each further failure, never above max_delay; at most attempts + 1 attempts.
struct reconnect_series {
  std::chrono::milliseconds first_delay{1000};
  std::chrono::milliseconds max_delay{60000};
  int attempts = 64;
  /// The wait after `failed` failures in a row (1 or more).
  std::chrono::milliseconds wait_after(int failed) const;
};

/// TCP keep-alive of a dispatcher connection: the first probe after 300 s of silence, then one
/// a second; ten unanswered probes end the connection.
inline constexpr int kKeepAliveIdleSeconds = 300;
inline constexpr int kKeepAliveIntervalSeconds = 1;
inline constexpr int kKeepAliveProbes = 10;

/// One owner thread runs the operations; interrupt() may come from any thread.
class blocking_messenger {
 public:
  /// Told of every failure of the connection that no further attempt of a running series
  /// takes up: errors of resolving, connecting, reading and writing, a rejected header, a full
  /// send queue. reconnect_possible is false after a failed resolution and after a series used
  /// all its attempts. Called once the failing operation has returned, with the connection
  /// closed and the send queue kept; it may call the messenger. Never called for a close() of
  /// the owner's or after interrupt().
  using error_handler =
      std::function<void(blocking_messenger& m, const std::error_code& error, bool reconnect_possible)>;
  error_handler on_error;

  blocking_messenger();
  ~blocking_messenger();
  blocking_messenger(const blocking_messenger&) = delete;
  blocking_messenger& operator=(const blocking_messenger&) = delete;

  /// One attempt: connects, greets as a service client, waits for the greeting's answer, then
  /// writes what waits in the send queue. Clears the closed state of close(). Replies may carry
  /// `tag` beside the two fixed tags. Throws std::runtime_error "already initialized", changing
  /// nothing, while a connection stands.
  bool connect(const std::string& host, int port, int timeout_ms, const GUID& tag = dispatcher_message_tag());
  /// Connects unless already connected to this endpoint, in a series: with `failed` failures in
  /// a row behind it (attempts and losses, counted by the caller across connections), waits
  /// series.wait_after(failed) before an attempt, and gives up once `failed` is above
  /// series.attempts. Each failed attempt adds one to `failed` and is told to `on_failure`.
  /// False when it gives up or is interrupted. The attempts keep the tag of the last connect; a
  /// connection to another endpoint is closed first, its queue with it.
  bool connect_series(const std::string& host, int port, int timeout_ms, const reconnect_series& series,
                      int& failed, const std::function<void(int failed)>& on_failure = {});
  /// Makes the last connection again in a series: puts `first` (when given) at the front of the
  /// send queue unless the front frame has its id, then waits before each attempt, 1 s doubled
  /// after each failure and never above max_delay, and makes at most attempts + 1 attempts (below
  /// 0 counts as 0). The queued frames go out, `first` ahead, once an attempt succeeds. The failed
  /// attempts are silent; when the last one fails, on_error is told with reconnect_possible
  /// false. False when it gives up or is interrupted. Throws std::runtime_error, changing nothing,
  /// "reconnect already in progress" from inside a series, "already connected" while a
  /// connection stands, and "reconnect is possible only if previously connection was
  /// successfully established" before any connect.
  bool reconnect(const message_ptr& first, std::chrono::microseconds max_delay, int attempts);
  /// Closes the connection and empties the send queue; frames sent from then on are dropped
  /// until the next connect. Nothing is reported.
  void close();
  /// Ends every wait of the messenger at once, now and from then on; any thread may call it.
  void interrupt();
  bool interrupted() const { return interrupted_; }
  /// Waits `d` unless interrupted first; false when interrupted.
  bool pause(std::chrono::milliseconds d);

  bool is_connected() const { return fd_ >= 0; }
  bool is_same_endpoint(const std::string& host, int port, const GUID& tag = dispatcher_message_tag()) const {
    return host_ == host && port_ == port && tag_ == tag;
  }
  /// "port@host", empty before the first connect.
  std::string endpoint_text() const;
  const std::string& error() const { return error_; }
  /// The reason of the last failure.
  const std::error_code& error_code() const { return error_code_; }
  /// The socket, for tests; -1 when closed.
  int fd() const { return fd_; }

  /// Queues a frame (its size field is set from its archive) and, while the connection stands,
  /// writes the queue out. False when the frame was dropped: after close(), or with the queue
  /// full. A frame the connection lost while writing it stays at the front and is written again
  /// from its start on the next connection.
  bool send(const message_ptr& frame);
  template <class Body>
  bool send(std::int32_t id, Body& body) {
    return send(make_frame(id, body));
  }
  /// Frames waiting in the send queue.
  std::size_t queued() const { return send_queue_.size(); }
  /// The next frame with its body (body at most kMaxBodySize). A file-part reply (62) gives only
  /// its 4-byte result in `body`; when that is 0, `raw_left` is the count of raw bytes that follow
  /// and must be taken with read_raw before the next frame.
  bool read_frame(wire_frame& out, int timeout_ms, std::uint64_t raw_limit = 0);
  std::uint64_t raw_left() const { return raw_left_; }
  /// Up to `n` raw bytes of the current file-part reply (at least one); 0 on end or failure.
  std::size_t read_raw(char* data, std::size_t n, int timeout_ms);

 private:
  // The failure path: the socket closes (the queue stays), and the error is kept for on_error
  // unless it is the end of an interrupted or an owner's own operation.
  bool fail(const std::error_code& ec, const std::string& why, bool reconnect_possible = true);
  bool fail(std::errc e, const std::string& why) { return fail(std::make_error_code(e), why); }
  bool fail_errno(int err, const std::string& what);
  void close_socket();
  // Writes the queue's frames, front first, while the connection stands.
  bool write_queue();
  // Counts a public operation; the outermost one tells on_error of a kept error on its way out.
  struct operation {
    explicit operation(blocking_messenger& m) : m_(m) { ++m_.depth_; }
    ~operation();
    operation(const operation&) = delete;
    operation& operator=(const operation&) = delete;
    blocking_messenger& m_;
  };
  bool send_all(const char* data, std::size_t n, int timeout_ms);
  bool receive_exact(char* data, std::size_t n, int timeout_ms);
  // Waits until the socket allows `events`; false on time-out, interruption or error.
  bool wait_for(short events, int timeout_ms);
  bool connect_socket(const std::string& host, int port, int timeout_ms);

  int fd_ = -1;
  int wake_ = -1;  // an event counter that interrupt() makes readable for good
  std::atomic<bool> interrupted_{false};
  std::string host_;
  int port_ = 0;
  GUID tag_ = dispatcher_message_tag();
  std::string error_;
  std::error_code error_code_;
  std::uint64_t raw_left_ = 0;
  int send_timeout_ms_ = 30000;
  std::deque<message_ptr> send_queue_;  // the front frame is the one being written
  bool writing_ = false;
  bool closed_ = false;      // set by close(): send drops its frame until the next connect
  bool in_series_ = false;   // the attempts of a series fail silently
  int depth_ = 0;
  bool error_pending_ = false;
  std::error_code pending_error_;
  bool pending_reconnect_possible_ = true;
};

}  // namespace calvora
