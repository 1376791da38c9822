/*
 * Drives one dispatcher connection in step: connect() sends the greeting and checks its answer,
 * send() writes requests, and read_frame() checks each header before it makes room for a body.
 * After a successful file-part reply raw_left_ counts the bytes still to come, and read_raw() must
 * bring it to 0 before the next read_frame(). Failures go through fail(), which keeps the reason
 * and closes the connection, so the caller has to connect again.
 */
#include "remote/queue/messenger.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/base/text.h"
#include "wire/settings.h"

namespace calvora {
using namespace ZNQCoreMessageUtils;

header_verdict check_reply_header(const CMessage& h, std::uint64_t raw_limit) {
  const GUID tag = h.tag();
  if (!(tag == dispatcher_message_tag() || tag == dispatcher_settings::service_client_guid()))
    return header_verdict::bad_tag;
  const std::uint64_t size = h.size();
  if (h.id() == 62) {
    // The test for less than 4 comes first, since the unsigned size - 4 would wrap. With a
    // raw_limit of 100, sizes 4 to 104 pass, while 3 and 105 both give too_large.
    if (size < 4 || size - 4 > raw_limit) return size == 4 ? header_verdict::ok : header_verdict::too_large;
    return header_verdict::ok;
  }
  return size <= kMaxBodySize ? header_verdict::ok : header_verdict::too_large;
}

bool decode_file_list(const char* data, std::size_t size, DispatcherFileList& out) {
  CZNQBasicArchive a(data, size);
  return out.serialize(a);
}

bool CZNQMessenger::fail(const std::string& why) {
  error_ = why;
  close();
  return false;
}

std::string CZNQMessenger::endpoint_text() const {
  return host_.empty() ? std::string() : std::to_string(port_) + "@" + host_;
}

void CZNQMessenger::close() {
  wire_.close();
  // A count left from the old connection would make the first read_frame() on the next one fail.
  raw_left_ = 0;
}

bool CZNQMessenger::connect(const std::string& host, int port, int timeout_ms) {
  close();
  // Kept before the attempt, so endpoint_text() names the endpoint even when connecting fails.
  host_ = host;
  port_ = port;
  if (!wire_.connect(host, port)) return fail(wire_.error());
  DispatcherConnectToExisting greeting{dispatcher_settings::service_client_guid(),
                                       platform::FromUtf8(dispatcher_settings::service_client_secret()), L""};
  if (!send(29, greeting)) return false;
  wire_frame f;
  if (!read_frame(f, timeout_ms)) return false;
  DispatcherResult r;
  if (f.id != 30 || !decode(f, r) || r.result != 0) return fail("the dispatcher refused the service connection");
  return true;
}

bool CZNQMessenger::read_frame(wire_frame& out, int timeout_ms, std::uint64_t raw_limit) {
  if (raw_left_ != 0) return fail("raw bytes not taken");
  CMessage h;
  if (!wire_.receive_exact(reinterpret_cast<char*>(h.header()), kHeaderSize, timeout_ms)) return fail(wire_.error());
  const header_verdict v = check_reply_header(h, raw_limit);
  if (v != header_verdict::ok) return fail(v == header_verdict::bad_tag ? "bad message tag" : "message too large");
  out.tag = h.tag();
  out.id = h.id();
  out.size = h.size();
  const std::size_t body = out.id == 62 ? 4 : out.size;
  out.body.assign(body, 0);
  if (body && !wire_.receive_exact(out.body.data(), body, timeout_ms)) return fail(wire_.error());
  if (out.id == 62) {
    std::int32_t result = 3;
    std::memcpy(&result, out.body.data(), 4);
    if (result == 0) raw_left_ = out.size - 4;
    else if (out.size != 4) return fail("a failed part reply with data");
  }
  return true;
}

std::size_t CZNQMessenger::read_raw(char* data, std::size_t n, int timeout_ms) {
  if (raw_left_ == 0 || wire_.fd() < 0) return 0;
  // Stops at the end of this reply, as the bytes after it belong to the next frame's header.
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, raw_left_));
  for (;;) {
    pollfd p{wire_.fd(), POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // fail() also sets raw_left_ to 0, so a caller tells a broken transfer from a finished one
      // by the 0 returned here, not by raw_left().
      fail(r == 0 ? "time-out" : std::strerror(errno));
      return 0;
    }
    const ssize_t got = ::recv(wire_.fd(), data, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      fail(got == 0 ? "connection closed" : std::strerror(errno));
      return 0;
    }
    raw_left_ -= static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
}

}  // namespace calvora
