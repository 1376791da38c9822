// The queue program's client end of the dispatcher protocol: one service connection to one
// dispatcher, whole frames out, checked frames in, and the raw bytes of a file-part reply read
// straight into the caller's buffers. The connection keeps TCP keep-alive on; connecting goes
// in a series of attempts with growing waits; every wait ends at once on interrupt().
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wire/message.h"
#include "wire/client_lib.h"

namespace calvora {

/// What a received header allows.
enum class header_verdict { ok, bad_tag, too_large };

/// Checks a reply header: the tag is the ordinary one or the service client's, and the body is
/// one the client can hold (at most kMaxBodySize; a file-part reply may announce its 4-byte
/// result plus at most `raw_limit` raw bytes).
header_verdict check_reply_header(const CMessage& header, std::uint64_t raw_limit);

/// Reads a file-list reply body into names and sizes (and times, when it has them), bounded by
/// the body.
bool decode_file_list(const char* data, std::size_t size, ZNQCoreMessageUtils::DispatcherFileList& out);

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

class CZNQMessenger {
 public:
  CZNQMessenger();
  ~CZNQMessenger();
  CZNQMessenger(const CZNQMessenger&) = delete;
  CZNQMessenger& operator=(const CZNQMessenger&) = delete;

  /// One attempt: connects, greets as a service client and waits for the greeting's answer.
  bool connect(const std::string& host, int port, int timeout_ms);
  /// Connects unless already connected to this endpoint, in a series: with `failed` failures in
  /// a row behind it (attempts and losses, counted by the caller across connections), waits
  /// series.wait_after(failed) before an attempt, and gives up once `failed` is above
  /// series.attempts. Each failed attempt adds one to `failed` and is told to `on_failure`.
  /// False when it gives up or is interrupted.
  bool connect_series(const std::string& host, int port, int timeout_ms, const reconnect_series& series,
                      int& failed, const std::function<void(int failed)>& on_failure = {});
  void close();
  /// Ends every wait of the messenger at once, now and from then on; any thread may call it.
  void interrupt();
  bool interrupted() const { return interrupted_; }
  /// Waits `d` unless interrupted first; false when interrupted.
  bool pause(std::chrono::milliseconds d);

  bool is_connected() const { return fd_ >= 0; }
  bool is_same_endpoint(const std::string& host, int port) const { return host_ == host && port_ == port; }
  /// "port@host", empty before the first connect.
  std::string endpoint_text() const;
  const std::string& error() const { return error_; }
  /// The socket, for tests; -1 when closed.
  int fd() const { return fd_; }

  template <class Body>
  bool send(std::int32_t id, Body& body) {
    CZNQBasicArchive a;
    body.serialize(a);
    return send_frame(id, a.bytes());
  }
  /// The next frame with its body (body at most kMaxBodySize). A file-part reply (62) gives only
  /// its 4-byte result in `body`; when that is 0, `raw_left` is the count of raw bytes that follow
  /// and must be taken with read_raw before the next frame.
  bool read_frame(wire_frame& out, int timeout_ms, std::uint64_t raw_limit = 0);
  std::uint64_t raw_left() const { return raw_left_; }
  /// Up to `n` raw bytes of the current file-part reply (at least one); 0 on end or failure.
  std::size_t read_raw(char* data, std::size_t n, int timeout_ms);

 private:
  bool fail(const std::string& why);
  bool send_frame(std::int32_t id, const std::vector<char>& body);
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
  std::string error_;
  std::uint64_t raw_left_ = 0;
  int send_timeout_ms_ = 30000;
};

}  // namespace calvora
