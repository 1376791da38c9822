// A blocking client end of the dispatcher protocol, shared by the command-line client, the
// stand-in solver and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/message.h"

/// One received frame.
struct wire_frame {
  GUID tag{};
  std::int32_t id = 0;
  std::uint32_t size = 0;
  std::vector<char> body;
};

class wire_client {
 public:
  wire_client() = default;
  ~wire_client();
  wire_client(const wire_client&) = delete;
  wire_client& operator=(const wire_client&) = delete;

  /// Connects with TCP keep-alive on; false with a message in `error()`.
  bool connect(const std::string& host, int port);
  void close();
  /// Sends a frame with the given tag, id and body.
  bool send_raw(const GUID& tag, std::int32_t id, const std::vector<char>& body);
  bool send_bytes(const char* data, std::size_t n);
  template <class Body>
  bool send(std::int32_t id, Body& body) {
    CZNQBasicArchive a;
    body.serialize(a);
    return send_raw(dispatcher_message_tag(), id, a.bytes());
  }
  bool send_empty(std::int32_t id) { return send_raw(dispatcher_message_tag(), id, {}); }
  /// Receives one frame (header and the announced body); false on close, error or time-out.
  bool receive(wire_frame& out, int timeout_ms = 10000);
  /// Receives exactly n raw bytes.
  bool receive_exact(char* data, std::size_t n, int timeout_ms = 10000);
  /// True when the peer has closed (reads end of stream within the time).
  bool closed_by_peer(int timeout_ms);
  int fd() const { return fd_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

/// Opens a service connection on a connected client: first message 29 with the service
/// identity of this computer's dispatcher settings and `secret`. The dispatcher's result (0:
/// accepted), or -1 when it gave no readable answer within the time.
int greet_service(wire_client& c, const std::string& secret, int timeout_ms = 10000);

/// Decodes the body of a received frame.
template <class Body>
bool decode(const wire_frame& f, Body& body) {
  if (f.body.empty()) return true;
  CZNQBasicArchive a(f.body.data(), f.body.size());
  return body.serialize(a);
}
