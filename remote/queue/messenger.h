// The queue program's client end of the dispatcher protocol, on the dispatcher's client
// library: one service connection, whole frames out, checked frames in, and the raw bytes of a
// file-part reply read straight into the caller's buffers.
#pragma once

#include <cstdint>
#include <string>

#include "wire/message.h"
#include "wire/client_lib.h"

namespace calvora {

/// What a received header allows.
enum class header_verdict { ok, bad_tag, too_large };

/// Checks a reply header: the tag is the ordinary one or the service client's, and the body is
/// one the client can hold (at most kMaxBodySize; a file-part reply may announce its 4-byte
/// result plus at most `raw_limit` raw bytes).
header_verdict check_reply_header(const CMessage& header, std::uint64_t raw_limit);

/// Reads a file-list reply body into names and sizes, bounded by the body.
bool decode_file_list(const char* data, std::size_t size, ZNQCoreMessageUtils::DispatcherFileList& out);

class CZNQMessenger {
 public:
  CZNQMessenger() = default;
  CZNQMessenger(const CZNQMessenger&) = delete;
  CZNQMessenger& operator=(const CZNQMessenger&) = delete;

  /// Connects, greets as a service client and waits for the greeting's answer.
  bool connect(const std::string& host, int port, int timeout_ms);
  void close();
  bool is_connected() const { return wire_.fd() >= 0; }
  bool is_same_endpoint(const std::string& host, int port) const { return host_ == host && port_ == port; }
  /// "port@host", empty before the first connect.
  std::string endpoint_text() const;
  const std::string& error() const { return error_; }

  template <class Body>
  bool send(std::int32_t id, Body& body) {
    return wire_.send(id, body) || fail(wire_.error());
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

  wire_client wire_;
  std::string host_;
  int port_ = 0;
  std::string error_;
  std::uint64_t raw_left_ = 0;
};

}  // namespace calvora
