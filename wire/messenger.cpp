#include "wire/messenger.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
    if (size < 4 || size - 4 > raw_limit) return size == 4 ? header_verdict::ok : header_verdict::too_large;
    return header_verdict::ok;
  }
  return size <= kMaxBodySize ? header_verdict::ok : header_verdict::too_large;
}

bool decode_file_list(const char* data, std::size_t size, DispatcherFileList& out) {
  CZNQBasicArchive a(data, size);
  return out.serialize(a);
}

std::chrono::milliseconds reconnect_series::wait_after(int failed) const {
  std::chrono::milliseconds d = first_delay;
  for (int i = 1; i < failed && d < max_delay; ++i) d *= 2;
  return std::min(d, max_delay);
}

CZNQMessenger::CZNQMessenger() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CZNQMessenger::~CZNQMessenger() {
  close();
  if (wake_ >= 0) ::close(wake_);
}

bool CZNQMessenger::fail(const std::string& why) {
  error_ = interrupted_ ? "stopped" : why;
  close();
  return false;
}

std::string CZNQMessenger::endpoint_text() const {
  return host_.empty() ? std::string() : std::to_string(port_) + "@" + host_;
}

void CZNQMessenger::close() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
  }
  fd_ = -1;
  raw_left_ = 0;
}

void CZNQMessenger::interrupt() {
  interrupted_ = true;
  const std::uint64_t one = 1;
  if (wake_ >= 0) (void)!::write(wake_, &one, sizeof one);
}

bool CZNQMessenger::pause(std::chrono::milliseconds d) {
  if (interrupted_) return false;
  pollfd p{wake_, POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + d;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return !interrupted_;
    const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30)));
    if (r > 0 || interrupted_) return false;
  }
}

bool CZNQMessenger::wait_for(short events, int timeout_ms) {
  pollfd p[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (interrupted_) return fail("stopped");
    const int r = ::poll(p, 2, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail(std::strerror(errno));
    if (r == 0) return fail("time-out");
    if (p[1].revents) return fail("stopped");
    return true;  // ready, or an error the next call reports
  }
}

bool CZNQMessenger::connect_socket(const std::string& host, int port, int timeout_ms) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res)
    return fail("cannot resolve " + host);
  // The endpoints in their order; the first that accepts wins.
  std::string why = "no address";
  for (addrinfo* a = res; a && fd_ < 0; a = a->ai_next) {
    fd_ = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
      why = std::strerror(errno);
      continue;
    }
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
      int err = errno;
      if (err == EINPROGRESS) {
        if (!wait_for(POLLOUT, timeout_ms)) break;  // time-out or interruption: closed already
        socklen_t len = sizeof err;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
      if (err != 0) {
        why = std::string("cannot connect: ") + std::strerror(err);
        close();
      }
    }
  }
  ::freeaddrinfo(res);
  if (fd_ < 0) return fail(error_.empty() ? why : error_);  // a wait's time-out names itself
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A dispatcher that vanishes without a word is found by keep-alive.
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  int idle = kKeepAliveIdleSeconds, interval = kKeepAliveIntervalSeconds, probes = kKeepAliveProbes;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  return true;
}

bool CZNQMessenger::connect(const std::string& host, int port, int timeout_ms) {
  close();
  host_ = host;
  port_ = port;
  error_.clear();
  send_timeout_ms_ = timeout_ms;
  if (!connect_socket(host, port, timeout_ms)) return false;
  DispatcherConnectToExisting greeting{dispatcher_settings::service_client_guid(),
                                       platform::FromUtf8(dispatcher_settings::service_client_secret()), L""};
  if (!send(29, greeting)) return false;
  wire_frame f;
  if (!read_frame(f, timeout_ms)) return false;
  DispatcherResult r;
  if (f.id != 30 || !decode(f, r) || r.result != 0)
    return fail("the dispatcher refused the service connection");
  return true;
}

bool CZNQMessenger::connect_series(const std::string& host, int port, int timeout_ms,
                                   const reconnect_series& series, int& failed,
                                   const std::function<void(int)>& on_failure) {
  if (is_connected() && is_same_endpoint(host, port)) return true;
  for (;;) {
    if (failed > series.attempts || interrupted_) return false;
    if (failed > 0 && !pause(series.wait_after(failed))) return false;
    if (connect(host, port, timeout_ms)) return true;
    ++failed;
    if (on_failure && !interrupted_) on_failure(failed);
  }
}

bool CZNQMessenger::send_all(const char* data, std::size_t n, int timeout_ms) {
  while (n > 0) {
    if (fd_ < 0) return fail("not connected");
    const ssize_t w = ::send(fd_, data, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(POLLOUT, timeout_ms)) return false;
      continue;
    }
    if (w <= 0) return fail(std::string("send: ") + std::strerror(errno));
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool CZNQMessenger::send_frame(std::int32_t id, const std::vector<char>& body) {
  CMessage m;
  m.set_tag(dispatcher_message_tag());
  m.set_id(id);
  m.set_size(static_cast<std::uint32_t>(body.size()));
  std::vector<char> all(reinterpret_cast<const char*>(m.header()),
                        reinterpret_cast<const char*>(m.header()) + kHeaderSize);
  all.insert(all.end(), body.begin(), body.end());
  return send_all(all.data(), all.size(), send_timeout_ms_);
}

bool CZNQMessenger::receive_exact(char* data, std::size_t n, int timeout_ms) {
  while (n > 0) {
    if (fd_ < 0) return fail("not connected");
    const ssize_t got = ::recv(fd_, data, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(POLLIN, timeout_ms)) return false;
      continue;
    }
    if (got <= 0) return fail(got == 0 ? "connection closed" : std::strerror(errno));
    data += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool CZNQMessenger::read_frame(wire_frame& out, int timeout_ms, std::uint64_t raw_limit) {
  if (raw_left_ != 0) return fail("raw bytes not taken");
  CMessage h;
  if (!receive_exact(reinterpret_cast<char*>(h.header()), kHeaderSize, timeout_ms)) return false;
  const header_verdict v = check_reply_header(h, raw_limit);
  if (v != header_verdict::ok)
    return fail(v == header_verdict::bad_tag ? "bad message tag" : "message too large");
  out.tag = h.tag();
  out.id = h.id();
  out.size = h.size();
  const std::size_t body = out.id == 62 ? 4 : out.size;
  out.body.assign(body, 0);
  if (body && !receive_exact(out.body.data(), body, timeout_ms)) return false;
  if (out.id == 62) {
    std::int32_t result = 3;
    std::memcpy(&result, out.body.data(), 4);
    if (result == 0)
      raw_left_ = out.size - 4;
    else if (out.size != 4)
      return fail("a failed part reply with data");
  }
  return true;
}

std::size_t CZNQMessenger::read_raw(char* data, std::size_t n, int timeout_ms) {
  if (raw_left_ == 0 || fd_ < 0) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, raw_left_));
  for (;;) {
    const ssize_t got = ::recv(fd_, data, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(POLLIN, timeout_ms)) return 0;
      continue;
    }
    if (got <= 0) {
      fail(got == 0 ? "connection closed" : std::strerror(errno));
      return 0;
    }
    raw_left_ -= static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
}

}  // namespace calvora
